#pragma once

#include <QDate>
#include <QString>

class TDatabase;

// Invoiced archived jobs for the invoice documents:
// - customer ABC (no contact title, no second bill address): invoice 71446 of 31/03/2026,
//   two jobs totalling 100.00; invoice 71448 of 28/02/2026, one job of 20.00;
// - customer O'B ("O'Brien & Sons"): invoice 71447 of 31/03/2026, LongInvoiceJobs jobs,
//   three landscape pages;
// - driver 7 (Ana Cruz): invoice 502 of 31/03/2026 with the redemptions of O'B's jobs;
// - driver 8 (no jobs): invoice 503.
namespace InvoiceFixture {

constexpr int LongInvoiceJobs = 75;
inline const QDate MarchRun{2026, 3, 31};
inline const QDate FebruaryRun{2026, 2, 28};

void Fill(TDatabase& db);

} // namespace InvoiceFixture
