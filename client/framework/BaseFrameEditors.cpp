// The handlers the frame runs for its editors: colours, the list check, F4 and change
// tracking.
#include "client/data/ShownFailure.h"
#include "client/framework/BaseFrame.h"
#include "client/framework/DatabaseSettings.h"

#include "client/framework/EditorLook.h"
#include "client/framework/ListFunctions.h"
#include "client/framework/Settings.h"
#include "client/ui/prompts/Prompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTextEdit>

namespace {

// Combo boxes whose text must be one of their entries.
constexpr char MustBeInList[] = "kivoMustBeInList";

// The focus moving into a popup, a menu or another window is not the user leaving the
// field.
bool LeavesField(const QFocusEvent& event)
{
    // Only these three reasons are ignored; Tab, a click elsewhere and every other reason count as
    // leaving.
    switch (event.reason()) {
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

// Editors change colour unless read only; other controls unless they look read only.
bool TakesColour(const QWidget& control)
{
    if (TEditorLook::IsEditor(control))
        return !TEditorLook::IsReadOnly(control);
    return TEditorLook::Background(control) != TEditorLook::ReadOnlyColour();
}

// A date box shows its calendar when its arrow is pressed; there is no other way in.
void OpenCalendar(QDateTimeEdit& edit)
{
    // The option is built as for an editable combo box, so the style says where the arrow is. A
    // left press sent to its centre opens the calendar as a click would.
    QStyleOptionComboBox option;
    option.initFrom(&edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        edit.style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &edit)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, edit.mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &press);
}

} // namespace

void TBaseFrame::SetEntryColour(QWidget* sender)
{
    if (!sender)
        return;
    if (TakesColour(*sender))
        TEditorLook::Apply(*sender, TEditorLook::scCurrentField);
}

void TBaseFrame::SetExitColour(QWidget* sender)
{
    if (!sender)
        return;
    // Recorded even for controls that keep their colour.
    LastExitedControl = sender;
    if (TakesColour(*sender))
        TEditorLook::Apply(*sender, TEditorLook::scStandard);
}

bool TBaseFrame::ComboExit(QWidget* sender)
{
    SetExitColour(sender);
    auto* combo = qobject_cast<QComboBox*>(sender);
    if (!combo)
        return true;
    const QString text = combo->currentText();
    // Empty text is always accepted.
    if (text.isEmpty() || ListContains(*combo, text, false))
        return true;
    Prompts().Warning(NotInListMessage());
    // The exit runs after the focus has moved, so the box takes the focus back once the warning is
    // closed.
    combo->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TBaseFrame::ListKeyDown(QWidget* sender, int key, Qt::KeyboardModifiers shift)
{
    // Any of Shift, Ctrl or Alt stops F4 here; other modifiers do not.
    if (!sender || key != Qt::Key_F4 ||
        (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(sender)) {
        combo->showPopup();
        return true;
    }
    // Only date boxes with a calendar popup; the others fall through to false.
    if (auto* date = qobject_cast<QDateTimeEdit*>(sender); date && date->calendarPopup()) {
        OpenCalendar(*date);
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(sender); edit && !edit->actions().isEmpty()) {
        // The first action added to the line edit, i.e. its first button.
        edit->actions().constFirst()->trigger();
        return true;
    }
    return false;
}

void TBaseFrame::SetDataChanged()
{
    // An assignment, not a set: called outside idle it clears DataChanged. MarkModified avoids
    // that. A new record keeps Mode New, so it is not marked Changed.
    DataChanged = State == TFrameState::Idle;
    if (DataChanged && Record && Record->Mode != TRecordMode::New)
        Record->Mode = TRecordMode::Changed;
}

void TBaseFrame::MarkModified()
{
    if (Idle())
        SetDataChanged();
}

bool TBaseFrame::Guarded(const std::function<void()>& step)
{
    return ::Guarded(Prompts(), step);
}

TRecordContext TBaseFrame::RecordContext()
{
    IMainShell& shell = Shell();
    // The user name is read each time the record calls the function, not when the context is made.
    return {Prompts(), [&shell] { return shell.Settings().DatabaseSettings().UserName; }};
}

void TBaseFrame::WatchEditor(QWidget& editor)
{
    editor.installEventFilter(this);
}

void TBaseFrame::WatchEditors()
{
    for (QWidget* editor : Editors())
        WatchEditor(*editor);
}

void TBaseFrame::BindComboExit(QComboBox& combo)
{
    // EditorExit looks for this property when the user leaves the combo box.
    combo.setProperty(MustBeInList, true);
    WatchEditor(combo);
}

void TBaseFrame::BindDataChanged(QWidget& editor)
{
    // Each connection has the frame as context, so it ends with the frame. A button reports
    // through toggled, which only checkable buttons emit.
    const auto changed = [this] { SetDataChanged(); };
    if (auto* edit = qobject_cast<QLineEdit*>(&editor))
        connect(edit, &QLineEdit::textChanged, this, changed);
    else if (auto* combo = qobject_cast<QComboBox*>(&editor))
        connect(combo, &QComboBox::currentTextChanged, this, changed);
    else if (auto* spin = qobject_cast<QSpinBox*>(&editor))
        connect(spin, &QSpinBox::valueChanged, this, changed);
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&editor))
        connect(spin, &QDoubleSpinBox::valueChanged, this, changed);
    else if (auto* date = qobject_cast<QDateTimeEdit*>(&editor))
        connect(date, &QDateTimeEdit::dateTimeChanged, this, changed);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(&editor))
        connect(text, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* text = qobject_cast<QTextEdit*>(&editor))
        connect(text, &QTextEdit::textChanged, this, changed);
    else if (auto* button = qobject_cast<QAbstractButton*>(&editor))
        connect(button, &QAbstractButton::toggled, this, changed);
}

void TBaseFrame::EditorExit(QWidget* sender)
{
    // Only combo boxes bound with BindComboExit are checked; other editors run nothing here.
    if (sender->property(MustBeInList).toBool())
        ComboExit(sender);
}

bool TBaseFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets pass their events on untouched.
    if (!editor)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Coming back from a popup, such as a combo box's list, keeps the current-field colour,
        // since going into it changed nothing either.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            SetEntryColour(editor);
        break;
    case QEvent::FocusOut:
        if (LeavesField(*static_cast<QFocusEvent*>(event)))
            OnFocusOut(*editor);
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // True only when ListKeyDown acted, which swallows F4; every other key goes on to the
        // editor.
        return ListKeyDown(editor, key->key(), key->modifiers());
    }
    default:
        break;
    }
    return false;
}

// The exit handlers may ask the user and move the focus back; they run once this focus
// change is over. A focus the screen itself moves while it fills, saves or clears (State not
// idle) is not the user leaving a box, so it runs no handler.
void TBaseFrame::OnFocusOut(QWidget& editor)
{
    // Colour and LastExitedControl follow every real exit, idle or not; only the handler waits for
    // idle.
    SetExitColour(&editor);
    if (State != TFrameState::Idle)
        return;
    // Queued so the exit handler runs once this focus change is over. The QPointer skips an editor
    // destroyed in between, and the focus check skips one the focus has already come back to.
    QMetaObject::invokeMethod(
        this,
        [this, left = QPointer<QWidget>(&editor)] {
            if (left && !left->hasFocus())
                EditorExit(left);
        },
        Qt::QueuedConnection);
}
