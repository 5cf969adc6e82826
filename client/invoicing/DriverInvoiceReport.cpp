/*
 * Driver invoices: mirrors the customer report on InvoicesDriver, selecting each job's redemption
 * with the driver's name, pager and GST number, restricted by DriverID and DriverInvoice and
 * ordered by driver and invoice.
 */
#include "client/invoicing/DriverInvoiceReport.h"

#include "client/invoicing/DriverInvoiceReportForm.h"

using namespace Qt::Literals::StringLiterals;

TDriverInvoiceReport::TDriverInvoiceReport(TInvoiceReportContext context, const QString& personId,
                                           int invoiceNo)
    : TBaseInvoiceReport(std::move(context), personId, invoiceNo)
{
    // Replaces the base form, which has no layout or query, with the driver form built on the
    // context's connection and firm.
    FForm = std::make_unique<TDriverInvoiceReportForm>(FContext.Connection, FContext.Firm);
}

QString TDriverInvoiceReport::BuildWhere()
{
    return AddInvoiceConditions(TBaseInvoiceReport::BuildWhere(), u"InvoicesDriver"_s,
                                u"DriverID"_s, u"DriverInvoice"_s);
}

void TDriverInvoiceReport::AddOrderBy()
{
    // Invoice before date keeps every invoice's jobs together for the layout's group on
    // DriverInvoice.
    SQL << u"order by DispatchesOld.DriverID,InvoicesDriver.DriverInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s;
}

void TDriverInvoiceReport::BuildSelect()
{
    TBaseInvoiceReport::BuildSelect();
    // Driver is right-joined so jobs without a driver row still appear; Driver.GSTNumber feeds the
    // GST field in the group header.
    SQL << u"SELECT DispatchesOld.DriverID, Driver.FirstName, Driver.LastName, Driver.PagerNumber, InvoicesDriver.DriverInvoice,"_s
        << u"InvoicesDriver.InvoiceDate, DispatchesOld.DateIn, DispatchesOld.JobRef, DispatchesOld.OriginArea,"_s
        << u"DispatchesOld.OriginAddress, DispatchesOld.DestinationArea, DispatchesOld.DestinationAddress, DispatchesOld.Redemption,"_s
        << u"TimeFrame.TimeFrame, DispatchesOld.CustomerID, DispatchesOld.CustomerRef, Driver.GSTNumber"_s
        << u"FROM TimeFrame INNER JOIN (Driver RIGHT JOIN (DispatchesOld"_s
        << u"INNER JOIN InvoicesDriver ON DispatchesOld.DriverInvoice = InvoicesDriver.DriverInvoice)"_s
        << u"ON Driver.DriverID = DispatchesOld.DriverID) ON TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s;
}
