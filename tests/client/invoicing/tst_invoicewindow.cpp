// The invoice screen in the main window, against a real demo kivo-server with its demo users
// logged on for real: the invoicing buttons open it in their mode, and the Accounts user
// generates, prints and summarises customer invoices.
#include "client/data/MainData.h"
#include "client/framework/DatabaseSettings.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/framework/Settings.h"
#include "client/invoicing/DateBox.h"
#include "client/invoicing/InvoiceFrame.h"
#include "client/security/LogonDlg.h"
#include "client/shell/MainShell.h"
#include "tests/client/invoicing/RecordingOutput.h"
#include "tests/fixtures/ScriptedPrompts.h"
#include "tests/fixtures/TestServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {
// Upper bound in milliseconds for each wait on the server: the logon in LogOn and the scripted
// prompts after each generation run.
constexpr int WaitMs = 30000;

// The settings file of a run in the folder, with no update location, so that the start-up
// update check reaches nowhere.
TMainShell::TPlaces Places(const QTemporaryDir& folder)
{
    // The folder is new for each test, so this reads whatever a fresh settings file yields and
    // then writes it back with the update location cleared, before the shell that reads the same
    // file is built.
    TSettings settings(folder.filePath(u"Kivo.ini"_s));
    settings.Read();
    settings.DatabaseSettings().UpdateLocation.clear();
    settings.Write();
    // The shell gets the store path of that settings file and the temporary folder as its only
    // place.
    return {settings.StorePath(), {folder.path()}};
}

// A data module and a main window over scripted prompts, with their own settings file.
struct TShellRun {
    explicit TShellRun(const QTemporaryDir& folder)
        : Shell(Data, Prompts, Places(folder))
    {}

    // Declaration order matters: Prompts and Data are built before Shell, which takes both in the
    // constructor's initialiser list; moving Shell above them would hand it unconstructed members.
    TScriptedPrompts Prompts;
    TMainData Data{Prompts};
    TMainShell Shell;
};

} // namespace

class TestInvoiceWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void buttonOpensScreenInItsMode_data();
    void buttonOpensScreenInItsMode();
    void otherModeBringsOpenScreenForward();
    void accountsGeneratesAndPrints();

private:
    bool LogOn(TShellRun& run, const QString& user);
    TInvoiceFrame* ActiveInvoiceScreen(TShellRun& run);

    // One demo server for the whole class, started once in initTestCase, while the folder is
    // replaced before every test so no run sees another's settings file.
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<QTemporaryDir> FFolder;
};

void TestInvoiceWindow::initTestCase()
{
    TTestServer::TOptions options;
    options.Demo = true;
    // The Demo option provides the demo users and the admin and demo passwords that LogOn reads
    // back from the options.
    FServer = std::make_unique<TTestServer>(options);
    QVERIFY2(FServer->Start(), qPrintable(FServer->Log()));
}

void TestInvoiceWindow::init()
{
    // Replacing the pointer deletes the previous test's temporary folder with its settings file.
    FFolder = std::make_unique<QTemporaryDir>();
}

bool TestInvoiceWindow::LogOn(TShellRun& run, const QString& user)
{
    // Only the user name Admin gets the admin password; every other name, such as accounts, gets
    // the shared demo password.
    const QString password =
        user == u"Admin"_s ? FServer->Options().AdminPassword : FServer->Options().DemoPassword;
    const QString address = u"127.0.0.1:%1"_s.arg(FServer->Port());
    // The answer is queued before the shell shows its logon dialog, so the lambda captures by
    // value; it fills the form and accepts it in place of a person.
    run.Prompts.AnswerDialog<TLogonForm>([=](TLogonForm& form) {
        form.edUserName->setText(user);
        form.edPassword->setText(password);
        form.Database->setEditText(address);
        return int(QDialog::Accepted);
    });
    // Returns false when the shell is not both online and shown within WaitMs, which makes the
    // caller's QVERIFY fail.
    return QTest::qWaitFor([&] { return run.Shell.Online() && run.Shell.isVisible(); }, WaitMs);
}

TInvoiceFrame* TestInvoiceWindow::ActiveInvoiceScreen(TShellRun& run)
{
    // Null when no sub-window is active or the active one is not a generic MDI child; the second
    // cast is null when that child's frame is not an invoice screen.
    auto* child = qobject_cast<TGenericMDIChildForm*>(run.Shell.MdiArea->activeSubWindow());
    return child ? qobject_cast<TInvoiceFrame*>(&child->Frame()) : nullptr;
}

void TestInvoiceWindow::buttonOpensScreenInItsMode_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("mode");
    // The mode column is compared as an int with the screen's Mode, so 0 is the customer mode and
    // 1 the driver mode.
    QTest::newRow("customer") << u"InvCustomerBtn"_s << u"Generate Customer Invoices"_s << 0;
    QTest::newRow("driver") << u"InvDriverBtn"_s << u"Generate Driver Invoices"_s << 1;
}

void TestInvoiceWindow::buttonOpensScreenInItsMode()
{
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(int, mode);
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"accounts"_s));
    QToolButton* pressed = run.Shell.findChild<QToolButton*>(button);
    QVERIFY(!pressed->isHidden()); // the rights of Accounts show it
    pressed->click();
    TInvoiceFrame* screen = ActiveInvoiceScreen(run);
    QVERIFY(screen);
    QCOMPARE(run.Shell.MdiArea->activeSubWindow()->windowTitle(), caption);
    QCOMPARE(int(screen->Mode), mode);
    // Both combo boxes are filled from the server when the screen opens, so an empty list means
    // the load failed.
    QVERIFY(screen->edCustomer->count() > 0);
    QVERIFY(screen->edInvoiceDate->count() > 0); // the demo's invoice runs
    // Zero pending answers shows the queued logon answer was used.
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
}

void TestInvoiceWindow::otherModeBringsOpenScreenForward()
{
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"accounts"_s));
    run.Shell.findChild<QToolButton*>(u"InvCustomerBtn"_s)->click();
    TInvoiceFrame* screen = ActiveInvoiceScreen(run);
    QVERIFY(screen);
    // Marks this screen instance, so later checks can tell it was kept rather than replaced by a
    // fresh, empty one.
    screen->edInvoiceNo->setText(u"123"_s);
    run.Shell.findChild<QToolButton*>(u"InvDriverBtn"_s)->click();
    // Pressing the driver button while the customer screen is open keeps the same single window,
    // its customer caption, mode and label, and the typed number.
    QCOMPARE(ActiveInvoiceScreen(run), screen);
    QCOMPARE(run.Shell.MdiArea->subWindowList().size(), 1);
    QCOMPARE(run.Shell.MdiArea->activeSubWindow()->windowTitle(), u"Generate Customer Invoices"_s);
    QCOMPARE(screen->Mode, TInvoiceFrame::TMode::Customer);
    QCOMPARE(screen->edInvoiceNo->text(), u"123"_s);
    QCOMPARE(screen->lblPerson->text(), u"Customer"_s);
}

// The Accounts group may edit both invoice objects: a run over this month's archived jobs is
// made, announced, listed among the invoice dates and summarised.
void TestInvoiceWindow::accountsGeneratesAndPrints()
{
    TShellRun run(*FFolder);
    QVERIFY(LogOn(run, u"accounts"_s));
    run.Shell.findChild<QToolButton*>(u"InvCustomerBtn"_s)->click();
    TInvoiceFrame* screen = ActiveInvoiceScreen(run);
    QVERIFY(screen);
    // Prints and previews land in this recorder instead of on a device, so they can be counted.
    TRecordingOutput output;
    screen->SetReportOutput(&output);
    const QDate today = QDate::currentDate();
    QCOMPARE(screen->edAccountDate->Date(), today);

    // One yes to the generate question, then any information notice; the notice text is read after
    // the wait.
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                       TInvoiceFrame::GenerateQuestion());
    run.Prompts.Expect(TPromptKind::Information);
    QTest::mouseClick(screen->GenerateBtn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(run.Prompts.PendingAnswers(), 0, WaitMs);
    const QString notice = run.Prompts.Shown().last().Text;
    QVERIFY2(notice.startsWith(u"Customer invoice generation has been completed: "_s),
             qPrintable(notice));

    // A second run over the same month finds nothing left to invoice.
    run.Prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes,
                       TInvoiceFrame::GenerateQuestion());
    run.Prompts.Expect(TPromptKind::Information, u"Customer invoice generation has been "
                                                 "completed: 0 invoice(s) made, total $0.00."_s);
    QTest::mouseClick(screen->GenerateBtn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(run.Prompts.PendingAnswers(), 0, WaitMs);

    // Printing is checked only when the first run actually made invoices, since the demo data may
    // hold no jobs for this month.
    if (!notice.contains(u": 0 invoice(s)"_s)) {
        // Reloading the invoice dates must put the run just generated, dated today, first in the
        // list.
        screen->edInvoiceDateEnter();
        QCOMPARE(screen->edInvoiceDate->itemText(0), today.toString(u"dd/MM/yyyy"_s));
        screen->edInvoiceDate->setCurrentIndex(0);
        screen->btnPrintClick();
        QCOMPARE(output.Previewed.size(), 1);
        QVERIFY(output.Previewed[0].PageText(0).contains(u"TAX INVOICE"_s));
    }
    // The summary starts today; Previewed.last() is used because the print branch may or may not
    // have added a preview before it.
    screen->edTotalStart->SetDate(today);
    screen->btnTotalsClick();
    // The totals must not raise any prompt that the script did not answer.
    QCOMPARE(run.Prompts.PendingAnswers(), 0);
    QVERIFY(output.Previewed.last().PageText(0).contains(u"Invoice Summary"_s));
}

QTEST_MAIN(TestInvoiceWindow)
#include "tst_invoicewindow.moc"
