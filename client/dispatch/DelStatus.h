#pragma once

#include <QDateTime>
#include <QString>

// How a job in progress stands against its allotted delivery time.
namespace DelStatus {

QString Acknowledged();
QString DelDue();
QString OverDue();

// The job was logged on `dateIn` at `timeIn` (day numbers) and is allotted `minutes`
// (rounded to whole minutes). It is due that long after logging; "Del.Due" from
// `warningPercent` of the allotted time before due until due, "Over Due" after due,
// "Acknowledged" otherwise (exactly at due too).
QString Of(double dateIn, double timeIn, double minutes, double warningPercent,
           const QDateTime& now);

} // namespace DelStatus
