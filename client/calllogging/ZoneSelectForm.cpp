/*
 * Builds a fixed-size modal dialog that shows an origin and a destination area read-only and asks
 * for a zone count from a drop-down of 1 to MaxZones. The constructor builds the controls, lays
 * them out and preselects MaxZones. Callers then set the areas and a previous count, run the
 * dialog, and read Zones() after it is accepted. OK accepts the dialog and Cancel rejects it.
 */
#include "client/calllogging/ZoneSelectForm.h"

#include "client/ui/prompts/Named.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Upper bound of the drop-down entries, and the fallback for SetZones and Zones when a value is
// not one of the entries.
constexpr int MaxZones = 15;

} // namespace

TZoneSelectForm::TZoneSelectForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(u"ZoneSelectForm"_s);
    setWindowTitle(u"Zone Selection"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildControls();
    LayOutControls();
    // Default selection, in place until a caller sets a count.
    SetZones(MaxZones);
}

void TZoneSelectForm::BuildControls()
{
    edOriginArea = Named(new QLineEdit(this), u"edOriginArea"_s);
    edDestinationArea = Named(new QLineEdit(this), u"edDestinationArea"_s);
    // The areas are only shown: disabled edits cannot be changed and take no focus.
    for (QLineEdit* area : {edOriginArea, edDestinationArea})
        area->setEnabled(false);

    edZones = Named(new QComboBox(this), u"edZones"_s);
    for (int zone = 1; zone <= MaxZones; ++zone)
        edZones->addItem(QString::number(zone));
    // Lets all fifteen entries show without scrolling.
    edZones->setMaxVisibleItems(MaxZones);

    btnOk = Named(new QPushButton(u"OK"_s, this), u"btnOk"_s);
    btnCancel = Named(new QPushButton(u"Cancel"_s, this), u"btnCancel"_s);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The count is all the user has to give: it takes the focus, Enter confirms.
    setTabOrder(edZones, btnOk);
    setTabOrder(btnOk, btnCancel);
    edZones->setFocus();
}

void TZoneSelectForm::LayOutControls()
{
    auto* route = new QGridLayout;
    route->addWidget(new QLabel(u"Cannot find a route between"_s, this), 0, 0, 1, 3);
    route->addWidget(edOriginArea, 1, 0);
    route->addWidget(new QLabel(u"and"_s, this), 1, 1);
    route->addWidget(edDestinationArea, 1, 2);

    auto* question = new QHBoxLayout;
    auto* questionLabel = new QLabel(u"How many zones is this?"_s, this);
    questionLabel->setBuddy(edZones);
    question->addWidget(questionLabel);
    question->addWidget(edZones);
    question->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* dialog = new QVBoxLayout(this);
    dialog->addLayout(route);
    dialog->addLayout(question);
    dialog->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
    dialog->setSizeConstraint(QLayout::SetFixedSize);
}

void TZoneSelectForm::SetOriginArea(const QString& area)
{
    edOriginArea->setText(area);
}

void TZoneSelectForm::SetDestinationArea(const QString& area)
{
    edDestinationArea->setText(area);
}

void TZoneSelectForm::SetZones(int zones)
{
    // Looks the count up by its text: 3 finds the entry "3" at index 2, while 0 or 20 find nothing
    // (-1), and the entry for MaxZones is selected instead.
    const int entry = edZones->findText(QString::number(zones));
    edZones->setCurrentIndex(entry >= 0 ? entry : edZones->findText(QString::number(MaxZones)));
}

int TZoneSelectForm::Zones() const
{
    bool number = false;
    // Every entry is numeric, so the fallback applies only when no entry is current and the text
    // is empty.
    const int zones = edZones->currentText().toInt(&number);
    return number ? zones : MaxZones;
}
