// The find dialog against a real demo server, opened by the main window's Find for the demo
// users logged on for real: the criteria, lookup lists, dates, the group condition, today's
// and archived jobs, going to a result, New Search, entry histories, quotes and wildcards
// typed by the user, a broken definition and the row limit.
#include "client/calllogging/CallLoggingFrame.h"
#include "client/customers/CustomerFrame.h"
#include "client/find/FindForm.h"
#include "client/find/SearchFieldFrame.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/jobs/Job.h"
#include "tests/client/shell/ShellRun.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int WaitMs = 30000;
const QString ArchivedDay = u"2001-03-15"_s;
// Exact wording of the confirmation raised when Find is clicked with no criteria; tests that
// expect it queue a Yes answer with this text so the search goes on.
const QString NoCriteria = u"No criteria have been specified. This search could take a long "
                           "time. Are you sure you want to continue?"_s;

// Leaves a box as the user does, by moving the focus away.
void Leave(QWidget& box)
{
    // The event is sent straight to the box, so its focus-out handling runs even when the box
    // never had the focus; the tab reason matches a user tabbing away.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&box, &out);
}

// The "where" line of a statement; empty when it has none.
QString WhereLine(const QStringList& lines)
{
    // Only the first line starting with "where " is returned. The expected lines in the tests
    // carry two spaces after "where", and they still match this prefix.
    for (const QString& line : lines)
        if (line.startsWith(u"where "_s))
            return line;
    return {};
}

// Reads the text of one column, top row first. Every row must hold an item in that column, because
// the item is used without a check.
QStringList Column(const QTableWidget& grid, int column)
{
    QStringList values;
    for (int row = 0; row < grid.rowCount(); ++row)
        values << grid.item(row, column)->text();
    return values;
}

} // namespace

// Each test logs on afresh through LogOn, which builds a new shell run. cleanup drops that shell
// run before the next test's init replaces its temporary folder.
class TestFindForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void criteria_data();
    void criteria();
    void groupCondition_data();
    void groupCondition();
    void archivedJobsLastInSilver();
    void goesToResult_data();
    void goesToResult();
    void newSearch();
    void typedValueKeptInHistory();
    void invalidDateRefused();
    void brokenDefinitionNamed();
    void rowLimit();
    void f3InEveryWorkScreen_data();
    void f3InEveryWorkScreen();

private:
    // Logs the user on through the main window.
    bool LogOn(const QString& user);
    // Runs Find with `run` driving the dialog, the prompts it raises scripted by `script`;
    // the dialog's result.
    int Find(const std::function<int(TFindForm&)>& run, const std::function<void()>& script = {});
    // Opens a new admin connection for every statement, so it also works before any user has
    // logged on.
    void Exec(const QString& sql);
    // Valid only after LogOn has created FRun.
    TScriptedPrompts& Prompts() { return FRun->Prompts; }

    // Started once for the whole test case, so rows inserted in initTestCase are seen by every
    // test.
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TShellRun> FRun;
    // Job reference given to today's FIND-A job. It is one past the largest JobRef in
    // DispatchesToday when the tests start; for example, a maximum of 41 gives 42.
    int FTodayRef = 0;
};

void TestFindForm::initTestCase()
{
    TTestServer::TOptions options;
    options.Demo = true;
    FServer = std::make_unique<TTestServer>(options);
    // A user in no group, with rights of his own but not "View All Customers".
    FServer->Prepare([](TDatabase& db) {
        FixtureRows::AddUser(db, u"loner"_s, u"demo-secret"_s);
        for (int item : {1, 3})
            FixtureRows::AddRight(db, u"loner"_s, item, 1);
        FixtureRows::AddRight(db, u"loner"_s, 11, 0);
    });
    // On failure the server's log becomes the message.
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
    auto admin = FServer->ConnectAdmin();
    FTodayRef = admin->Query({u"select max(JobRef) from DispatchesToday"_s})
                    .Rows.constFirst()
                    .constFirst()
                    .AsString()
                    .toInt() +
                1;
    // yyyy-MM-dd is the form placed inside the #...# date literals below.
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // Status 0 in DispatchesToday, today's date: the live FIND-A job.
    Exec(u"insert into DispatchesToday (CustomerID, CustomerRef, DateIn, JobRef, Status) values "
         "('HARBOURC', 'FIND-A', #%1#, %2, 0)"_s.arg(today)
             .arg(FTodayRef));
    // The same customer reference in DispatchesOld on ArchivedDay, so a FIND-A search returns two
    // rows, one live and one archived (job 7).
    Exec(u"insert into DispatchesOld (CustomerID, CustomerRef, DateIn, JobRef, Status) values "
         "('HARBOURC', 'FIND-A', #%1#, 7, 3)"_s.arg(ArchivedDay));
    // OBRIEN's only job is archived. The "equality" row still expects to find it through a where
    // line that names DispatchesToday.
    Exec(u"insert into DispatchesOld (CustomerID, CustomerRef, DateIn, JobRef, Status) values "
         "('OBRIEN', 'FIND-B', #%1#, 8, 3)"_s.arg(ArchivedDay));
    // Names built to test quoting and wildcards. All three Zed names start with "zed" when case is
    // ignored. ZQ3 must not match "50%", and ZQ5 must not match "Zed_U", unless the wildcard is
    // left unescaped. Apostrophes are doubled so the SQL literal stays closed.
    for (const auto& [id, name] : {std::pair{u"ZQ1"_s, u"Zed's Quay"_s},
                                   {u"ZQ2"_s, u"50% Off Couriers"_s},
                                   {u"ZQ3"_s, u"50 Percent Off"_s},
                                   {u"ZQ4"_s, u"Zed_Under Ltd"_s},
                                   {u"ZQ5"_s, u"ZedXUnder Ltd"_s}})
        Exec(u"insert into Customer (CustomerID, CustomerName) values ('%1', '%2')"_s.arg(
            id, QString(name).replace(u"'"_s, u"''"_s)));
}

void TestFindForm::init()
{
    // A fresh folder per test keeps one test's shell files from reaching the next.
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
}

void TestFindForm::cleanup()
{
    // Closes this test's shell, with its kept Find dialog, so histories and settings do not carry
    // over.
    FRun.reset();
}

void TestFindForm::Exec(const QString& sql)
{
    auto admin = FServer->ConnectAdmin();
    admin->Exec({sql});
}

bool TestFindForm::LogOn(const QString& user)
{
    FRun = std::make_unique<TShellRun>(*FFolder);
    // Admin uses the admin password; every other user logs on with the server's demo password.
    const QString password =
        user == u"Admin"_s ? FServer->Options().AdminPassword : FServer->Options().DemoPassword;
    // The logon prompts are scripted before the shell asks for them; the address is the local
    // server's port.
    ScriptLogon(FRun->Prompts, user, password, u"127.0.0.1:%1"_s.arg(FServer->Port()));
    // Returns false on timeout, which the callers' QVERIFY turns into a failure.
    if (!QTest::qWaitFor([&] { return FRun->Shell.Online() && FRun->Shell.isVisible(); }, WaitMs))
        return false;
    // Forgets the logon prompts, so that Shown() later lists only prompts raised by the test.
    FRun->Prompts.ClearShown();
    return true;
}

int TestFindForm::Find(const std::function<int(TFindForm&)>& run,
                       const std::function<void()>& script)
{
    // Queued before RunFind, so the answer is ready when the dialog appears. The value run returns
    // becomes the dialog's result.
    Prompts().AnswerDialog<TFindForm>(run);
    // Extra answers, such as the no-criteria Yes, are queued here, also before the dialog opens.
    if (script)
        script();
    FRun->Shell.RunFind();
    // -1 when the shell holds no Find dialog.
    return FRun->Shell.FindForm() ? FRun->Shell.FindForm()->result() : -1;
}

void TestFindForm::criteria_data()
{
    // tab and entry pick the page and its FindField. A text starting with "key:" selects a list
    // item by its data. from and to are dd/MM/yyyy dates. column is the grid column read, and
    // found is the sorted set of distinct values expected there.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("equality") << 0 << 2 << u"FIND-B"_s << QString() << QString()
                              << u"where  DispatchesToday.CustomerRef= 'FIND-B'"_s << 0
                              << QStringList{u"OBRIEN"_s};
    QTest::newRow("lookup list by key")
        << 0 << 0 << u"key:OBRIEN"_s << QString() << QString()
        << u"where  DispatchesToday.CustomerID= 'OBRIEN'"_s << 0 << QStringList{u"OBRIEN"_s};
    // Lower-case "zed" becomes like 'zed%', and all three Zed names come back.
    QTest::newRow("partial match")
        << 1 << 0 << u"zed"_s << QString() << QString()
        << u"where  Customer.CustomerName like  'zed%'"_s << 0
        << QStringList{u"Zed's Quay"_s, u"Zed_Under Ltd"_s, u"ZedXUnder Ltd"_s};
    QTest::newRow("apostrophe") << 1 << 0 << u"Zed's"_s << QString() << QString()
                                << u"where  Customer.CustomerName like  'Zed''s%'"_s << 0
                                << QStringList{u"Zed's Quay"_s};
    // The percent is escaped and an escape clause is added, so "50 Percent Off" is left out.
    QTest::newRow("percent as text") << 1 << 0 << u"50%"_s << QString() << QString()
                                     << u"where  Customer.CustomerName like  '50\\%%' escape '\\'"_s
                                     << 0 << QStringList{u"50% Off Couriers"_s};
    // The escaped underscore keeps "ZedXUnder Ltd" out.
    QTest::newRow("underscore as text")
        << 1 << 0 << u"Zed_U"_s << QString() << QString()
        << u"where  Customer.CustomerName like  'Zed\\_U%' escape '\\'"_s << 0
        << QStringList{u"Zed_Under Ltd"_s};
    // 01/03/2001 becomes #2001-03-01#, and the range holds only the archived job from 2001-03-15.
    // Column 3 shows the customer reference.
    QTest::newRow("dates") << 0 << 2 << u"FIND-A"_s << u"01/03/2001"_s << u"31/03/2001"_s
                           << u"where  DispatchesToday.CustomerRef= 'FIND-A' and "
                              "DispatchesToday.DateIn >= #2001-03-01# and "
                              "DispatchesToday.DateIn <= #2001-03-31#"_s
                           << 3 << QStringList{u"FIND-A"_s};
}

void TestFindForm::criteria()
{
    QFETCH(int, tab);
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, where);
    QFETCH(int, column);
    QFETCH(QStringList, found);
    QVERIFY(LogOn(u"dispatcher"_s));
    QStringList shown;
    QString sent;
    Find([&](TFindForm& form) {
        form.SearchPageControl->setCurrentIndex(tab);
        TSearchFieldFrame& page = *form.CurrentPage();
        QComboBox& box = *page.FindField[entry];
        // The lookup list shows names but carries keys as item data, so the item is found by data.
        if (text.startsWith(u"key:"_s)) {
            // The list shows the name; the search must use the key behind it.
            box.setCurrentIndex(box.findData(text.mid(4)));
            // QVERIFY returns from the function it is in. Wrapping it in a lambda called on the
            // spot keeps a failure out of the int-returning callback; the same wrapping is used
            // below.
            [&] { QVERIFY(box.currentText() != text.mid(4)); }();
        } else {
            box.setEditText(text);
        }
        page.edDateFrom->setText(from);
        page.edDateTo->setText(to);
        form.FindBtn->click();
        // Read inside the callback, while the form still shows this search, and compared only once
        // Find has returned.
        sent = WhereLine(form.LastStatement());
        shown = Column(*form.tvResults, column);
        // Rejected closes the dialog without going to any result.
        return int(QDialog::Rejected);
    });
    QCOMPARE(sent, where);
    // Order and repeats are ignored. Case-insensitive, "Zed's Quay" < "Zed_Under Ltd" < "ZedXUnder
    // Ltd", because ' sorts before _ and _ before x.
    shown.removeDuplicates();
    shown.sort(Qt::CaseInsensitive);
    QCOMPARE(shown, found);
}

void TestFindForm::groupCondition_data()
{
    QTest::addColumn<QString>("user");
    // asked: whether the no-criteria prompt is expected. joined: whether the statement joins
    // CustomerUser.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("joined");
    QTest::addColumn<QString>("where");
    QTest::newRow("sees all customers") << u"dispatcher"_s << true << false << QString();
    // The group restriction counts as a criterion, so this user gets no prompt.
    QTest::newRow("limited, with a group")
        << u"harbour"_s << false << true << u"where  UserGroup in ('Harbour Group')"_s;
    // Joined but with no where line, this user finds no customers at all.
    QTest::newRow("limited, in no group") << u"loner"_s << true << true << QString();
}

void TestFindForm::groupCondition()
{
    QFETCH(QString, user);
    QFETCH(bool, asked);
    QFETCH(bool, joined);
    QFETCH(QString, where);
    QVERIFY(LogOn(user));
    QStringList sent;
    QStringList customers;
    Find(
        [&](TFindForm& form) {
            // The customer page, with every entry left empty.
            form.SearchPageControl->setCurrentIndex(1);
            form.FindBtn->click();
            sent = form.LastStatement();
            // The hidden customer id follows the four display columns.
            customers = Column(*form.tvResults, 4);
            return int(QDialog::Rejected);
        },
        [&] {
            if (asked)
                Prompts().Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, NoCriteria);
        });
    QCOMPARE(WhereLine(sent), where);
    QCOMPARE(
        sent.contains(u"left join CustomerUser on Customer.CustomerID = CustomerUser.CustomerID"_s),
        joined);
    customers.sort();
    // The harbour user sees exactly its group's four customers. Every other user sees more than
    // ten.
    if (user == u"harbour"_s)
        QCOMPARE(customers,
                 (QStringList{u"HARBOURC"_s, u"HARBOURO"_s, u"HBRLOG"_s, u"PORTSIDE"_s}));
    else if (user == u"loner"_s)
        QCOMPARE(customers, QStringList());
    else
        QVERIFY(customers.size() > 10);
}

void TestFindForm::archivedJobsLastInSilver()
{
    QVERIFY(LogOn(u"dispatcher"_s));
    Find([&](TFindForm& form) {
        TSearchFieldFrame& page = *form.CurrentPage();
        // The first page is shown by default; entry 2 holds the customer reference.
        page.FindField[2]->setEditText(u"FIND-A"_s);
        form.FindBtn->click();
        QTableWidget& grid = *form.tvResults;
        [&] {
            // Today's job comes first and archived job 7 second. Only the archived row is drawn in
            // 0xC0C0C0.
            QCOMPARE(grid.rowCount(), 2);
            QCOMPARE(form.StatusPanel0->text(), u"2 result(s) found"_s);
            QCOMPARE(grid.item(0, 1)->text(), QString::number(FTodayRef));
            QCOMPARE(grid.item(1, 1)->text(), u"7"_s);
            QVERIFY(grid.item(0, 0)->foreground().color() != QColor(0xC0, 0xC0, 0xC0));
            QCOMPARE(grid.item(1, 0)->foreground().color(), QColor(0xC0, 0xC0, 0xC0));
            // The hidden keys and Archived are not shown.
            QVERIFY(!grid.isColumnHidden(6));
            QVERIFY(grid.isColumnHidden(7));
            // The last column is checked whatever the column count is.
            QVERIFY(grid.isColumnHidden(grid.columnCount() - 1));
            QVERIFY(form.GotoBtn->isEnabled());
        }();
        return int(QDialog::Rejected);
    });
}

void TestFindForm::goesToResult_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::newRow("live job") << 0 << u"FIND-A"_s << 0;
    QTest::newRow("archived job") << 0 << u"FIND-A"_s << 1;
    QTest::newRow("customer") << 1 << u"Zed's"_s << 0;
    // Empty text on the driver page raises the no-criteria prompt; see the script below.
    QTest::newRow("driver: nowhere") << 2 << u""_s << 0;
}

void TestFindForm::goesToResult()
{
    QFETCH(int, tab);
    QFETCH(QString, text);
    QFETCH(int, row);
    QVERIFY(LogOn(u"dispatcher"_s));
    QStringList keys;
    const int result = Find(
        [&](TFindForm& form) {
            form.SearchPageControl->setCurrentIndex(tab);
            // Job searches fill entry 2 (the reference), the other pages entry 0.
            form.CurrentPage()->FindField[tab == 0 ? 2 : 0]->setEditText(text);
            form.FindBtn->click();
            form.tvResults->selectRow(row);
            // Return on the selected row goes to that result and accepts the dialog.
            QTest::keyClick(form.tvResults, Qt::Key_Return);
            keys = form.SelectedKeys();
            return form.result();
        },
        [&] {
            if (text.isEmpty())
                Prompts().Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, NoCriteria);
        });
    QCOMPARE(result, int(QDialog::Accepted));
    auto* child = qobject_cast<TGenericMDIChildForm*>(FRun->Shell.MdiArea->activeSubWindow());
    // A driver result is accepted with one key but opens no work window.
    if (tab == 2) {
        QCOMPARE(keys.size(), 1);
        QVERIFY(!child);
        return;
    }
    QVERIFY(child);
    if (tab == 0) {
        auto* frame = qobject_cast<TCallLoggingFrame*>(&child->Frame());
        QVERIFY(frame);
        QCOMPARE(frame->Job().CustomerRef, u"FIND-A"_s);
        // Row 0 is the live job in DispatchesToday; row 1 is archived job 7 in DispatchesOld.
        QCOMPARE(frame->Job().JobRef, row == 0 ? FTodayRef : 7);
        QCOMPARE(frame->Job().TableName, row == 0 ? u"DispatchesToday"_s : u"DispatchesOld"_s);
        // The dialog outlives Find, so it can still be asked which row was chosen.
        QCOMPARE(FRun->Shell.FindForm()->SelectedArchived(), row == 1);
    } else {
        auto* frame = qobject_cast<TCustomerFrame*>(&child->Frame());
        QVERIFY(frame);
        QCOMPARE(keys, QStringList{u"ZQ1"_s});
        QCOMPARE(frame->edCustomerID->text(), u"ZQ1"_s);
    }
}

void TestFindForm::newSearch()
{
    QVERIFY(LogOn(u"dispatcher"_s));
    const QString question = u"Do you want to clear your current search?"_s;
    Find([&](TFindForm& form) {
        // Answers are used in order: Cancel goes to the button click, Ok to the action.
        Prompts().Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Cancel, question);
        Prompts().Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Ok, question);
        TSearchFieldFrame& page = *form.CurrentPage();
        page.FindField[2]->setEditText(u"FIND-A"_s);
        page.edDateFrom->setText(u"01/01/2001"_s);
        form.FindBtn->click();
        [&] {
            // After Cancel, the entry text and both result rows stay.
            form.NewSearchBtn->click();
            QCOMPARE(page.FindField[2]->currentText(), u"FIND-A"_s);
            QCOMPARE(form.tvResults->rowCount(), 2);
            // After Ok, the entries and results are cleared, but the date range is kept.
            form.actNewSearch->trigger();
            QCOMPARE(page.FindField[2]->currentText(), QString());
            QCOMPARE(page.edDateFrom->text(), u"01/01/2001"_s);
            QCOMPARE(form.tvResults->rowCount(), 0);
            QVERIFY(!form.GotoBtn->isEnabled());
            QVERIFY(!page.tbSearchResults.Active());
        }();
        return int(QDialog::Rejected);
    });
}

void TestFindForm::typedValueKeptInHistory()
{
    QVERIFY(LogOn(u"dispatcher"_s));
    Find([&](TFindForm& form) {
        QComboBox& box = *form.CurrentPage()->FindField[2];
        // "find-a" differs from "FIND-A" only in case. It adds no entry and leaves the stored
        // spelling as "FIND-A", so the history is FIND-B then FIND-A, newest first.
        for (const QString& text : {u"FIND-A"_s, u"find-a"_s, u"FIND-B"_s}) {
            box.setEditText(text);
            Leave(*box.lineEdit());
        }
        return int(QDialog::Rejected);
    });
    // The dialog is kept: the next Find offers the texts again.
    Find([&](TFindForm& form) {
        QComboBox& box = *form.CurrentPage()->FindField[2];
        [&] {
            QCOMPARE(box.count(), 2);
            QCOMPARE(box.itemText(0), u"FIND-B"_s);
            QCOMPARE(box.itemText(1), u"FIND-A"_s);
        }();
        return int(QDialog::Rejected);
    });
}

void TestFindForm::invalidDateRefused()
{
    QVERIFY(LogOn(u"dispatcher"_s));
    Find([&](TFindForm& form) {
        // Exactly one error is expected, for the impossible date below.
        Prompts().Expect(TPromptKind::Error, u"Not a valid date."_s);
        QLineEdit& box = *form.CurrentPage()->edDateFrom;
        // Accepted and written back as 01/03/2001.
        box.setText(u"1/3/2001"_s);
        Leave(box);
        // 31 February is refused, and the box returns to the last date it accepted.
        box.setText(u"31/02/2001"_s);
        Leave(box);
        // The last date accepted comes back.
        [&] { QCOMPARE(box.text(), u"01/03/2001"_s); }();
        return int(QDialog::Rejected);
    });
}

void TestFindForm::brokenDefinitionNamed()
{
    // Search 4 shows Nickname, which Customer does not have.
    Exec(u"insert into SysFindDefinition (FindIndex, Description, TableName, DisplayFields, "
         "HiddenFields, SortFields, PartialMatchDefault) values (4, 'Broken', 'Customer', "
         "'CustomerName,Nickname', 'CustomerID', 'CustomerName', -1)"_s);
    // CustName is not a Customer column either.
    Exec(u"insert into SysFindField (FindIndex, FieldOrder, FieldTitle, FieldName) values "
         "(4, 1, 'Name', 'CustName')"_s);
    // The lookup shows a display field named Nope, so its list cannot be read.
    Exec(u"insert into SysFindField (FindIndex, FieldOrder, FieldTitle, FieldName, LookupTable, "
         "LookupKeyField, LookupDisplayField) values (4, 2, 'Firm', 'CustomerID', 'Customer', "
         "'CustomerID', 'Nope')"_s);
    QVERIFY(LogOn(u"dispatcher"_s));
    // The list that cannot be read is reported as the dialog is made, its entry left free.
    Prompts().Expect(TPromptKind::Error);
    Find([&](TFindForm& form) {
        // Index 3 is the page made from search 4.
        form.SearchPageControl->setCurrentIndex(3);
        [&] {
            // The logon prompts were cleared, so the first prompt shown is the list error.
            QVERIFY(Prompts().Shown().constFirst().Text.startsWith(
                u"The list of \"Firm\" in the search \"Broken\" could not be read: "_s));
            QCOMPARE(form.CurrentPage()->FindField[1]->count(), 0);
        }();
        // The error names both bad columns, Nickname then CustName.
        Prompts().Expect(TPromptKind::Error,
                         u"The search definition \"Broken\" names columns that the table "
                         "Customer does not have: Nickname, CustName."_s);
        form.CurrentPage()->FindField[0]->setEditText(u"a"_s);
        form.FindBtn->click();
        [&] {
            QCOMPARE(form.tvResults->rowCount(), 0);
            QCOMPARE(form.StatusPanel0->text(), u"0 result(s) found"_s);
        }();
        return int(QDialog::Rejected);
    });
    // Removes search 4 again, so later tests see only the standard pages.
    Exec(u"delete from SysFindField where FindIndex=4"_s);
    Exec(u"delete from SysFindDefinition where FindIndex=4"_s);
}

void TestFindForm::rowLimit()
{
    QVERIFY(LogOn(u"dispatcher"_s));
    // Set on the shell before Find opens the dialog.
    FRun->Shell.Settings().FindSettings().MaxResults = 2;
    Find([&](TFindForm& form) {
        form.SearchPageControl->setCurrentIndex(1);
        form.CurrentPage()->FindField[0]->setEditText(u"zed"_s);
        form.FindBtn->click();
        [&] {
            // "zed" matches three customers. Only 2 rows are shown, while the count still says 3.
            QCOMPARE(form.tvResults->rowCount(), 2);
            QCOMPARE(form.StatusPanel0->text(), u"3 result(s) found"_s);
            QCOMPARE(form.StatusPanel1->text(),
                     u"Only the first 2 are shown: add to the criteria to narrow the search."_s);
        }();
        return int(QDialog::Rejected);
    });
}

void TestFindForm::f3InEveryWorkScreen_data()
{
    QTest::addColumn<QString>("button");
    // Each row is the object name of a toolbar button that opens one work screen.
    for (const char* button : {"CallLoggingBtn", "DispatchingBtn", "CustomerBtn", "DriversBtn",
                               "RegularsBtn", "ZoneBtn", "TimeFrameBtn", "InvCustomerBtn"})
        QTest::newRow(button) << QString::fromLatin1(button);
}

void TestFindForm::f3InEveryWorkScreen()
{
    QFETCH(QString, button);
    // Admin has the rights to open every one of these screens.
    QVERIFY(LogOn(u"Admin"_s));
    auto* open = FRun->Shell.findChild<QToolButton*>(button);
    QVERIFY(open);
    open->click();
    // Drops any prompts raised while the screen opened.
    FRun->Prompts.ClearShown();
    auto* child = qobject_cast<TGenericMDIChildForm*>(FRun->Shell.MdiArea->activeSubWindow());
    QVERIFY(child);
    // The key press below only reaches the screen if the shell window is active.
    FRun->Shell.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&FRun->Shell));
    // Focus goes to the frame's focus widget, or to the frame itself when it has none.
    QWidget* focus = child->Frame().focusWidget();
    if (!focus) {
        child->Frame().setFocus();
        focus = &child->Frame();
    }
    focus->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());
    // Rejects the dialog at once, so F3 can be checked without driving a search.
    Prompts().AnswerDialog<TFindForm>([](TFindForm&) { return int(QDialog::Rejected); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    // No answer is left over, so F3 did open the Find dialog.
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QVERIFY(FRun->Shell.FindForm());
    QCOMPARE(FRun->Shell.FindForm()->PageCount(), 3);
}

QTEST_MAIN(TestFindForm)
#include "tst_findform.moc"
