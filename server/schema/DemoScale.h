#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TDatabase;

// The demo office grown to the size of a busy firm, for load tests: many more customers,
// a full day's board and years of archived jobs before the demo's own three months.
namespace DemoData {

struct TScale {
    int Customers = 5000;       // in all, the demo's own included
    int JobsToday = 2000;       // in all
    int ArchivedJobs = 1000000; // before the demo's archive
    int Years = 3;              // the span of those archived jobs
};

struct TScaleCount {
    int Customers = 0;
    int JobsToday = 0;
    qint64 ArchivedJobs = 0;
    int CustomerInvoices = 0;
    int DriverInvoices = 0;
};

// Grows a database that holds the demo of the same day (Fill) by the scale. The older
// archive is delivered and invoiced month by month like the demo's; its invoices are
// numbered before the demo's, which move up to follow them. One transaction per month, so
// a million jobs take minutes; progress gets a line now and then. Throws TDbError.
TScaleCount AddScale(TDatabase& db, const QDate& today, const TScale& scale,
                     const std::function<void(const QString&)>& progress = {});

} // namespace DemoData
