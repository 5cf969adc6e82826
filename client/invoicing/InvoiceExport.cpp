/*
 * Turns the jobs of one invoice date into lines for the accounting package. The caller binds
 * InvoiceDate on the statement from Sql and opens it. Build then walks the rows, writing one
 * RecordLine per job and a blank line each time the link name changes; this groups correctly
 * because Sql orders by link name. The header and each record are written with "|" and converted
 * to TABs by Fields.
 */
#include "client/invoicing/InvoiceExport.h"

#include "client/data/DBQuery.h"
#include "client/data/SqlQuote.h"
#include "protocol/DateNumber.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
// The accounting package reads TABs; a "|" inside a value becomes one as well.
QString Fields(const QString& line)
{
    QString fields = line;
    return fields.replace(u'|', u'\t');
}

QString DayText(TDBField field)
{
    // A null date gives an empty field instead of a converted day.
    return field.IsNull() ? QString()
                          : DateNumber::ToDate(field.AsDateTime()).toString(u"dd/MM/yyyy"_s);
}

QString Amount(double amount)
{
    // Rounds to whole cents, then turns a zero result into plain 0.0 so that -0.004 (cents -0.0)
    // prints 0.00, not -0.00. For example, 12.346 gives 1235 cents and prints 12.35.
    const double cents = std::round(amount * 100);
    return QString::number(cents == 0 ? 0.0 : cents / 100, 'f', 2);
}
} // namespace

QString TInvoiceExport::HeaderLine()
{
    // Must line up with RecordLine's template: both have 21 fields, with the invoice number 7th,
    // the date 8th, the description 12th, the account 13th, the amount 14th and the GST code last.
    return Fields(u"Company Name||||||Invoice No.|Date||||Description|Account No.|Amount|||||||"
                  "GST Code"_s);
}

QStringList TInvoiceExport::Sql(const QString& customerId)
{
    QStringList sql = {
        u"select DispatchesOld.*,Customer.CustomerName,Customer.LinkName,InvoicesCustomer.InvoiceDate"_s,
        u"from (InvoicesCustomer inner join DispatchesOld on InvoicesCustomer.CustomerInvoice = DispatchesOld.CustomerInvoice)"_s,
        u"inner join Customer on  InvoicesCustomer.CustomerID=Customer.CustomerID"_s,
        u"where InvoicesCustomer.InvoiceDate=:InvoiceDate"_s};
    // An empty id covers every customer of the date; otherwise the id is quoted by QuotedSql
    // before being added to the statement.
    if (!customerId.isEmpty())
        sql << u"and InvoicesCustomer.CustomerID=%1"_s.arg(QuotedSql(customerId));
    sql << u"order by Customer.LinkName,DispatchesOld.JobRef"_s;
    return sql;
}

QString TInvoiceExport::RecordLine(TDBQuery& jobs, const QString& accountCode) const
{
    const QString description = u"%1 Job %2 from %3, %4 to %5, %6"_s.arg(
        DayText(jobs.FieldByName(u"DateIn"_s)),
        QString::number(jobs.FieldByName(u"JobRef"_s).AsInteger()),
        jobs.FieldByName(u"OriginAddress"_s).AsString(),
        jobs.FieldByName(u"OriginArea"_s).AsString(),
        jobs.FieldByName(u"DestinationAddress"_s).AsString(),
        jobs.FieldByName(u"DestinationArea"_s).AsString());
    const double amount = jobs.FieldByName(u"Charge"_s).AsFloat() +
                          jobs.FieldByName(u"CallOutCharge"_s).AsFloat() +
                          jobs.FieldByName(u"VanHireCharge"_s).AsFloat() +
                          jobs.FieldByName(u"WeightCharge"_s).AsFloat();
    // The invoice number is trimmed and read as an integer, so " 00123" prints 123; text that is
    // not a number prints 0.
    return Fields(u"%1||||||%2|%3||||%4|%5|%6|||||||S"_s.arg(
        jobs.FieldByName(u"LinkName"_s).AsString(),
        QString::number(jobs.FieldByName(u"CustomerInvoice"_s).AsString().trimmed().toLongLong()),
        DayText(jobs.FieldByName(u"InvoiceDate"_s)), description, accountCode, Amount(amount)));
}

void TInvoiceExport::Build(TDBQuery& jobs, const QString& accountCode)
{
    Lines = {HeaderLine()};
    RecordCount = 0;
    Exceptions.clear();
    jobs.First();
    // Starting from the first row's link name keeps a blank line from coming straight after the
    // header.
    QString group = jobs.Eof() ? QString() : jobs.FieldByName(u"LinkName"_s).AsString();
    for (; !jobs.Eof(); jobs.Next()) {
        const QString linkName = jobs.FieldByName(u"LinkName"_s).AsString();
        // Such rows add a name to Exceptions but write no line, count no record and leave the
        // group unchanged.
        if (linkName.isEmpty()) {
            const QString name = jobs.FieldByName(u"CustomerName"_s).AsString();
            if (!Exceptions.contains(name, Qt::CaseInsensitive))
                Exceptions << name;
            continue;
        }
        if (linkName != group) {
            Lines << QString();
            group = linkName;
        }
        Lines << RecordLine(jobs, accountCode);
        ++RecordCount;
    }
}
