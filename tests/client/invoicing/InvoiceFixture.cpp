/*
 * Fills a test database with the customers, drivers, customer and driver invoices and archived
 * jobs that the invoice documents are printed from. Fill inserts the rows that jobs refer to
 * first: the time frame, customers and drivers, then the invoice headers, then the jobs through
 * AddJob. Day converts a QDate into the date number the database stores, and TextOrNull turns
 * empty strings into typed nulls.
 */
#include "tests/client/invoicing/InvoiceFixture.h"

#include "protocol/DateNumber.h"
#include "tests/fixtures/FixtureRows.h"

using namespace Qt::Literals::StringLiterals;
using FixtureRows::Exec;

namespace InvoiceFixture {

namespace {

TValue Day(const QDate& date)
{
    return TValue::DateTime(DateNumber::FromDate(date));
}

TValue TextOrNull(const QString& text)
{
    // An empty string becomes a null Text value rather than "", e.g. ABC's missing ContactTitle
    // and BillAddress2.
    return text.isEmpty() ? TValue::Null(TFieldType::Text) : TValue::Text(text);
}

// The six values fill the six columns in order, from CustomerID to BillArea; Active is always
// written as -1.
void AddCustomer(TDatabase& db, const QStringList& values)
{
    QList<TValue> row;
    for (const QString& value : values)
        row << TextOrNull(value);
    Exec(db,
         u"insert into Customer (CustomerID, CustomerName, ContactTitle, BillAddress1, "
         "BillAddress2, BillArea, Active) values (?, ?, ?, ?, ?, ?, -1)"_s,
         row);
}

// One archived job; an empty Driver or DriverInvoice is stored as null through TextOrNull.
struct TJobRow {
    QString Customer;
    int JobRef;
    QDate Day;
    double Charge;
    double CallOut;
    QString CustomerInvoice;
    QString Driver;
    QString DriverInvoice;
    double Redemption;
};

void AddJob(TDatabase& db, const TJobRow& job)
{
    Exec(db,
         u"insert into DispatchesOld (CustomerID, JobRef, DateIn, TimeIn, CustomerRef, "
         "CustomerRef2, OriginArea, OriginAddress, DestinationArea, DestinationAddress, "
         "TimeFrameID, DriverID, Charge, CallOutCharge, WeightCharge, VanHireCharge, "
         "Redemption, CustomerInvoice, DriverInvoice, Status) "
         "values (?, ?, ?, ?, ?, ?, 'City', ?, 'Newton', ?, '1', ?, ?, ?, 0, 0, ?, ?, ?, 3)"_s,
         {TValue::Text(job.Customer), TValue::Int(job.JobRef), Day(job.Day),
          TValue::DateTime(0.375 + job.JobRef / 10000.0), TValue::Text(u"PO %1"_s.arg(job.JobRef)),
          TValue::Text(u"Bay 2"_s), TValue::Text(u"%1 Queen Street"_s.arg(job.JobRef)),
          TValue::Text(u"Unit %1, 200 Great North Road"_s.arg(job.JobRef)), TextOrNull(job.Driver),
          TValue::Float(job.Charge), TValue::Float(job.CallOut), TValue::Float(job.Redemption),
          TValue::Text(job.CustomerInvoice), TextOrNull(job.DriverInvoice)});
}

} // namespace

void Fill(TDatabase& db)
{
    // The time frame '1' must exist before the jobs, each of which names it.
    Exec(db, u"insert into TimeFrame (TimeFrameID, TimeFrame, BillFactor) values ('1', "
             "'Standard', 1)"_s);
    AddCustomer(db, {u"ABC"_s, u"ABC Ltd"_s, QString(), u"1 Quay St"_s, QString(), u"Auckland"_s});
    AddCustomer(db, {u"O'B"_s, u"O'Brien & Sons"_s, u"Accounts Payable"_s, u"PO Box 9"_s,
                     u"Parnell"_s, u"Auckland"_s});
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, PagerNumber, GSTNumber, "
             "CompanyDriver, Active) values ('7', 'Ana', 'Cruz', '026 0103', '12-345-678', 0, "
             "-1)"_s);
    Exec(db, u"insert into Driver (DriverID, FirstName, LastName, CompanyDriver, Active) "
             "values ('8', 'Ben', 'Hale', 0, -1)"_s);
    const QString customerInvoice =
        u"insert into InvoicesCustomer (CustomerInvoice, CustomerID, FromDate, ToDate, "
        "InvoiceDate) values (?, ?, ?, ?, ?)"_s;
    Exec(db, customerInvoice,
         {TValue::Int(71446), TValue::Text(u"ABC"_s), Day(MarchRun.addDays(-30)), Day(MarchRun),
          Day(MarchRun)});
    Exec(db, customerInvoice,
         {TValue::Int(71447), TValue::Text(u"O'B"_s), Day(MarchRun.addDays(-30)), Day(MarchRun),
          Day(MarchRun)});
    Exec(db, customerInvoice,
         {TValue::Int(71448), TValue::Text(u"ABC"_s), Day(FebruaryRun.addDays(-27)),
          Day(FebruaryRun), Day(FebruaryRun)});
    const QString driverInvoice =
        u"insert into InvoicesDriver (DriverID, DriverInvoice, FromDate, ToDate, InvoiceDate, "
        "InvoiceTotal) values (?, ?, ?, ?, ?, 0)"_s;
    // MarchRun minus 30 days is 1 March 2026, the same span as the customer invoices of that run.
    Exec(db, driverInvoice,
         {TValue::Text(u"7"_s), TValue::Int(502), Day(MarchRun.addDays(-30)), Day(MarchRun),
          Day(MarchRun)});
    Exec(db, driverInvoice,
         {TValue::Text(u"8"_s), TValue::Int(503), Day(MarchRun.addDays(-30)), Day(MarchRun),
          Day(MarchRun)});
    // 60.00 and 40.00 in two parts each: 100.00 on invoice 71446.
    AddJob(db, {u"ABC"_s, 2, MarchRun.addDays(-3), 50, 10, u"71446"_s, {}, {}, 0});
    // 35.5 + 4.5 makes the second 40.00.
    AddJob(db, {u"ABC"_s, 1, MarchRun.addDays(-10), 35.5, 4.5, u"71446"_s, {}, {}, 0});
    // The single job on the February invoice dates from the day before FebruaryRun.
    AddJob(db, {u"ABC"_s, 3, FebruaryRun.addDays(-1), 20, 0, u"71448"_s, {}, {}, 0});
    // Integer division spreads the jobs three per day: jobs 1 and 2 fall on 1 March, job 3 on 2
    // March, job 75 on 26 March; each has a redemption of 8.25, 618.75 in all on driver invoice
    // 502.
    for (int job = 1; job <= LongInvoiceJobs; ++job)
        AddJob(db, {u"O'B"_s, job, MarchRun.addDays(-30 + job / 3), 12.5, 0, u"71447"_s, u"7"_s,
                    u"502"_s, 8.25});
}

} // namespace InvoiceFixture
