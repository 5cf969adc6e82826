#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Dates travel and are stored as the database keeps them: days since 30 December 1899,
// the time of day as the fraction. A time of day alone has integer part 0.
namespace DateNumber {

QDate Epoch();
double FromDate(const QDate& date);
double FromDateTime(const QDateTime& dateTime);
double FromTime(const QTime& time);
QDateTime ToDateTime(double days);
QDate ToDate(double days);
QTime ToTime(double days);

} // namespace DateNumber
