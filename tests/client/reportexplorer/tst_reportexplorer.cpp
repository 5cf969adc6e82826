// The report explorer against a real kivo-server, its window driven offscreen: folders and
// reports listed, created, renamed, moved, deleted to and restored from the recycle bin;
// filters saved and loaded; a report previewed with its filters; merge data saved; a broken
// layout reported with its line; the designer's live preview and data dictionary.
#include "client/data/DBQuery.h"
#include "client/data/MainData.h"
#include "client/framework/FilterSettings.h"
#include "client/report/ReportOutput.h"
#include "client/report/ReportViewer.h"
#include "client/reportexplorer/DataDictionaryView.h"
#include "client/reportexplorer/FilterPanel.h"
#include "client/reportexplorer/ReportDesignerForm.h"
#include "client/reportexplorer/ReportRunner.h"
#include "client/reportexplorer/ReportStore.h"
#include "client/reportexplorer/StructureEditorForm.h"
#include "client/reportexplorer/rbReportExplorerForm.h"
#include "server/db/Database.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// Layout with a query, a sort order and two filter fields; their captions Area and Name are what
// the selection test expects in FilterStructure. The detail band has two field elements, so each
// customer row prints as ID and name, as in "OBRIEN\nO'Brien Couriers".
const char CustomerLayout[] = R"({
  "name": "Customers",
  "sql": "select CustomerID, CustomerName, StreetArea from Customer",
  "orderBy": "CustomerID",
  "filterFields": [{"field": "StreetArea", "type": "text", "caption": "Area"},
                   {"field": "CustomerName", "type": "text", "caption": "Name"}],
  "bands": [{"kind": "detail", "height": 5, "elements": [
    {"kind": "field", "rect": [0, 0, 30, 5], "fields": ["CustomerID"]},
    {"kind": "field", "rect": [32, 0, 90, 5], "fields": ["CustomerName"]}]}]
})";

// Its second element has a rect of two numbers, on line 5.
const char BrokenLayout[] =
    "{\n"
    "  \"sql\": \"select CustomerID from Customer\",\n"
    "  \"bands\": [{\"kind\": \"detail\", \"elements\": [\n"
    "    {\"kind\": \"label\", \"rect\": [0, 0, 10, 5], \"text\": \"x\"},\n"
    "    {\"kind\": \"field\", \"rect\": [0, 0], \"fields\": [\"CustomerID\"]}\n"
    "  ]}]\n"
    "}\n";

// Binds id, name and area positionally; the Active value is the same for every fixture customer.
void AddCustomer(TDatabase& db, const QString& id, const QString& name, const QString& area)
{
    FixtureRows::Exec(db,
                      u"insert into Customer (CustomerID, CustomerName, StreetArea, Active)"
                      " values (?, ?, ?, -1)"_s,
                      {TValue::Text(id), TValue::Text(name), TValue::Text(area)});
}

// A parent of 0 puts the folder at the top level, under All Folders, as folderTree checks for
// Reports and Archive.
void AddFolder(TDatabase& db, int id, const QString& name, int parent)
{
    FixtureRows::Exec(db, u"insert into rbFolder (FolderId, Name, ParentId) values (?, ?, ?)"_s,
                      {TValue::Int(id), TValue::Text(name), TValue::Int(parent)});
}

// Each fixture item has ItemType 1, Size equal to the layout's byte count, and the layout stored
// as the Template blob.
void AddItem(TDatabase& db, int id, int folder, const QString& name, const QByteArray& layout)
{
    FixtureRows::Exec(db,
                      u"insert into rbItem (ItemId, FolderId, Name, Size, ItemType, Template)"
                      " values (?, ?, ?, ?, 1, ?)"_s,
                      {TValue::Int(id), TValue::Int(folder), TValue::Text(name),
                       TValue::Int(static_cast<int>(layout.size())), TValue::Blob(layout)});
}

// Fixture data the tests rely on by id and content. Folder 2 (Monthly) holds reports 1 Customers,
// 2 Broken and 3 Also customers. Two customers are in Mt Eden and one is in City. The dictionary
// has one table with one aliased field.
void Fill(TDatabase& db)
{
    AddCustomer(db, u"OBRIEN"_s, u"O'Brien Couriers"_s, u"Mt Eden"_s);
    AddCustomer(db, u"KELLY"_s, u"Kelly's Cafe"_s, u"Mt Eden"_s);
    AddCustomer(db, u"SMITH"_s, u"Smith & Sons"_s, u"City"_s);
    AddFolder(db, 1, u"Reports"_s, 0);
    AddFolder(db, 2, u"Monthly"_s, 1);
    AddFolder(db, 3, u"Archive"_s, 0);
    AddFolder(db, 4, u"Lost"_s, 99); // its parent is gone
    AddItem(db, 1, 2, u"Customers"_s, CustomerLayout);
    AddItem(db, 2, 2, u"Broken"_s, BrokenLayout);
    AddItem(db, 3, 2, u"Also customers"_s, CustomerLayout);
    // Positional insert that gives the designer's data dictionary its only table, Customer.
    FixtureRows::Exec(db, u"insert into rbtable values ('Customer', 'Customers')"_s);
    FixtureRows::Exec(db, u"insert into rbfield (TableName, FieldName, FieldAlias, DataType)"
                          " values ('Customer', 'CustomerName', 'Name', 'dtString')"_s);
}

// The preview and printer of the program, as documents handed over.
class TRecordingOutput : public IReportOutput {
public:
    // Keeps every previewed document so tests can count the previews and read their text.
    void Preview(const TReportDocument& document) override { Previewed.append(document); }
    // Records the document and reports success, so the explorer treats printing as having worked.
    bool Print(const TReportDocument& document) override
    {
        Printed.append(document);
        return true;
    }
    QList<TReportDocument> Previewed;
    QList<TReportDocument> Printed;
};

// Joins the text of every page with newlines. For a one-page document, the result is exactly that
// page's text.
QString AllText(const TReportDocument& document)
{
    QStringList pages;
    for (int i = 0; i < document.PageCount(); ++i)
        pages << document.PageText(i);
    return pages.join(u'\n');
}

// Texts of an item's direct children in tree order, used to check the folder sorting.
QStringList Children(const QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}
} // namespace

// One server serves the whole test case, while init builds a fresh explorer, data module and
// prompts for each test function. Rows changed on the server remain for later tests, so tests that
// change shared rows put them back.
class TestReportExplorer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folderTree();
    void foldersAndReportsChanged();
    void recycleBin();
    void selection_data();
    void selection();
    void saveAndLoadFilters();
    void clearFiltersAsks_data();
    void clearFiltersAsks();
    void previewWithFilters();
    void print();
    void brokenLayoutReported();
    void mergeToWord();
    void filterStructureStored();
    void designerLivePreview();
    void designerSavesLayout();
    void demoReportsRun_data();
    void demoReportsRun();

private:
    // Runs SQL over the separate admin connection, so checks read the server directly rather than
    // through the explorer.
    TResultSet Query(const QString& sql);
    // Adds a filter condition through the panel's widgets, the way a user would.
    void AddCondition(const QString& field, const QString& op, const QString& value,
                      const QString& join = u"and"_s);

    // Prepared and started once in initTestCase; it is shared by every test.
    TTestServer FServer;
    // Held by unique_ptr so that init and cleanup can rebuild these objects for each test.
    std::unique_ptr<TScriptedPrompts> FPrompts;
    std::unique_ptr<TMainData> FData;
    // Reset in init so that preview and print counts apply to the current test only.
    TRecordingOutput FOutput;
    // Not reset between tests; every explorer, including the second one in filterStructureStored,
    // uses this same object.
    TFilterSettings FSettings;
    std::unique_ptr<TrbReportExplorerForm> FExplorer;
    // Admin connection made once, used for direct queries and for putting rows back after a test.
    std::unique_ptr<TProtocolClient> FAdmin;
};

void TestReportExplorer::initTestCase()
{
    // The fixture rows are prepared before start. On failure, the server log is printed as the
    // message.
    FServer.Prepare(Fill);
    QVERIFY2(FServer.Start(), qPrintable(FServer.Log()));
    FAdmin = FServer.ConnectAdmin();
}

void TestReportExplorer::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
    FData = std::make_unique<TMainData>(*FPrompts);
    QVERIFY(LogOnAdmin(FData->DBConnection, FServer));
    // Clears the documents recorded by earlier tests, so counts such as Previewed.size() == 1 hold
    // per test.
    FOutput = {};
    // Built after the log-on succeeds. folderTree inspects the tree right after init with no
    // further call, so the tree is filled by the time construction and show return.
    FExplorer = std::make_unique<TrbReportExplorerForm>(*FData, *FPrompts, FOutput, FSettings);
    FExplorer->show();
}

void TestReportExplorer::cleanup()
{
    // Torn down in reverse order of construction: the explorer holds references to the data module
    // and the prompts, so it goes first.
    FExplorer.reset();
    FData.reset();
    FPrompts.reset();
}

TResultSet TestReportExplorer::Query(const QString& sql)
{
    return FAdmin->Query({sql});
}

// The new row is always the last one, index ConditionCount() - 1. The field is chosen by its item
// data, which holds the field name rather than the caption, while the join and operator are chosen
// by text. The value is typed key by key into the value edit.
void TestReportExplorer::AddCondition(const QString& field, const QString& op, const QString& value,
                                      const QString& join)
{
    TFilterPanel& panel = *FExplorer->FilterPanel;
    QTest::mouseClick(panel.findChild<QPushButton*>(u"AddConditionBtn"_s), Qt::LeftButton);
    const int row = panel.ConditionCount() - 1;
    panel.JoinBox(row)->setCurrentText(join);
    panel.FieldBox(row)->setCurrentIndex(panel.FieldBox(row)->findData(field));
    panel.OperatorBox(row)->setCurrentText(op);
    QTest::keyClicks(panel.ValueEdit(row), value);
}

void TestReportExplorer::folderTree()
{
    QTreeWidget& tree = *FExplorer->trvFolders;
    // The explorer always shows two top-level items: the folder root and the recycle bin.
    QCOMPARE(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QCOMPARE(root->text(0), u"All Folders"_s);
    QCOMPARE(tree.topLevelItem(1)->text(0), u"Recycle Bin"_s);
    QVERIFY(root->isExpanded());
    // Sorted, and the folder whose parent is missing at the top level.
    QCOMPARE(Children(root), (QStringList{u"Archive"_s, u"Lost"_s, u"Reports"_s}));
    QCOMPARE(Children(root->child(2)), QStringList{u"Monthly"_s});

    FExplorer->SelectFolder(2);
    // The label starts with a space and joins the folder path with backslashes, from the root down
    // to folder 2.
    QCOMPARE(FExplorer->lblContents->text(), u" Contents of All Folders\\Reports\\Monthly"_s);
    QCOMPARE(FExplorer->ListedReports(),
             (QStringList{u"Also customers"_s, u"Broken"_s, u"Customers"_s}));
    // Open stays disabled until a report is selected.
    QVERIFY(!FExplorer->actOpen->isEnabled());
    FExplorer->SelectReports({1});
    QVERIFY(FExplorer->actOpen->isEnabled());
    QVERIFY(FExplorer->actMergeToWord->isEnabled());
    // The list view hides the column header; the details view shows it again.
    FExplorer->actList->trigger();
    QVERIFY(FExplorer->lvReports->isHeaderHidden());
    FExplorer->actDetails->trigger();
    QVERIFY(!FExplorer->lvReports->isHeaderHidden());
}

void TestReportExplorer::foldersAndReportsChanged()
{
    FExplorer->SelectFolder(3);
    // Scripted answers are queued before the action is triggered and are matched to the prompt
    // text. The new folder is created under the selected folder 3 and becomes the selected folder.
    FPrompts->AnswerInput(u"Yearly"_s, u"Folder name:"_s);
    FExplorer->actNewFolder->trigger();
    const TResultSet folder =
        Query(u"select FolderId, ParentId from rbFolder where Name='Yearly'"_s);
    QCOMPARE(folder.Rows.size(), 1);
    QCOMPARE(folder.Value(0, u"ParentId"_s).AsInteger(), 3);
    const int yearly = static_cast<int>(folder.Value(0, u"FolderId"_s).AsInteger());
    QCOMPARE(FExplorer->SelectedFolderId(), yearly);

    // A new report opens in the designer.
    FPrompts->AnswerInput(u"Kelly's list"_s, u"Report name:"_s);
    // The inner lambda is needed because QVERIFY2 returns from a void function on failure, while
    // this handler must return a dialog result. The designer must open the new report with no
    // layout fault; the dialog is then rejected.
    FPrompts->AnswerDialog<TReportDesignerForm>([](TReportDesignerForm& designer) {
        [&] { QVERIFY2(designer.Fault().IsEmpty(), qPrintable(designer.Fault().Text())); }();
        return int(QDialog::Rejected);
    });
    FExplorer->actNewReport->trigger();
    QCOMPARE(FExplorer->ListedReports(), QStringList{u"Kelly's list"_s});
    // The new report, created in Yearly, is left selected in the list.
    const int report = FExplorer->SelectedItemId();
    QVERIFY(report > 0);

    FPrompts->AnswerInput(u"O'Brien's list"_s, u"New name:"_s);
    FExplorer->actRename->trigger();
    QCOMPARE(Query(u"select Name from rbItem where ItemId=%1"_s.arg(report))
                 .Value(0, u"Name"_s)
                 .AsString(),
             u"O'Brien's list"_s);

    // Moves the report into folder 1, Reports.
    FExplorer->MoveReport(report, 1);
    QCOMPARE(Query(u"select FolderId from rbItem where ItemId=%1"_s.arg(report))
                 .Value(0, u"FolderId"_s)
                 .AsInteger(),
             1);
    // Yearly is now a child of Reports, so the next move, Reports into Yearly, would put a folder
    // below itself.
    FExplorer->MoveFolder(yearly, 1);
    QCOMPARE(Query(u"select ParentId from rbFolder where FolderId=%1"_s.arg(yearly))
                 .Value(0, u"ParentId"_s)
                 .AsInteger(),
             1);
    // Not into itself or below it.
    FPrompts->Expect(TPromptKind::Error,
                     u"A folder cannot be moved into itself or one of its own folders."_s);
    FExplorer->MoveFolder(1, yearly);

    // Renaming a folder: nothing selected in the list.
    FExplorer->SelectFolder(yearly);
    FPrompts->AnswerInput(u"Annual"_s, u"New name:"_s);
    FExplorer->actRename->trigger();
    QCOMPARE(Query(u"select Name from rbFolder where FolderId=%1"_s.arg(yearly))
                 .Value(0, u"Name"_s)
                 .AsString(),
             u"Annual"_s);
    // Deleting a folder asks first; answered Yes, the folder row is removed from rbFolder.
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                     u"Delete the folder Annual? Its reports go to the recycle bin."_s);
    FExplorer->actDelete->trigger();
    QCOMPARE(Query(u"select count(*) as N from rbFolder where FolderId=%1"_s.arg(yearly))
                 .Value(0, u"N"_s)
                 .AsInteger(),
             0);
    FExplorer->actDelete->trigger(); // the root is never deleted
    // An empty input answer is refused with an error, and no folder is created.
    FPrompts->AnswerInput(QString(), u"Folder name:"_s);
    FPrompts->Expect(TPromptKind::Error, u"A name cannot be empty."_s);
    FExplorer->actNewFolder->trigger();
}

void TestReportExplorer::recycleBin()
{
    // Deleting a report is a soft delete: its Deleted column is set, it leaves the folder's list,
    // and it appears under the recycle bin id.
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({3});
    FExplorer->actDelete->trigger();
    QVERIFY(!Query(u"select Deleted from rbItem where ItemId=3"_s).Value(0, u"Deleted"_s).IsNull());
    QCOMPARE(FExplorer->ListedReports(), (QStringList{u"Broken"_s, u"Customers"_s}));
    FExplorer->SelectFolder(TrbReportExplorerForm::RecycleBinId);
    QCOMPARE(FExplorer->lblContents->text(), u" Contents of Recycle Bin"_s);
    QCOMPARE(FExplorer->ListedReports(), QStringList{u"Also customers"_s});
    FExplorer->SelectReports({3});
    // Reports in the bin are not opened, only moved out or emptied away.
    QVERIFY(!FExplorer->actOpen->isEnabled());
    QVERIFY(FExplorer->actEmptyRecycleBin->isEnabled());

    // Moving a report out of the bin into folder 3 clears Deleted. This leaves the bin empty,
    // which disables Empty Recycle Bin.
    FExplorer->MoveReport(3, 3);
    const TResultSet restored = Query(u"select FolderId, Deleted from rbItem where ItemId=3"_s);
    QVERIFY(restored.Value(0, u"Deleted"_s).IsNull());
    QCOMPARE(restored.Value(0, u"FolderId"_s).AsInteger(), 3);
    QVERIFY(FExplorer->ListedReports().isEmpty());
    QVERIFY(!FExplorer->actEmptyRecycleBin->isEnabled());

    // Deleted again from Archive to test emptying: answered No, the row stays; answered Yes, it is
    // removed for good.
    FExplorer->SelectFolder(3);
    FExplorer->SelectReports({3});
    FExplorer->actDelete->trigger();
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No);
    FExplorer->actEmptyRecycleBin->trigger();
    QCOMPARE(
        Query(u"select count(*) as N from rbItem where ItemId=3"_s).Value(0, u"N"_s).AsInteger(),
        1);
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                     u"Are you sure you want to delete the reports in the recycle bin for good?"_s);
    FExplorer->actEmptyRecycleBin->trigger();
    QCOMPARE(
        Query(u"select count(*) as N from rbItem where ItemId=3"_s).Value(0, u"N"_s).AsInteger(),
        0);
    // Put back for the tests after this one.
    FAdmin->Exec({u"insert into rbItem (ItemId, FolderId, Name, ItemType, Template)"
                  " values (3, 2, 'Also customers', 1, :T)"_s},
                 {{u"T"_s, TValue::Blob(CustomerLayout), TParamDir::In}});
}

// With a single report selected, the explorer clears existing conditions; with two selected, the
// condition is kept.
void TestReportExplorer::selection_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("conditionsLeft");
    QTest::newRow("one report clears the filters") << QList<int>{1} << 0;
    QTest::newRow("two reports leave them") << QList<int>{1, 3} << 1;
}

void TestReportExplorer::selection()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, conditionsLeft);
    FExplorer->SelectFolder(2);
    // Added through the panel's API after the folder is selected and before the reports are
    // selected.
    FExplorer->FilterPanel->AddCondition({u"and"_s, u"StreetArea"_s, u"="_s, u"City"_s});
    FExplorer->SelectReports(selected);
    QCOMPARE(FExplorer->FilterPanel->ConditionCount(), conditionsLeft);
    // The filter fields are checked only for a single report, whose layout lists Area and Name.
    if (selected.size() == 1) {
        // The report's own filter fields are offered.
        QCOMPARE(FExplorer->FilterStructure.size(), 2);
        QCOMPARE(FExplorer->FilterStructure[0].Caption, u"Area"_s);
    }
}

void TestReportExplorer::saveAndLoadFilters()
{
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({1});
    AddCondition(u"StreetArea"_s, u"="_s, u"Mt Eden"_s);
    AddCondition(u"CustomerName"_s, u"contains"_s, u"'Brien"_s, u"and"_s);
    // Text() gives one line per condition, as join, field, operator and value separated by tabs,
    // with lines joined by \n.
    const QString lines = u"and\tStreetArea\t=\tMt Eden\nand\tCustomerName\tcontains\t'Brien"_s;
    QCOMPARE(FExplorer->FilterPanel->Text(), lines);

    // Answered No, nothing is stored and Filters stays null.
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No,
                     u"Are you sure you want to save these filters for this report?"_s);
    QTest::mouseClick(FExplorer->SaveFiltersBtn, Qt::LeftButton);
    QVERIFY(Query(u"select Filters from rbItem where ItemId=1"_s).Value(0, u"Filters"_s).IsNull());
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                     u"Are you sure you want to save these filters for this report?"_s);
    QTest::mouseClick(FExplorer->SaveFiltersBtn, Qt::LeftButton);
    QCOMPARE(
        Query(u"select Filters from rbItem where ItemId=1"_s).Value(0, u"Filters"_s).AsString(),
        lines);
    // Saved again while the row is loaded: the same row takes it.
    FExplorer->FilterPanel->ValueEdit(0)->setText(u"City"_s);
    FPrompts->Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes);
    QTest::mouseClick(FExplorer->SaveFiltersBtn, Qt::LeftButton);
    // Expected text after the edit: the first line's value Mt Eden becomes City, giving
    // "and\tStreetArea\t=\tCity" and then the unchanged second line.
    const QString changed = QString(lines).replace(u"Mt Eden"_s, u"City"_s);
    QCOMPARE(
        Query(u"select Filters from rbItem where ItemId=1"_s).Value(0, u"Filters"_s).AsString(),
        changed);

    // Selecting the report again clears the panel; Load Filters brings them back.
    FExplorer->SelectReports({});
    FExplorer->SelectReports({1});
    QCOMPARE(FExplorer->FilterPanel->ConditionCount(), 0);
    QTest::mouseClick(FExplorer->LoadFiltersBtn, Qt::LeftButton);
    QCOMPARE(FExplorer->FilterPanel->Text(), changed);
    // Saving filters also stores a structure row for the report. FilterStructure holds the
    // layout's filterFields as field, type and caption lines.
    const TResultSet structures =
        Query(u"select MasterStructure, FilterStructure from rbItemStructure where ItemId=1"_s);
    QCOMPARE(structures.Rows.size(), 1);
    QCOMPARE(structures.Value(0, u"FilterStructure"_s).AsString(),
             u"StreetArea\ttext\tArea\nCustomerName\ttext\tName"_s);
    // Cleared so that later tests start with no saved filters on report 1.
    FAdmin->Exec({u"update rbItem set Filters=null where ItemId=1"_s});
}

void TestReportExplorer::clearFiltersAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// No report is selected here. The panel asks before clearing, and answering No keeps the one
// condition.
void TestReportExplorer::clearFiltersAsks()
{
    QFETCH(bool, yes);
    FExplorer->FilterPanel->AddCondition({u"and"_s, u"StreetArea"_s, u"="_s, u"City"_s});
    FPrompts->Answer(TPromptKind::ConfirmYesNo, yes ? TPromptAnswer::Yes : TPromptAnswer::No,
                     u"Are you sure you want to clear all the filters?"_s);
    QTest::mouseClick(FExplorer->ClearFiltersBtn, Qt::LeftButton);
    QCOMPARE(FExplorer->FilterPanel->ConditionCount(), yes ? 0 : 1);
}

void TestReportExplorer::previewWithFilters()
{
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({1});
    FExplorer->actOpen->trigger();
    QCOMPARE(FOutput.Previewed.size(), 1);
    QString text = AllText(FOutput.Previewed[0]);
    // With no conditions, the preview holds every customer, including those from both areas.
    QVERIFY2(text.contains(u"Smith & Sons"_s) && text.contains(u"O'Brien Couriers"_s),
             qPrintable(text));

    // The conditions are joined with and. Mt Eden alone matches OBRIEN and KELLY; adding "starts
    // with O'Br" leaves only OBRIEN, whose ID and name fill the single page.
    AddCondition(u"StreetArea"_s, u"="_s, u"Mt Eden"_s);
    AddCondition(u"CustomerName"_s, u"starts with"_s, u"O'Br"_s);
    // Print preview also reaches the output's Preview, which is why the count becomes 2.
    FExplorer->actPrintPreview->trigger();
    QCOMPARE(FOutput.Previewed.size(), 2);
    text = AllText(FOutput.Previewed[1]);
    QCOMPARE(text, u"OBRIEN\nO'Brien Couriers"_s);
}

void TestReportExplorer::print()
{
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({1});
    // Only SMITH is in City, so the printed document has just its ID and name.
    AddCondition(u"StreetArea"_s, u"="_s, u"City"_s);
    FExplorer->actPrint->trigger();
    QCOMPARE(FOutput.Printed.size(), 1);
    QCOMPARE(AllText(FOutput.Printed[0]), u"SMITH\nSmith & Sons"_s);
}

void TestReportExplorer::brokenLayoutReported()
{
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({2});
    // The error names the report and carries the line and the 1-based band and element numbers
    // from the layout parser. No document reaches the preview.
    FPrompts->Expect(TPromptKind::Error,
                     u"The report Broken cannot be run: Line 5: band 1, element 2: \"rect\" needs "
                     "four numbers: x, y, width, height"_s);
    FExplorer->actOpen->trigger();
    QVERIFY(FOutput.Previewed.isEmpty());
}

void TestReportExplorer::mergeToWord()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"merge.csv"_s);
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({1});
    // The filter is written to the row after the report is selected, so the panel is empty and the
    // merge uses the saved filter. "contains '" matches Kelly's Cafe and O'Brien Couriers but not
    // Smith & Sons.
    FAdmin->Exec({u"update rbItem set Filters=:F where ItemId=1"_s},
                 {{u"F"_s, TValue::Memo(u"and\tCustomerName\tcontains\t'"_s), TParamDir::In}});
    FPrompts->AnswerFileName(TPromptKind::SaveFileName, target, u"Save Merge Data"_s);
    FPrompts->Expect(TPromptKind::Information, u"The merge data was saved to %1."_s.arg(target));
    FExplorer->actMergeToWord->trigger();
    // The save dialog suggests the report name with .csv in the home directory.
    QCOMPARE(FPrompts->Shown()[0].Folder, QDir::home().filePath(u"Customers.csv"_s));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A header row with the query's columns, then rows in CustomerID order (KELLY before OBRIEN),
    // each ended by CRLF.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             u"CustomerID,CustomerName,StreetArea\r\nKELLY,Kelly's Cafe,Mt Eden\r\n"
             "OBRIEN,O'Brien Couriers,Mt Eden\r\n"_s);
    FAdmin->Exec({u"update rbItem set Filters=null where ItemId=1"_s});

    // Cancelled: nothing written, nothing said.
    FPrompts->AnswerFileName(TPromptKind::SaveFileName, QString());
    FExplorer->actMergeToWord->trigger();
}

void TestReportExplorer::filterStructureStored()
{
    // The accepted structure text is stored as a blob in rbFilterStructure row 1 and parsed into
    // two MasterStructure entries.
    FPrompts->AnswerDialog<TStructureEditorForm>([](TStructureEditorForm& editor) {
        editor.edStructure->setPlainText(u"DateIn\tdate\tDate\nCustomerID\ttext\tCustomer"_s);
        return int(QDialog::Accepted);
    });
    FExplorer->actFilterStructure->trigger();
    QCOMPARE(QString::fromUtf8(Query(u"select Structure from rbFilterStructure where Id=1"_s)
                                   .Value(0, u"Structure"_s)
                                   .AsBlob()),
             u"DateIn\tdate\tDate\nCustomerID\ttext\tCustomer"_s);
    QCOMPARE(FExplorer->MasterStructure.size(), 2);
    // A new window starts with it.
    TrbReportExplorerForm again(*FData, *FPrompts, FOutput, FSettings);
    QCOMPARE(again.MasterStructure.size(), 2);
    QCOMPARE(again.MasterStructure[0].Type, TFilterFieldType::Date);

    FPrompts->AnswerDialog<TStructureEditorForm>([](TStructureEditorForm& editor) {
        editor.edStructure->setPlainText(u"Date In\tdate"_s);
        return int(QDialog::Accepted);
    });
    // A field name containing a space is refused with its line number, and the earlier two-entry
    // structure is kept.
    FPrompts->Expect(TPromptKind::Error, u"line 1: \"Date In\" is not a field name"_s);
    FExplorer->actFilterStructure->trigger();
    QCOMPARE(FExplorer->MasterStructure.size(), 2);
}

void TestReportExplorer::designerLivePreview()
{
    TReportDesignerForm designer(FData->DBConnection, *FPrompts);
    // The dictionary is built from rbtable and rbfield: one table, Customer. Its child inserts the
    // field name CustomerName rather than the alias Name.
    designer.LoadDictionary();
    QCOMPARE(designer.tvDictionary->TableCount(), 1);
    QTreeWidgetItem* customer = designer.tvDictionary->topLevelItem(0);
    QCOMPARE(customer->text(0), u"Customer"_s);
    QCOMPARE(TDataDictionaryView::InsertText(*customer->child(0)), u"CustomerName"_s);

    designer.SetLayout(u"Broken"_s, BrokenLayout, {});
    QCOMPARE(designer.Fault().Line, 5);
    QVERIFY(designer.lblError->isVisibleTo(&designer));
    QVERIFY(designer.lblError->text().startsWith(u"Line 5: band 1, element 2"_s));

    // Fixed by typing: the preview follows once typing pauses.
    QTextCursor cursor = designer.edLayout->document()->find(u"[0, 0]"_s);
    QVERIFY(!cursor.isNull());
    designer.edLayout->setTextCursor(cursor);
    // The found cursor selects "[0, 0]", so typing replaces it with a four-number rect.
    // QTRY_VERIFY keeps polling until the delayed re-render clears the fault.
    QTest::keyClicks(designer.edLayout, u"[0, 0, 40, 5]"_s);
    QTRY_VERIFY(designer.Fault().IsEmpty());
    QVERIFY(!designer.lblError->isVisibleTo(&designer));
    QCOMPARE(designer.ppViewer->PageCount(), 1);
    QVERIFY(designer.ppViewer->Document().PageText(0).contains(u"OBRIEN"_s));

    // A statement the server refuses is a fault of the text, shown the same way.
    QString text = designer.edLayout->toPlainText();
    designer.edLayout->setPlainText(
        text.replace(u"select CustomerID from Customer"_s, u"select * from SysUserList"_s));
    // Rendered at once instead of waiting for the delay. A server error is not tied to a layout
    // line, so its line is 0.
    designer.Render();
    QVERIFY2(designer.Fault().Reason.contains(u"SysUserList"_s),
             qPrintable(designer.Fault().Text()));
    QCOMPARE(designer.Fault().Line, 0);
}

void TestReportExplorer::designerSavesLayout()
{
    FExplorer->SelectFolder(2);
    FExplorer->SelectReports({3});
    // The handler edits the layout and closes the dialog with the Close button. Closing asks
    // whether to save, the Yes answer is scripted below, and the handler returns whatever result
    // the dialog ended with.
    FPrompts->AnswerDialog<TReportDesignerForm>([](TReportDesignerForm& designer) {
        QString text = designer.edLayout->toPlainText();
        designer.edLayout->setPlainText(text.replace(u"[0, 0, 30, 5]"_s, u"[0, 0, 31, 5]"_s));
        designer.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
        return designer.result();
    });
    FPrompts->Answer(
        TPromptKind::ConfirmYesNoCancel, TPromptAnswer::Yes,
        u"Changes have been made to this report. Do you want to save these changes?"_s);
    FExplorer->actDesign->trigger();
    QVERIFY(
        QString::fromUtf8(
            Query(u"select Template from rbItem where ItemId=3"_s).Value(0, u"Template"_s).AsBlob())
            .contains(u"[0, 0, 31, 5]"_s));
}

// Each row gives a demo report's name and the folder it must be filed in.
void TestReportExplorer::demoReportsRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("jobs per driver, today") << u"Jobs per driver"_s << u"Dispatch"_s;
    QTest::newRow("revenue per customer, this month") << u"Revenue per customer"_s << u"Analysis"_s;
    QTest::newRow("customer list") << u"Customer list"_s << u"Analysis"_s;
}

void TestReportExplorer::demoReportsRun()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    // The demo server is started only on the first row and shared by the later ones; the inner
    // static keeps it alive until the program exits. If it fails to start, the pointer is null and
    // every row fails.
    static TTestServer* demo = [] {
        TTestServer::TOptions options;
        options.Demo = true;
        static TTestServer server(options);
        return server.Start() ? &server : nullptr;
    }();
    QVERIFY(demo);
    // Each row logs on over its own connection to the demo server rather than through the fixture
    // server.
    TDBConnection connection;
    QVERIFY(LogOnAdmin(connection, *demo));
    TDBQuery item(&connection);
    // Finds the report by name together with its folder's name; exactly one report may have that
    // name.
    item.SetSql({u"select i.ItemId, i.Filters, f.Name as Folder from rbItem as i"_s,
                 u"inner join rbFolder as f on f.FolderId = i.FolderId where i.Name=:Name"_s});
    item.ParamByName(u"Name"_s).SetAsString(name);
    item.Open();
    QCOMPARE(item.RecordCount(), 1);
    QCOMPARE(item.FieldByName(u"Folder"_s).AsString(), folder);
    QList<TReportCondition> conditions;
    QString error;
    // The report's saved filters are parsed into conditions, and a parse failure is reported with
    // its error text.
    QVERIFY2(ReportQuery::ParseConditions(item.FieldByName(u"Filters"_s).AsString(), &conditions,
                                          &error),
             qPrintable(error));
    TReportStore store(connection);
    TReportDocument document;
    TLayoutFault fault;
    // Runs the stored layout with those conditions directly, without the explorer. On failure, the
    // layout fault's text is the message.
    QVERIFY2(
        ReportRunner::Run(connection,
                          store.Layout(static_cast<int>(item.FieldByName(u"ItemId"_s).AsInteger())),
                          conditions, &document, &fault),
        qPrintable(fault.Text()));
    QVERIFY(document.PageCount() >= 1);
    const QString text = AllText(document);
    QVERIFY2(text.startsWith(name), qPrintable(text.left(200)));
    // Filtered to a day or a month of the demo data, and that has rows.
    QVERIFY2(text.count(u'\n') > 10, qPrintable(text));
}

QTEST_MAIN(TestReportExplorer)
#include "tst_reportexplorer.moc"
