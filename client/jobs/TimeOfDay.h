#pragma once

#include <QString>

class TDBField;

// Dates and times of the job records are day numbers as the database keeps them (see
// DateNumber): days since 30/12/1899 with the time of day as the fraction. A time of day
// alone has integer part 0, and a time of 0 means "none" (a Null column, an empty box).
namespace TimeOfDay {

// The time of day part (the fraction) of a day number.
double TimeOf(double dayNumber);
// The whole-day part of a day number.
double DayOf(double dayNumber);

// "hh:mm:ss am" (12-hour clock); empty for 0.
QString TimeText(double time);
// A time typed as "h:mm:ss am", "h:mm am", "h:mm:ss" or "h:mm"; 0 when empty or not a time.
double ReadTime(const QString& text);

// Stores the time of day part of the value in a time column, Null when it is 0.
void PutTime(TDBField field, double value);

} // namespace TimeOfDay
