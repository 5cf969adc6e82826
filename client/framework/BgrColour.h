#pragma once

#include <QColor>

// Colours are kept as integers in the byte order 0x00BBGGRR: blue in the high byte, red in
// the low one (16711680 is pure blue, 255 pure red).
QColor ColourFromBgr(int value);
int BgrFromColour(const QColor& colour);
