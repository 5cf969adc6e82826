#pragma once

#include "client/report/ReportDocument.h"
#include "client/report/ReportLayout.h"

class TDBQuery;

// What was invoiced per person and invoice date: A4 portrait, one line per row of the
// summary query (PersonID, PersonName, InvoiceDate, SumOfCharge) and their total.
namespace InvoiceSummaryReport {

TReportLayout Layout();
// Lays out the open query's rows in the order the server gave them.
TReportDocument Render(const TDBQuery& summary);

} // namespace InvoiceSummaryReport
