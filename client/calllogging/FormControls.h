#pragma once

#include "client/ui/prompts/Named.h"

#include <QString>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// Building blocks of the booking screens' forms: controls named as the records address them.
namespace FormControls {

QLineEdit* LineEdit(QWidget* parent, const QString& name, bool readOnly = false);
// An editable drop-down that adds nothing to its list by itself.
QComboBox* ComboBox(QWidget* parent, const QString& name);
// Label and control in the next row of a two-column grid.
void AddRow(QGridLayout& grid, const QString& label, QWidget* control, int span = 1);
QGroupBox* Band(QWidget* parent, const QString& name, const QString& title);
// The "Orientation" band: the radios edFrom, edTo and edNeither, one under the other.
QGroupBox* OrientationBand(QWidget* parent, QRadioButton*& from, QRadioButton*& to,
                           QRadioButton*& neither);

} // namespace FormControls
