#pragma once

#include <QString>
#include <QVariant>

// A value as a report field shows it. Formats: money patterns such as "$#,0.00;-$#,0.00" or
// "$#,##0.00" (a prefix, "," for thousands, the count of decimals after "."; an optional
// second section for negative numbers), date patterns with dd, mm, yyyy, hh, nn, ss, and
// the empty format (the value's own text; dates as dd/mm/yyyy).
QString FormatReportValue(const QVariant& value, const QString& format);
