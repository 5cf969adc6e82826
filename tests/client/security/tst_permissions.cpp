// The rights list: the check every screen asks, the user's rights loaded from a real
// kivo-server, and the tree operations of the permissions dialog with what they store.

#include "client/data/DBConnection.h"
#include "client/security/AstaSecurity.h"
#include "client/security/PermissionObjects.h"
#include "client/security/PermissionTree.h"
#include "tests/client/security/SecurityFixture.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

using TRights = QMap<int, int>;

using SecurityFixture::Module;

// Rights as a four-letter text, "RE--" for Read and Edit.
QString Ticks(const QTreeWidgetItem& node)
{
    // Builds one letter per right in AllRights order by indexing "REID" with the right's integer
    // value, so Read, Edit, Insert and Delete must be 0 to 3. A cleared box gives '-'.
    QString ticks;
    const QString letters = u"REID"_s;
    for (const TRight right : AllRights) {
        const int index = static_cast<int>(right);
        ticks += PermissionTree::IsTicked(node, right) ? letters.at(index) : u'-';
    }
    return ticks;
}

// Sets every box from a text like the one Ticks returns. A '-' clears the box and any other letter
// ticks it, so "R-I-" ticks Read and Insert. The text needs at least four letters.
void Tick(QTreeWidgetItem& node, const QString& ticks)
{
    for (const TRight right : AllRights)
        PermissionTree::SetTicked(node, right, ticks.at(static_cast<int>(right)) != u'-');
}

// Collects the ticks of every node, nested or not, in iterator order, where a parent comes before
// its children. One comparison then checks the whole tree.
QStringList TicksOfTree(QTreeWidget& tree)
{
    QStringList ticks;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ticks.append(Ticks(**it));
    return ticks;
}

// If an ID appeared twice, QMap::insert keeps the later entry, so the map alone would not show
// duplicates.
TRights RightsOf(const TPermissions& permissions)
{
    TRights rights;
    for (const TPermissionItem& item : permissions.Items())
        rights.insert(item.ItemID, item.Permission);
    return rights;
}

// Records which nodes SaveAll saves, in order, and still stores them.
class TRecordingPermissions : public TAstaPermissions {
public:
    using TAstaPermissions::TAstaPermissions;
    // Records the ID text before delegating, so Saved holds the call order even if the base save
    // then fails.
    void SavePermission(const QTreeWidgetItem& node, const QString& name,
                        TPermissionOwner owner) override
    {
        Saved.append(node.text(PermissionTree::ItemIdColumn));
        TAstaPermissions::SavePermission(node, name, owner);
    }
    QStringList Saved;
};

} // namespace

// The slots share one server, one admin connection and one component, and Qt runs them in
// declaration order. So the Sam row of loadUserPermissions, which expects nothing stored, runs
// before savePermission stores a right for Sam.
class TPermissionsTest : public QObject {
    Q_OBJECT

private:
    // The registered objects in the dialog's tree layout.
    void FillTree(QTreeWidget& tree)
    {
        PermissionTree::SetupColumns(tree);
        FAdmin->Permissions().FillTree(FAdmin->RegisteredObjects(), tree);
    }
    // An empty result means the server holds no row for that name and item, which
    // baseListKeepsNothing relies on.
    std::optional<int> Stored(const QString& name, int itemId)
    {
        return SecurityFixture::StoredRight(FServer, name, itemId);
    }

    TTestServer FServer;
    TScriptedPrompts FPrompts;
    std::unique_ptr<TDBConnection> FConnection;
    std::unique_ptr<TAstaSecurity> FAdmin;

private slots:
    // Starts the server from the fixture rows, showing its log if the start fails, and logs on as
    // admin. The component gets the admin's connection and module, and only then does
    // RegisterPermissionItems give RegisteredObjects the 14 objects the tree tests read.
    void initTestCase()
    {
        FServer.Prepare(SecurityFixture::Rows);
        QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
        FConnection = SecurityFixture::LogOnAdmin(FServer);
        QVERIFY(FConnection);
        FAdmin = std::make_unique<TAstaSecurity>(FPrompts);
        FAdmin->SetUsername(u"Admin"_s);
        FAdmin->SetAstaClientSocket(FConnection.get());
        FAdmin->AttachConnection();
        FAdmin->SetServerModule(Module);
        RegisterPermissionItems(*FAdmin);
    }

    // The component was given the raw connection pointer, so it is reset before the connection,
    // and the server stops last.
    void cleanupTestCase()
    {
        FAdmin.reset();
        FConnection.reset();
        FServer.Stop();
    }

    // Masks use Read 1, Edit 2, Insert 4 and Delete 8. 14 is 4 + 8, so Insert and Delete. -1 on 9
    // means not restricted, so all four. 2 was never appended, so none. 7 is appended as 0 and
    // then 15, and the earlier entry decides.
    void hasPermission_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("allowed"); // Read, Edit, Insert, Delete; '-' denied
        QTest::newRow("5 holds Read only") << 5 << u"R---"_s;
        QTest::newRow("9 never set") << 9 << u"REID"_s;
        QTest::newRow("2 absent") << 2 << u"----"_s;
        QTest::newRow("3 all denied") << 3 << u"----"_s;
        QTest::newRow("14 Insert and Delete") << 14 << u"--ID"_s;
        QTest::newRow("7 first entry wins") << 7 << u"----"_s;
    }

    void hasPermission()
    {
        QFETCH(int, itemId);
        QFETCH(QString, allowed);
        // A bare list, so the checks involve no server. Each right of the row is compared
        // separately.
        TPermissions permissions;
        permissions.Append(5, 1);
        permissions.Append(9, -1);
        permissions.Append(3, 0);
        permissions.Append(14, 12);
        permissions.Append(7, 0);
        permissions.Append(7, 15);
        for (const TRight right : AllRights) {
            const bool expected = allowed.at(static_cast<int>(right)) != u'-';
            QCOMPARE(permissions.HasPermission(itemId, right), expected);
        }
    }

    void loadUserPermissions_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<TRights>("rights");
        QTest::newRow("own rights only") << u"Carol"_s << TRights{{5, 1}, {9, -1}};
        // Own rights on 2 and 6 win; 1 joins 1 and 4; -1 joined with 2 stays -1.
        QTest::newRow("own over the groups' union")
            << u"Paula"_s << TRights{{1, 5}, {2, 0}, {3, 8}, {5, -1}, {6, 3}};
        // Sam has no stored rows, so the list ends empty.
        QTest::newRow("nothing stored") << u"Sam"_s << TRights{};
    }

    void loadUserPermissions()
    {
        QFETCH(QString, user);
        QFETCH(TRights, rights);
        TPermissions& permissions = FAdmin->Permissions();
        // No expected map contains 12, which shows that loading replaces the list instead of
        // adding to it.
        permissions.Append(12, 15);
        permissions.LoadUserPermissions(user);
        QCOMPARE(RightsOf(permissions), rights);
        // Assigned must be set exactly for rights of 0 or more, so a -1 entry counts as not
        // assigned.
        for (const TPermissionItem& item : permissions.Items())
            QCOMPARE(item.Assigned, item.Permission >= 0);
        QCOMPARE(FAdmin->Request().ServerMethod(), u"AstaDataModule.UserPermission"_s);
        QCOMPARE(FAdmin->Request().ParamCount(), 1);
        QCOMPARE(FAdmin->Request().Param(0).AsString(), user);
    }

    // Loads Paula's 1:5, 2:0, 3:8, 5:-1 and 6:3 from the data above and asks the way a screen
    // would. An object with no entry answers false.
    void loadedRightsAnswerChecks()
    {
        TPermissions& permissions = FAdmin->Permissions();
        permissions.LoadUserPermissions(u"Paula"_s);
        QVERIFY(permissions.HasPermission(PermissionObject::CallLogging, TRight::Read));
        QVERIFY(!permissions.HasPermission(PermissionObject::CallLogging, TRight::Edit));
        QVERIFY(permissions.HasPermission(PermissionObject::CallLogging, TRight::Insert));
        QVERIFY(!permissions.HasPermission(PermissionObject::Dispatching, TRight::Read));
        QVERIFY(permissions.HasPermission(PermissionObject::Reporting, TRight::Delete));
        QVERIFY(!permissions.HasPermission(PermissionObject::Drivers, TRight::Read));
    }

    void fillTreeListsTheRegisteredObjects()
    {
        QTreeWidget tree;
        PermissionTree::SetupColumns(tree);
        // A leftover row. The count of 14 afterwards shows that FillTree clears the tree before
        // filling it.
        new QTreeWidgetItem(&tree, {u"99"_s, u"left over"_s});
        FAdmin->Permissions().FillTree(FAdmin->RegisteredObjects(), tree);
        QCOMPARE(tree.topLevelItemCount(), 14);
        // Row i holds the object with ID i + 1, its name, its allowed mask as decimal text, no
        // ticked box and no children.
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem& node = *tree.topLevelItem(i);
            const TPermissionItem& object = FAdmin->RegisteredObjects().at(i);
            QCOMPARE(node.text(PermissionTree::ItemIdColumn), QString::number(i + 1));
            QCOMPARE(node.text(PermissionTree::NameColumn), object.Name);
            QCOMPARE(node.text(PermissionTree::AllowedColumn), QString::number(object.Permission));
            QCOMPARE(Ticks(node), u"----"_s);
            QCOMPARE(node.childCount(), 0);
        }
        // Customer Rates comes last and allows 3, that is Read and Edit.
        QCOMPARE(tree.topLevelItem(13)->text(PermissionTree::NameColumn), u"Customer Rates"_s);
        QCOMPARE(tree.topLevelItem(13)->text(PermissionTree::AllowedColumn), u"3"_s);
        QVERIFY(tree.isColumnHidden(PermissionTree::ItemIdColumn));
        QVERIFY(tree.isColumnHidden(PermissionTree::AllowedColumn));
        QCOMPARE(tree.headerItem()->text(PermissionTree::NameColumn), u"Permission Item"_s);
    }

    void showPermissionsTicksTheStoredRights()
    {
        QTreeWidget tree;
        PermissionTree::SetupColumns(tree);
        // Only the first six objects, and a child that repeats the ID 1.
        FAdmin->Permissions().FillTree(FAdmin->RegisteredObjects().mid(0, 6), tree);
        // The child repeats ID 1 to show how ShowPermissions treats a repeated ID.
        auto* child = new QTreeWidgetItem(tree.topLevelItem(0), {u"1"_s, u"Child"_s});
        // Every box starts ticked, so any box ShowPermissions clears shows up in the result.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            Tick(**it, u"REID"_s);
        // Pickers: 1 Read, 2 all, 5 not restricted; Paula's own: 2 none, 6 Read and Edit.
        FAdmin->Permissions().ShowPermissions(u"Pickers"_s, tree);
        // The order is node 1, its child, then nodes 2 to 6. Pickers has Read on 1, all four on 2
        // and -1 on 5, which shows all four. Nodes 3, 4 and 6 hold nothing and are cleared.
        QCOMPARE(TicksOfTree(tree), (QStringList{u"R---"_s, u"----"_s, u"REID"_s, u"----"_s,
                                                 u"----"_s, u"REID"_s, u"----"_s}));
        // The child stays cleared although ID 1 holds Read for Pickers.
        QCOMPARE(Ticks(*child), u"----"_s);
        // Only Paula's own rows show, 0 on 2 and 3 on 6, not the groups' union that
        // LoadUserPermissions gives her. Everything ticked for Pickers is cleared.
        FAdmin->Permissions().ShowPermissions(u"Paula"_s, tree);
        QCOMPARE(TicksOfTree(tree), (QStringList{u"----"_s, u"----"_s, u"----"_s, u"----"_s,
                                                 u"----"_s, u"----"_s, u"RE--"_s}));
        QCOMPARE(FAdmin->Request().ServerMethod(), u"AstaDataModule.SecurityPermissions"_s);
    }

    void savePermission_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<int>("stored");
        // The stored value is the ticked mask limited to the allowed mask. For example, allowed 3
        // with all four ticked gives 15 and 3, which is 3. An object allowing nothing stores -1
        // even with Read ticked.
        QTest::newRow("nothing ticked is all denied") << 15 << u"----"_s << 0;
        QTest::newRow("Read and Edit") << 15 << u"RE--"_s << 3;
        QTest::newRow("Insert and Delete") << 15 << u"--ID"_s << 12;
        QTest::newRow("all four") << 15 << u"REID"_s << 15;
        QTest::newRow("object allowing nothing") << 0 << u"R---"_s << -1;
        // A right never set shows every box ticked; only the allowed ones are stored.
        QTest::newRow("ticks beyond what is allowed") << 3 << u"REID"_s << 3;
    }

    void savePermission()
    {
        QFETCH(int, allowed);
        QFETCH(QString, ticks);
        QFETCH(int, stored);
        QTreeWidget tree;
        PermissionTree::SetupColumns(tree);
        // A one-node tree for Drivers, ID 4, carrying the row's allowed mask.
        FAdmin->Permissions().FillTree({TPermissionItem{4, u"Drivers"_s, allowed, false}}, tree);
        Tick(*tree.topLevelItem(0), ticks);
        FAdmin->Permissions().SavePermission(*tree.topLevelItem(0), u"Sam"_s,
                                             TPermissionOwner::User);
        QCOMPARE(Stored(u"Sam"_s, 4), std::optional<int>(stored));
        // The last request is the save. Parameter 1 carries the ID as text and parameter 2 the
        // stored mask as an integer.
        TDBQuery& request = FAdmin->Request();
        QCOMPARE(request.ParamCount(), 3);
        QCOMPARE(request.Param(1).Value(), TValue::Text(u"4"_s));
        QCOMPARE(request.Param(2).Value(), TValue::Int(stored));
    }

    void saveAllStoresEveryNodeOnce()
    {
        QTreeWidget tree;
        FillTree(tree);
        Tick(*tree.topLevelItem(0), u"RE--"_s);
        Tick(*tree.topLevelItem(10), u"R---"_s);
        Tick(*tree.topLevelItem(13), u"RE--"_s);
        // A recording list built on FAdmin's request, given the same module, so its saves reach
        // the same server.
        TRecordingPermissions permissions(FAdmin->Request());
        permissions.SetServerModule(Module);
        permissions.SaveAll(u"Sales"_s, TPermissionOwner::Group, tree);
        QStringList order;
        // Each of the 14 nodes is saved once, in tree order.
        for (int id = 1; id <= 14; ++id)
            order.append(QString::number(id));
        QCOMPARE(permissions.Saved, order);
        for (int id = 1; id <= 14; ++id) {
            // Nodes 1 and 14 store 3 and node 11 stores 1. Every unticked node stores an explicit
            // 0 instead of no row.
            const int expected = id == 1 || id == 14 ? 3 : id == 11 ? 1 : 0;
            QCOMPARE(Stored(u"Sales"_s, id), std::optional<int>(expected));
        }

        // What was saved shows again in a fresh tree.
        QTreeWidget shown;
        FillTree(shown);
        FAdmin->Permissions().ShowPermissions(u"Sales"_s, shown);
        // Showing Sales again in a fresh tree gives the same ticks, so SaveAll writes what
        // ShowPermissions reads back.
        QCOMPARE(TicksOfTree(shown), TicksOfTree(tree));
    }

    void saveAllSavesChildrenAfterTheirParent()
    {
        QTreeWidget tree;
        PermissionTree::SetupColumns(tree);
        FAdmin->Permissions().FillTree(FAdmin->RegisteredObjects().mid(0, 3), tree);
        // A child of node 2 with ID 12 and allowed mask 15. Only Delete is ticked, so it stores 8.
        auto* child = new QTreeWidgetItem(tree.topLevelItem(1));
        child->setText(PermissionTree::ItemIdColumn, u"12"_s);
        child->setText(PermissionTree::AllowedColumn, u"15"_s);
        Tick(*child, u"---D"_s);
        TRecordingPermissions permissions(FAdmin->Request());
        permissions.SetServerModule(Module);
        permissions.SaveAll(u"Quinn"_s, TPermissionOwner::User, tree);
        // The walk is depth first: the child is saved after its parent and before node 3.
        QCOMPARE(permissions.Saved, (QStringList{u"1"_s, u"2"_s, u"12"_s, u"3"_s}));
        QCOMPARE(Stored(u"Quinn"_s, 12), std::optional<int>(8));
    }

    void baseListKeepsNothing()
    {
        QTreeWidget tree;
        PermissionTree::SetupColumns(tree);
        // The plain base list, not the Asta subclass, used for every call below.
        TPermissions permissions;
        permissions.FillTree(FAdmin->RegisteredObjects(), tree);
        Tick(*tree.topLevelItem(0), u"REID"_s);
        permissions.Append(1, 15);
        // Even with an entry for 1, ShowPermissions clears node 1's boxes.
        permissions.ShowPermissions(u"Dave"_s, tree);
        QCOMPARE(Ticks(*tree.topLevelItem(0)), u"----"_s);
        // SaveAll leaves no row on the server, and LoadUserPermissions empties the list, dropping
        // the entry for 1.
        permissions.SaveAll(u"Dave"_s, TPermissionOwner::User, tree);
        permissions.LoadUserPermissions(u"Dave"_s);
        QVERIFY(permissions.Items().isEmpty());
        QVERIFY(!Stored(u"Dave"_s, 1).has_value());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TPermissionsTest)
#include "tst_permissions.moc"
