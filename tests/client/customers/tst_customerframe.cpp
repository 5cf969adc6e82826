// The customer screen against a real demo server, reached from the main window by the demo
// users logged on for real: finding, saving, the exception grids and their row rules, the
// rights, the user groups and the invoice preview.
#include "client/customers/CustomerFrame.h"
#include "client/customers/CustomerRates.h"
#include "client/customers/CustomerUserForm.h"
#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/invoicing/CustomerInvoiceReport.h"
#include "client/people/Customer.h"
#include "client/report/ReportPreviewForm.h"
#include "client/report/ReportViewer.h"
#include "client/search/QuickSearch.h"
#include "client/search/SearchResultList.h"
#include "tests/client/shell/ShellRun.h"
#include "tests/fixtures/ScreenWindow.h"
#include "tests/fixtures/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// This caps the wait for the log-on in Open at 30 seconds.
constexpr int WaitMs = 30000;

// It returns the row texts from top to bottom. Tests compare them as ordered lists.
QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int row = 0; row < list.count(); ++row)
        items << list.item(row)->text();
    return items;
}

} // namespace

// One demo server serves the whole class and is started once in initTestCase. Each test gets a
// fresh temporary folder in init, and its shell is dropped in cleanup. Tests share the server's
// rows, so a test that edits a row others read puts it back, as findAsksAboutUnsavedChanges does.
class TestCustomerFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findCustomer_data();
    void findCustomer();
    void showsTheCustomer();
    void findAsksAboutUnsavedChanges_data();
    void findAsksAboutUnsavedChanges();
    void newCustomerThenItsExceptions();
    void timeFrameExceptionStoredById();
    void duplicateExceptionRefused();
    void visibilityFollowsTheRights_data();
    void visibilityFollowsTheRights();
    void editUsersWithoutCustomer();
    void editUsersAddsRemovesAndClears();
    void newCustomersUsersActOnItsId();
    void defaultCustomerOpensOnLogon();
    void apostrophesEditedSavedAndPreviewed_data();
    void apostrophesEditedSavedAndPreviewed();
    void newAnsweredCancelKeepsTheCustomer();
    void unlistedAreaKeptOnSave();
    void ratesRoundTripThroughCsv();
    void badRatesFileRefused_data();
    void badRatesFileRefused();
    void ratesIncreased_data();
    void ratesIncreased();
    void reachableOnLaptop();

private:
    // Logs the user on through the main window and opens the customer screen from its button.
    TCustomerFrame* Open(const QString& user = u"Admin"_s);
    // Admin gets the server's admin password; every other user gets the demo password.
    QString Password(const QString& user) const;
    // It returns the first result row, with each value as text. If the query returns no rows, the
    // list is empty. Each call opens its own admin connection, so it reads what reached the
    // server, apart from the shell's view.
    QStringList Row(const QString& sql) const;
    // This is the first value of Row as an int. It is 0 when there is no row, because value(0)
    // then gives an empty string.
    int Count(const QString& sql) const;
    // Adds a row to the grid as the user does (Insert, the cells typed, Enter).
    void EnterRow(TDBGrid& grid, const QList<std::pair<QString, QVariant>>& cells);
    // This is only usable once Open has created FRun.
    TScriptedPrompts& Prompts() { return FRun->Prompts; }

    // The server lives for the whole test case, the folder for one test, and the shell run for one
    // Open.
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<TShellRun> FRun;
};

void TestCustomerFrame::initTestCase()
{
    TTestServer::TOptions options;
    // Demo makes the server start with the demo customers and users that the tests name.
    options.Demo = true;
    FServer = std::make_unique<TTestServer>(options);
    // If the server fails to start, its log is printed as the failure message.
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
}

void TestCustomerFrame::init()
{
    // A new folder for each test keeps one shell's files from reaching the next test.
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
}

void TestCustomerFrame::cleanup()
{
    // The shell run is built on the folder, and init replaces that folder before the next test.
    // Resetting here makes sure the shell is gone before its folder is deleted.
    FRun.reset();
}

QString TestCustomerFrame::Password(const QString& user) const
{
    return user == u"Admin"_s ? FServer->Options().AdminPassword : FServer->Options().DemoPassword;
}

TCustomerFrame* TestCustomerFrame::Open(const QString& user)
{
    // Each Open builds a new shell. A run made earlier in the same test is destroyed when FRun is
    // reassigned.
    FRun = std::make_unique<TShellRun>(*FFolder);
    ScriptLogon(FRun->Prompts, user, Password(user), u"127.0.0.1:%1"_s.arg(FServer->Port()));
    // The wait needs both the online state and a visible window. On timeout, every prompt shown so
    // far is logged, so the failure shows what the log-on met, and null is returned for the
    // caller's QVERIFY.
    if (!QTest::qWaitFor([&] { return FRun->Shell.Online() && FRun->Shell.isVisible(); }, WaitMs)) {
        for (const TShownPrompt& shown : FRun->Prompts.Shown())
            qWarning("shown: %s", qPrintable(shown.Text));
        return nullptr;
    }
    auto* button = FRun->Shell.findChild<QToolButton*>(u"CustomerBtn"_s);
    // If the customer button is missing or hidden, the screen cannot be reached and null is
    // returned.
    if (!button || !button->isVisible())
        return nullptr;
    button->click();
    // The log-on dialog was the only prompt so far.
    FRun->Prompts.ClearShown();
    // The customer screen opens as the active MDI child. If either cast fails, null is returned.
    auto* child = qobject_cast<TGenericMDIChildForm*>(FRun->Shell.MdiArea->activeSubWindow());
    return child ? qobject_cast<TCustomerFrame*>(&child->Frame()) : nullptr;
}

QStringList TestCustomerFrame::Row(const QString& sql) const
{
    auto admin = FServer->ConnectAdmin();
    const TResultSet result = admin->Query({sql});
    QStringList row;
    if (!result.Rows.isEmpty())
        for (const TValue& value : result.Rows.constFirst())
            row << value.AsString();
    return row;
}

int TestCustomerFrame::Count(const QString& sql) const
{
    return Row(sql).value(0).toInt();
}

void TestCustomerFrame::EnterRow(TDBGrid& grid, const QList<std::pair<QString, QVariant>>& cells)
{
    TDBGridView& view = *grid.View;
    // The view gets focus first so that AppendRow and the Return key below act on it.
    view.setFocus(Qt::OtherFocusReason);
    QVERIFY(view.AppendRow());
    // AppendRow makes the new row current, so its row number is read from the current index.
    const int row = view.currentIndex().row();
    for (const auto& [field, value] : cells) {
        // Cells are found by field name through ColumnOf, not by position. A refused setData fails
        // the test and names the field.
        const QModelIndex cell = grid.Model->index(row, grid.Model->ColumnOf(field));
        QVERIFY2(grid.Model->setData(cell, value), qPrintable(field));
    }
    QTest::keyClick(&view, Qt::Key_Return);
}

// In "several", four customers match. The second one is picked by its id, so no name is given.
void TestCustomerFrame::findCustomer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("matches");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one") << u"O'Brien"_s << 1 << u"O'Brien Legal"_s;
    QTest::newRow("several, the second picked") << u"Harbour"_s << 4 << QString();
    QTest::newRow("none") << u"no such firm"_s << 0 << QString();
}

void TestCustomerFrame::findCustomer()
{
    QFETCH(QString, text);
    QFETCH(int, matches);
    QFETCH(QString, shown);
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    if (matches == 0)
        Prompts().Expect(TPromptKind::Warning, QuickSearch::NoResultsMessage());
    QString picked;
    if (matches > 1)
        Prompts().AnswerDialog<TSearchResultForm>([&](TSearchResultForm& list) {
            list.ResultDisplayList->setCurrentRow(1);
            picked = list.Results().at(1).Key1;
            QTest::keyClick(&list, Qt::Key_Return);
            return list.result();
        });
    frame->edCustomer->setText(text);
    QCOMPARE(frame->FindCustomer(text), matches > 0);
    if (matches > 1)
        QCOMPARE(frame->edCustomerID->text(), picked);
    else
        QCOMPARE(frame->edCustomerName->text(), shown);
    // A found customer's ID is locked. After a failed search, the ID stays editable.
    QCOMPARE(frame->edCustomerID->isReadOnly(), matches > 0);
    // Zero pending answers means every scripted answer and expected prompt was used.
    QCOMPARE(Prompts().PendingAnswers(), 0);
}

void TestCustomerFrame::showsTheCustomer()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"OBRIEN"_s}));
    QCOMPARE(frame->edContactName->text(), u"Patrick O'Brien"_s);
    QCOMPARE(frame->edStreetArea->currentText(), u"City"_s);
    // The stored zone rate appears as a number in the spin box.
    QCOMPARE(frame->edZoneRate->value(), 6.00);
    // The time-frame exception shows its time frame by name.
    TDBGridModel& frames = *frame->grdTimeFrame->Model;
    QCOMPARE(frames.rowCount(), 1);
    QCOMPARE(frames.index(0, frames.ColumnOf(u"TimeFrame"_s)).data().toString(), u"After Hours"_s);
    // The time-frame rate is shown as currency text.
    QCOMPARE(frames.index(0, frames.ColumnOf(u"TFRate"_s)).data().toString(), u"$45.00"_s);
    QVERIFY(frame->grdInvoice->Model->rowCount() > 0);
    // Showing a customer must not mark it changed.
    QVERIFY(!frame->DataChanged);
}

void TestCustomerFrame::findAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<TPromptAnswer>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("storedPhone");
    // Cancel makes FindCustomer return false, and ACME stays shown with its phone unchanged. No
    // shows O'Brien and keeps the old phone. Yes shows O'Brien and stores the typed phone.
    QTest::newRow("Cancel keeps the entry") << TPromptAnswer::Cancel << u"ACME"_s << QString();
    QTest::newRow("No drops the changes") << TPromptAnswer::No << u"OBRIEN"_s << QString();
    QTest::newRow("Yes saves them") << TPromptAnswer::Yes << u"OBRIEN"_s << u"09 555 0199"_s;
}

// Finding another customer never loses the shown one's changes unasked.
void TestCustomerFrame::findAsksAboutUnsavedChanges()
{
    QFETCH(TPromptAnswer, answer);
    QFETCH(QString, shown);
    QFETCH(QString, storedPhone);
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"ACME"_s}));
    const QString before = Row(u"select Phone from Customer where CustomerID='ACME'"_s).value(0);
    // The phone is typed with the box focused, as a user would type it.
    frame->edPhone->setFocus();
    frame->edPhone->clear();
    QTest::keyClicks(frame->edPhone, u"09 555 0199"_s);
    // The answer is queued before the call because the question is asked inside FindCustomer.
    Prompts().Answer(TPromptKind::ConfirmYesNoCancel, answer, TBaseFrame::ChangesMadeQuestion());
    QCOMPARE(frame->FindCustomer(u"O'Brien"_s), answer != TPromptAnswer::Cancel);
    QCOMPARE(frame->edCustomerID->text(), shown);
    // An empty storedPhone means the old phone must still be stored.
    QCOMPARE(Row(u"select Phone from Customer where CustomerID='ACME'"_s).value(0),
             storedPhone.isEmpty() ? before : storedPhone);
    // Back as it was for the other tests.
    FServer->ConnectAdmin()->Exec({u"update Customer set Phone=:Phone where CustomerID='ACME'"_s},
                                  {{u"Phone"_s, TValue::Text(before), TParamDir::In}});
}

void TestCustomerFrame::newCustomerThenItsExceptions()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    // After NewEntry, the ID becomes editable for a new customer.
    QVERIFY(frame->NewEntry());
    QVERIFY(!frame->edCustomerID->isReadOnly());
    // No customer, no exception rows.
    QVERIFY(!frame->grdZone->Model->Dataset().Active());
    QTest::keyClicks(frame->edCustomerID, u"NEWCO"_s);
    QTest::keyClicks(frame->edCustomerName, u"New Courier Co"_s);
    frame->edStreetArea->setCurrentIndex(frame->edStreetArea->findText(u"City"_s));
    frame->edWeightLimit->setText(u"2.5"_s);
    // The weight limit typed as "2.5" must come back from the server as "2.5".
    QVERIFY(frame->SaveEntry());
    QCOMPARE(Row(u"select CustomerName, StreetArea, WeightLimit from Customer "
                 "where CustomerID='NEWCO'"_s),
             (QStringList{u"New Courier Co"_s, u"City"_s, u"2.5"_s}));
    // The exception grids open only once the new customer is saved.
    QVERIFY(frame->grdZone->Model->Dataset().Active());
    EnterRow(*frame->grdZone,
             {{u"OriginArea"_s, u"City"_s}, {u"DestinationArea"_s, u"Penrose"_s}, {u"Zones"_s, 3}});
    // Row reads values as text, so 12.5 and 6.25 come back as "12.5" and "6.25".
    EnterRow(*frame->grdRate, {{u"Zones"_s, 3}, {u"RERate"_s, 12.5}, {u"RERedemption"_s, 6.25}});
    QCOMPARE(Row(u"select Zones from ZoneException where CustomerID='NEWCO' "
                 "and OriginArea='City' and DestinationArea='Penrose'"_s),
             QStringList{u"3"_s});
    QCOMPARE(Row(u"select RERate, RERedemption from RateException where CustomerID='NEWCO'"_s),
             (QStringList{u"12.5"_s, u"6.25"_s}));
    // No prompt of any kind may appear along the way.
    QVERIFY(Prompts().Shown().isEmpty());
}

void TestCustomerFrame::timeFrameExceptionStoredById()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"ACME"_s}));
    // The time frame is typed in lower case. The row must still be stored under the time frame's
    // id, "U", and TFRate 9.0 reads back as "9".
    EnterRow(*frame->grdTimeFrame,
             {{u"TimeFrame"_s, u"urgent"_s}, {u"TFRate"_s, 9.0}, {u"TFRedemption"_s, 4.5}});
    QCOMPARE(Row(u"select TimeFrameID, TFRate from TimeFrameException where CustomerID='ACME'"_s),
             (QStringList{u"U"_s, u"9"_s}));
    // Read again, the row shows the time frame's own name.
    TDBGridModel& frames = *frame->grdTimeFrame->Model;
    // QTRY_COMPARE keeps the event loop running until the reread grid shows the name.
    QTRY_COMPARE(frames.index(0, frames.ColumnOf(u"TimeFrame"_s)).data().toString(), u"Urgent"_s);
}

void TestCustomerFrame::duplicateExceptionRefused()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"TASMAN"_s}));
    const int before = Count(u"select count(*) from RateException where CustomerID='TASMAN'"_s);
    // The entered row repeats a rate exception TASMAN already has. The server refuses it with this
    // error, and the count stays the same.
    Prompts().Expect(TPromptKind::Error, u"The changes you made were unsuccessful \r\n"
                                         "and will not be saved due to Duplicate Values"_s);
    EnterRow(*frame->grdRate, {{u"Zones"_s, 1}, {u"RERate"_s, 1.0}});
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QCOMPARE(Count(u"select count(*) from RateException where CustomerID='TASMAN'"_s), before);
    // The refused row is dropped from the grid.
    frame->grdRate->Model->CancelRow();
}

void TestCustomerFrame::visibilityFollowsTheRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("security");
    QTest::addColumn<bool>("exceptions");
    QTest::addColumn<bool>("redemptions");
    QTest::addColumn<bool>("detailsEditable");
    QTest::addColumn<bool>("ratesEditable");
    // For example, dispatcher sees redemptions but has no exceptions panel and cannot edit details
    // or rates. Only Admin sees the security tab.
    QTest::newRow("Admin") << u"Admin"_s << true << true << true << true << true;
    QTest::newRow("accounts") << u"accounts"_s << false << true << true << true << true;
    QTest::newRow("calltaker") << u"calltaker"_s << false << false << false << false << false;
    QTest::newRow("dispatcher") << u"dispatcher"_s << false << false << true << false << false;
}

void TestCustomerFrame::visibilityFollowsTheRights()
{
    QFETCH(QString, user);
    QFETCH(bool, security);
    QFETCH(bool, exceptions);
    QFETCH(bool, redemptions);
    QFETCH(bool, detailsEditable);
    QFETCH(bool, ratesEditable);
    TCustomerFrame* frame = Open(user);
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"OBRIEN"_s}));
    QCOMPARE(frame->PageControl1->isTabVisible(frame->PageControl1->indexOf(frame->tsSecurity)),
             security);
    // isVisibleTo(frame) tests visibility relative to the frame, whether or not the window is on
    // screen.
    QCOMPARE(frame->pnlException->isVisibleTo(frame), exceptions);
    QCOMPARE(frame->edZoneRedemption->isVisibleTo(frame), redemptions);
    QCOMPARE(frame->lblZoneRedemption->isVisibleTo(frame), redemptions);
    TDBGridModel& rates = *frame->grdRate->Model;
    // The RERedemption column is hidden in tvRate exactly when the redemption box and label are
    // hidden.
    QCOMPARE(!frame->tvRate->isColumnHidden(rates.ColumnOf(u"RERedemption"_s)), redemptions);
    QCOMPARE(!frame->edCustomerName->isReadOnly(), detailsEditable);
    QCOMPARE(!frame->edZoneRate->isReadOnly(), ratesEditable);
    QVERIFY(Prompts().Shown().isEmpty());
}

void TestCustomerFrame::editUsersWithoutCustomer()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    frame->NewEntry();
    // With no customer ID, the button only shows this information prompt. The zero pending count
    // proves it was shown.
    Prompts().Expect(TPromptKind::Information, TCustomerFrame::SelectCustomerFirstMessage());
    frame->AddUserBtn->click();
    QCOMPARE(Prompts().PendingAnswers(), 0);
}

void TestCustomerFrame::editUsersAddsRemovesAndClears()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    // A group already tied to the customer, in another letter case.
    FServer->ConnectAdmin()->Exec(
        {u"insert into CustomerUser (CustomerID, UserGroup) values ('ACME', 'accounts')"_s});
    QVERIFY(frame->ShowEntry({u"ACME"_s}));
    QCOMPARE(Items(*frame->UserList), QStringList{u"accounts"_s});
    // The lambda selects the row with exactly this text. With no such row, findItems is empty and
    // value(0) selects null.
    const auto pick = [](QListWidget& list, const QString& text) {
        list.setCurrentItem(list.findItems(text, Qt::MatchExactly).value(0));
    };
    qsizetype stillAvailable = 0;
    Prompts().AnswerDialog<TCustomerUserForm>([&](TCustomerUserForm& form) {
        pick(*form.AvailableGroups, u"Accounts"_s);
        form.AddGroupBtn->click();
        pick(*form.AvailableGroups, u"Dispatch"_s);
        form.AddGroupBtn->click();
        form.AddGroupBtn->click();
        // This is counted inside the callback while the dialog still exists. Dispatch is added
        // twice, and "Accounts" only differs in case from the stored "accounts".
        stillAvailable = form.AvailableGroups->findItems(u"Dispatch"_s, Qt::MatchExactly).size();
        return int(QDialog::Accepted);
    });
    frame->AddUserBtn->click();
    // An added group stays available as well.
    QCOMPARE(stillAvailable, 1);
    QCOMPARE(Items(*frame->UserList), (QStringList{u"accounts"_s, u"Dispatch"_s}));
    // Two rows remain: the stored "accounts" keeps its own case, and Dispatch is stored once
    // despite being added twice.
    QCOMPARE(Count(u"select count(*) from CustomerUser where CustomerID='ACME'"_s), 2);
    Prompts().AnswerDialog<TCustomerUserForm>([&](TCustomerUserForm& form) {
        pick(*form.SelectedGroups, u"accounts"_s);
        form.RemoveGroupBtn->click();
        return int(QDialog::Accepted);
    });
    frame->AddUserBtn->click();
    QCOMPARE(Items(*frame->UserList), QStringList{u"Dispatch"_s});
    // Cancel undoes nothing already written, and the list on screen is not read again.
    Prompts().AnswerDialog<TCustomerUserForm>([](TCustomerUserForm& form) {
        form.ClearGroupBtn->click();
        return int(QDialog::Rejected);
    });
    frame->AddUserBtn->click();
    QCOMPARE(Items(*frame->UserList), QStringList{u"Dispatch"_s});
    // Clear writes straight away. Even though the dialog is rejected, the customer has no groups
    // left on the server.
    QCOMPARE(Count(u"select count(*) from CustomerUser where CustomerID='ACME'"_s), 0);
}

void TestCustomerFrame::newCustomersUsersActOnItsId()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"ACME"_s}));
    // NewEntry moves from ACME to a new customer. The groups below must then go to FRESH.
    frame->NewEntry();
    QTest::keyClicks(frame->edCustomerID, u"FRESH"_s);
    QTest::keyClicks(frame->edCustomerName, u"Fresh Deliveries"_s);
    QVERIFY(frame->SaveEntry());
    Prompts().AnswerDialog<TCustomerUserForm>([](TCustomerUserForm& form) {
        form.AvailableGroups->setCurrentItem(
            form.AvailableGroups->findItems(u"CallTakers"_s, Qt::MatchExactly).value(0));
        form.AddGroupBtn->click();
        return int(QDialog::Accepted);
    });
    // ACME's count is taken before the click, so a group wrongly added to ACME would change it.
    const int acme = Count(u"select count(*) from CustomerUser where CustomerID='ACME'"_s);
    frame->AddUserBtn->click();
    QCOMPARE(Row(u"select UserGroup from CustomerUser where CustomerID='FRESH'"_s),
             QStringList{u"CallTakers"_s});
    QCOMPARE(Count(u"select count(*) from CustomerUser where CustomerID='ACME'"_s), acme);
}

void TestCustomerFrame::defaultCustomerOpensOnLogon()
{
    auto admin = FServer->ConnectAdmin();
    // This leaves HARBOURC as the only customer tied to the Harbour Group. Logging on as harbour
    // must then open the screen on it.
    admin->Exec({u"delete from CustomerUser where UserGroup='Harbour Group' "
                 "and CustomerID<>'HARBOURC'"_s});
    TCustomerFrame* frame = Open(u"harbour"_s);
    QVERIFY(frame);
    QCOMPARE(frame->edCustomerID->text(), u"HARBOURC"_s);
    QCOMPARE(frame->edCustomerName->text(), u"Harbour Shipping (City)"_s);
}

void TestCustomerFrame::apostrophesEditedSavedAndPreviewed_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("a name with an apostrophe") << u"OBRIEN"_s;
    // Here the ID itself holds an apostrophe, not just the name.
    QTest::newRow("an id with an apostrophe") << u"O'NEILL"_s;
}

void TestCustomerFrame::apostrophesEditedSavedAndPreviewed()
{
    QFETCH(QString, id);
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({id}));
    frame->edContactTitle->setText(u"Director's Office"_s);
    QVERIFY(frame->SaveEntry());
    // Apostrophes are doubled so the id fits inside the test's own SQL literals; for example,
    // O'NEILL becomes O''NEILL.
    const QString quoted = QString(id).replace(u"'"_s, u"''"_s);
    QCOMPARE(Row(u"select ContactTitle from Customer where CustomerID='%1'"_s.arg(quoted)),
             QStringList{u"Director's Office"_s});
    EnterRow(
        *frame->grdZone,
        {{u"OriginArea"_s, u"Onehunga"_s}, {u"DestinationArea"_s, u"Albany"_s}, {u"Zones"_s, 7}});
    QCOMPARE(Row(u"select Zones from ZoneException where CustomerID='%1' and "
                 "OriginArea='Onehunga'"_s.arg(quoted)),
             QStringList{u"7"_s});
    // The newest invoice, double-clicked, in the preview.
    frame->PageControl1->setCurrentWidget(frame->tsInvoices);
    TDBGridView& view = *frame->tvInvoice;
    QVERIFY(view.model()->rowCount() > 0);
    QTRY_VERIFY(view.isVisible() && view.visualRect(view.model()->index(0, 0)).isValid());
    const QPoint at = view.visualRect(view.model()->index(0, 0)).center();
    // A single click first selects the first row, then the double-click opens it.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    // The preview opens as a window of the main window's work area.
    auto* preview = FRun->Shell.findChild<TReportPreviewForm*>();
    QVERIFY(preview);
    QVERIFY(preview->ppViewer1->PageCount() >= 1);
    // The report is set to the shown customer and the invoice number of the first row.
    QCOMPARE(frame->CustomerReport->PersonID, id);
    QCOMPARE(frame->CustomerReport->InvoiceNo, view.model()->index(0, 0).data().toInt());
    QVERIFY(Prompts().Shown().isEmpty());
}

void TestCustomerFrame::newAnsweredCancelKeepsTheCustomer()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"ACME"_s}));
    frame->edContactName->setFocus();
    QTest::keyClicks(frame->edContactName, u" Jr"_s);
    QVERIFY(frame->DataChanged);
    // The answer is queued before NewEntry because the changes question is asked inside it.
    Prompts().Answer(TPromptKind::ConfirmYesNoCancel, TPromptAnswer::Cancel,
                     TBaseFrame::ChangesMadeQuestion());
    QVERIFY(!frame->NewEntry());
    QCOMPARE(frame->edCustomerID->text(), u"ACME"_s);
    QVERIFY(frame->edCustomerID->isReadOnly());
    QVERIFY(frame->grdZone->Model->Dataset().Active());
    // The typed " Jr" is kept after "Sarah Chen", so Cancel lost nothing.
    QCOMPARE(frame->edContactName->text(), u"Sarah Chen Jr"_s);
}

// An area the lists do not hold shows as none and is kept when the customer is saved.
void TestCustomerFrame::unlistedAreaKeptOnSave()
{
    auto admin = FServer->ConnectAdmin();
    // 'Nowhere' is written straight to the server, so the bill area list does not hold it.
    admin->Exec({u"update Customer set BillArea='Nowhere' where CustomerID='ACME'"_s});
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"ACME"_s}));
    // Index -1 means no entry is selected.
    QCOMPARE(frame->edBillArea->currentIndex(), -1);
    frame->edPhone->setText(u"09 555 0101"_s);
    QVERIFY(frame->SaveEntry());
    QCOMPARE(Row(u"select BillArea, Phone from Customer where CustomerID='ACME'"_s),
             (QStringList{u"Nowhere"_s, u"09 555 0101"_s}));
}

// Exported, edited as in a spreadsheet, imported: the changes are shown, then written.
void TestCustomerFrame::ratesRoundTripThroughCsv()
{
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"MEDLAB"_s}));
    const QString name = frame->edCustomerName->text();
    // This is the sum of all three exception tables for MEDLAB. The export message must report
    // this same count.
    const int stored =
        Count(u"select (select count(*) from ZoneException where CustomerID='MEDLAB')"
              " + (select count(*) from RateException where CustomerID='MEDLAB')"
              " + (select count(*) from TimeFrameException where CustomerID='MEDLAB')"_s);
    const QString fileName = FFolder->filePath(u"medlab.csv"_s);
    Prompts()
        .AnswerFileName(TPromptKind::SaveFileName, fileName, u"Export Rates"_s)
        .Expect(TPromptKind::Information,
                u"%1 exceptions of %2 written to %3."_s.arg(stored).arg(name, fileName));
    frame->ExportRatesBtn->click();
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Each exported line ends with CRLF. The Urgent line's rate is then edited from 15.00 to
    // 16.50, and a rate line for 3 zones at 14.00/7.00 is appended.
    QVERIFY(text.contains("Time Frame,,,,Urgent,15.00,8.00,Yes\r\n"));
    text.replace("Urgent,15.00", "Urgent,16.50");
    text += "Rate,,,3,,14.00,7.00,No\r\n";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The confirmation must list exactly the two changes, the edited rate and the added row, and
    // Yes writes them.
    Prompts()
        .AnswerFileName(TPromptKind::OpenFileName, fileName, u"Import Rates"_s)
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                u"Importing medlab.csv makes these changes to the exceptions of %1:\n"
                "Time frame exception Urgent: rate $15.00 to $16.50\n"
                "Added rate exception for 3 zones: rate $14.00, redemption $7.00\n\n"
                "Write them?"_s.arg(name));
    frame->ImportRatesBtn->click();
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QCOMPARE(Row(u"select TFRate from TimeFrameException where CustomerID='MEDLAB'"_s),
             QStringList{u"16.5"_s});
    QCOMPARE(Row(u"select RERate, RERedemption from RateException where CustomerID='MEDLAB'"_s),
             (QStringList{u"14"_s, u"7"_s}));
    // The edit changes an existing row, so only the added rate exception raises the total, by 1.
    QCOMPARE(Count(u"select (select count(*) from ZoneException where CustomerID='MEDLAB')"
                   " + (select count(*) from RateException where CustomerID='MEDLAB')"
                   " + (select count(*) from TimeFrameException where CustomerID='MEDLAB')"_s),
             stored + 1);
    // After the import, the rate grid shows one row.
    QCOMPARE(frame->grdRate->Model->rowCount(), 1);
}

void TestCustomerFrame::badRatesFileRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown area") << QByteArray("Zone,City,Atlantis,3,,,,")
                                  << u"Line 3: unknown area \"Atlantis\"."_s;
    QTest::newRow("wrong column count")
        << QByteArray("Rate,,,3,,14.00") << u"Line 3: 8 fields expected, 6 found."_s;
    QTest::newRow("text in a number") << QByteArray("Rate,,,3,,fourteen,7,No")
                                      << u"Line 3: \"fourteen\" is not a number (Rate)."_s;
}

// Nothing is written from a file with a bad line, not even its good lines.
void TestCustomerFrame::badRatesFileRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"TASMAN"_s}));
    const QString fileName = FFolder->filePath(u"tasman.csv"_s);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(CustomerRates::Header().toUtf8() + "\r\nZone,City,Penrose,3,,,,\r\n" + line +
               "\r\n");
    file.close();
    const QString sql = u"select count(*) from ZoneException where CustomerID='TASMAN'"_s;
    const int zones = Count(sql);
    Prompts()
        .AnswerFileName(TPromptKind::OpenFileName, fileName)
        .Expect(TPromptKind::Error,
                u"tasman.csv was not imported; nothing was changed.\n"_s + error);
    frame->ImportRatesBtn->click();
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QCOMPARE(Count(sql), zones);
}

void TestCustomerFrame::ratesIncreased_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("written") << true;
    QTest::newRow("answered No") << false;
}

// 10% on the rates of the rate and time-frame exceptions, to the cent; redemptions stay.
void TestCustomerFrame::ratesIncreased()
{
    QFETCH(bool, write);
    auto admin = FServer->ConnectAdmin();
    // The rows are reset to known values: 2 zones at 4.15/2.20, not flat, and 5 zones at
    // 12.50/6.00, flat. This makes the worked changes below exact.
    admin->Exec({u"delete from RateException where CustomerID='ETPACK'"_s});
    admin->Exec(
        {u"insert into RateException (CustomerID, Zones, RERate, RERedemption, REFlatRate)"_s,
         u"values ('ETPACK', 2, 4.15, 2.20, 0)"_s});
    admin->Exec(
        {u"insert into RateException (CustomerID, Zones, RERate, RERedemption, REFlatRate)"_s,
         u"values ('ETPACK', 5, 12.50, 6.00, 1)"_s});
    TCustomerFrame* frame = Open();
    QVERIFY(frame);
    QVERIFY(frame->ShowEntry({u"ETPACK"_s}));
    const QString name = frame->edCustomerName->text();
    // The percentage is answered as text. 4.15 × 1.10 = 4.565, which rounds to 4.57, and 12.50 ×
    // 1.10 = 13.75. Redemptions are not listed because they stay unchanged.
    Prompts()
        .AnswerInput(u"10"_s, u"Increase the rates by (%)"_s)
        .Answer(TPromptKind::ConfirmYesNo, write ? TPromptAnswer::Yes : TPromptAnswer::No,
                u"Increasing the rates by 10% makes these changes to the exceptions of %1:\n"
                "Rate exception for 2 zones: rate $4.15 to $4.57\n"
                "Rate exception for 5 zones: rate $12.50 to $13.75\n\n"
                "Write them?"_s.arg(name));
    frame->IncreaseRatesBtn->click();
    QCOMPARE(Prompts().PendingAnswers(), 0);
    // The inner select is ordered by Zones, so both concatenations list the 2-zone row first. The
    // flat count must stay 1 whichever answer is given.
    QCOMPARE(Row(u"select group_concat(RERate, ' '), group_concat(RERedemption, ' '),"
                 " sum(REFlatRate <> 0) from (select * from RateException"
                 " where CustomerID='ETPACK' order by Zones)"_s),
             (QStringList{write ? u"4.57 13.75"_s : u"4.15 12.5"_s, u"2.2 6.0"_s, u"1"_s}));
}

// On the office laptop every editor, button and grid can be scrolled into view.
void TestCustomerFrame::reachableOnLaptop()
{
    // Open logs on first, so the second frame below is opened on a logged-on shell.
    QVERIFY(Open());
    TScreenWindow window;
    TCustomerFrame* frame = window.Open<TCustomerFrame>(FRun->Shell);
    QVERIFY(frame);
    window.Area->resize(LaptopWorkArea);
    // Processing events lets the layout take the laptop size before the controls are checked.
    QCoreApplication::processEvents();
    QVERIFY(frame->ShowEntry({u"OBRIEN"_s}));
    const QList<QWidget*> controls = {
        frame->edCustomer,      frame->edCustomerID, frame->edCustomerName, frame->edBillArea,
        frame->edActive,        frame->edZoneRate,   frame->edWeightLimit,  frame->tvZone,
        frame->tvRate,          frame->tvTimeFrame,  frame->ExportRatesBtn, frame->ImportRatesBtn,
        frame->IncreaseRatesBtn};
    for (QWidget* control : controls)
        QVERIFY2(Reachable(*control), qPrintable(control->objectName()));
}

QTEST_MAIN(TestCustomerFrame)
#include "tst_customerframe.moc"
