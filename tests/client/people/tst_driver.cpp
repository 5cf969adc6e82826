// The driver record on a screen: every editor filled and read back by name, change tracking
// held off while filling, the required names and the invoice preview.
#include "client/data/DBQueryError.h"
#include "client/framework/BaseFrame.h"
#include "client/invoicing/DriverInvoiceReport.h"
#include "client/people/Driver.h"
#include "client/people/DriverScreen.h"
#include "tests/client/framework/FakeShell.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using TTexts = QList<std::pair<QString, QString TBaseDriver::*>>;
using TFlags = QList<std::pair<QString, bool TBaseDriver::*>>;

// Tests how the driver record moves to and from a screen through the IDriverScreen interface.
// Texts and Flags pair each editor name with a TBaseDriver member pointer. The local TDriverScreen
// builds one named editor per entry, and its ShowDriver and ReadDriver walk the same tables, so
// tests loop over them instead of naming fields. TDriver's ToScreen and FromScreen are checked for
// values, record mode and the frame's loading state. Validate is checked on the two names, and
// PreviewInvoice is run with no server to show that its report object is reused.
const TTexts& Texts()
{
    // Built once on the first call; edStreetArea is the only entry that the screen builds as a
    // combo box.
    static const TTexts texts = {
        {u"edDriverID"_s, &TBaseDriver::ID},
        {u"edFirstName"_s, &TBaseDriver::FirstName},
        {u"edLastName"_s, &TBaseDriver::LastName},
        {u"edPhone"_s, &TBaseDriver::Phone},
        {u"edMobile"_s, &TBaseDriver::Mobile},
        {u"edPagerNumber"_s, &TBaseDriver::PagerNumber},
        {u"edEmail"_s, &TBaseDriver::Email},
        {u"edDomain"_s, &TBaseDriver::Domain},
        {u"edGSTNumber"_s, &TBaseDriver::GSTNumber},
        {u"edStreetAddress1"_s, &TBaseDriver::StreetAddress1},
        {u"edStreetAddress2"_s, &TBaseDriver::StreetAddress2},
        {u"edStreetArea"_s, &TBaseDriver::StreetArea},
    };
    return texts;
}

const TFlags& Flags()
{
    static const TFlags flags = {
        {u"edCompanyDriver"_s, &TBaseDriver::CompanyDriver},
        {u"edActive"_s, &TBaseDriver::Active},
    };
    return flags;
}

// A work screen holding the driver editors by name; the area list knows two areas.
class TDriverScreen : public TBaseFrame, public IDriverScreen {
public:
    // Each editor is created with this frame as parent, so it is deleted with the frame. No layout
    // is needed because every lookup goes by object name.
    explicit TDriverScreen(IMainShell& shell)
        : TBaseFrame(shell)
    {
        for (const auto& [name, member] : Texts()) {
            QWidget* editor = nullptr;
            // The area box is editable and lists two areas, so areaNotListedIsShownAsText can show
            // and read back an area that is not in the list.
            if (name == u"edStreetArea"_s) {
                auto* combo = new QComboBox(this);
                combo->setEditable(true);
                combo->addItems({u"Avon"_s, u"City"_s});
                editor = combo;
            } else {
                editor = new QLineEdit(this);
            }
            editor->setObjectName(name);
        }
        for (const auto& [name, member] : Flags())
            (new QCheckBox(this))->setObjectName(name);
    }

    // The combo lookup comes first because only edStreetArea is a combo box; every other text name
    // must be a line edit.
    QString Text(const QString& name) const
    {
        if (auto* combo = findChild<QComboBox*>(name))
            return combo->currentText();
        return findChild<QLineEdit*>(name)->text();
    }
    void SetText(const QString& name, const QString& text)
    {
        // On an editable combo, setCurrentText selects a matching item if one exists, and
        // otherwise puts the text in the edit field.
        if (auto* combo = findChild<QComboBox*>(name))
            combo->setCurrentText(text);
        else
            findChild<QLineEdit*>(name)->setText(text);
    }
    QCheckBox* Box(const QString& name) const { return findChild<QCheckBox*>(name); }

    void ShowDriver(const TBaseDriver& driver) override
    {
        for (const auto& [name, member] : Texts())
            SetText(name, driver.*member);
        for (const auto& [name, member] : Flags())
            Box(name)->setChecked(driver.*member);
    }
    void ReadDriver(TBaseDriver& driver) const override
    {
        for (const auto& [name, member] : Texts())
            driver.*member = Text(name);
        for (const auto& [name, member] : Flags())
            driver.*member = Box(name)->isChecked();
    }
};

// Distinct values per member, quotes included.
QString ValueFor(const QString& name)
{
    // Strips the two-letter prefix, so "edPhone" becomes "Phone O'Value". The area gets "City",
    // one of the two listed items.
    return name == u"edStreetArea"_s ? u"City"_s : name.mid(2) + u" O'Value"_s;
}

} // namespace

class TestDriver : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void toScreenFillsEveryEditor_data();
    void toScreenFillsEveryEditor();
    void toScreenCountsNoChange();
    void toScreenMode_data();
    void toScreenMode();
    void fromScreenReadsEveryEditor_data();
    void fromScreenReadsEveryEditor();
    void areaNotListedIsShownAsText();
    void validateNeedsBothNames_data();
    void validateNeedsBothNames();
    void previewingTwoInvoicesReusesOneReport();

private:
    // Declared before the pointers, so it is destroyed after the frame that was built from it.
    TFakeShell FShell;
    std::unique_ptr<TDriverScreen> FScreen;
    std::unique_ptr<TDriver> FDriver;
};

void TestDriver::init()
{
    // The frame comes before the driver, whose context uses the shell's scripted prompts, and the
    // driver is then pointed at the frame.
    FScreen = std::make_unique<TDriverScreen>(FShell);
    FDriver =
        std::make_unique<TDriver>(TRecordContext{FShell.ScriptedPrompts, [] { return u"Dan"_s; }});
    FDriver->Screen = FScreen.get();
}

void TestDriver::cleanup()
{
    // The driver goes first, because its Screen pointer refers to the frame.
    FDriver.reset();
    FScreen.reset();
}

void TestDriver::toScreenFillsEveryEditor_data()
{
    QTest::addColumn<bool>("flags");
    QTest::newRow("flags set") << true;
    QTest::newRow("flags clear") << false;
}

void TestDriver::toScreenFillsEveryEditor()
{
    QFETCH(bool, flags);
    for (const auto& [name, member] : Texts())
        (*FDriver).*member = ValueFor(name);
    // The boxes start opposite to the driver's flags, so the check below can only pass if ToScreen
    // set them.
    for (const auto& [name, member] : Flags()) {
        (*FDriver).*member = flags;
        FScreen->Box(name)->setChecked(!flags);
    }
    FDriver->ToScreen();
    for (const auto& [name, member] : Texts())
        QCOMPARE(FScreen->Text(name), ValueFor(name));
    for (const auto& [name, member] : Flags())
        QVERIFY2(FScreen->Box(name)->isChecked() == flags, qPrintable(name));
}

// Editors bound to change tracking fire while filled, but the screen is loading then.
void TestDriver::toScreenCountsNoChange()
{
    // Only the check boxes and the area box are bound to change tracking, which makes them the
    // editors whose signals could mark the frame as changed.
    for (const auto& [name, member] : Flags())
        FScreen->BindDataChanged(*FScreen->Box(name));
    FScreen->BindDataChanged(*FScreen->findChild<QComboBox*>(u"edStreetArea"_s));
    QList<TFrameState> states;
    // Records the frame's state each time edActive emits toggled during filling.
    connect(FScreen->Box(u"edActive"_s), &QCheckBox::toggled, this,
            [&states, this] { states << FScreen->State; });
    // Active true toggles the unticked box exactly once. "Avon" is already the area box's current
    // item, so it emits no change, which is why a single Loading state is expected.
    FDriver->Active = true;
    FDriver->StreetArea = u"Avon"_s;
    FDriver->ToScreen();
    QCOMPARE(states, QList<TFrameState>{TFrameState::Loading});
    QCOMPARE(FScreen->State, TFrameState::Idle);
    QVERIFY(!FScreen->DataChanged);
}

void TestDriver::toScreenMode_data()
{
    QTest::addColumn<TRecordMode>("before");
    QTest::addColumn<TRecordMode>("after");
    // ToScreen turns Unchanged into Changed, keeps Changed, and never turns a new record into a
    // changed one.
    QTest::newRow("unchanged") << TRecordMode::Unchanged << TRecordMode::Changed;
    QTest::newRow("changed") << TRecordMode::Changed << TRecordMode::Changed;
    QTest::newRow("new stays new") << TRecordMode::New << TRecordMode::New;
}

void TestDriver::toScreenMode()
{
    QFETCH(TRecordMode, before);
    QFETCH(TRecordMode, after);
    FDriver->Mode = before;
    FDriver->ToScreen();
    QCOMPARE(FDriver->Mode, after);
}

void TestDriver::fromScreenReadsEveryEditor_data()
{
    // Reuses the flags column and its two rows.
    toScreenFillsEveryEditor_data();
}

void TestDriver::fromScreenReadsEveryEditor()
{
    QFETCH(bool, flags);
    // The driver starts with values different from the screen's, so any member that FromScreen
    // fails to read keeps "old" or the opposite flag, and the test fails.
    for (const auto& [name, member] : Texts()) {
        FScreen->SetText(name, ValueFor(name));
        (*FDriver).*member = u"old"_s;
    }
    for (const auto& [name, member] : Flags()) {
        FScreen->Box(name)->setChecked(flags);
        (*FDriver).*member = !flags;
    }
    FDriver->FromScreen();
    for (const auto& [name, member] : Texts())
        QCOMPARE((*FDriver).*member, ValueFor(name));
    for (const auto& [name, member] : Flags())
        QVERIFY2((*FDriver).*member == flags, qPrintable(name));
}

void TestDriver::areaNotListedIsShownAsText()
{
    // "Nowhere" is not one of the listed areas; the editable box still shows it, and clearing the
    // member first proves that FromScreen reads it back.
    FDriver->StreetArea = u"Nowhere"_s;
    FDriver->ToScreen();
    QCOMPARE(FScreen->Text(u"edStreetArea"_s), u"Nowhere"_s);
    FDriver->StreetArea.clear();
    FDriver->FromScreen();
    QCOMPARE(FDriver->StreetArea, u"Nowhere"_s);
}

void TestDriver::validateNeedsBothNames_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<bool>("valid");
    QTest::newRow("both") << u"Ana"_s << u"Cruz"_s << true;
    QTest::newRow("no last name") << u"Ana"_s << QString() << false;
    QTest::newRow("no first name") << QString() << u"Cruz"_s << false;
    QTest::newRow("neither") << QString() << QString() << false;
}

void TestDriver::validateNeedsBothNames()
{
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(bool, valid);
    // Names reach the driver only through FromScreen, so Validate judges what the screen held.
    FScreen->SetText(u"edFirstName"_s, firstName);
    FScreen->SetText(u"edLastName"_s, lastName);
    FDriver->FromScreen();
    QCOMPARE(FDriver->Validate(), valid);
}

void TestDriver::previewingTwoInvoicesReusesOneReport()
{
    // No server here: the query fails, after the document was made and set.
    FDriver->ID = u"7"_s;
    // The report is created and given the driver's ID and the invoice number before the query
    // throws TDBError, so both can be checked afterwards.
    QVERIFY_THROWS_EXCEPTION(TDBError, FDriver->PreviewInvoice(12));
    TDriverInvoiceReport* report = FDriver->DriverReport.get();
    QVERIFY(report);
    QCOMPARE(report->PersonID, u"7"_s);
    QCOMPARE(report->InvoiceNo, 12);
    // The second call reuses the same report object, updates only InvoiceNo, and leaves
    // InvoiceDate unset. No prompt is shown, and no override cursor is left after either throw.
    QVERIFY_THROWS_EXCEPTION(TDBError, FDriver->PreviewInvoice(13));
    QCOMPARE(FDriver->DriverReport.get(), report);
    QCOMPARE(report->InvoiceNo, 13);
    QVERIFY(!report->InvoiceDate.isValid());
    QVERIFY(FShell.ScriptedPrompts.Shown().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestDriver)
#include "tst_driver.moc"
