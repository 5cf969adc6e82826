/*
 * Converts between QColor and integers packed blue, green, red, with red in the low byte.
 */
#include "client/framework/BgrColour.h"

QColor ColourFromBgr(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int BgrFromColour(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return (rgb.blue() << 16) | (rgb.green() << 8) | rgb.red();
}
