#include "FormControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace FormControls {

QLineEdit* LineEdit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(readOnly);
    return edit;
}

QComboBox* ComboBox(QWidget* parent, const QString& name)
{
    auto* combo = Named(new QComboBox(parent), name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(12);
    return combo;
}

void AddRow(QGridLayout& grid, const QString& label, QWidget* control, int span)
{
    const int row = grid.rowCount();
    auto* caption = new QLabel(label, control->parentWidget());
    caption->setBuddy(control);
    grid.addWidget(caption, row, 0);
    grid.addWidget(control, row, 1, 1, span);
}

QGroupBox* Band(QWidget* parent, const QString& name, const QString& title)
{
    return Named(new QGroupBox(title, parent), name);
}

} // namespace FormControls
