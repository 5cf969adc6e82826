#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QWidget;

// Building blocks of the booking screens' forms: controls named as the records address them.
namespace FormControls {

template <typename TControl>
TControl* Named(TControl* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

QLineEdit* LineEdit(QWidget* parent, const QString& name, bool readOnly = false);
// An editable drop-down that adds nothing to its list by itself.
QComboBox* ComboBox(QWidget* parent, const QString& name);
// Label and control in the next row of a two-column grid.
void AddRow(QGridLayout& grid, const QString& label, QWidget* control, int span = 1);
QGroupBox* Band(QWidget* parent, const QString& name, const QString& title);

} // namespace FormControls
