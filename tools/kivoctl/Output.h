#pragma once

#include "protocol/ResultSet.h"

#include <QString>

// How kivoctl prints what the server answered.
namespace Output {

// A value as text: dates as yyyy-mm-dd, times of day as hh:mm:ss, both joined by 'T'.
QString Text(const TValue& value);
// Tab-separated: a header line and one line per row (tabs and line breaks in values escaped),
// then output parameters as NAME=VALUE lines.
QString Table(const TResultSet& result);
QString Json(const TResultSet& result);

} // namespace Output
