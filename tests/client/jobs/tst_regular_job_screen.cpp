// A regular shown on, read back from and checked against the controls of a screen, which
// the regular finds by their names: here a bare widget holding controls of those names.
#include "client/calllogging/RegularsFrame.h"
#include "client/data/MainData.h"
#include "client/jobs/RegularJob.h"
#include "protocol/DateNumber.h"
#include "tests/client/framework/FakeShell.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

// Tests that a regular job's ToScreen writes its fields into a screen's controls, that FromScreen
// reads them back, and that Validate accepts or rejects a filled record. init gives each test a
// fresh data module, regular, fake shell and frame, and points the regular at the frame so both
// transfer methods find their controls through it. cleanup destroys these objects in the reverse
// order. FillComplete sets every field that Validate is tested on, and validate applies one data
// row's change to that base. The metatype declaration lets a std::function serve as a QTest data
// column.
Q_DECLARE_METATYPE(std::function<void(TRegularJob&)>)

namespace {

// The main window as the screen's grid needs it: the data module, unconnected.
class TDataShell : public TFakeShell {
public:
    // Only a reference is kept, so the data module must outlive the shell: init creates FData
    // before FShell, and cleanup resets it after.
    explicit TDataShell(TMainData& data)
        : FData(data)
    {}
    // The screen's grid gets this test's data module rather than a connected one.
    TMainData& Data() override { return FData; }

private:
    TMainData& FData;
};

// The screen's lists: the time frames, and boxes that take any text as the user types.
void BuildScreen(TRegularsFrame& screen)
{
    // Made editable so that setEditText in fromScreenReadsControls takes effect: a combo box that
    // is not editable ignores it, and text outside its list could not be shown or read.
    for (QComboBox* box : {screen.edCustomerRef1, screen.edOriginAddress, screen.edOriginArea,
                           screen.edDestinationAddress, screen.edDestinationArea})
        box->setEditable(true);
    // The screen is built, not initialised: its time frame handler, which prices its own
    // job, stays out of these tests.
    screen.edTimeFrame->blockSignals(true);
    // Any items already in the box are removed, so exactly two entries remain, with item data "b"
    // and "r". A regular whose TimeFrameID is "r" then shows "Rush", and index 0 reads back as
    // "b".
    screen.edTimeFrame->clear();
    screen.edTimeFrame->addItem(u"Budget"_s, u"b"_s);
    screen.edTimeFrame->addItem(u"Rush"_s, u"r"_s);
}

// Gives the same DateNumber value that the regular stores in TimeIn, so test times can be compared
// exactly.
double At(int hour, int minute)
{
    return DateNumber::FromTime(QTime(hour, minute));
}

} // namespace

class TestRegularJobScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toScreenFillsControls();
    void fromScreenReadsControls();
    void fromScreenWithoutTimeFrame();
    void validate_data();
    void validate();

private:
    QString Text(const QString& name) const;
    template <typename TControl>
    TControl* Box(const QString& name) const
    {
        // findChild searches all descendants by type and object name, and returns null when no
        // match exists.
        return FScreen->findChild<TControl*>(name);
    }
    void FillComplete();

    // Declared before the owning pointers, so it is destroyed after them even if cleanup did not
    // run.
    TScriptedPrompts FPrompts;
    std::unique_ptr<TMainData> FData;
    std::unique_ptr<TRegularJob> FRegular;
    std::unique_ptr<TDataShell> FShell;
    std::unique_ptr<TRegularsFrame> FScreen;
};

void TestRegularJobScreen::init()
{
    // The data module comes first because the regular and the shell both take it by reference. The
    // frame is built from the shell, filled by BuildScreen, and only then handed to the regular.
    FData = std::make_unique<TMainData>(FPrompts);
    FRegular =
        std::make_unique<TRegularJob>(TRecordContext{FPrompts, [] { return u"Dan"_s; }}, *FData);
    FShell = std::make_unique<TDataShell>(*FData);
    FScreen = std::make_unique<TRegularsFrame>(*FShell);
    BuildScreen(*FScreen);
    FRegular->Screen = FScreen.get();
}

void TestRegularJobScreen::cleanup()
{
    // Objects are reset in reverse dependency order: the frame was built from the shell, and the
    // shell and the regular refer to the data module.
    FScreen.reset();
    FShell.reset();
    FRegular.reset();
    FData.reset();
}

QString TestRegularJobScreen::Text(const QString& name) const
{
    // Tries a line edit, then a combo box, then a plain text edit, so the name must belong to one
    // of those three types.
    if (auto* edit = Box<QLineEdit>(name))
        return edit->text();
    if (auto* combo = Box<QComboBox>(name))
        return combo->currentText();
    return Box<QPlainTextEdit>(name)->toPlainText();
}

// Destination contact and notes are left empty, which is the one validate row still expected to
// pass.
void TestRegularJobScreen::FillComplete()
{
    TRegularJob& regular = *FRegular;
    regular.TimeIn = At(9, 15);
    regular.Customer->ID = u"O'Brien"_s;
    regular.OriginAddress = u"1 Pier Rd"_s;
    regular.OriginArea = u"City"_s;
    regular.DestinationAddress = u"3 Known St"_s;
    regular.DestinationArea = u"Harbour"_s;
    regular.TimeFrameID = u"r"_s;
    regular.CustomerContact = u"Jo"_s;
    regular.CustomerRef = u"PO 1"_s;
}

void TestRegularJobScreen::toScreenFillsControls()
{
    TRegularJob& regular = *FRegular;
    FillComplete();
    // Seconds are not shown.
    regular.TimeIn = At(9, 15) + 30.0 / 86400;
    regular.Customer->CustomerName = u"O'Brien Legal"_s;
    regular.DestinationContact = u"Dee"_s;
    regular.RegularNotes = u"Mondays"_s;
    regular.Orientation = TJobOrientation::To;
    regular.Zones = 4;
    // Starting from Unchanged lets the last check show that ToScreen moves the mode to Changed.
    regular.Mode = TRecordMode::Unchanged;
    // The box is set to "9" while Zones is 4; expecting "9" afterwards shows that ToScreen leaves
    // the zones box as it was.
    Box<QLineEdit>(u"edZones"_s)->setText(u"9"_s);
    regular.ToScreen();

    const QList<std::pair<QString, QString>> texts = {{u"edCustomer"_s, u"O'Brien Legal"_s},
                                                      {u"edOrigContact"_s, u"Jo"_s},
                                                      {u"edTimeFrame"_s, u"Rush"_s},
                                                      {u"edCustomerRef1"_s, u"PO 1"_s},
                                                      {u"edOriginAddress"_s, u"1 Pier Rd"_s},
                                                      {u"edOriginArea"_s, u"City"_s},
                                                      {u"edDestinationAddress"_s, u"3 Known St"_s},
                                                      {u"edDestinationArea"_s, u"Harbour"_s},
                                                      {u"edDestContact"_s, u"Dee"_s},
                                                      {u"edNotes"_s, u"Mondays"_s},
                                                      {u"edZones"_s, u"9"_s}};
    // The failure message names the control and its actual text.
    for (const auto& [name, text] : texts)
        QVERIFY2(Text(name) == text, qPrintable(name + u": "_s + Text(name)));
    // The 30 seconds added above must be dropped, or this exact comparison with 9:15 fails.
    QCOMPARE(Box<QTimeEdit>(u"edTimeIn"_s)->time(), QTime(9, 15));
    QVERIFY(Box<QRadioButton>(u"edTo"_s)->isChecked());
    QCOMPARE(regular.Mode, TRecordMode::Changed);
}

void TestRegularJobScreen::fromScreenReadsControls()
{
    TRegularJob& regular = *FRegular;
    // No control carries the customer ID; the last check shows that FromScreen leaves it alone.
    regular.Customer->ID = u"ACME"_s;
    Box<QTimeEdit>(u"edTimeIn"_s)->setTime(QTime(7, 45));
    Box<QLineEdit>(u"edOrigContact"_s)->setText(u"Jo"_s);
    Box<QLineEdit>(u"edDestContact"_s)->setText(u"Dee"_s);
    Box<QLineEdit>(u"edZones"_s)->setText(u"5"_s);
    // Index 0 is "Budget", whose item data "b" is expected back in TimeFrameID.
    Box<QComboBox>(u"edTimeFrame"_s)->setCurrentIndex(0);
    const std::pair<const char16_t*, const char16_t*> combos[] = {
        {u"edCustomerRef1", u"PO 7"},
        {u"edOriginAddress", u"1 Pier Rd"},
        {u"edOriginArea", u"City"},
        {u"edDestinationAddress", u"3 Known St"},
        {u"edDestinationArea", u"Harbour"}};
    for (const auto& [name, text] : combos)
        Box<QComboBox>(QString::fromUtf16(name))->setEditText(QString::fromUtf16(text));
    Box<QPlainTextEdit>(u"edNotes"_s)->setPlainText(u"Fortnightly"_s);
    Box<QRadioButton>(u"edNeither"_s)->setChecked(true);
    regular.FromScreen();

    QCOMPARE(regular.TimeIn, At(7, 45));
    QCOMPARE(regular.CustomerContact, u"Jo"_s);
    QCOMPARE(regular.DestinationContact, u"Dee"_s);
    QCOMPARE(regular.TimeFrameID, u"b"_s);
    QCOMPARE(regular.CustomerRef, u"PO 7"_s);
    QCOMPARE(regular.OriginAddress, u"1 Pier Rd"_s);
    QCOMPARE(regular.OriginArea, u"City"_s);
    QCOMPARE(regular.DestinationAddress, u"3 Known St"_s);
    QCOMPARE(regular.DestinationArea, u"Harbour"_s);
    QCOMPARE(regular.Zones, 5);
    QCOMPARE(regular.RegularNotes, u"Fortnightly"_s);
    // edNotes feeds RegularNotes, so Notes must stay empty.
    QVERIFY(regular.Notes.isEmpty());
    QCOMPARE(regular.Orientation, TJobOrientation::Neither);
    QCOMPARE(regular.Customer->ID, u"ACME"_s);
}

// No entry selected: no time frame; a zone count that is no number: 0.
void TestRegularJobScreen::fromScreenWithoutTimeFrame()
{
    // Non-empty starting values show that FromScreen clears them rather than keeping them.
    FRegular->TimeFrameID = u"r"_s;
    FRegular->Zones = 3;
    // Index -1 selects no entry, so there is no item data to read.
    Box<QComboBox>(u"edTimeFrame"_s)->setCurrentIndex(-1);
    // "x" does not parse as a number and is expected to give 0, not the previous value 3.
    Box<QLineEdit>(u"edZones"_s)->setText(u"x"_s);
    FRegular->FromScreen();
    QVERIFY(FRegular->TimeFrameID.isEmpty());
    QCOMPARE(FRegular->Zones, 0);
}

// Each row holds a change applied after FillComplete, and the Validate result expected after it.
// Only the unchanged row and the row clearing the destination contact and notes are valid, which
// shows those two fields are optional.
void TestRegularJobScreen::validate_data()
{
    using TChange = std::function<void(TRegularJob&)>;
    QTest::addColumn<TChange>("change");
    QTest::addColumn<bool>("valid");
    QTest::newRow("complete") << TChange([](TRegularJob&) {}) << true;
    // A TimeIn of 0 is a time of 00:00, and it is rejected like a missing field.
    QTest::newRow("time in 00:00") << TChange([](TRegularJob& r) { r.TimeIn = 0; }) << false;
    QTest::newRow("no customer") << TChange([](TRegularJob& r) { r.Customer->ID.clear(); })
                                 << false;
    QTest::newRow("no origin address")
        << TChange([](TRegularJob& r) { r.OriginAddress.clear(); }) << false;
    QTest::newRow("no origin area")
        << TChange([](TRegularJob& r) { r.OriginArea.clear(); }) << false;
    QTest::newRow("no destination address")
        << TChange([](TRegularJob& r) { r.DestinationAddress.clear(); }) << false;
    QTest::newRow("no destination area")
        << TChange([](TRegularJob& r) { r.DestinationArea.clear(); }) << false;
    QTest::newRow("no time frame")
        << TChange([](TRegularJob& r) { r.TimeFrameID.clear(); }) << false;
    QTest::newRow("no origin contact")
        << TChange([](TRegularJob& r) { r.CustomerContact.clear(); }) << false;
    QTest::newRow("no reference") << TChange([](TRegularJob& r) { r.CustomerRef.clear(); })
                                  << false;
    QTest::newRow("no destination contact, no notes") << TChange([](TRegularJob& r) {
        r.DestinationContact.clear();
        r.RegularNotes.clear();
    }) << true;
}

void TestRegularJobScreen::validate()
{
    QFETCH(std::function<void(TRegularJob&)>, change);
    QFETCH(bool, valid);
    FillComplete();
    change(*FRegular);
    // Validate works on the regular's fields alone; nothing here is read from the screen first.
    QCOMPARE(FRegular->Validate(), valid);
}

QTEST_MAIN(TestRegularJobScreen)
#include "tst_regular_job_screen.moc"
