/*
 * A push button whose icon is a swatch of its colour: SetColour stores the colour and redraws the
 * 40 by 12 swatch, and a click runs Choose, which shows a QColorDialog through TPrompts and, only
 * when it is accepted, sets and announces the new colour.
 */
#include "client/shell/ColourPicker.h"

#include "client/ui/prompts/Prompts.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize SwatchSize(40, 12);
} // namespace

TColourPicker::TColourPicker(TPrompts& prompts, QWidget* parent)
    : QPushButton(parent)
    , FPrompts(prompts)
{
    setIconSize(SwatchSize);
    // Starts black; SetColour never emits ColourChosen, only Choose does.
    SetColour(Qt::black);
    connect(this, &QPushButton::clicked, this, &TColourPicker::Choose);
}

TColourPicker::~TColourPicker() = default;

void TColourPicker::SetColour(const QColor& colour)
{
    FColour = colour;
    QPixmap swatch(SwatchSize);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    // Shrinking by one pixel keeps the gray outline inside the pixmap's right and bottom edges.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    setIcon(QIcon(swatch));
    setToolTip(colour.name());
}

void TColourPicker::Choose()
{
    QColorDialog dialog(FColour, this);
    dialog.setWindowTitle(u"Colour"_s);
    if (FPrompts.ShowModal(dialog) != QDialog::Accepted)
        return;
    // The colour in the dialog when it was accepted; a scripted answer sets it the same way.
    SetColour(dialog.currentColor());
    emit ColourChosen(FColour);
}
