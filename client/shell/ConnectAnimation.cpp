/*
 * Draws the whole picture afresh on each paint: a computer at the left, a server at the right and
 * a dot on a dashed arc between them. The timer calls NextFrame every FrameIntervalMs, which
 * advances FFrame and asks for a repaint; DrawDot turns the frame into a position on the arc. Play
 * resets to frame 0; Stop only halts the timer, leaving the frame where it was.
 */
#include "client/shell/ConnectAnimation.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::Literals::StringLiterals;

TConnectAnimation::TConnectAnimation(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"Animate"_s);
    FTimer.setInterval(FrameIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TConnectAnimation::NextFrame);
}

TConnectAnimation::~TConnectAnimation() = default;

QString TConnectAnimation::ResourceName()
{
    return u"ServerConnect"_s;
}

void TConnectAnimation::Play()
{
    FFrame = 0;
    FTimer.start();
    update();
}

void TConnectAnimation::Stop()
{
    FTimer.stop();
}

void TConnectAnimation::NextFrame()
{
    // Frames run 0 to 45 inclusive, so 44 goes to 45 and 45 back to 0.
    FFrame = FFrame >= StopFrame ? 0 : FFrame + 1;
    update();
}

QSize TConnectAnimation::sizeHint() const
{
    return {234, 50};
}

void TConnectAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Icons are at most 40 high; at the hinted 234 by 50 the inset area is 42 high, so side is 40
    // and the server box is 28 by 40.
    const qreal side = qMin(area.height(), 40.0);
    const QRectF computer(area.left(), area.center().y() - side / 2, side, side);
    const QRectF server(area.right() - side * 0.7, area.center().y() - side / 2, side * 0.7, side);
    DrawComputer(painter, computer);
    DrawServer(painter, server);
    DrawDot(painter, QPointF(computer.right() + 4, computer.center().y()),
            QPointF(server.left() - 4, server.center().y()));
}

void TConnectAnimation::DrawComputer(QPainter& painter, const QRectF& box) const
{
    painter.setPen(QPen(Qt::darkGray, 1.5));
    painter.setBrush(QColor(0xdd, 0xe6, 0xf0));
    const QRectF screen(box.left(), box.top(), box.width(), box.height() * 0.7);
    painter.drawRoundedRect(screen, 3, 3);
    painter.setBrush(QColor(0x33, 0x66, 0x99));
    painter.drawRect(screen.adjusted(4, 4, -4, -4));
    painter.setBrush(Qt::darkGray);
    painter.drawRect(QRectF(box.center().x() - 3, screen.bottom(), 6, box.height() * 0.2));
    painter.drawRect(
        QRectF(box.left() + box.width() * 0.2, box.bottom() - 3, box.width() * 0.6, 3));
}

void TConnectAnimation::DrawServer(QPainter& painter, const QRectF& box) const
{
    painter.setPen(QPen(Qt::darkGray, 1.5));
    painter.setBrush(QColor(0xc8, 0xc8, 0xc8));
    painter.drawRoundedRect(box, 3, 3);
    painter.setBrush(QColor(0x30, 0xa0, 0x30));
    for (int slot = 0; slot < 3; ++slot) {
        // For a 40-high box the three lights sit at top + 6, 15.3 and 24.7.
        const qreal y = box.top() + 6 + slot * (box.height() - 12) / 3;
        painter.drawEllipse(QRectF(box.left() + 4, y, 4, 4));
    }
}

// The dot rises from the computer and falls onto the server along half an ellipse.
void TConnectAnimation::DrawDot(QPainter& painter, const QPointF& from, const QPointF& to) const
{
    // progress runs from 0 to 1: frame 9 gives 0.2, and frame 45 puts the dot on the server end.
    const qreal progress = qreal(FFrame) / StopFrame;
    const QRectF arc(from.x(), from.y() - 18, to.x() - from.x(), 36);
    QPainterPath path;
    path.moveTo(from);
    // Starting at 180 degrees and sweeping -180 goes from the rectangle's left point over its top
    // to its right point; the 36-high rectangle is centred on from, so the path begins exactly
    // there.
    path.arcTo(arc, 180, -180);
    painter.setPen(QPen(QColor(0x99, 0xb4, 0xd1), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x99, 0x00));
    painter.drawEllipse(path.pointAtPercent(progress), 4, 4);
}
