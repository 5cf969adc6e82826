#include "DriverInvoiceReport.h"

#include "DriverInvoiceReportForm.h"
#include "SqlQuote.h"

using namespace Qt::Literals::StringLiterals;

TDriverInvoiceReport::TDriverInvoiceReport(TInvoiceReportContext context, const QString& personId,
                                           int invoiceNo)
    : TBaseInvoiceReport(std::move(context), personId, invoiceNo)
{
    FForm = std::make_unique<TDriverInvoiceReportForm>(FContext.Connection, FContext.Firm);
}

QString TDriverInvoiceReport::BuildWhere()
{
    QString where = TBaseInvoiceReport::BuildWhere();
    if (!PersonID.isEmpty())
        where = AddCondition(where, u"InvoicesDriver.DriverID=%1"_s.arg(QuotedSql(PersonID)));
    if (InvoiceNo > 0)
        where = AddCondition(where, u"InvoicesDriver.DriverInvoice=%1"_s.arg(InvoiceNo));
    if (InvoiceDate.isValid() && InvoiceNo == 0)
        where = AddCondition(where, u"InvoicesDriver.InvoiceDate=:InvoiceDate"_s);
    return where;
}

void TDriverInvoiceReport::AddOrderBy()
{
    SQL << u"order by DispatchesOld.DriverID,InvoicesDriver.DriverInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s;
}

void TDriverInvoiceReport::BuildSelect()
{
    TBaseInvoiceReport::BuildSelect();
    SQL << u"SELECT DispatchesOld.DriverID, Driver.FirstName, Driver.LastName, Driver.PagerNumber, InvoicesDriver.DriverInvoice,"_s
        << u"InvoicesDriver.InvoiceDate, DispatchesOld.DateIn, DispatchesOld.JobRef, DispatchesOld.OriginArea,"_s
        << u"DispatchesOld.OriginAddress, DispatchesOld.DestinationArea, DispatchesOld.DestinationAddress, DispatchesOld.Redemption,"_s
        << u"TimeFrame.TimeFrame, DispatchesOld.CustomerID, DispatchesOld.CustomerRef, Driver.GSTNumber"_s
        << u"FROM TimeFrame INNER JOIN (Driver RIGHT JOIN (DispatchesOld"_s
        << u"INNER JOIN InvoicesDriver ON DispatchesOld.DriverInvoice = InvoicesDriver.DriverInvoice)"_s
        << u"ON Driver.DriverID = DispatchesOld.DriverID) ON TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s;
}
