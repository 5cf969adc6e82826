#pragma once

class QComboBox;
class QString;

// Helpers for screens that show a record's values on their controls.
namespace ScreenControls {

// A combo box shows the entry of that text when it has one (letter case aside), else the
// text alone.
void ShowText(QComboBox& combo, const QString& text);

} // namespace ScreenControls
