#pragma once

#include <QString>

// The one way a value goes into SQL text: between single quotes, inner quotes doubled
// (O'Brien becomes 'O''Brien').
QString QuotedSql(const QString& text);
