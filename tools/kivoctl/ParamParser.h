#pragma once

#include "protocol/ResultSet.h"

#include <QString>

// Reads NAME=TYPE:VALUE (or NAME=null) as typed on the command line. TYPE is text, small,
// int, bool, float, date (yyyy-mm-dd), datetime (yyyy-mm-ddThh:mm:ss) or time (hh:mm:ss, a
// time of day with date part 0). False with a message when the text is not such a parameter.
bool ParseParam(const QString& text, TParam* param, QString* error);
