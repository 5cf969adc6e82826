// The Options dialog: what it shows of the settings, what Apply, OK and Cancel write.

#include "client/framework/Settings.h"
#include "client/shell/ColourPicker.h"
#include "client/shell/Options.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The buttons a test presses, in order.
enum class TPress { Ok, Cancel, ApplyThenCancel };

} // namespace

// Registers TPress with the meta-type system so closing_data can declare a TPress column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TPress)

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheSettings();
    void frequency_data();
    void frequency();
    void autoRefreshGreysTheFrequency();
    void applyWritesEveryControl();
    void closing_data();
    void closing();
    void colourDialog_data();
    void colourDialog();
    void folderBrowser_data();
    void folderBrowser();
    void writeFailureIsShown();

private:
    // FSettings and Stored() both open this path, so Stored() reads back exactly what the form
    // wrote through FSettings.
    QString StorePath() const { return FFolder->filePath(u"Kivo.ini"_s); }
    // What is in the store now.
    std::unique_ptr<TSettings> Stored() const;

    // Made fresh in init for every test function and data row, so no store carries over between
    // them.
    std::unique_ptr<QTemporaryDir> FFolder;
    // The settings object every form in these tests edits, unless a test builds its own.
    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TScriptedPrompts> FPrompts;
};

// Read runs on a store file that does not exist yet, and the tests rely on what it yields: for
// example, auto refresh checked and account code 48001.
void TestOptions::init()
{
    FFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(FFolder->isValid());
    FSettings = std::make_unique<TSettings>(StorePath());
    FSettings->Read();
    FPrompts = std::make_unique<TScriptedPrompts>();
}

void TestOptions::cleanup()
{
    // Unused answers fail the test that scripted them.
    FPrompts.reset();
}

// A second TSettings read from disk rather than FSettings, so a comparison shows what reached the
// store and not only what the form put into memory.
std::unique_ptr<TSettings> TestOptions::Stored() const
{
    auto stored = std::make_unique<TSettings>(StorePath());
    stored->Read();
    return stored;
}

// Values are set in memory only; the form shows them without anything being written.
void TestOptions::showsTheSettings()
{
    TDispatchSettings& dispatch = FSettings->DispatchSettings();
    // Colours are held with red in the low byte and blue in the third, so 0x00332211 shows as red
    // 0x11, green 0x22, blue 0x33, and 255 is pure red.
    dispatch.WarningColour = 0x00332211;
    dispatch.OverDueColour = 255;
    // The spin box shows 75, not 76, so the fraction is cut rather than rounded.
    dispatch.WarningThreshold = 75.9;
    dispatch.AutoRefresh = true;
    // Frequency is held in milliseconds and shown in seconds: 30000 shows as 30.
    dispatch.Frequency = 30000;
    FSettings->AccountingSettings().AccountCode = u"48002"_s;
    FSettings->AccountingSettings().ExportDirectory = u"/srv/exports"_s;
    FSettings->DatabaseSettings().UpdateLocation = u"https://x.example/u.html"_s;
    TCOptionsForm form(*FSettings, *FPrompts);

    QCOMPARE(form.windowTitle(), u"Dispatch Options"_s);
    QCOMPARE(form.size(), QSize(497, 290));
    QCOMPARE(form.edWarningColour->Colour(), QColor(0x11, 0x22, 0x33));
    QCOMPARE(form.edOverdueColour->Colour(), QColor(Qt::red));
    QCOMPARE(form.edWarningThreshold->value(), 75);
    QCOMPARE(form.edWarningThreshold->minimum(), 1);
    QVERIFY(form.edAutoRefresh->isChecked());
    QCOMPARE(form.edFrequency->value(), 30);
    QCOMPARE(form.edFrequency->minimum(), 1);
    QVERIFY(form.edFrequency->isEnabled());
    QCOMPARE(form.edAccountCode->text(), u"48002"_s);
    QCOMPARE(form.edExportDirectory->text(), u"/srv/exports"_s);
    QCOMPARE(form.edUpdateLocation->text(), u"https://x.example/u.html"_s);
    QCOMPARE(form.OKBtn->text(), u"&OK"_s);
    QVERIFY(form.OKBtn->isDefault());
    QCOMPARE(form.CancelBtn->text(), u"&Cancel"_s);
    QCOMPARE(form.ApplyBtn->text(), u"&Apply"_s);
    // Opening the form raises no prompt.
    QCOMPARE(FPrompts->Shown().size(), 0);
}

// A typedSeconds of 0 leaves the spin box as shown. Cutting to whole seconds changes the store
// even with no edit: 1500 ms shows 1 and Apply writes 1000. 500 ms would show 0, which the minimum
// of 1 lifts to 1, so 1000 ms is written.
void TestOptions::frequency_data()
{
    QTest::addColumn<int>("storedMs");
    QTest::addColumn<int>("shownSeconds");
    QTest::addColumn<int>("typedSeconds");
    QTest::addColumn<int>("writtenMs");

    QTest::newRow("20000 ms shows 20 and writes back") << 20000 << 20 << 0 << 20000;
    QTest::newRow("45 seconds stored as 45000") << 20000 << 20 << 45 << 45000;
    QTest::newRow("part of a second is cut") << 1500 << 1 << 0 << 1000;
    QTest::newRow("below a second shows the minimum") << 500 << 1 << 0 << 1000;
}

void TestOptions::frequency()
{
    QFETCH(int, storedMs);
    QFETCH(int, shownSeconds);
    QFETCH(int, typedSeconds);
    QFETCH(int, writtenMs);
    FSettings->DispatchSettings().Frequency = storedMs;
    // The write and read make the form start from the value as it comes back from the store.
    FSettings->Write();
    FSettings->Read();
    TCOptionsForm form(*FSettings, *FPrompts);
    QCOMPARE(form.edFrequency->value(), shownSeconds);
    if (typedSeconds)
        form.edFrequency->setValue(typedSeconds);
    form.ApplyBtn->click();
    // Apply updates both the in-memory settings and the file.
    QCOMPARE(FSettings->DispatchSettings().Frequency, writtenMs);
    QCOMPARE(Stored()->DispatchSettings().Frequency, writtenMs);
}

// The fresh store has auto refresh on, so the spin box starts enabled.
void TestOptions::autoRefreshGreysTheFrequency()
{
    TCOptionsForm form(*FSettings, *FPrompts);
    QVERIFY(form.edAutoRefresh->isChecked());
    form.edAutoRefresh->setChecked(false);
    QVERIFY(!form.edFrequency->isEnabled());
    // The disabled spin box is still read on Apply: 30 seconds is written as 30000 ms.
    form.edFrequency->setValue(30);
    form.ApplyBtn->click();
    QCOMPARE(Stored()->DispatchSettings().AutoRefresh, false);
    QCOMPARE(Stored()->DispatchSettings().Frequency, 30000);

    // A second form over the same FSettings, which Apply updated, starts unchecked and greyed;
    // checking the box enables the spin box again.
    TCOptionsForm again(*FSettings, *FPrompts);
    QVERIFY(!again.edAutoRefresh->isChecked());
    QVERIFY(!again.edFrequency->isEnabled());
    again.edAutoRefresh->setChecked(true);
    QVERIFY(again.edFrequency->isEnabled());
}

void TestOptions::applyWritesEveryControl()
{
    TCOptionsForm form(*FSettings, *FPrompts);
    // Written with blue in the third byte: QColor(0x10, 0x20, 0x30) becomes 0x00302010, and pure
    // green becomes 0x0000FF00.
    form.edWarningColour->SetColour(QColor(0x10, 0x20, 0x30));
    form.edOverdueColour->SetColour(QColor(Qt::green));
    form.edWarningThreshold->setValue(65);
    form.edFrequency->setValue(15);
    form.edAccountCode->setText(u"49000"_s);
    // A folder that does not exist is stored as typed, and an empty update location is stored
    // empty.
    form.edExportDirectory->setText(u"/does/not/exist"_s);
    form.edUpdateLocation->setText(QString());
    form.ApplyBtn->click();
    QVERIFY(!form.isVisible());

    const std::unique_ptr<TSettings> stored = Stored();
    QCOMPARE(stored->DispatchSettings().WarningColour, 0x00302010);
    QCOMPARE(stored->DispatchSettings().OverDueColour, 0x0000FF00);
    QCOMPARE(stored->DispatchSettings().WarningThreshold, 65.0);
    // Values with no control on this form read back unchanged from the fresh store.
    QCOMPARE(stored->DispatchSettings().OverDueThreshold, 100.0);
    QCOMPARE(stored->DispatchSettings().Frequency, 15000);
    QCOMPARE(stored->AccountingSettings().AccountCode, u"49000"_s);
    QCOMPARE(stored->AccountingSettings().ExportDirectory, u"/does/not/exist"_s);
    QCOMPARE(stored->DatabaseSettings().UpdateLocation, QString());
    QCOMPARE(stored->DatabaseSettings().Port, u"9000"_s);
}

// 48001 is the account code of the fresh store that closing writes before the dialog opens. Every
// row types 50000, and only OK keeps it.
void TestOptions::closing_data()
{
    QTest::addColumn<TPress>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("storedCode");

    QTest::newRow("OK applies") << TPress::Ok << int(QDialog::Accepted) << u"50000"_s;
    QTest::newRow("Cancel writes nothing")
        << TPress::Cancel << int(QDialog::Rejected) << u"48001"_s;
    QTest::newRow("Apply then Cancel keeps what Apply wrote")
        << TPress::ApplyThenCancel << int(QDialog::Rejected) << u"45000"_s;
}

void TestOptions::closing()
{
    QFETCH(TPress, press);
    QFETCH(int, result);
    QFETCH(QString, storedCode);
    // Writing first makes the store file exist and hold 48001 before the dialog runs.
    FSettings->Write();
    int shownResult = -1;
    // The scripted answer runs when ShowModal is reached, acting on the open form. In the Apply
    // row, Apply writes 45000; 50000 is then typed and cancelled, so the store keeps 45000.
    FPrompts->AnswerDialog<TCOptionsForm>([&](TCOptionsForm& form) {
        if (press == TPress::ApplyThenCancel) {
            form.edAccountCode->setText(u"45000"_s);
            form.ApplyBtn->click();
        }
        form.edAccountCode->setText(u"50000"_s);
        (press == TPress::Ok ? form.OKBtn : form.CancelBtn)->click();
        shownResult = form.result();
        return form.result();
    });
    TCOptionsForm form(*FSettings, *FPrompts);
    QCOMPARE(FPrompts->ShowModal(form), result);
    QCOMPARE(shownResult, result);
    QCOMPARE(Stored()->AccountingSettings().AccountCode, storedCode);
    // The in-memory settings match the store too, so text typed before Cancel does not stay in
    // FSettings.
    QCOMPARE(FSettings->AccountingSettings().AccountCode, storedCode);
}

void TestOptions::colourDialog_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("storedColour");

    QTest::newRow("colour chosen") << int(QDialog::Accepted) << 0x00563412;
    QTest::newRow("dialog cancelled") << int(QDialog::Rejected) << 0x00FF0000;
}

void TestOptions::colourDialog()
{
    QFETCH(int, answer);
    QFETCH(int, storedColour);
    QColor offered;
    FPrompts->AnswerDialog<QColorDialog>([&](QColorDialog& dialog) {
        offered = dialog.currentColor();
        dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
        return answer;
    });
    TCOptionsForm form(*FSettings, *FPrompts);
    // Clicking the warning colour picker opens the colour dialog through the prompts, which
    // records it as a ShowModal entry.
    form.edWarningColour->click();
    QCOMPARE(offered, QColor(Qt::blue));
    form.ApplyBtn->click();
    QCOMPARE(Stored()->DispatchSettings().WarningColour, storedColour);
    QCOMPARE(FPrompts->Shown().value(0).Kind, TPromptKind::ShowModal);
}

void TestOptions::folderBrowser_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("text");

    // An empty chosen name acts as a cancelled browser, so the edit keeps its earlier text.
    QTest::newRow("folder chosen") << u"/data/exports"_s << u"/data/exports"_s;
    QTest::newRow("browser cancelled") << QString() << u"/srv/old"_s;
}

void TestOptions::folderBrowser()
{
    QFETCH(QString, chosen);
    QFETCH(QString, text);
    FSettings->AccountingSettings().ExportDirectory = u"/srv/old"_s;
    FPrompts->AnswerFileName(TPromptKind::FolderName, chosen);
    TCOptionsForm form(*FSettings, *FPrompts);
    form.btnExportDirectory->click();
    QCOMPARE(form.edExportDirectory->text(), text);
    // The folder browser is opened at the directory already in the edit.
    QCOMPARE(FPrompts->Shown().value(0).Folder, u"/srv/old"_s);
}

void TestOptions::writeFailureIsShown()
{
    // A file where the store's folder would have to be.
    QFile blocker(FFolder->filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The store's folder would be a path under a regular file, so the write cannot create it.
    TSettings settings(FFolder->filePath(u"blocker/Kivo.ini"_s));
    settings.Read();
    FPrompts->Expect(TPromptKind::Error);
    TCOptionsForm form(settings, *FPrompts);
    form.OKBtn->click();
    QCOMPARE(FPrompts->PendingAnswers(), 0);
    // OK with a failed write leaves the dialog rejected, and the error text names the store path.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(FPrompts->Shown().value(0).Text.contains(u"blocker/Kivo.ini"_s));
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
