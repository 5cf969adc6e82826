// The permissions dialog against a real kivo-server: the tree of registered objects, which
// boxes may be ticked, what Apply and OK store, the question when leaving changed rights,
// and a user who is not an administrator.

#include "client/data/DBConnection.h"
#include "client/security/AstaSecurity.h"
#include "client/security/PermissionObjects.h"
#include "client/security/PermissionTree.h"
#include "client/security/PermissionsForm.h"
#include "tests/client/security/SecurityFixture.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

using SecurityFixture::Module;
// The exact wording the scripted prompts expect when the dialog asks whether to save changed
// rights before showing someone else.
const QString Question =
    u"Permissions for this User/Group have changed. Do you want to save these changes?"_s;

using TForm = TPermissionsForm;

// Records which nodes are saved, in order, and still stores them.
class TRecordingPermissions : public TAstaPermissions {
public:
    using TAstaPermissions::TAstaPermissions;
    void SavePermission(const QTreeWidgetItem& node, const QString& name,
                        TPermissionOwner owner) override
    {
        // Records "name:id" before delegating, so Saved keeps the call order, including a save the
        // server then refuses.
        Saved.append(name + u':' + node.text(PermissionTree::ItemIdColumn));
        TAstaPermissions::SavePermission(node, name, owner);
    }
    QStringList Saved;
};

// The component as the main window sets it up, with its saves recorded.
class TRecordingSecurity : public TAstaSecurity {
public:
    using TAstaSecurity::TAstaSecurity;
    // The dialog gets the recording list, so each of its saves is recorded and still stored.
    TPermissions& Permissions() override { return FRecording; }
    TRecordingPermissions& Recording() { return FRecording; }
    // Hides the base SetServerModule so both the component and the recording list get the module.
    // It takes effect only when called through a TRecordingSecurity.
    void SetServerModule(const QString& name)
    {
        TAstaSecurity::SetServerModule(name);
        FRecording.SetServerModule(name);
    }

private:
    // Built on the component's own request, so its saves go over the component's connection.
    TRecordingPermissions FRecording{Request()};
};

QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

QTreeWidgetItem& Node(TForm& form, int itemId)
{
    // Assumes the top-level rows hold IDs 1 to 14 in order, so ID n is row n - 1.
    return *form.PermissionTree->topLevelItem(itemId - 1);
}

// Rights as a four-letter text, "RE--" for Read and Edit.
QString Ticks(const QTreeWidgetItem& node)
{
    QString ticks;
    const QString letters = u"REID"_s;
    for (const TRight right : AllRights)
        ticks += PermissionTree::IsTicked(node, right) ? letters.at(int(right)) : u'-';
    return ticks;
}

// Presses the space bar on the box, as a user ticking it from the keyboard.
void Toggle(TForm& form, int itemId, TRight right)
{
    // Focus and the current cell are set before the key press, so the space reaches that box
    // through the tree's own editing, where a refused box stays as it is.
    form.PermissionTree->setFocus();
    form.PermissionTree->setCurrentItem(&Node(form, itemId), PermissionTree::RightColumn(right));
    QTest::keyClick(form.PermissionTree, Qt::Key_Space);
}

void Click(QListWidget& list, const QString& name)
{
    const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
    // A missing name stops the whole run, since every later check would be meaningless. The item
    // is scrolled into view so its centre can be clicked.
    if (found.isEmpty())
        qFatal("%s is not in the list", qPrintable(name));
    list.scrollToItem(found.first());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(found.first()).center());
}

QStringList SavedFor(const QString& name)
{
    QStringList saved;
    // The record of one full save for the name: objects 1 to 14 in order.
    for (int id = 1; id <= 14; ++id)
        saved.append(name + u':' + QString::number(id));
    return saved;
}

} // namespace

class TestPermissionsDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TRecordingSecurity> Attach(TDBConnection& connection, const QString& user)
    {
        // A component for the user over the given connection and the shared prompts, with the 14
        // objects registered.
        auto security = SecurityFixture::Attach<TRecordingSecurity>(*FPrompts, connection, user);
        RegisterPermissionItems(*security);
        return security;
    }
    // Opens the dialog; `user` works on it while it is shown, and it closes with `result`
    // unless the user closed it.
    void Run(TSecurity& security, const std::function<void(TForm&)>& user,
             int result = QDialog::Rejected)
    {
        // Runs when the component shows the form modally. If the form hid itself, as OK does, its
        // own result is returned; otherwise the form is hidden and result is returned.
        FPrompts->AnswerDialog<TForm>([&](TForm& form) {
            form.show();
            user(form);
            const bool closed = !form.isVisible();
            form.hide();
            return closed ? form.result() : result;
        });
        // Opens the dialog with no parent and returns once the handler above has answered it.
        security.PermissionsDialog(nullptr);
    }
    std::optional<int> Stored(const QString& name, int itemId)
    {
        return SecurityFixture::StoredRight(FServer, name, itemId);
    }

    TTestServer FServer;
    std::unique_ptr<TDBConnection> FAdminConnection;
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TRecordingSecurity> FAdmin;

private slots:
    // The server and the admin connection live for the whole run. The prompts and the component
    // are rebuilt for each test in init.
    void initTestCase()
    {
        FServer.Prepare(SecurityFixture::Rows);
        QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
        FAdminConnection = SecurityFixture::LogOnAdmin(FServer);
        QVERIFY(FAdminConnection);
    }

    void cleanupTestCase()
    {
        FAdminConnection.reset();
        FServer.Stop();
    }

    void init()
    {
        // Fresh prompts and a fresh component for each test, so the records of prompts shown and
        // of saves start empty.
        FPrompts = std::make_unique<TScriptedPrompts>();
        FAdmin = Attach(*FAdminConnection, u"Admin"_s);
    }

    void cleanup()
    {
        // The component goes before the prompts it was built with.
        FAdmin.reset();
        FPrompts.reset();
    }

    // On opening, no one is selected and nothing has changed, so Apply is disabled. Users are
    // listed in GetUserList's order, and all 14 objects show cleared boxes.
    void opensWithTheObjectsAndTheUsers()
    {
        QStringList users;
        FAdmin->GetUserList(users);
        Run(*FAdmin, [&](TForm& form) {
            QCOMPARE(form.windowTitle(), u"User and Group Permissions"_s);
            QCOMPARE(form.PageControl->tabText(0), u"Permissions"_s);
            QVERIFY(form.Administrator());
            QVERIFY(!form.Changed());
            QVERIFY(!form.ApplyBtn->isEnabled());
            QCOMPARE(form.OKBtn->text(), u"&OK"_s);
            QCOMPARE(form.CancelBtn->text(), u"&Cancel"_s);
            QCOMPARE(form.ApplyBtn->text(), u"&Apply"_s);
            QVERIFY(form.ShowUsers->isChecked());
            QCOMPARE(Texts(*form.UserGroupList), users);
            QVERIFY(form.UserGroupList->selectedItems().isEmpty());
            QCOMPARE(form.PermissionTree->topLevelItemCount(), 14);
            for (int id = 1; id <= 14; ++id) {
                const QTreeWidgetItem& node = Node(form, id);
                QCOMPARE(node.text(PermissionTree::NameColumn),
                         FAdmin->RegisteredObjects().at(id - 1).Name);
                QCOMPARE(Ticks(node), u"----"_s);
            }
            QVERIFY(form.PermissionTree->isColumnHidden(PermissionTree::ItemIdColumn));
            QVERIFY(form.PermissionTree->isColumnHidden(PermissionTree::AllowedColumn));
        });
    }

    void showGroupsThenUsers()
    {
        QStringList users;
        FAdmin->GetUserList(users);
        QStringList groups;
        FAdmin->GetGroupList(groups);
        Run(*FAdmin, [&](TForm& form) {
            Click(*form.UserGroupList, u"Carol"_s);
            QCOMPARE(Ticks(Node(form, 5)), u"R---"_s);
            // Switching to groups replaces the list but leaves the tree as it was.
            QTest::mouseClick(form.ShowGroups, Qt::LeftButton);
            QCOMPARE(Texts(*form.UserGroupList), groups);
            // The tree keeps what it showed.
            QCOMPARE(Ticks(Node(form, 5)), u"R---"_s);
            Click(*form.UserGroupList, u"Pickers"_s);
            // Pickers shows the same ticks here as in the rights-list tests: Read on 1 and all
            // four on 2.
            QCOMPARE(Ticks(Node(form, 1)), u"R---"_s);
            QCOMPARE(Ticks(Node(form, 2)), u"REID"_s);
            QTest::mouseClick(form.ShowUsers, Qt::LeftButton);
            QCOMPARE(Texts(*form.UserGroupList), users);
        });
        // Only the dialog itself was shown. No question came, because nothing had changed.
        QCOMPARE(FPrompts->Shown().size(), 1);
    }

    void onlyAllowedBoxesCanBeTicked_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("allowed"); // Read, Edit, Insert, Delete; '-' refused
        using namespace PermissionObject;
        QTest::newRow("View All Customers: Read only") << int(ViewAllCustomers) << u"R---"_s;
        QTest::newRow("Customer Rates: Read and Edit") << int(CustomerRates) << u"RE--"_s;
        QTest::newRow("Driver Redemptions: Read only") << int(DriverRedemptions) << u"R---"_s;
        QTest::newRow("Call Logging: all four") << int(CallLogging) << u"REID"_s;
    }

    void onlyAllowedBoxesCanBeTicked()
    {
        QFETCH(int, itemId);
        QFETCH(QString, allowed);
        Run(*FAdmin, [&](TForm& form) {
            // Starting from Sam's cleared boxes, a space press must tick exactly the allowed
            // boxes.
            Click(*form.UserGroupList, u"Sam"_s);
            for (const TRight right : AllRights) {
                const bool can = allowed.at(int(right)) != u'-';
                // PermissionTreeEditing says whether the cell may be edited, and the keyboard
                // toggle has to agree with it.
                QCOMPARE(form.PermissionTreeEditing(Node(form, itemId),
                                                    PermissionTree::RightColumn(right)),
                         can);
                Toggle(form, itemId, right);
                QCOMPARE(PermissionTree::IsTicked(Node(form, itemId), right), can);
            }
            QCOMPARE(Ticks(Node(form, itemId)), allowed);
            // Every object in the data allows Read, so at least one box has changed.
            QCOMPARE(form.Changed(), true);
            QVERIFY(form.ApplyBtn->isEnabled());
            // The name column is never editable.
            QVERIFY(!form.PermissionTreeEditing(Node(form, itemId), PermissionTree::NameColumn));
        });
    }

    void refusedBoxChangesNothing()
    {
        Run(*FAdmin, [&](TForm& form) {
            Click(*form.UserGroupList, u"Sam"_s);
            // Edit is refused on View All Customers, so the press changes nothing and Apply stays
            // disabled.
            Toggle(form, PermissionObject::ViewAllCustomers, TRight::Edit);
            QVERIFY(!form.Changed());
            QVERIFY(!form.ApplyBtn->isEnabled());
        });
    }

    void applyStoresEveryObjectOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("group");
        QTest::newRow("user") << u"Quinn"_s << false;
        QTest::newRow("group") << u"Loaders"_s << true;
    }

    // A user and a group behave alike. Apply saves all 14 objects for the chosen name, keeps the
    // dialog open and clears Changed. Read alone stores 1, Edit alone stores 2 and every untouched
    // object stores 0.
    void applyStoresEveryObjectOnce()
    {
        QFETCH(QString, name);
        QFETCH(bool, group);
        Run(*FAdmin, [&](TForm& form) {
            if (group)
                QTest::mouseClick(form.ShowGroups, Qt::LeftButton);
            Click(*form.UserGroupList, name);
            Toggle(form, PermissionObject::CallLogging, TRight::Read);
            Toggle(form, PermissionObject::CustomerRates, TRight::Edit);
            QVERIFY(form.ApplyBtn->isEnabled());
            QTest::mouseClick(form.ApplyBtn, Qt::LeftButton);
            QVERIFY(!form.ApplyBtn->isEnabled());
            QVERIFY(!form.Changed());
            QVERIFY(form.isVisible());
        });
        QCOMPARE(FAdmin->Recording().Saved, SavedFor(name));
        for (int id = 1; id <= 14; ++id) {
            const int expected = id == PermissionObject::CallLogging     ? 1
                                 : id == PermissionObject::CustomerRates ? 2
                                                                         : 0;
            QCOMPARE(Stored(name, id), std::optional<int>(expected));
        }
    }

    void storedRightsComeBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("stored");
        // Unticked stores 0 (all denied), never -1 (not restricted).
        QTest::newRow("nothing ticked stores 0") << u"Dave"_s << 4 << u"----"_s << 0;
        // Not restricted shows every box ticked and is stored as the four rights.
        QTest::newRow("not restricted shows all four") << u"Carol"_s << 9 << u"REID"_s << 15;
        QTest::newRow("Read only") << u"Carol"_s << 5 << u"R---"_s << 1;
    }

    void storedRightsComeBack()
    {
        QFETCH(QString, name);
        QFETCH(int, itemId);
        QFETCH(QString, shown);
        QFETCH(int, stored);
        // The first run reads the ticks and ends with Cancel. The second opens afresh and presses
        // OK.
        QString ticks;
        Run(
            *FAdmin,
            [&](TForm& form) {
                Click(*form.UserGroupList, name);
                ticks = Ticks(Node(form, itemId));
            },
            QDialog::Rejected);
        QCOMPARE(ticks, shown);
        // Cancel stored nothing; OK stores what is shown, changed or not.
        QVERIFY(FAdmin->Recording().Saved.isEmpty());
        Run(*FAdmin, [&](TForm& form) {
            Click(*form.UserGroupList, name);
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        });
        // The last prompt is the dialog itself, so OK asked no question before saving.
        QCOMPARE(FPrompts->Shown().last().Kind, TPromptKind::ShowModal);
        QCOMPARE(FAdmin->Recording().Saved, SavedFor(name));
        QCOMPARE(Stored(name, itemId), std::optional<int>(stored));
    }

    void okWithoutAChoiceSavesNothing()
    {
        // OK with no one selected closes the dialog and saves nothing.
        bool closed = false;
        Run(*FAdmin, [&](TForm& form) {
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
            closed = !form.isVisible();
        });
        QVERIFY(closed);
        QVERIFY(FAdmin->Recording().Saved.isEmpty());
    }

    void leavingChangedRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<TPromptAnswer>("answer");
        QTest::addColumn<std::optional<int>>("stored");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<QString>("ticksAfter"); // of Reporting (5)
        // Each row gives a user created for it, the answer to the question, what Dispatching
        // stores afterwards, who is shown next and Reporting's ticks then.
        QTest::newRow("yes: saved, then the other shown")
            << u"LeaveYes"_s << TPromptAnswer::Yes << std::optional<int>(1) << u"Carol"_s
            << u"R---"_s;
        QTest::newRow("no: dropped, the other shown")
            << u"LeaveNo"_s << TPromptAnswer::No << std::optional<int>() << u"Carol"_s << u"R---"_s;
        QTest::newRow("cancel: stays") << u"LeaveCancel"_s << TPromptAnswer::Cancel
                                       << std::optional<int>() << u"LeaveCancel"_s << u"-E--"_s;
    }

    void leavingChangedRights()
    {
        QFETCH(QString, user);
        QFETCH(TPromptAnswer, answer);
        QFETCH(std::optional<int>, stored);
        QFETCH(QString, shownAfter);
        QFETCH(QString, ticksAfter);
        // A new user has no stored rights.
        FAdmin->AddUser(user, u"pw"_s, u"pw"_s);
        // Kept to show afterwards that no answer writes to the person being switched to.
        const std::optional<int> carols = Stored(u"Carol"_s, PermissionObject::Reporting);
        Run(*FAdmin, [&](TForm& form) {
            Click(*form.UserGroupList, user);
            Toggle(form, PermissionObject::Dispatching, TRight::Read);
            Toggle(form, PermissionObject::Reporting, TRight::Edit);
            // Queued before the click that leaves the changed rights, because that click raises
            // the question.
            FPrompts->Answer(TPromptKind::ConfirmYesNoCancel, answer, Question);
            Click(*form.UserGroupList, u"Carol"_s);
            QCOMPARE(form.ShownName(), shownAfter);
            // On Cancel the list selection also returns to the changed user, not only the shown
            // name.
            QCOMPARE(form.UserGroupList->selectedItems().first()->text(), shownAfter);
            QCOMPARE(Ticks(Node(form, PermissionObject::Reporting)), ticksAfter);
            QCOMPARE(form.Changed(), answer == TPromptAnswer::Cancel);
            QCOMPARE(form.ApplyBtn->isEnabled(), answer == TPromptAnswer::Cancel);
        });
        // Yes saves all 14 objects, with Dispatching's Read stored as 1. No and Cancel leave no
        // row at all.
        QCOMPARE(Stored(user, PermissionObject::Dispatching), stored);
        QCOMPARE(FAdmin->Recording().Saved,
                 answer == TPromptAnswer::Yes ? SavedFor(user) : QStringList());
        QCOMPARE(Stored(u"Carol"_s, PermissionObject::Reporting), carols);
    }

    void unchangedRightsAreLeftWithoutAQuestion()
    {
        // Moving from Carol to Paula with nothing changed asks no question.
        Run(*FAdmin, [&](TForm& form) {
            Click(*form.UserGroupList, u"Carol"_s);
            Click(*form.UserGroupList, u"Paula"_s);
            QCOMPARE(Ticks(Node(form, PermissionObject::Regulars)), u"RE--"_s);
        });
        QCOMPARE(FPrompts->Shown().size(), 1);
    }

    void serverErrorIsShownAndTheDialogStaysOpen()
    {
        // The user is deleted while the dialog is open, so the save on OK fails.
        FAdmin->AddUser(u"Gone"_s, u"pw"_s, u"pw"_s);
        Run(*FAdmin, [&](TForm& form) {
            Click(*form.UserGroupList, u"Gone"_s);
            Toggle(form, PermissionObject::Drivers, TRight::Read);
            FAdmin->DeleteUser(u"Gone"_s);
            // The server's error text is shown through the error prompt.
            FPrompts->Expect(TPromptKind::Error, u"There is no user or group called Gone"_s);
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
            QVERIFY(form.isVisible());
            QVERIFY(form.Changed());
            QVERIFY(form.ApplyBtn->isEnabled());
        });
        // The save stops at the first object, and the dialog keeps the changes and Apply for
        // another try.
        QCOMPARE(FAdmin->Recording().Saved, QStringList{u"Gone:1"_s});
    }

    void nonAdministrator()
    {
        // Carol logs on over her own connection. It is declared before the component that uses it,
        // so it is destroyed after that component.
        auto connection = SecurityFixture::LogOn(FServer, u"Carol"_s, SecurityFixture::Password);
        QVERIFY(connection);
        auto carol = Attach(*connection, u"Carol"_s);
        const std::optional<int> before = Stored(u"Carol"_s, PermissionObject::CallLogging);
        Run(*carol, [&](TForm& form) {
            QVERIFY(!form.Administrator());
            // Someone who is not an administrator sees only herself.
            QCOMPARE(Texts(*form.UserGroupList), QStringList{u"Carol"_s});
            Click(*form.UserGroupList, u"Carol"_s);
            Toggle(form, PermissionObject::Dispatching, TRight::Read);
            QVERIFY(
                PermissionTree::IsTicked(Node(form, PermissionObject::Dispatching), TRight::Read));
            // Her ticks are no changes, and the server refuses to store them.
            QVERIFY(!form.Changed());
            QVERIFY(!form.ApplyBtn->isEnabled());
            FPrompts->Expect(
                TPromptKind::Error,
                u"Only members of the group Admin may change users, groups and permissions"_s);
            // OK still tries to save, and the server's refusal leaves the dialog open.
            QTest::mouseClick(form.OKBtn, Qt::LeftButton);
            QVERIFY(form.isVisible());
        });
        // The first object was refused, and the save stopped there.
        QCOMPARE(carol->Recording().Saved, QStringList{u"Carol:1"_s});
        // Her stored right on Call Logging is unchanged.
        QCOMPARE(Stored(u"Carol"_s, PermissionObject::CallLogging), before);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPermissionsDialog)
#include "tst_permissions_dialog.moc"
