#pragma once

#include <QString>

// Jet date literals: what stands between the # signs of #03/31/2004#, #2004-03-31#,
// #3/31/2004 10:30:00 PM#, #10:30#.
namespace JetDate {

// The day number (days since 30 December 1899, time of day as the fraction). Throws
// TJetError when the text is no date.
double Parse(const QString& literal);

// The day number as SQLite text, shortest exact form.
QString Sql(double dayNumber);

} // namespace JetDate
