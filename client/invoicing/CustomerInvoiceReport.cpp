/*
 * Customer invoices: the select joins past jobs with customers, customer invoices and time frames,
 * the where restricts InvoicesCustomer by CustomerID and CustomerInvoice, and the order keeps each
 * invoice's jobs together for the form's group on CustomerInvoice.
 */
#include "client/invoicing/CustomerInvoiceReport.h"

#include "client/invoicing/CustomerInvoiceReportForm.h"

using namespace Qt::Literals::StringLiterals;

TCustomerInvoiceReport::TCustomerInvoiceReport(TInvoiceReportContext context,
                                               const QString& personId, int invoiceNo)
    : TBaseInvoiceReport(std::move(context), personId, invoiceNo)
{
    // Set in the body because the base constructor can only make the base form; FContext has
    // already been moved in by the base, so its connection and firm are read from there.
    FForm = std::make_unique<TCustomerInvoiceReportForm>(FContext.Connection, FContext.Firm);
}

QString TCustomerInvoiceReport::BuildWhere()
{
    return AddInvoiceConditions(TBaseInvoiceReport::BuildWhere(), u"InvoicesCustomer"_s,
                                u"CustomerID"_s, u"CustomerInvoice"_s);
}

void TCustomerInvoiceReport::AddOrderBy()
{
    // Invoice comes before date so every invoice's jobs are contiguous; otherwise the layout's
    // group on CustomerInvoice would split an invoice into several runs of pages.
    SQL << u"order by DispatchesOld.CustomerID,InvoicesCustomer.CustomerInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s;
}

void TCustomerInvoiceReport::BuildSelect()
{
    TBaseInvoiceReport::BuildSelect();
    // The right join keeps jobs whose customer row is missing, with empty customer fields;
    // TotalCharge adds four charge columns and feeds the Charge column and the totals.
    SQL << u"select DispatchesOld.CustomerID,Customer.CustomerName,Customer.ContactName,Customer.ContactTitle,"_s
        << u"Customer.BillAddress1,Customer.BillAddress2,Customer.BillArea,InvoicesCustomer.CustomerInvoice,"_s
        << u"InvoicesCustomer.InvoiceDate,DispatchesOld.DateIn,DispatchesOld.JobRef,DispatchesOld.CustomerRef,"_s
        << u"DispatchesOld.CustomerRef2,"_s
        << u"DispatchesOld.OriginArea,DispatchesOld.OriginAddress,DispatchesOld.DestinationArea,"_s
        << u"DispatchesOld.DestinationAddress,DispatchesOld.Cancelled,DispatchesOld.Charge,TimeFrame.TimeFrame,"_s
        << u"DispatchesOld.Charge + DispatchesOld.CallOutCharge + DispatchesOld.WeightCharge + DispatchesOld.VanHireCharge as TotalCharge"_s
        << u"from TimeFrame inner join((Customer right join DispatchesOld on Customer.CustomerID = DispatchesOld.CustomerID)"_s
        << u"inner join InvoicesCustomer on DispatchesOld.CustomerInvoice = InvoicesCustomer.CustomerInvoice)on TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s;
}
