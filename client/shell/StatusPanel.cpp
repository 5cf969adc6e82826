/*
 * Paints one status-bar panel with a fixed width and a minimum height of 18 pixels. Each setter
 * stores its value and schedules a repaint, and paintEvent draws the background, the picture and
 * then the text.
 */
#include "client/shell/StatusPanel.h"

#include <QPainter>

namespace {
constexpr int TextGap = 2;
}

TStatusPanel::TStatusPanel(int width, QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(width);
    setMinimumHeight(18);
}

void TStatusPanel::SetText(const QString& text)
{
    FText = text;
    update();
}

void TStatusPanel::SetPicture(const QPixmap& picture)
{
    FPicture = picture;
    update();
}

void TStatusPanel::SetTextColour(const QColor& colour)
{
    FTextColour = colour;
    update();
}

QColor TStatusPanel::TextColour() const
{
    return FTextColour.isValid() ? FTextColour : palette().color(QPalette::WindowText);
}

void TStatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    int left = TextGap;
    if (!FPicture.isNull()) {
        painter.drawPixmap(0, 0, FPicture);
        // A 16-pixel-wide picture puts the text at x = 18; with no picture the text starts at x =
        // 2.
        left = FPicture.width() + TextGap;
    }
    painter.setPen(TextColour());
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignTop, FText);
}
