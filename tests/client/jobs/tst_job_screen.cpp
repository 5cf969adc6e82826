// A job shown on, read back from and checked against the controls of the call logging
// screen, through the screen's typed accessors (the screen is built, not initialised).
#include "client/calllogging/CallLoggingFrame.h"
#include "client/data/MainData.h"
#include "client/framework/ListField.h"
#include "client/jobs/Job.h"
#include "client/jobs/TimeOfDay.h"
#include "protocol/DateNumber.h"
#include "tests/client/framework/FakeShell.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

// Registered so that the validate rows can carry a function that spoils one field of the job.
Q_DECLARE_METATYPE(TJobOrientation)
Q_DECLARE_METATYPE(std::function<void(TJob&)>)

namespace {

const QString Who = u"Dispatcher Dan"_s;

// The screen's lists: the time frames, and boxes that take any text as the user types.
void BuildScreen(TCallLoggingFrame& screen)
{
    for (QComboBox* box :
         {screen.edTimeFrame, screen.edCustomerRef1, screen.edOriginAddress, screen.edOriginArea,
          screen.edDestinationAddress, screen.edDestinationArea})
        box->setEditable(true);
    screen.edTimeFrame->addItem(u"Budget"_s, u"b"_s);
    screen.edTimeFrame->addItem(u"Rush"_s, u"r"_s);
    screen.edTimeFrame->addItem(u"Standard"_s, u"s"_s);
}

// 15 March 2024 as a DateNumber day; the 16th is expected to read back as this value plus 1.
double Day()
{
    return DateNumber::FromDate(QDate(2024, 3, 15));
}

double At(int hour, int minute)
{
    return DateNumber::FromTime(QTime(hour, minute));
}

} // namespace

class TestJobScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toScreenFillsControls();
    void toScreenShowsStatus_data();
    void toScreenShowsStatus();
    void fromScreenReadsControls();
    void fromScreenReadsOrientation_data();
    void fromScreenReadsOrientation();
    void fromScreenEmptyBoxes();
    void validate_data();
    void validate();

private:
    // Finds the named control as a line edit first, then as a combo box (its current text), and
    // last as a plain text edit.
    QString Text(const QString& name) const;
    // A job that passes Validate.
    void FillComplete();

    // FPrompts and FShell are plain members that outlive everything cleanup resets. cleanup
    // releases the screen first, then the job, then the data the job was built on.
    TScriptedPrompts FPrompts;
    std::unique_ptr<TMainData> FData;
    std::unique_ptr<TJob> FJob;
    TFakeShell FShell;
    std::unique_ptr<TCallLoggingFrame> FScreen;
};

void TestJobScreen::init()
{
    FData = std::make_unique<TMainData>(FPrompts);
    FJob = std::make_unique<TJob>(TRecordContext{FPrompts, [] { return Who; }}, *FData);
    FScreen = std::make_unique<TCallLoggingFrame>(FShell);
    BuildScreen(*FScreen);
    // ToScreen and FromScreen work through this pointer, so it must be set before either is
    // called.
    FJob->Screen = FScreen.get();
}

void TestJobScreen::cleanup()
{
    FScreen.reset();
    FJob.reset();
    FData.reset();
}

QString TestJobScreen::Text(const QString& name) const
{
    if (auto* edit = FScreen->findChild<QLineEdit*>(name))
        return edit->text();
    if (auto* combo = FScreen->findChild<QComboBox*>(name))
        return combo->currentText();
    return FScreen->findChild<QPlainTextEdit*>(name)->toPlainText();
}

// Each field set here is one the validate rows clear, so this job is the valid baseline that every
// row spoils in one place.
void TestJobScreen::FillComplete()
{
    TJob& job = *FJob;
    job.DateIn = Day();
    job.TimeIn = At(9, 0);
    job.JobRef = 12;
    job.Customer->ID = u"O'Brien"_s;
    job.OriginAddress = u"1 Pier Rd"_s;
    job.OriginArea = u"City"_s;
    job.DestinationAddress = u"3 Known St"_s;
    job.DestinationArea = u"Harbour"_s;
    job.TimeFrameID = u"r"_s;
    job.CustomerContact = u"Jo"_s;
    job.CustomerRef = u"PO 1"_s;
}

void TestJobScreen::toScreenFillsControls()
{
    TJob& job = *FJob;
    FillComplete();
    job.Customer->CustomerName = u"O'Brien Legal"_s;
    job.TimeOut = At(9, 30);
    job.TimeCancelled = 0;
    job.Driver->SetDriverID(u"D7"_s);
    job.DriverInvoice = u"55"_s;
    job.CustomerInvoice = u"77"_s;
    job.CustomerRef2 = u"ORD 2"_s;
    job.Notes = u"Ring twice"_s;
    job.SignedFor = u"Sam"_s;
    job.SetCallOut(true);
    job.SetWeight(2.5);
    job.Zones = 4;
    job.Charge = 18;
    job.Redemption = 6;
    job.Orientation = TJobOrientation::To;
    FJob->ToScreen();

    // The full reference follows the padded form, the times follow TimeText, and the untouched
    // acknowledged and cancelled times show empty. The time frame shows the text for key r.
    const QList<std::pair<QString, QString>> texts = {{u"edJobRef"_s, u"12"_s},
                                                      {u"edFullJobRef"_s, u"O'Brien 12"_s},
                                                      {u"edTimeIn"_s, u"09:00:00 am"_s},
                                                      {u"edTimeOut"_s, u"09:30:00 am"_s},
                                                      {u"edTimeAcknowledged"_s, QString()},
                                                      {u"edTimeCancelled"_s, QString()},
                                                      {u"edDriver"_s, u"D7"_s},
                                                      {u"edDriverInvoice"_s, u"55"_s},
                                                      {u"edCustomer"_s, u"O'Brien Legal"_s},
                                                      {u"edCustomerInvoice"_s, u"77"_s},
                                                      {u"edContact"_s, u"Jo"_s},
                                                      {u"edTimeFrame"_s, u"Rush"_s},
                                                      {u"edCustomerRef1"_s, u"PO 1"_s},
                                                      {u"edCustomerRef2"_s, u"ORD 2"_s},
                                                      {u"edOriginAddress"_s, u"1 Pier Rd"_s},
                                                      {u"edDestinationArea"_s, u"Harbour"_s},
                                                      {u"edWeight"_s, u"2.5"_s},
                                                      {u"edZones"_s, u"4"_s},
                                                      {u"edNotes"_s, u"Ring twice"_s},
                                                      {u"edSignedFor"_s, u"Sam"_s}};
    for (const auto& [name, text] : texts)
        QVERIFY2(Text(name) == text, qPrintable(name + u": "_s + Text(name)));
    QCOMPARE(FScreen->findChild<QDateTimeEdit*>(u"edDateIn"_s)->date(), QDate(2024, 3, 15));
    QVERIFY(FScreen->findChild<QCheckBox*>(u"edCallOut"_s)->isChecked());
    QVERIFY(!FScreen->findChild<QCheckBox*>(u"edVanHire"_s)->isChecked());
    // The 4.5 comes from SetCallOut(true); it was not set by hand.
    QCOMPARE(FScreen->findChild<QDoubleSpinBox*>(u"edCallOutCharge"_s)->value(), 4.5);
    QCOMPARE(FScreen->findChild<QDoubleSpinBox*>(u"edCharge"_s)->value(), 18.0);
    QCOMPARE(FScreen->findChild<QDoubleSpinBox*>(u"edRedemption"_s)->value(), 6.0);
    QVERIFY(FScreen->findChild<QRadioButton*>(u"edTo"_s)->isChecked());
}

void TestJobScreen::toScreenShowsStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    // Pending and dispatched both select edReady.
    QTest::newRow("pending") << 0 << u"edReady"_s;
    QTest::newRow("dispatched") << 1 << u"edReady"_s;
    QTest::newRow("acknowledged") << 2 << u"edAck"_s;
    QTest::newRow("delivered") << 3 << u"edDelivered"_s;
    QTest::newRow("unknown") << 9 << QString();
}

void TestJobScreen::toScreenShowsStatus()
{
    QFETCH(int, status);
    QFETCH(QString, shown);
    // The cast lets an undefined status such as 9 reach ToScreen.
    FJob->Status = static_cast<TJobStatus>(status);
    FJob->ToScreen();
    for (const QString& name : {u"edReady"_s, u"edAck"_s, u"edDelivered"_s}) {
        auto* radio = FScreen->findChild<QRadioButton*>(name);
        // For a known status only its radio button is enabled. For an unknown one all three stay
        // enabled and none is checked.
        const bool expected = shown.isEmpty() || name == shown;
        QVERIFY2(radio->isEnabled() == expected, qPrintable(name));
        QCOMPARE(radio->isChecked(), name == shown);
    }
}

void TestJobScreen::fromScreenReadsControls()
{
    FillComplete();
    FJob->ToScreen();
    const QList<std::pair<QString, QString>> typed = {
        {u"edTimeIn"_s, u"2:15 pm"_s},     {u"edTimeCancelled"_s, u"3:00:30 pm"_s},
        {u"edCustomerInvoice"_s, u"78"_s}, {u"edContact"_s, u"Maria"_s},
        {u"edCustomerRef2"_s, u"ORD 3"_s}, {u"edSignedFor"_s, u"Kim"_s}};
    // Ticked first: the screen stamps the time of a cancellation as it is ticked.
    FScreen->findChild<QCheckBox*>(u"edCancelled"_s)->setChecked(true);
    for (const auto& [name, text] : typed)
        FScreen->findChild<QLineEdit*>(name)->setText(text);
    FScreen->findChild<QComboBox*>(u"edCustomerRef1"_s)->setEditText(u"PO 9"_s);
    FScreen->findChild<QComboBox*>(u"edOriginAddress"_s)->setEditText(u"2 New St"_s);
    FScreen->findChild<QComboBox*>(u"edOriginArea"_s)->setEditText(u"Hills"_s);
    FScreen->findChild<QComboBox*>(u"edDestinationAddress"_s)->setEditText(u"4 Far Rd"_s);
    FScreen->findChild<QComboBox*>(u"edDestinationArea"_s)->setEditText(u"St Mary's"_s);
    // Index 2 is Standard, so FromScreen must turn the shown text back into the key "s".
    FScreen->findChild<QComboBox*>(u"edTimeFrame"_s)->setCurrentIndex(2);
    FScreen->findChild<QPlainTextEdit*>(u"edNotes"_s)->setPlainText(u"Back door"_s);
    // The time of day in the date control is dropped; the date gives Day() + 1, and TimeIn comes
    // from the typed 2:15 pm.
    FScreen->findChild<QDateTimeEdit*>(u"edDateIn"_s)
        ->setDateTime(QDateTime(QDate(2024, 3, 16), QTime(17, 45)));
    FJob->FromScreen();

    const TJob& job = *FJob;
    // The job reference is not typed over, so it keeps 12 from FillComplete.
    QCOMPARE(job.JobRef, 12);
    QCOMPARE(job.DateIn, Day() + 1);
    QCOMPARE(job.TimeIn, At(14, 15));
    // The typed text wins over the time stamped when the box was ticked, because it was typed
    // afterwards.
    QCOMPARE(job.TimeCancelled, DateNumber::FromTime(QTime(15, 0, 30)));
    QCOMPARE(job.CustomerInvoice, u"78"_s);
    QCOMPARE(job.CustomerContact, u"Maria"_s);
    QCOMPARE(job.TimeFrameID, u"s"_s);
    QCOMPARE(job.CustomerRef, u"PO 9"_s);
    QCOMPARE(job.CustomerRef2, u"ORD 3"_s);
    QCOMPARE(job.OriginAddress, u"2 New St"_s);
    QCOMPARE(job.OriginArea, u"Hills"_s);
    QCOMPARE(job.DestinationAddress, u"4 Far Rd"_s);
    QCOMPARE(job.DestinationArea, u"St Mary's"_s);
    QCOMPARE(job.Notes, u"Back door"_s);
    QCOMPARE(job.SignedFor, u"Kim"_s);
    QVERIFY(job.Cancelled);
}

void TestJobScreen::fromScreenReadsOrientation_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<TJobOrientation>("orientation");
    QTest::newRow("from") << u"edFrom"_s << TJobOrientation::From;
    QTest::newRow("to") << u"edTo"_s << TJobOrientation::To;
    QTest::newRow("neither") << u"edNeither"_s << TJobOrientation::Neither;
}

void TestJobScreen::fromScreenReadsOrientation()
{
    QFETCH(QString, radio);
    QFETCH(TJobOrientation, orientation);
    FillComplete();
    // The starting orientation is always one the row does not expect, so the radio button must be
    // what changes it.
    FJob->Orientation =
        orientation == TJobOrientation::From ? TJobOrientation::Neither : TJobOrientation::From;
    FJob->ToScreen();
    FScreen->findChild<QRadioButton*>(radio)->setChecked(true);
    FJob->FromScreen();
    QCOMPARE(FJob->Orientation, orientation);
}

// An empty time box reads as no time; a time frame box without text keeps the job's.
void TestJobScreen::fromScreenEmptyBoxes()
{
    FillComplete();
    FJob->ToScreen();
    FScreen->findChild<QLineEdit*>(u"edTimeIn"_s)->clear();
    // Both the selection and the edit text are cleared, so the box is left with no text at all.
    FScreen->findChild<QComboBox*>(u"edTimeFrame"_s)->setCurrentIndex(-1);
    FScreen->findChild<QComboBox*>(u"edTimeFrame"_s)->clearEditText();
    FJob->FromScreen();
    QCOMPARE(FJob->TimeIn, 0.0);
    QCOMPARE(FJob->TimeFrameID, u"r"_s);
    // With TimeIn read back as 0, Validate returns false.
    QVERIFY(!FJob->Validate());
}

void TestJobScreen::validate_data()
{
    QTest::addColumn<std::function<void(TJob&)>>("spoil");
    QTest::addColumn<bool>("valid");
    // Builds a spoiler from a pointer to a QString member; the spoiler empties that one field.
    const auto clear = [](QString TJob::*field) {
        return std::function<void(TJob&)>([field](TJob& job) { (job.*field).clear(); });
    };
    QTest::newRow("complete") << std::function<void(TJob&)>([](TJob&) {}) << true;
    QTest::newRow("no day") << std::function<void(TJob&)>([](TJob& job) { job.DateIn = 0; })
                            << false;
    QTest::newRow("no time in") << std::function<void(TJob&)>([](TJob& job) { job.TimeIn = 0; })
                                << false;
    QTest::newRow("no job ref") << std::function<void(TJob&)>([](TJob& job) { job.JobRef = 0; })
                                << false;
    QTest::newRow("no customer") << std::function<void(TJob&)>([](TJob& job) {
        job.Customer->ID.clear();
    }) << false;
    // Each required text field in turn is emptied, and each alone makes the job invalid.
    const std::pair<const char*, QString TJob::*> texts[] = {
        {"no origin address", &TJob::OriginAddress},
        {"no origin area", &TJob::OriginArea},
        {"no destination address", &TJob::DestinationAddress},
        {"no destination area", &TJob::DestinationArea},
        {"no time frame", &TJob::TimeFrameID},
        {"no contact", &TJob::CustomerContact},
        {"no reference", &TJob::CustomerRef}};
    for (const auto& [name, field] : texts)
        QTest::newRow(name) << clear(field) << false;
}

void TestJobScreen::validate()
{
    QFETCH(std::function<void(TJob&)>, spoil);
    QFETCH(bool, valid);
    FillComplete();
    // The spoiler runs after FillComplete, so each row differs from the valid job in a single
    // field.
    spoil(*FJob);
    QCOMPARE(FJob->Validate(), valid);
}

QTEST_MAIN(TestJobScreen)
#include "tst_job_screen.moc"
