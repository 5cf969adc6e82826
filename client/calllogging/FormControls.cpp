/*
 * Factories for the named controls of the booking forms. Each one creates the widget under its
 * parent, sets its object name through Named and returns it, so the caller keeps the pointer while
 * the Qt parent owns the widget. AddRow places a caption and a control in the next free row of a
 * grid, and OrientationBand builds the three orientation radios and writes them into the caller's
 * pointers.
 */
#include "client/calllogging/FormControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <tuple>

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
    // The box is editable, but NoInsert means that pressing Enter on new text does not add that
    // text to the list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Sizes the box to hold at least twelve characters.
    combo->setMinimumContentsLength(12);
    return combo;
}

void AddRow(QGridLayout& grid, const QString& label, QWidget* control, int span)
{
    // rowCount is one past the last row used so far, so each call lands below every row already
    // placed.
    const int row = grid.rowCount();
    auto* caption = new QLabel(label, control->parentWidget());
    // Setting the buddy lets the caption's mnemonic move the focus to the control.
    caption->setBuddy(control);
    grid.addWidget(caption, row, 0);
    // The control starts in column 1 and covers span columns; the caption always takes column 0.
    grid.addWidget(control, row, 1, 1, span);
}

QGroupBox* Band(QWidget* parent, const QString& name, const QString& title)
{
    return Named(new QGroupBox(title, parent), name);
}

QGroupBox* OrientationBand(QWidget* parent, QRadioButton*& from, QRadioButton*& to,
                           QRadioButton*& neither)
{
    using namespace Qt::Literals::StringLiterals;
    auto* band = Band(parent, u"grpOrientation"_s, u"Orientation"_s);
    auto* column = new QVBoxLayout(band);
    // Each entry pairs the address of a caller's pointer with an object name and a caption; for
    // example, "&1" makes Alt+1 the shortcut to From.
    const std::tuple<QRadioButton**, QString, QString> radios[] = {
        {&from, u"edFrom"_s, u"(&1) From"_s},
        {&to, u"edTo"_s, u"(&2) To"_s},
        {&neither, u"edNeither"_s, u"(&3) Neither"_s}};
    for (const auto& [radio, name, caption] : radios) {
        *radio = Named(new QRadioButton(caption, band), name);
        column->addWidget(*radio);
    }
    return band;
}

} // namespace FormControls
