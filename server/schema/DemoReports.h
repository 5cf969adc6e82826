#pragma once

#include <QDate>

class TDatabase;

namespace DemoData {

// The report explorer's demo reports: their folders and stored layouts, with filters for
// the demo's own day and month.
void WriteDemoReports(TDatabase& db, const QDate& today);

} // namespace DemoData
