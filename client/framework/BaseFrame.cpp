/*
 * Implements the record work of a screen around Record: new entry, show, save and close query,
 * with DataChanged as the change flag that AskSaveChanges reads through HasChanges. While saving,
 * loading or clearing, TFrameStateScope holds State away from idle, so value changes and focus
 * moves caused by the code are not taken as the user's edits. Editors() collects every descendant
 * that TEditorLook counts as an editor; ClearControls, ApplyReadOnlyStyle and WatchEditors all
 * work on that set. SetEditable instead walks direct children and recurses into containers.
 */
#include "client/framework/BaseFrame.h"

#include "client/framework/EditorLook.h"
#include "client/ui/prompts/Prompts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// Line edits with a mask or with buttons have their own rules.
bool IsPlainLineEdit(const QLineEdit& edit)
{
    return edit.inputMask().isEmpty() && edit.actions().isEmpty();
}

// Sets one control; false when it is none of the kinds SetEditable knows.
bool SetControlEditable(QWidget& control, bool editable)
{
    // Order of tests matters: date boxes are spin boxes and so go read-only, and check boxes are
    // buttons and so get disabled.
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        if (IsPlainLineEdit(*edit))
            edit->setReadOnly(!editable);
    } else if (auto* box = qobject_cast<QAbstractSpinBox*>(&control)) {
        box->setReadOnly(!editable);
    } else if (qobject_cast<QComboBox*>(&control) || qobject_cast<QAbstractButton*>(&control)) {
        control.setEnabled(editable);
    } else {
        // False lets SetEditable treat the widget as a possible container and look inside it.
        return false;
    }
    return true;
}

// Panels, group boxes, tab and stacked pages are entered; grids, text editors and tab bars
// keep what they have.
bool IsContainer(const QWidget& widget)
{
    // Item views, text editors and scroll areas are all abstract scroll areas; SetEditable enters
    // a QScrollArea through its content widget before this test.
    return !qobject_cast<const QAbstractScrollArea*>(&widget) &&
           !qobject_cast<const QTabBar*>(&widget);
}

// Empty means the lowest value for spin and date boxes, which shows their special value
// text when they have one.
void ClearEditor(QWidget& editor)
{
    // Widgets of other kinds are left as they are.
    if (auto* edit = qobject_cast<QLineEdit*>(&editor))
        edit->clear();
    else if (auto* spin = qobject_cast<QSpinBox*>(&editor))
        spin->setValue(spin->minimum());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&editor))
        spin->setValue(spin->minimum());
    else if (auto* date = qobject_cast<QDateTimeEdit*>(&editor))
        date->setDateTime(date->minimumDateTime());
    else if (auto* text = qobject_cast<QPlainTextEdit*>(&editor))
        text->clear();
    else if (auto* text = qobject_cast<QTextEdit*>(&editor))
        text->clear();
    else if (auto* check = qobject_cast<QCheckBox*>(&editor))
        check->setCheckState(Qt::Unchecked);
    else if (auto* combo = qobject_cast<QComboBox*>(&editor)) {
        combo->setCurrentIndex(-1);
        // An editable box keeps its text after losing its selection, so the text is cleared as
        // well.
        combo->clearEditText();
    }
}

} // namespace

TBaseFrame::TBaseFrame(IMainShell& shell, QWidget* parent)
    : QWidget(parent)
    , FShell(shell)
{
    setFont(QFont(u"Arial"_s, 8));
}

TBaseFrame::~TBaseFrame() = default;

QString TBaseFrame::RequiredFieldsMessage()
{
    return u"Cannot save, not all required fields have been entered."_s;
}

QString TBaseFrame::ChangesMadeQuestion()
{
    return u"Changes have been made to this entry. Do you want to save these changes?"_s;
}

QString TBaseFrame::NotInListMessage()
{
    return u"The value entered is not in the list"_s;
}

TPrompts& TBaseFrame::Prompts() const
{
    return FShell.Prompts();
}

void TBaseFrame::SetEditable(QWidget* container, bool editable)
{
    if (!container)
        return;
    // Only direct children here, and each container is entered by recursion. A line edit inside a
    // group box is reached in the group box's own call.
    for (QWidget* control : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (SetControlEditable(*control, editable))
            continue;
        // A scroll area's content sits under its viewport, not directly under the area, so it is
        // reached through widget().
        if (auto* scroll = qobject_cast<QScrollArea*>(control))
            SetEditable(scroll->widget(), editable);
        else if (IsContainer(*control))
            SetEditable(control, editable);
    }
}

void TBaseFrame::Initialise()
{
    // The look is set before the editors are watched, and State is reset so the first edits count.
    ApplyReadOnlyStyle();
    State = TFrameState::Idle;
    DataChanged = false;
    LastExitedControl = nullptr;
    WatchEditors();
}

bool TBaseFrame::SaveEntry()
{
    // The scope sets Saving for the whole call and brings State back to idle on each return, early
    // ones included.
    const TFrameStateScope saving(State, TFrameState::Saving);
    if (!Record)
        return true;
    Record->FromScreen();
    if (!Record->Validate()) {
        Prompts().Warning(RequiredFieldsMessage());
        // A failed check leaves DataChanged as it was.
        return false;
    }
    const bool saved = Record->Save();
    // A failed save leaves the entry marked changed, even if it was not marked before.
    DataChanged = !saved;
    return saved;
}

bool TBaseFrame::CloseQuery()
{
    return AskSaveChanges();
}

bool TBaseFrame::NewEntry()
{
    if (Record)
        Record->NewRecord();
    // Clearing runs under State Clearing, so the change signals it fires do not count; DataChanged
    // is still reset afterwards.
    ClearControls();
    DataChanged = false;
    return true;
}

bool TBaseFrame::ShowCurrent()
{
    // Without a record, or when the load fails, the controls are left untouched.
    if (!Record || !Record->Load())
        return false;
    ShowRecord();
    // Set after ToScreen, so the freshly shown record starts unchanged.
    Record->Mode = TRecordMode::Unchanged;
    DataChanged = false;
    return true;
}

bool TBaseFrame::ShowEntry(const QStringList&)
{
    return ShowCurrent();
}

void TBaseFrame::ClearControls()
{
    // The focus moves while clearing too, so the box it leaves runs no exit handler.
    const TFrameStateScope clearing(State, TFrameState::Clearing);
    for (QWidget* editor : Editors())
        ClearEditor(*editor);
    if (FirstField)
        FirstField->setFocus(Qt::OtherFocusReason);
}

void TBaseFrame::Activate(QObject*) {}

void TBaseFrame::Deactivate(QObject*) {}

void TBaseFrame::FrameKeyDown(QObject*, int&, Qt::KeyboardModifiers) {}

void TBaseFrame::ApplyReadOnlyStyle()
{
    for (QWidget* editor : Editors()) {
        const bool readOnly = TEditorLook::IsReadOnly(*editor);
        TEditorLook::Apply(*editor, readOnly ? TEditorLook::scReadOnly : TEditorLook::scStandard);
        TEditorLook::SetTabStop(*editor, !readOnly);
    }
}

void TBaseFrame::ShowRecord()
{
    if (!Record)
        return;
    // Loading keeps the value signals ToScreen fires from marking the entry changed.
    const TFrameStateScope loading(State, TFrameState::Loading);
    Record->ToScreen();
}

void TBaseFrame::BeginLoading()
{
    // Not scoped: State stays Loading until EndLoading runs, so the two have to be called in
    // pairs.
    State = TFrameState::Loading;
}

void TBaseFrame::EndLoading()
{
    State = TFrameState::Idle;
}

bool TBaseFrame::AskSaveChanges()
{
    if (!HasChanges())
        return true;
    switch (Prompts().ConfirmYesNoCancel(ChangesMadeQuestion())) {
    case TPromptAnswer::Yes:
        return SaveEntry();
    case TPromptAnswer::No:
        DropChanges();
        return true;
    // Cancel, and any other answer, keeps the window open and nothing is saved.
    default:
        return false;
    }
}

QList<QWidget*> TBaseFrame::Editors() const
{
    QList<QWidget*> editors;
    // All descendants are searched, not only direct children.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (TEditorLook::IsEditor(*widget))
            editors << widget;
    }
    return editors;
}
