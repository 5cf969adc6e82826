// The work-screen base and its child window, driven through real widgets offscreen.
#include "client/data/MainData.h"
#include "client/framework/GenericMDIChildForm.h"
#include "client/framework/ListField.h"
#include "client/framework/ListFunctions.h"
#include "tests/client/data/AdminLogOn.h"
#include "tests/client/framework/FakeShell.h"
#include "tests/client/framework/TestFrame.h"
#include "tests/fixtures/TestServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QMdiArea>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

// Registers TPromptAnswer with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(TPromptAnswer)

namespace {

// Background of an editor that ApplyReadOnlyStyle has marked read-only or disabled.
const QColor ReadOnlyGrey(0xEB, 0xEB, 0xE4);
// Background an editor takes while it has the focus.
const QColor CurrentYellow(0xFF, 0xFF, 0xA4);
// These are handed to the scripted prompts as the exact texts the screen is expected to show.
const QString RequiredFields = u"Cannot save, not all required fields have been entered."_s;
const QString ChangesMade =
    u"Changes have been made to this entry. Do you want to save these changes?"_s;
const QString NotInList = u"The value entered is not in the list"_s;

// A check box paints its background with the Window role and the other editors use Base, so colour
// checks read the role each control actually uses.
QPalette::ColorRole BackgroundRoleOf(const QWidget& control)
{
    return qobject_cast<const QCheckBox*>(&control) ? QPalette::Window : QPalette::Base;
}

QColor BackgroundOf(const QWidget& control)
{
    return control.palette().color(BackgroundRoleOf(control));
}

// The application palette's colour for that kind of control, which is what an editor shows when
// the screen has not recoloured it.
QColor StandardOf(const QWidget& control)
{
    return QApplication::palette(&control).color(BackgroundRoleOf(control));
}

// One way to change each tracked editor, as a user would.
struct TEdit {
    // Also serves as the QTest row tag in editsMarkChanged_data.
    const char* Name;
    // Changes one editor through its own setter, so that editor's change signal fires.
    std::function<void(TTestFrame&)> Apply;
};

const QList<TEdit>& Edits()
{
    // Held static so the index stored in each data row still picks the same edit when the test
    // function runs. The combo takes an existing item, and the date moves by one day so it always
    // differs from what it was.
    static const QList<TEdit> edits = {
        {"line edit", [](TTestFrame& f) { f.edName->setText(u"Smith"_s); }},
        {"combo box", [](TTestFrame& f) { f.edArea->setEditText(u"South"_s); }},
        {"date box", [](TTestFrame& f) { f.edDate->setDate(f.edDate->date().addDays(1)); }},
        {"spin box", [](TTestFrame& f) { f.edCount->setValue(7); }},
        {"text editor", [](TTestFrame& f) { f.edNotes->setPlainText(u"note"_s); }},
        {"check box", [](TTestFrame& f) { f.edActive->setChecked(true); }},
    };
    return edits;
}

// Demo server options; fillListFromDemoData reads its area and driver tables.
TTestServer::TOptions DemoOffice()
{
    TTestServer::TOptions options;
    options.Demo = true;
    return options;
}

// The texts and keys of a statement's rows, read without FillList.
std::pair<QStringList, QStringList> RowsOf(TDBConnection& connection, const QString& sql,
                                           const QString& textField, const QString& keyField)
{
    // Reads the rows with a plain query so the expected lists do not depend on FillList. Both
    // lists keep the statement's row order and are empty when it returns no rows.
    TDBQuery query(&connection);
    query.AddSql(sql);
    query.Open();
    QStringList texts;
    QStringList keys;
    for (query.First(); !query.Eof(); query.Next()) {
        texts << query.FieldByName(textField).AsString();
        keys << query.FieldByName(keyField).AsString();
    }
    return {texts, keys};
}

QStringList ComboTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// Reads the key stored with each item; items filled without a key field come back as empty
// strings.
QStringList ComboKeys(const QComboBox& combo)
{
    QStringList keys;
    for (int i = 0; i < combo.count(); ++i)
        keys << TListField::At(combo, i).Key;
    return keys;
}

} // namespace

// init builds a fresh shell, MDI area and child window before every test function, and cleanup
// drops them after it. No state passes between tests or data rows.
class TestBaseFrame : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void failureLeftToTheCallerIsShown();

    void childWindowHostsInitialisedScreen();
    void childWindowFindsScreenByClass();
    void childWindowRefusesOtherClasses_data();
    void childWindowRefusesOtherClasses();
    void activationReachesScreen();

    void enterMovesFocus_data();
    void enterMovesFocus();
    void enterPressesButton();
    void enterStaysInTextEditor();
    void functionKeys_data();
    void functionKeys();
    void f4OpensList_data();
    void f4OpensList();

    void coloursFollowFocus_data();
    void coloursFollowFocus();
    void readOnlyLook();
    void setEditable();

    void comboExit_data();
    void comboExit();
    void comboExitWarnsUntilCorrected();

    void saveEntry_data();
    void saveEntry();
    void closeAsksAboutChanges_data();
    void closeAsksAboutChanges();
    void newEntry_data();
    void newEntry();
    void editsMarkChanged_data();
    void editsMarkChanged();
    void changeTracking();
    void showCurrent();
    void clearControls();

    void listContains_data();
    void listContains();
    void fillListFromDemoData();

private:
    QWidget* Control(const char* name) const;
    void Focus(QWidget* control) const;
    TScriptedPrompts& Prompts() const { return FShell->ScriptedPrompts; }

    std::unique_ptr<TFakeShell> FShell;
    std::unique_ptr<QMdiArea> FArea;
    TGenericMDIChildForm* FChild = nullptr;
    TTestFrame* FFrame = nullptr;
};

// The area is shown and made active first because the focus and key tests need an active window;
// hasFocus stays false in an inactive one.
void TestBaseFrame::init()
{
    FShell = std::make_unique<TFakeShell>();
    FArea = std::make_unique<QMdiArea>();
    FArea->resize(1000, 800);
    FArea->show();
    QApplication::setActiveWindow(FArea.get());
    QVERIFY(QTest::qWaitForWindowActive(FArea.get()));
    // Create builds the screen from the meta-object through its invokable constructor and runs
    // Initialise, so the caption, record and first field are already set.
    FChild = TGenericMDIChildForm::Create(*FArea, *FShell, TTestFrame::staticMetaObject);
    QVERIFY(FChild);
    // Frame returns the base screen; the cast checks that the requested class was built.
    FFrame = qobject_cast<TTestFrame*>(&FChild->Frame());
    QVERIFY(FFrame);
    FArea->setActiveSubWindow(FChild);
    // Lets the activation events reach the screen before the test body starts.
    QCoreApplication::processEvents();
}

void TestBaseFrame::cleanup()
{
    // The area goes first because deleting it deletes the child windows and their screens, which
    // were built with the shell. The raw pointers are then cleared because they would dangle.
    FArea.reset();
    FChild = nullptr;
    FFrame = nullptr;
    FShell.reset();
}

QWidget* TestBaseFrame::Control(const char* name) const
{
    // findChild searches recursively, so the line edit on the tab page is found too; an unknown
    // name gives nullptr.
    return FFrame->findChild<QWidget*>(QString::fromLatin1(name));
}

void TestBaseFrame::Focus(QWidget* control) const
{
    // If the control cannot take the focus, QVERIFY fails the test but returns only from this
    // helper, so the caller goes on.
    control->setFocus(Qt::OtherFocusReason);
    QVERIFY(control->hasFocus());
}

// F9 saves through the child window, which shows what the record's save let through.
void TestBaseFrame::failureLeftToTheCallerIsShown()
{
    // SaveThrows makes the record throw TDBError. The child window must then show its message as
    // an error, return false and stay open. No pending answers means the scripted error was
    // consumed.
    FFrame->FakeRecord().SaveThrows = true;
    Prompts().Expect(TPromptKind::Error, u"The connection to the server was lost."_s);
    QVERIFY(!FChild->Save());
    QCOMPARE(Prompts().PendingAnswers(), 0);
    QVERIFY(FChild->isVisible());
}

void TestBaseFrame::childWindowHostsInitialisedScreen()
{
    // Initialise has set the caption, and 612 by 448 is the child window's starting size.
    QCOMPARE(FChild->windowTitle(), u"Test Screen"_s);
    QCOMPARE(FChild->size(), QSize(612, 448));
    QVERIFY(FChild->isVisible());
    // The window shows the screen inside its scroll area.
    auto* scroller = qobject_cast<QScrollArea*>(FChild->widget());
    QVERIFY(scroller);
    QCOMPARE(scroller->widget(), FFrame);
    // Initialise ran exactly once and left the screen idle and unchanged, with edName as its first
    // field.
    QCOMPARE(FFrame->InitialiseRuns, 1);
    QCOMPARE(FFrame->FirstField.data(), FFrame->edName);
    QCOMPARE(FFrame->State, TFrameState::Idle);
    QVERIFY(!FFrame->DataChanged);
    QCOMPARE(FFrame->font().family(), u"Arial"_s);
    QCOMPARE(FFrame->font().pointSize(), 8);
    QCOMPARE(FArea->subWindowList().size(), 1);
}

void TestBaseFrame::childWindowFindsScreenByClass()
{
    // Find matches a window whose screen is of the class or derives from it, so the TBaseFrame
    // search finds this window. No window matches the derived class yet.
    QCOMPARE(TGenericMDIChildForm::Find(*FArea, TTestFrame::staticMetaObject), FChild);
    QCOMPARE(TGenericMDIChildForm::Find(*FArea, TBaseFrame::staticMetaObject), FChild);
    QCOMPARE(TGenericMDIChildForm::Find(*FArea, TDerivedTestFrame::staticMetaObject), nullptr);

    auto* derived =
        TGenericMDIChildForm::Create(*FArea, *FShell, TDerivedTestFrame::staticMetaObject);
    QVERIFY(derived);
    QVERIFY(qobject_cast<TDerivedTestFrame*>(&derived->Frame()));
    QCOMPARE(TGenericMDIChildForm::Find(*FArea, TDerivedTestFrame::staticMetaObject), derived);
    // Once a derived window exists it matches both classes, yet the TTestFrame search still
    // returns the window made in init.
    QCOMPARE(TGenericMDIChildForm::Find(*FArea, TTestFrame::staticMetaObject), FChild);
}

void TestBaseFrame::childWindowRefusesOtherClasses_data()
{
    QTest::addColumn<const QMetaObject*>("screenClass");
    QTest::addColumn<QString>("message");
    // One row names a class that is not a screen at all, the other a screen class without an
    // invokable (IMainShell&, QWidget*) constructor. Each is refused with its own error text.
    QTest::newRow("not a work screen")
        << &QWidget::staticMetaObject << u"QWidget is not a work screen"_s;
    QTest::newRow("no invokable constructor")
        << &TBaseFrame::staticMetaObject
        << u"TBaseFrame has no constructor (IMainShell&, QWidget*)"_s;
}

void TestBaseFrame::childWindowRefusesOtherClasses()
{
    QFETCH(const QMetaObject*, screenClass);
    QFETCH(QString, message);
    Prompts().Expect(TPromptKind::Error, message);
    QCOMPARE(TGenericMDIChildForm::Create(*FArea, *FShell, *screenClass), nullptr);
    // Only the window from init is left in the area.
    QCOMPARE(FArea->subWindowList().size(), 1);
}

void TestBaseFrame::activationReachesScreen()
{
    auto* other =
        TGenericMDIChildForm::Create(*FArea, *FShell, TDerivedTestFrame::staticMetaObject);
    QVERIFY(other);
    auto& otherFrame = static_cast<TTestFrame&>(other->Frame());
    // The other window is activated first and both logs are cleared, so only the switch back is
    // recorded: the screen left sees Deactivate and the one entered sees Activate.
    FArea->setActiveSubWindow(other);
    FFrame->Activity.clear();
    otherFrame.Activity.clear();

    FArea->setActiveSubWindow(FChild);
    QCOMPARE(FFrame->Activity, QStringList{u"Activate"_s});
    QCOMPARE(otherFrame.Activity, QStringList{u"Deactivate"_s});
}

// Each row moves one step along the layout order set in Controls. Return and keypad Enter behave
// the same, and the check box hands on to edLookup. edNotes is left out because Enter stays in it.
void TestBaseFrame::enterMovesFocus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("key");
    QTest::newRow("line edit, Return") << u"edName"_s << u"edArea"_s << int(Qt::Key_Return);
    QTest::newRow("line edit, keypad Enter") << u"edName"_s << u"edArea"_s << int(Qt::Key_Enter);
    QTest::newRow("combo box") << u"edArea"_s << u"edDate"_s << int(Qt::Key_Return);
    QTest::newRow("date box") << u"edDate"_s << u"edCount"_s << int(Qt::Key_Return);
    QTest::newRow("spin box") << u"edCount"_s << u"edNotes"_s << int(Qt::Key_Return);
    QTest::newRow("check box") << u"edActive"_s << u"edLookup"_s << int(Qt::Key_Return);
}

void TestBaseFrame::enterMovesFocus()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, key);
    Focus(Control(qPrintable(from)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), Control(qPrintable(to)));
    // Enter did not reach the combo box either: nothing was added to its list.
    QCOMPARE(FFrame->edArea->count(), 3);
}

// Enter on the push button clicks it once and leaves the focus on it, where on the editors it
// moves the focus on.
void TestBaseFrame::enterPressesButton()
{
    QSignalSpy clicked(FFrame->btnGo, &QPushButton::clicked);
    Focus(FFrame->btnGo);
    QTest::keyClick(FFrame->btnGo, Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(QApplication::focusWidget(), FFrame->btnGo);
}

void TestBaseFrame::enterStaysInTextEditor()
{
    Focus(FFrame->edNotes);
    QTest::keyClicks(FFrame->edNotes, u"one"_s);
    QTest::keyClick(FFrame->edNotes, Qt::Key_Return);
    QTest::keyClicks(FFrame->edNotes, u"two"_s);
    QCOMPARE(QApplication::focusWidget(), FFrame->edNotes);
    QCOMPARE(FFrame->edNotes->toPlainText(), u"one\ntwo"_s);
}

// swallowed is the key the screen's FrameKeyDown sets to zero, or -1 for none, and @2 is the State
// the record sees while saving. When the screen swallows F3 or F9, neither the find nor the save
// runs. The screen's hook therefore runs before the child window acts, and a zeroed key stops it.
void TestBaseFrame::functionKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("swallowed");
    QTest::addColumn<int>("findRuns");
    QTest::addColumn<QStringList>("recordCalls");
    const QStringList saved = {u"FromScreen@2"_s, u"Validate"_s, u"Save"_s};
    QTest::newRow("F3 runs the find dialog") << int(Qt::Key_F3) << -1 << 1 << QStringList();
    QTest::newRow("F9 saves") << int(Qt::Key_F9) << -1 << 0 << saved;
    QTest::newRow("other keys pass by once") << int(Qt::Key_F5) << -1 << 0 << QStringList();
    QTest::newRow("screen swallows F3") << int(Qt::Key_F3) << int(Qt::Key_F3) << 0 << QStringList();
    QTest::newRow("screen swallows F9") << int(Qt::Key_F9) << int(Qt::Key_F9) << 0 << QStringList();
}

void TestBaseFrame::functionKeys()
{
    QFETCH(int, key);
    QFETCH(int, swallowed);
    QFETCH(int, findRuns);
    QFETCH(QStringList, recordCalls);
    FFrame->SwallowKey = swallowed;
    Focus(FFrame->edCount);
    QTest::keyClick(FFrame->edCount, Qt::Key(key));
    // Every row sees exactly one key call, so a key reaches FrameKeyDown once. The sender is the
    // child window, not the focused editor.
    QCOMPARE(FFrame->KeysSeen, QList<int>{key});
    QCOMPARE(FFrame->KeySender, FChild);
    QCOMPARE(FShell->FindRuns, findRuns);
    QCOMPARE(FFrame->FakeRecord().Calls, recordCalls);
}

void TestBaseFrame::f4OpensList_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    // F4 with no modifier opens the combo list, the date box's calendar or, on the line edit, its
    // trailing action. With Shift or Alt nothing opens.
    QTest::newRow("combo box") << u"edArea"_s << int(Qt::NoModifier) << true;
    QTest::newRow("combo box, Shift") << u"edArea"_s << int(Qt::ShiftModifier) << false;
    QTest::newRow("date box") << u"edDate"_s << int(Qt::NoModifier) << true;
    QTest::newRow("date box, Shift") << u"edDate"_s << int(Qt::ShiftModifier) << false;
    QTest::newRow("button editor") << u"edLookup"_s << int(Qt::NoModifier) << true;
    QTest::newRow("button editor, Alt") << u"edLookup"_s << int(Qt::AltModifier) << false;
}

void TestBaseFrame::f4OpensList()
{
    QFETCH(QString, control);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    QWidget* editor = Control(qPrintable(control));
    Focus(editor);
    QTest::keyClick(editor, Qt::Key_F4, Qt::KeyboardModifiers(modifiers));

    const std::function<bool()> shown = [&]() -> bool {
        if (editor == FFrame->edArea)
            return FFrame->edArea->view()->isVisible();
        if (editor == FFrame->edDate)
            return FFrame->edDate->calendarWidget()->isVisible();
        // The line edit has no popup, so opening is counted by actLookup's triggered handler.
        return FFrame->LookupRuns > 0;
    };
    QCOMPARE(shown(), opens);
    // Popups are closed so an open one does not keep the focus or input in later tests.
    FFrame->edArea->hidePopup();
    FFrame->edDate->calendarWidget()->window()->hide();
}

void TestBaseFrame::coloursFollowFocus_data()
{
    QTest::addColumn<QString>("control");
    // Rows for the six editors that Initialise binds to change tracking.
    for (const char* name : {"edName", "edArea", "edDate", "edCount", "edNotes", "edActive"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestBaseFrame::coloursFollowFocus()
{
    QFETCH(QString, control);
    QWidget* editor = Control(qPrintable(control));
    Focus(FFrame->btnGo);
    QCOMPARE(BackgroundOf(*editor), StandardOf(*editor));
    // The standard colour must differ from the yellow, or the checks below could not tell the two
    // looks apart.
    QVERIFY(StandardOf(*editor) != CurrentYellow);

    Focus(editor);
    QCOMPARE(BackgroundOf(*editor), CurrentYellow);

    // Leaving by Tab restores the standard colour and records the editor as the last one exited.
    FFrame->btnGo->setFocus(Qt::TabFocusReason);
    QCOMPARE(BackgroundOf(*editor), StandardOf(*editor));
    QCOMPARE(FFrame->LastExitedControl.data(), editor);
}

void TestBaseFrame::readOnlyLook()
{
    Focus(FFrame->btnGo);
    FFrame->edName->setReadOnly(true);
    FFrame->edDate->setReadOnly(true);
    FFrame->edActive->setEnabled(false);
    // The read-only state is set first. ApplyReadOnlyStyle then greys those editors and the
    // disabled check box and takes them out of the tab chain, leaving the editable combo box
    // alone.
    FFrame->ApplyReadOnlyStyle();

    for (QWidget* editor :
         {static_cast<QWidget*>(FFrame->edName), static_cast<QWidget*>(FFrame->edDate),
          static_cast<QWidget*>(FFrame->edActive)}) {
        QCOMPARE(BackgroundOf(*editor), ReadOnlyGrey);
        QVERIFY(!(editor->focusPolicy() & Qt::TabFocus));
    }
    QCOMPARE(BackgroundOf(*FFrame->edArea), StandardOf(*FFrame->edArea));

    // Read-only boxes are left out of the tab order ...
    Focus(FFrame->edArea);
    QTest::keyClick(FFrame->edArea, Qt::Key_Tab);
    // edDate is read-only, so Tab from the combo box skips it and lands on edCount.
    QCOMPARE(QApplication::focusWidget(), FFrame->edCount);
    // ... and keep their look when clicked into and left.
    Focus(FFrame->edName);
    // Programmatic focus still reaches a read-only box, but the box stays grey instead of turning
    // yellow.
    QCOMPARE(BackgroundOf(*FFrame->edName), ReadOnlyGrey);
    FFrame->btnGo->setFocus(Qt::TabFocusReason);
    QCOMPARE(BackgroundOf(*FFrame->edName), ReadOnlyGrey);

    FFrame->edName->setReadOnly(false);
    FFrame->ApplyReadOnlyStyle();
    QCOMPARE(BackgroundOf(*FFrame->edName), StandardOf(*FFrame->edName));
    // Once it is editable again, the line edit regains the standard colour and StrongFocus.
    QCOMPARE(FFrame->edName->focusPolicy(), Qt::StrongFocus);
}

void TestBaseFrame::setEditable()
{
    Focus(FFrame->btnGo);
    const Qt::FocusPolicy comboPolicy = FFrame->edArea->focusPolicy();
    // SetEditable walks the children of the widget it is given, down into the tab page. Editors
    // that have a read-only setting become read-only, while the combo box, check box and button
    // are disabled.
    FFrame->SetEditable(FFrame, false);
    QVERIFY(FFrame->edName->isReadOnly());
    QVERIFY(FFrame->edOnPage->isReadOnly());
    QVERIFY(FFrame->edDate->isReadOnly());
    QVERIFY(FFrame->edCount->isReadOnly());
    QVERIFY(!FFrame->edArea->isEnabled());
    QVERIFY(!FFrame->edActive->isEnabled());
    QVERIFY(!FFrame->btnGo->isEnabled());
    // Text editors, button editors and the tab bar keep what they have.
    QVERIFY(!FFrame->edNotes->isReadOnly());
    QVERIFY(!FFrame->edLookup->isReadOnly());
    QVERIFY(FFrame->pnlPages->tabBar()->isEnabled());
    // The look waits for ApplyReadOnlyStyle.
    QCOMPARE(BackgroundOf(*FFrame->edName), StandardOf(*FFrame->edName));

    FFrame->ApplyReadOnlyStyle();
    QCOMPARE(BackgroundOf(*FFrame->edName), ReadOnlyGrey);
    QCOMPARE(BackgroundOf(*FFrame->edOnPage), ReadOnlyGrey);
    QCOMPARE(FFrame->edArea->palette().color(QPalette::Base), ReadOnlyGrey);
    QCOMPARE(BackgroundOf(*FFrame->edNotes), StandardOf(*FFrame->edNotes));

    FFrame->SetEditable(FFrame, true);
    FFrame->ApplyReadOnlyStyle();
    QVERIFY(!FFrame->edName->isReadOnly());
    QVERIFY(FFrame->edArea->isEnabled());
    QVERIFY(FFrame->btnGo->isEnabled());
    QCOMPARE(BackgroundOf(*FFrame->edName), StandardOf(*FFrame->edName));
    // Making the screen editable again gives the combo box back the focus policy it had before.
    QCOMPARE(FFrame->edArea->focusPolicy(), comboPolicy);
}

void TestBaseFrame::comboExit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warns");
    // Entries match whole and without regard to letter case, and an empty box is allowed. Anything
    // else, even the start of an entry, warns when the box is left.
    QTest::newRow("an entry") << u"North"_s << false;
    QTest::newRow("an entry in other letter case") << u"sOUTH"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not an entry") << u"West"_s << true;
    QTest::newRow("part of an entry") << u"Nor"_s << true;
}

void TestBaseFrame::comboExit()
{
    QFETCH(QString, text);
    QFETCH(bool, warns);
    Focus(FFrame->edArea);
    FFrame->edArea->setEditText(text);
    if (warns)
        Prompts().Expect(TPromptKind::Warning, NotInList);
    QTest::keyClick(FFrame->edArea, Qt::Key_Tab);
    // Runs any deferred handling of the exit before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(Prompts().Shown().size(), warns ? 1 : 0);
    // After a warning the focus goes back to the combo box; otherwise Tab moves on to edDate.
    QCOMPARE(QApplication::focusWidget(),
             warns ? static_cast<QWidget*>(FFrame->edArea) : FFrame->edDate);
}

void TestBaseFrame::comboExitWarnsUntilCorrected()
{
    Focus(FFrame->edArea);
    FFrame->edArea->setEditText(u"West"_s);
    // Two warnings are scripted for the two attempts. The third exit, with a valid text, must not
    // warn, so the count stays at two.
    Prompts().Expect(TPromptKind::Warning, NotInList).Expect(TPromptKind::Warning, NotInList);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::keyClick(FFrame->edArea, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), FFrame->edArea);
        // The box still shows the focused yellow after being pulled back.
        QCOMPARE(BackgroundOf(*FFrame->edArea), CurrentYellow);
    }
    FFrame->edArea->setEditText(u"east"_s);
    QTest::keyClick(FFrame->edArea, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), FFrame->edDate);
    QCOMPARE(Prompts().Shown().size(), 2);
}

void TestBaseFrame::saveEntry_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("changedAfter");
    QTest::addColumn<QStringList>("recordCalls");
    // FromScreen runs in the saving state (2), then Validate, and Save is called only when
    // validation passes. DataChanged is cleared only by a successful save, and the state goes back
    // to idle in every case.
    const QStringList checked = {u"FromScreen@2"_s, u"Validate"_s};
    QTest::newRow("saved") << true << true << true << false << (checked + QStringList{u"Save"_s});
    QTest::newRow("save failed") << true << false << false << true
                                 << (checked + QStringList{u"Save"_s});
    // Failed validation shows the required-fields warning and skips Save, so the save result does
    // not matter.
    QTest::newRow("required fields missing") << false << true << false << true << checked;
}

void TestBaseFrame::saveEntry()
{
    QFETCH(bool, valid);
    QFETCH(bool, saves);
    QFETCH(bool, result);
    QFETCH(bool, changedAfter);
    QFETCH(QStringList, recordCalls);
    FFrame->DataChanged = true;
    FFrame->FakeRecord().ValidateResult = valid;
    FFrame->FakeRecord().SaveResult = saves;
    if (!valid)
        Prompts().Expect(TPromptKind::Warning, RequiredFields);

    QCOMPARE(FChild->Save(), result);
    QCOMPARE(FFrame->DataChanged, changedAfter);
    QCOMPARE(FFrame->State, TFrameState::Idle);
    QCOMPARE(FFrame->FakeRecord().Calls, recordCalls);
}

void TestBaseFrame::closeAsksAboutChanges_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<TPromptAnswer>("answer");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("recordCalls");
    const QStringList saved = {u"FromScreen@2"_s, u"Validate"_s, u"Save"_s};
    // The question is asked only when something changed, so the Ok answer in the first row is
    // never used. Yes saves and closes unless validation refuses, No closes without saving, and
    // Cancel keeps the window.
    QTest::newRow("no changes") << false << TPromptAnswer::Ok << true << true << QStringList();
    QTest::newRow("Yes saves") << true << TPromptAnswer::Yes << true << true << saved;
    QTest::newRow("Yes, save refused") << true << TPromptAnswer::Yes << false << false
                                       << QStringList{u"FromScreen@2"_s, u"Validate"_s};
    QTest::newRow("No drops the changes")
        << true << TPromptAnswer::No << true << true << QStringList();
    QTest::newRow("Cancel stays") << true << TPromptAnswer::Cancel << true << false
                                  << QStringList();
}

void TestBaseFrame::closeAsksAboutChanges()
{
    QFETCH(bool, changed);
    QFETCH(TPromptAnswer, answer);
    QFETCH(bool, valid);
    QFETCH(bool, closes);
    QFETCH(QStringList, recordCalls);
    FFrame->DataChanged = changed;
    FFrame->FakeRecord().ValidateResult = valid;
    if (changed)
        Prompts().Answer(TPromptKind::ConfirmYesNoCancel, answer, ChangesMade);
    if (!valid)
        Prompts().Expect(TPromptKind::Warning, RequiredFields);

    // The guarded pointer turns null once the window is deleted. Deletion is deferred, so the
    // DeferredDelete events are sent before the check.
    const QPointer<TGenericMDIChildForm> child = FChild;
    QCOMPARE(FChild->close(), closes);
    QCOMPARE(FFrame->FakeRecord().Calls, recordCalls);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(child.isNull(), closes);
    QCOMPARE(FArea->subWindowList().size(), closes ? 0 : 1);
}

// NewRecord followed by ToScreen in state 1 is what a fresh entry looks like. With changes made,
// the same question as on close comes first, and a Yes runs the whole save before it.
void TestBaseFrame::newEntry_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<TPromptAnswer>("answer");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("recordCalls");
    const QStringList fresh = {u"NewRecord"_s, u"ToScreen@1"_s};
    const QStringList saved = {u"FromScreen@2"_s, u"Validate"_s, u"Save"_s};
    QTest::newRow("no changes") << false << TPromptAnswer::Ok << true << true << fresh;
    QTest::newRow("Yes saves first")
        << true << TPromptAnswer::Yes << true << true << (saved + fresh);
    QTest::newRow("Yes, save refused") << true << TPromptAnswer::Yes << false << false
                                       << QStringList{u"FromScreen@2"_s, u"Validate"_s};
    QTest::newRow("No drops the changes") << true << TPromptAnswer::No << true << true << fresh;
    QTest::newRow("Cancel keeps the entry")
        << true << TPromptAnswer::Cancel << true << false << QStringList();
}

void TestBaseFrame::newEntry()
{
    QFETCH(bool, changed);
    QFETCH(TPromptAnswer, answer);
    QFETCH(bool, valid);
    QFETCH(bool, result);
    QFETCH(QStringList, recordCalls);
    Focus(FFrame->edName);
    // The typing and the spin box give the editors content. DataChanged and Mode are then set to
    // the row's case, overriding what the typing marked.
    QTest::keyClicks(FFrame->edName, u"Typed"_s);
    FFrame->edCount->setValue(4);
    FFrame->DataChanged = changed;
    FFrame->Record->Mode = TRecordMode::Unchanged;
    FFrame->FakeRecord().ValidateResult = valid;
    if (changed)
        Prompts().Answer(TPromptKind::ConfirmYesNoCancel, answer, ChangesMade);
    if (!valid)
        Prompts().Expect(TPromptKind::Warning, RequiredFields);
    // The focus is moved off edName so that a successful New can be seen putting it back on the
    // first field.
    FFrame->btnGo->setFocus(Qt::TabFocusReason);

    QCOMPARE(FChild->New(), result);
    QCOMPARE(FFrame->FakeRecord().Calls, recordCalls);
    // A new entry leaves the editors cleared, Mode New and nothing changed. A refused or cancelled
    // one leaves everything as it was.
    QCOMPARE(FFrame->edName->text(), result ? QString() : u"Typed"_s);
    QCOMPARE(FFrame->edCount->value(), result ? 0 : 4);
    QCOMPARE(FFrame->DataChanged, result ? false : changed);
    QCOMPARE(FFrame->Record->Mode, result ? TRecordMode::New : TRecordMode::Unchanged);
    QCOMPARE(QApplication::focusWidget(),
             result ? static_cast<QWidget*>(FFrame->edName) : FFrame->btnGo);
}

void TestBaseFrame::editsMarkChanged_data()
{
    QTest::addColumn<int>("edit");
    // One row per entry of Edits, carrying its index.
    for (int i = 0; i < Edits().size(); ++i)
        QTest::newRow(Edits().at(i).Name) << i;
}

void TestBaseFrame::editsMarkChanged()
{
    QFETCH(int, edit);
    // Each edit alone must mark the screen changed and move an unchanged record to Changed.
    FFrame->Record->Mode = TRecordMode::Unchanged;
    Edits().at(edit).Apply(*FFrame);
    QVERIFY(FFrame->DataChanged);
    QCOMPARE(FFrame->Record->Mode, TRecordMode::Changed);
}

void TestBaseFrame::changeTracking()
{
    Focus(FFrame->edName);
    QTest::keyClicks(FFrame->edName, u"x"_s);
    QVERIFY(FFrame->DataChanged);
    QCOMPARE(FFrame->Record->Mode, TRecordMode::Changed);

    // A new record stays new.
    FFrame->DataChanged = false;
    FFrame->Record->Mode = TRecordMode::New;
    // The click lands near the check box's left edge, which toggles it.
    QTest::mouseClick(FFrame->edActive, Qt::LeftButton, {},
                      QPoint(6, FFrame->edActive->height() / 2));
    QVERIFY(FFrame->DataChanged);
    QCOMPARE(FFrame->Record->Mode, TRecordMode::New);

    // The screen's own filling, clearing and saving change nothing.
    for (TFrameState state : {TFrameState::Loading, TFrameState::Saving, TFrameState::Clearing}) {
        FFrame->DataChanged = true;
        FFrame->Record->Mode = TRecordMode::Unchanged;
        FFrame->State = state;
        FFrame->edName->setText(u"filled %1"_s.arg(int(state)));
        QVERIFY(!FFrame->DataChanged);
        QCOMPARE(FFrame->Record->Mode, TRecordMode::Unchanged);
    }
    FFrame->State = TFrameState::Idle;
    // ClearControls from the idle state leaves the flag clear and returns to idle afterwards.
    FFrame->ClearControls();
    QVERIFY(!FFrame->DataChanged);
    QCOMPARE(FFrame->State, TFrameState::Idle);
}

void TestBaseFrame::showCurrent()
{
    FFrame->FakeRecord().Name = u"Loaded"_s;
    FFrame->Record->Mode = TRecordMode::Changed;
    FFrame->DataChanged = true;
    // ShowEntry loads the record and puts it on screen in state 1, then marks it unchanged and
    // clears DataChanged.
    QVERIFY(FFrame->ShowEntry({u"ACME"_s}));
    QCOMPARE(FFrame->FakeRecord().Calls, (QStringList{u"Load"_s, u"ToScreen@1"_s}));
    QCOMPARE(FFrame->edName->text(), u"Loaded"_s);
    QCOMPARE(FFrame->Record->Mode, TRecordMode::Unchanged);
    QVERIFY(!FFrame->DataChanged);
    QCOMPARE(FFrame->State, TFrameState::Idle);

    FFrame->FakeRecord().Calls.clear();
    FFrame->FakeRecord().LoadResult = false;
    FFrame->Record->Mode = TRecordMode::Changed;
    // When the load fails, ToScreen is not called and the mode is left as it was.
    QVERIFY(!FFrame->ShowCurrent());
    QCOMPARE(FFrame->FakeRecord().Calls, QStringList{u"Load"_s});
    QCOMPARE(FFrame->Record->Mode, TRecordMode::Changed);
}

void TestBaseFrame::clearControls()
{
    FFrame->edName->setText(u"a"_s);
    FFrame->edArea->setCurrentIndex(1);
    FFrame->edDate->setDate(QDate(2004, 3, 31));
    FFrame->edCount->setValue(5);
    FFrame->edNotes->setPlainText(u"n"_s);
    FFrame->edActive->setChecked(true);
    FFrame->edLookup->setText(u"l"_s);
    FFrame->edOnPage->setText(u"p"_s);
    Focus(FFrame->btnGo);

    // Every editor is cleared, including the lookup box and the one on the tab page. The combo box
    // loses its selection but keeps its items, the date goes to its minimum, and the focus moves
    // to the first field.
    FFrame->ClearControls();
    QCOMPARE(FFrame->edName->text(), QString());
    QCOMPARE(FFrame->edArea->currentText(), QString());
    QCOMPARE(FFrame->edArea->currentIndex(), -1);
    QCOMPARE(FFrame->edArea->count(), 3);
    QCOMPARE(FFrame->edDate->date(), FFrame->edDate->minimumDate());
    QCOMPARE(FFrame->edCount->value(), 0);
    QCOMPARE(FFrame->edNotes->toPlainText(), QString());
    QVERIFY(!FFrame->edActive->isChecked());
    QCOMPARE(FFrame->edLookup->text(), QString());
    QCOMPARE(FFrame->edOnPage->text(), QString());
    QCOMPARE(QApplication::focusWidget(), FFrame->edName);

    // Without a first field the focus stays where it was.
    FFrame->FirstField = nullptr;
    Focus(FFrame->btnGo);
    FFrame->ClearControls();
    QCOMPARE(QApplication::focusWidget(), FFrame->btnGo);
}

void TestBaseFrame::listContains_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<bool>("contains");
    // Whole matching is equality without regard to case, while partial matching finds the text
    // anywhere in an entry, so "st e" matches "East End". Empty text matches partially in any
    // non-empty list but never as a whole.
    const QStringList areas = {u"North"_s, u"South"_s, u"East End"_s};
    QTest::newRow("empty list, whole") << QStringList() << u"North"_s << false << false;
    QTest::newRow("empty list, part") << QStringList() << QString() << true << false;
    QTest::newRow("whole entry") << areas << u"South"_s << false << true;
    QTest::newRow("whole entry, other case") << areas << u"east end"_s << false << true;
    QTest::newRow("part of an entry, whole asked") << areas << u"East"_s << false << false;
    QTest::newRow("longer than an entry") << areas << u"North "_s << false << false;
    QTest::newRow("part of an entry") << areas << u"st e"_s << true << true;
    QTest::newRow("part, other case") << areas << u"OUT"_s << true << true;
    QTest::newRow("part of none") << areas << u"West"_s << true << false;
    QTest::newRow("empty text, whole") << areas << QString() << false << false;
    QTest::newRow("empty text, part") << areas << QString() << true << true;
}

void TestBaseFrame::listContains()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(bool, partial);
    QFETCH(bool, contains);
    QStandardItemModel model;
    QComboBox combo;
    for (const QString& item : items) {
        model.appendRow(new QStandardItem(item));
        combo.addItem(item);
    }
    // The same row is checked against the string list, item model and combo box overloads, which
    // must agree.
    QCOMPARE(ListContains(items, text, partial), contains);
    QCOMPARE(ListContains(model, text, partial), contains);
    QCOMPARE(ListContains(combo, text, partial), contains);
}

void TestBaseFrame::fillListFromDemoData()
{
    TTestServer server(DemoOffice());
    // On a failed start, the server's log is printed with the failure.
    QVERIFY2(server.Start(), qPrintable(server.Log()));
    TScriptedPrompts prompts;
    TMainData data(prompts);
    QVERIFY(LogOnAdmin(data.DBConnection, server));

    // A closed dataset is opened for the filling only.
    const auto [areas, zones] =
        RowsOf(data.DBConnection, u"select * from area order by area"_s, u"Area"_s, u"Zone"_s);
    // More than one row is needed for the order and the key lookup below to mean anything.
    QVERIFY(areas.size() > 1);
    QComboBox combo;
    // The stale item shows that FillList replaces what the box held. The spy shows that filling
    // emits no index change and leaves nothing selected.
    combo.addItem(u"stale"_s);
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
    // Texts come from Area and keys from Zone. The dataset was closed, so FillList opens it and
    // closes it again.
    FillList(data.tbArea, combo, u"Zone"_s, u"Area"_s);
    QCOMPARE(ComboTexts(combo), areas);
    QCOMPARE(ComboKeys(combo), zones);
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!data.tbArea.Active());
    // IndexOf finds the first item with the key, which equals QStringList::indexOf even when zones
    // repeat.
    QCOMPARE(TListField::IndexOf(combo, zones.last()), zones.indexOf(zones.last()));

    QComboBox copy;
    // CopyList carries both the texts and the keys.
    CopyList(combo, copy);
    QCOMPARE(ComboTexts(copy), areas);
    QCOMPARE(ComboKeys(copy), zones);

    QStringList texts{u"stale"_s};
    // The string-list overload replaces the list's contents with the texts only.
    FillList(data.tbArea, texts, u"Area"_s);
    QCOMPARE(texts, areas);

    // An editable box keeps what was typed into it.
    combo.setEditable(true);
    combo.setEditText(u"typed"_s);
    // An empty key field stores empty keys.
    FillList(data.tbArea, combo, {}, u"Area"_s);
    QCOMPARE(combo.currentText(), u"typed"_s);
    QCOMPARE(ComboKeys(combo), QStringList(areas.size(), QString()));

    // An open dataset stays open, after its last row.
    const auto [drivers, driverIds] =
        RowsOf(data.DBConnection,
               u"select *, FirstName & ' ' & LastName as FullName from driver where Active=True "
               u"and FirstName & ' ' & LastName <> ' '"_s,
               u"FullName"_s, u"DriverID"_s);
    QVERIFY(!drivers.isEmpty());
    // Opened beforehand, the dataset stays open and is left at its end. The model rows follow the
    // query's order, with DriverID as their keys.
    data.tbActiveDriver.Open();
    QStandardItemModel model;
    FillList(data.tbActiveDriver, model, u"DriverID"_s, u"FullName"_s);
    QVERIFY(data.tbActiveDriver.Active());
    QVERIFY(data.tbActiveDriver.Eof());
    QCOMPARE(model.rowCount(), drivers.size());
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.item(row)->text(), drivers.at(row));
        QCOMPARE(TListField::At(model, row).Key, driverIds.at(row));
    }
}

// QTEST_MAIN creates a QApplication, which these widget tests need.
QTEST_MAIN(TestBaseFrame)
#include "tst_baseframe.moc"
