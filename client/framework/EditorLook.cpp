/*
 * Sorts the widgets of a work screen into editors, reads and sets their read-only state, colours
 * their backgrounds and takes them out of the tab order or puts them back. Apply turns each look
 * into a colour and passes it to SetBackground, which writes it into the palette role that
 * BackgroundRole picks. SetTabStop keeps the widget's earlier focus policy in a dynamic property,
 * so that putting the widget back in the tab order restores that policy.
 */
#include "client/framework/EditorLook.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// The focus policy a widget had before it left the tab order.
constexpr char OwnFocusPolicy[] = "kivoOwnFocusPolicy";

// Walks up the parent chain, so editors opened inside an item view's viewport count as inside the
// grid.
bool InsideGrid(const QWidget& widget)
{
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    }
    return false;
}

// The line edit a combo, spin or date box is built around is part of that box.
bool IsInnerLineEdit(const QLineEdit& edit)
{
    const QWidget* parent = edit.parentWidget();
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent);
}

} // namespace

QColor TEditorLook::ReadOnlyColour()
{
    return QColor(0xEB, 0xEB, 0xE4);
}

QColor TEditorLook::CurrentFieldColour()
{
    return QColor(0xFF, 0xFF, 0xA4);
}

QColor TEditorLook::StandardColour(const QWidget& widget)
{
    // Reads the application palette for the widget's class, not the widget's own palette, so a
    // colour set earlier by SetBackground never comes back as standard.
    return QApplication::palette(&widget).color(BackgroundRole(widget));
}

bool TEditorLook::IsEditor(const QWidget& widget)
{
    if (InsideGrid(widget))
        return false;
    // Line edits are sorted out first: the ones inside combo and spin boxes belong to their box,
    // so they are not counted as editors themselves.
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget))
        return !IsInnerLineEdit(*edit);
    return qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QCheckBox*>(&widget) || IsMultiLine(widget);
}

bool TEditorLook::IsMultiLine(const QWidget& widget)
{
    return qobject_cast<const QPlainTextEdit*>(&widget) || qobject_cast<const QTextEdit*>(&widget);
}

bool TEditorLook::IsReadOnly(const QWidget& editor)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(&editor))
        return edit->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(&editor))
        return box->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(&editor))
        return text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(&editor))
        return text->isReadOnly();
    // Widgets with no read-only flag of their own, such as combo and check boxes, count as read
    // only when disabled.
    return !editor.isEnabled();
}

void TEditorLook::SetReadOnly(QWidget& editor, bool readOnly)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&editor))
        edit->setReadOnly(readOnly);
    else if (auto* box = qobject_cast<QAbstractSpinBox*>(&editor))
        box->setReadOnly(readOnly);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(&editor))
        text->setReadOnly(readOnly);
    else if (auto* text = qobject_cast<QTextEdit*>(&editor))
        text->setReadOnly(readOnly);
    else
        editor.setEnabled(!readOnly);
}

QPalette::ColorRole TEditorLook::BackgroundRole(const QWidget& widget)
{
    // Check and radio buttons are also QAbstractButtons, so they must be tested before the general
    // button case below.
    if (qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget))
        return QPalette::Window;
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->isEditable() ? QPalette::Base : QPalette::Button;
    if (qobject_cast<const QAbstractButton*>(&widget))
        return QPalette::Button;
    return QPalette::Base;
}

QColor TEditorLook::Background(const QWidget& widget)
{
    return widget.palette().color(BackgroundRole(widget));
}

void TEditorLook::SetBackground(QWidget& widget, const QColor& colour)
{
    const QPalette::ColorRole role = BackgroundRole(widget);
    // An equal colour returns early, so the widget's palette is left untouched.
    if (widget.palette().color(role) == colour)
        return;
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
    // Buttons and boxes paint their window colour only when asked to.
    if (role == QPalette::Window)
        widget.setAutoFillBackground(true);
}

void TEditorLook::Apply(QWidget& editor, TStyle style)
{
    switch (style) {
    case scReadOnly:
        SetBackground(editor, ReadOnlyColour());
        break;
    case scStandard:
        SetBackground(editor, StandardColour(editor));
        break;
    case scCurrentField:
        SetBackground(editor, CurrentFieldColour());
        break;
    }
}

void TEditorLook::SetTabStop(QWidget& widget, bool tabStop)
{
    const QVariant own = widget.property(OwnFocusPolicy);
    if (tabStop) {
        // With no stored policy, the widget never left the tab order, so nothing changes.
        if (own.isValid())
            widget.setFocusPolicy(static_cast<Qt::FocusPolicy>(own.toInt()));
        return;
    }
    // The policy is stored only the first time. Example: a StrongFocus widget taken out twice
    // still has StrongFocus stored, and putting it back restores StrongFocus rather than
    // ClickFocus.
    if (!own.isValid())
        widget.setProperty(OwnFocusPolicy, static_cast<int>(widget.focusPolicy()));
    widget.setFocusPolicy(Qt::ClickFocus);
}

bool TEditorLook::TabStop(const QWidget& widget)
{
    // ClickFocus lacks the TabFocus bit, while TabFocus, StrongFocus and WheelFocus all have it.
    return (widget.focusPolicy() & Qt::TabFocus) != 0;
}
