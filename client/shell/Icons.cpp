/*
 * Draws every picture of the program in code rather than loading image files. A static table pairs
 * each name with a tile colour and a glyph function whose coordinates are units of a 32-unit grid.
 * Pixmap looks a name up, fills a transparent square and scales the painter by size/32, so the
 * same glyph coordinates serve every pixel size. It then paints the rounded tile and lets the
 * glyph draw with a white round-capped pen and no brush. Icon bundles four such pixmaps, and Names
 * lists the table's names in table order.
 */
#include "client/shell/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every picture is drawn on a 32-unit grid: a rounded tile in the picture's colour and a
// white glyph on it.
constexpr qreal Grid = 32.0;

using TGlyph = std::function<void(QPainter&)>;

// Name is the exact, case-sensitive key that Find compares with ==, so "save" does not find
// "Save". Glyph draws in grid units with whatever pen and brush Pixmap has set.
struct TPicture {
    QString Name;
    QColor Tile;
    TGlyph Glyph;
};

const QColor Blue(0x33, 0x66, 0x99);
const QColor Teal(0x2a, 0x8c, 0x82);
const QColor Amber(0xd9, 0x8c, 0x1f);
const QColor Plum(0x7a, 0x4d, 0x8c);
const QColor Green(0x3c, 0x9a, 0x4a);
const QColor Red(0xc0, 0x39, 0x2b);
const QColor Grey(0x80, 0x80, 0x80);

// A page outline with its top-right corner cut off diagonally by 5 units. For {9, 6, 14, 20} the
// path runs (9,6), (18,6), (23,11), (23,26), (9,26) and back.
void Page(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 5, r.top());
    path.lineTo(r.right(), r.top() + 5);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
}

void Lines(QPainter& p, qreal left, qreal right, qreal top, int count)
{
    for (int line = 0; line < count; ++line)
        p.drawLine(QPointF(left, top + line * 4), QPointF(right, top + line * 4));
}

// The handle starts 0.7 of the radius along each axis, almost on the rim, and always runs 6 more
// units down and right. For Find's lens at (14,14) with radius 6, it goes from (18.2,18.2) to
// (24.2,24.2).
void Lens(QPainter& p, QPointF centre, qreal radius)
{
    p.drawEllipse(centre, radius, radius);
    const qreal reach = radius * 0.7;
    p.drawLine(centre + QPointF(reach, reach), centre + QPointF(reach + 6, reach + 6));
}

void Wheel(QPainter& p, QPointF centre, qreal radius)
{
    p.drawEllipse(centre, radius, radius);
    p.drawEllipse(centre, 1.5, 1.5);
    p.drawLine(centre - QPointF(radius, 0), centre + QPointF(radius, 0));
    p.drawLine(centre, centre + QPointF(0, radius));
}

// The head's radius is 0.45 of size. The shoulders are the upper half (0 to 180 degrees, in Qt's
// sixteenths of a degree) of an ellipse 2 × size wide, whose top lies 0.7 × size below the head's
// centre. For Customers, size 6 at (16,11), that is a head of radius 2.7 and an ellipse from x 10
// to 22 starting at y 15.2.
void Person(QPainter& p, QPointF head, qreal size)
{
    p.drawEllipse(head, size * 0.45, size * 0.45);
    p.drawArc(QRectF(head.x() - size, head.y() + size * 0.7, size * 2, size * 1.8), 0, 180 * 16);
}

void Clock(QPainter& p, QPointF centre, qreal radius)
{
    p.drawEllipse(centre, radius, radius);
    p.drawLine(centre, centre + QPointF(0, -radius * 0.7));
    p.drawLine(centre, centre + QPointF(radius * 0.5, 0));
}

const QList<TPicture>& Pictures()
{
    // Built once, on the first call, and kept for the rest of the run; Names returns the pictures
    // in this order.
    static const QList<TPicture> pictures = {
        {u"New"_s, Blue,
         [](QPainter& p) {
             Page(p, {9, 6, 14, 20});
         }},
        {u"Save"_s, Blue,
         [](QPainter& p) {
             p.drawRect(QRectF(7, 7, 18, 18));
             p.drawRect(QRectF(11, 7, 10, 6));
             p.drawRect(QRectF(10, 17, 12, 8));
         }},
        {u"Print"_s, Blue,
         [](QPainter& p) {
             p.drawRect(QRectF(11, 6, 10, 6));
             p.drawRect(QRectF(6, 12, 20, 9));
             p.drawRect(QRectF(11, 18, 10, 8));
         }},
        {u"Preview"_s, Blue,
         [](QPainter& p) {
             Page(p, {7, 6, 13, 18});
             Lens(p, {20, 19}, 4);
         }},
        {u"Find"_s, Blue,
         [](QPainter& p) {
             Lens(p, {14, 14}, 6);
         }},
        {u"Toggle"_s, Blue, [](QPainter& p) { Lines(p, 8, 24, 11, 3); }},
        {u"Close"_s, Red,
         [](QPainter& p) {
             p.drawLine(QPointF(10, 10), QPointF(22, 22));
             p.drawLine(QPointF(22, 10), QPointF(10, 22));
         }},
        {u"CallLogging"_s, Teal,
         [](QPainter& p) {
             p.drawArc(QRectF(7, 7, 18, 18), 200 * 16, 230 * 16);
             p.drawRect(QRectF(6, 17, 5, 6));
             p.drawRect(QRectF(21, 17, 5, 6));
         }},
        {u"Dispatching"_s, Teal,
         [](QPainter& p) {
             p.drawRect(QRectF(5, 10, 14, 10));
             p.drawRect(QRectF(19, 14, 7, 6));
             p.drawEllipse(QPointF(10, 23), 2.5, 2.5);
             p.drawEllipse(QPointF(22, 23), 2.5, 2.5);
         }},
        {u"Customers"_s, Teal,
         [](QPainter& p) {
             Person(p, {16, 11}, 6);
         }},
        {u"Drivers"_s, Teal,
         [](QPainter& p) {
             Wheel(p, {16, 16}, 9);
         }},
        {u"Reporting"_s, Teal,
         [](QPainter& p) {
             // The bars' tops differ but their bottoms all reach y 25: 16 + 9, 10 + 15 and 13 +
             // 12.
             for (const QRectF& bar :
                  {QRectF(8, 16, 4, 9), QRectF(14, 10, 4, 15), QRectF(20, 13, 4, 12)})
                 p.drawRect(bar);
         }},
        {u"Regulars"_s, Teal,
         [](QPainter& p) {
             p.drawRect(QRectF(7, 8, 18, 17));
             p.drawLine(QPointF(7, 13), QPointF(25, 13));
             Lines(p, 10, 22, 17, 2);
         }},
        {u"Zones"_s, Amber,
         [](QPainter& p) {
             p.drawRect(QRectF(7, 7, 8, 8));
             p.drawRect(QRectF(17, 7, 8, 8));
             p.drawRect(QRectF(7, 17, 8, 8));
             p.drawRect(QRectF(17, 17, 8, 8));
         }},
        {u"TimeFrames"_s, Amber,
         [](QPainter& p) {
             Clock(p, {16, 16}, 9);
         }},
        {u"InvCustomer"_s, Plum,
         [](QPainter& p) {
             Page(p, {6, 6, 14, 20});
             Lines(p, 9, 16, 12, 3);
             Person(p, {23, 17}, 3);
         }},
        {u"InvDriver"_s, Plum,
         [](QPainter& p) {
             Page(p, {6, 6, 14, 20});
             Lines(p, 9, 16, 12, 3);
             Wheel(p, {22, 21}, 4);
         }},
        {u"Analysis"_s, Plum,
         [](QPainter& p) {
             p.drawEllipse(QPointF(16, 16), 9, 9);
             p.drawLine(QPointF(16, 16), QPointF(16, 7));
             p.drawLine(QPointF(16, 16), QPointF(24, 20));
         }},
        {u"ONLINE"_s, Green,
         [](QPainter& p) {
             p.drawLine(QPointF(9, 17), QPointF(14, 22));
             p.drawLine(QPointF(14, 22), QPointF(23, 10));
         }},
        {u"OFFLINE"_s, Grey,
         [](QPainter& p) {
             p.drawLine(QPointF(10, 10), QPointF(22, 22));
             p.drawLine(QPointF(22, 10), QPointF(10, 22));
         }},
    };
    return pictures;
}

const TPicture* Find(const QString& name)
{
    for (const TPicture& picture : Pictures()) {
        if (picture.Name == name)
            return &picture;
    }
    // An unknown name gives null, which Pixmap turns into a blank transparent square.
    return nullptr;
}

} // namespace

namespace Icons {

QPixmap Pixmap(const QString& name, int size)
{
    QPixmap pixmap(size, size);
    // The fill comes before the lookup, so an unknown name still returns a fully transparent
    // pixmap of the asked size, and the corners outside the rounded tile stay see-through.
    pixmap.fill(Qt::transparent);
    const TPicture* picture = Find(name);
    if (!picture)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on, coordinates are grid units. At size 16 the factor is 0.5, so the tile
    // (1,1,30,30) covers pixels 0.5 to 15.5 and the 2.2-unit pen below is 1.1 pixels wide.
    painter.scale(size / Grid, size / Grid);
    // With no pen the tile is a plain fill without an outline. The glyph then gets the white pen
    // and no brush, so its shapes are outlined rather than filled.
    painter.setPen(Qt::NoPen);
    painter.setBrush(picture->Tile);
    painter.drawRoundedRect(QRectF(1, 1, Grid - 2, Grid - 2), 6, 6);
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    picture->Glyph(painter);
    return pixmap;
}

QIcon Icon(const QString& name)
{
    QIcon icon;
    // QIcon chooses among these by the size a menu, tool bar or button asks for; each size is
    // drawn afresh with its own lookup.
    for (const int size : {16, 24, 32, 48})
        icon.addPixmap(Pixmap(name, size));
    return icon;
}

QStringList Names()
{
    QStringList names;
    for (const TPicture& picture : Pictures())
        names << picture.Name;
    return names;
}

} // namespace Icons
