#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// How the editors of a work screen look and whether they take input. Three looks: read only
// (#EBEBE4), standard (the colour the platform gives the editor) and current field
// (#FFFFA4). Colours go into the editor's palette, on the role its background is drawn with,
// so they hold under any widget style.
class TEditorLook {
public:
    enum TStyle { scReadOnly, scStandard, scCurrentField };

    static QColor ReadOnlyColour();
    static QColor CurrentFieldColour();
    // The colour the platform gives the widget's background: the window colour for text
    // editors.
    static QColor StandardColour(const QWidget& widget);

    // Line edits (not those inside combo, spin or date boxes), combo boxes, spin, date and
    // time boxes, plain and rich text editors and check boxes; nothing inside a grid.
    static bool IsEditor(const QWidget& widget);
    // Plain and rich text editors: Enter is theirs.
    static bool IsMultiLine(const QWidget& widget);
    // Text, spin and date editors are read only by their own flag; combo and check boxes,
    // which have none, by being disabled.
    static bool IsReadOnly(const QWidget& editor);
    static void SetReadOnly(QWidget& editor, bool readOnly);

    // The palette role the widget's background is drawn with.
    static QPalette::ColorRole BackgroundRole(const QWidget& widget);
    static QColor Background(const QWidget& widget);
    static void SetBackground(QWidget& widget, const QColor& colour);
    static void Apply(QWidget& editor, TStyle style);

    // Out of the tab order a widget still takes the focus from the mouse; back in it, it has
    // its own focus policy again.
    static void SetTabStop(QWidget& widget, bool tabStop);
    static bool TabStop(const QWidget& widget);
};
