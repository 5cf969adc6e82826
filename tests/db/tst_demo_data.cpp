/*
 * Checks the demo data that DemoData::Fill writes into a freshly migrated store, using SQL queries
 * against the tables it fills. initTestCase builds two SQLite files from the same fixed Today and
 * password once, and every slot after it reads them. Most checks are data-driven: a _data slot
 * lists named SQL rows or inputs, and its test slot runs each one through the Count helper or a
 * TStatement and compares the result. Two slots build their own stores: scaleGrowsTheDemo adds a
 * scaled archive in a separate temporary file, and sameOnPostgres writes the demo to PostgreSQL
 * and compares it table by table with the SQLite copy.
 */
#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "server/schema/DemoData.h"
#include "server/schema/DemoJobMaker.h"
#include "server/schema/DemoScale.h"
#include "server/schema/Schema.h"
#include "tests/fixtures/TestStores.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
// A Wednesday in the middle of a month: three invoiced months and half a month not invoiced.
const QDate Today(2024, 5, 15);
// Every demo user gets this one password; userPasswords checks that each stored hash accepts it
// and rejects another string.
const QString DemoPassword = u"demo-Secret1"_s;

// Runs the whole setup on an unopened TDatabase, in order: open the file or address, migrate the
// schema, add the administrator, then fill in the demo. Fill comes last because it writes into the
// tables that Migrate creates.
void CreateDemo(TDatabase& db, const QString& fileName)
{
    db.Open(fileName);
    Schema::Migrate(db);
    Schema::CreateAdministrator(db, u"admin-Secret1"_s);
    DemoData::Fill(db, Today, DemoPassword);
}

// Returns the first column of the first row as an integer, or -1 when the query yields no row. A
// -1 fails any range check with a minimum of zero or more, and an equality check against a count.
qint64 Count(TDatabase& db, const QString& sql)
{
    TStatement statement(db, sql);
    if (!statement.Step())
        return -1;
    return statement.Int(0);
}

// Every row of a table, in key order, as one digest.
QByteArray TableDigest(TDatabase& db, const QString& table, const QString& order)
{
    // The hash covers each cell's text followed by a '|', with NULL written as "<null>", row after
    // row. Two tables give the same digest only if the order clause puts their rows in the same
    // sequence, so the order must be a full key.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TStatement rows(db, u"select * from %1 order by %2"_s.arg(table, order));
    while (rows.Step())
        for (int i = 0; i < rows.ColumnCount(); ++i) {
            const QString cell = rows.IsNull(i) ? u"<null>"_s : rows.Text(i);
            hash.addData(QString(cell + u'|').toUtf8());
        }
    return hash.result();
}

QString TodayNumber()
{
    // Today's date as a DateNumber, spliced into SQL that compares it with DateIn.
    return QString::number(DateNumber::FromDate(Today));
}
QString MonthStart()
{
    // First day of Today's month. Archived jobs from this date on must be uninvoiced, and all
    // earlier ones invoiced.
    return QString::number(DateNumber::FromDate(QDate(2024, 5, 1)));
}

// Jobs of both tables, for checks that hold for every job.
const QStringList JobTables = {u"DispatchesToday"_s, u"DispatchesOld"_s};
} // namespace

// Test fixture. FDir owns the temporary folder that holds both database files for the whole run.
// FDb is the demo that most slots read. FSecond is built in the same way so that sameDaySameData
// can compare the two.
class TDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void counts_data();
    void counts();
    void jobInvariants_data();
    void jobInvariants();
    void findDefinitions_data();
    void findDefinitions();
    void findFields();
    void prefixSearchesUseAnIndex_data();
    void prefixSearchesUseAnIndex();
    void userPasswords_data();
    void userPasswords();
    void rights_data();
    void rights();
    void rightsWithinAllowed();
    void sameDaySameData_data();
    void sameDaySameData();
    void scaleGrowsTheDemo();
    void sameOnPostgres();

private:
    QTemporaryDir FDir;
    TDatabase FDb;
    TDatabase FSecond;
};

void TDemoDataTest::initTestCase()
{
    // Both databases live inside FDir, so it must exist before either is created.
    QVERIFY(FDir.isValid());
    CreateDemo(FDb, FDir.filePath(u"demo.db"_s));
    // Same Today and same password as FDb, so any difference between the two files comes from the
    // generator itself.
    CreateDemo(FSecond, FDir.filePath(u"again.db"_s));
}

void TDemoDataTest::counts_data()
{
    // Each row is a query that returns one number, and the range it must fall in, inclusive at
    // both ends.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    // Used as a maximum, this means the row sets only a lower bound.
    const qint64 any = std::numeric_limits<qint64>::max();
    const auto row = [](const char* name, const QString& sql, qint64 min, qint64 max) {
        QTest::newRow(name) << sql << min << max;
    };
    // Shorthand for a row whose query counts offending rows and must return exactly 0.
    const auto none = [&row](const char* name, const QString& sql) { row(name, sql, 0, 0); };

    // Pricing tables
    row("areas", u"select count(*) from Area"_s, 30, any);
    // Counting distinct zones, not areas: at least eight zones must appear among the areas.
    row("zones", u"select count(distinct Zone) from Area"_s, 8, any);
    row("local areas", u"select count(*) from Area where Dispatch=0"_s, 1, any);
    row("outer areas", u"select count(*) from Area where Dispatch=1"_s, 1, any);
    // Cross joins every zone with every zone, including itself, and counts pairs that have no
    // Zones row in either orientation. One stored orientation per pair is therefore enough.
    none("zone pair without a zone count",
         u"select count(*) from (select distinct Zone z from Area) a, (select distinct Zone z "
         "from Area) b where not exists (select 1 from Zones where (Origin=a.z and "
         "Destination=b.z) or (Origin=b.z and Destination=a.z))"_s);
    // Pairs are stored only with Origin >= Destination. The zone-matrix job check relies on this
    // by looking up max(zone) as Origin and min(zone) as Destination.
    none("zone pair stored twice", u"select count(*) from Zones where Origin < Destination"_s);
    // No journey between two zones may count fewer zones than any journey within a single zone.
    none("zone count shorter than within a zone",
         u"select count(*) from Zones o, Zones d where o.Origin<>o.Destination and "
         "d.Origin=d.Destination and o.Zones < d.Zones"_s);
    // The largest zone count must lie between 5 and 15 inclusive.
    row("longest journey", u"select max(Zones) from Zones"_s, 5, 15);
    row("time frames", u"select count(*) from TimeFrame"_s, 4, any);
    none("zone count without a zone time",
         u"select count(*) from Zones z where not exists (select 1 from ZoneTime t where "
         "t.Zones=z.Zones)"_s);
    // Each time frame needs at least one ZoneTime row with a positive number of minutes.
    none("time frame without allotted minutes",
         u"select count(*) from TimeFrame f where not exists (select 1 from ZoneTime t where "
         "t.TimeFrameID=f.TimeFrameID and t.Minutes > 0)"_s);
    none("zone time of an unknown time frame",
         u"select count(*) from ZoneTime where TimeFrameID not in (select TimeFrameID from "
         "TimeFrame)"_s);

    // Customers
    row("customers", u"select count(*) from Customer"_s, 40, any);
    row("active customers", u"select count(*) from Customer where Active<>0"_s, 35, any);
    row("inactive customers", u"select count(*) from Customer where Active=0"_s, 1, 5);
    // The doubled quote inside the SQL literal is one apostrophe, so the pattern matches names
    // that contain one. This keeps quoting bugs visible in the demo data.
    row("apostrophe in a name", u"select count(*) from Customer where CustomerName like '%''%'"_s,
        1, any);
    row("apostrophe in an id", u"select count(*) from Customer where CustomerID like '%''%'"_s, 1,
        any);
    row("customers with a link name", u"select count(*) from Customer where LinkName<>''"_s, 20,
        any);
    // Counts NULL, not the empty string, so customers without a link name must store NULL.
    row("customers without a link name", u"select count(*) from Customer where LinkName is null"_s,
        1, any);
    row("reference-locked customers", u"select count(*) from Customer where ReferenceLocked<>0"_s,
        1, any);
    // A reference-locked customer with no references could never pass the booking check on
    // references, so none may exist.
    none("locked customer without references",
         u"select count(*) from Customer c where ReferenceLocked<>0 and not exists (select 1 "
         "from CustomerReference r where r.CustomerID=c.CustomerID)"_s);
    row("customers with addresses", u"select count(distinct CustomerID) from CustomerAddress"_s, 20,
        any);
    row("customers with references", u"select count(distinct CustomerID) from CustomerReference"_s,
        10, any);
    row("zone exceptions", u"select count(*) from ZoneException"_s, 1, any);
    row("flat rate exceptions", u"select count(*) from RateException where REFlatRate<>0"_s, 1,
        any);
    row("per-zone rate exceptions", u"select count(*) from RateException where REFlatRate=0"_s, 1,
        any);
    row("flat time-frame exceptions",
        u"select count(*) from TimeFrameException where TFFlatRate<>0"_s, 1, any);
    row("per-zone time-frame exceptions",
        u"select count(*) from TimeFrameException where TFFlatRate=0"_s, 1, any);
    // The restricted group must map to three or four customers, no more and no fewer.
    row("customers of the restricted group",
        u"select count(*) from CustomerUser where UserGroup='Harbour Group'"_s, 3, 4);

    // Drivers
    row("drivers", u"select count(*) from Driver"_s, 10, any);
    // The driver ids must be numeric text whose largest value is exactly 12.
    row("largest driver number", u"select max(cast(DriverID as integer)) from Driver"_s, 12, 12);
    // Casting to integer and back must give the same text. Leading zeros or spaces, for example
    // "07" becoming "7", would be counted.
    none("driver id not a number",
         u"select count(*) from Driver where cast(cast(DriverID as integer) as text)<>DriverID"_s);
    row("company drivers", u"select count(*) from Driver where CompanyDriver<>0"_s, 1, any);

    // Today's board, one row per state
    const QString today = u"select count(*) from DispatchesToday where "_s;
    // Each row that follows adds a WHERE condition to this prefix and asks that at least one job
    // on today's board be in that state.
    row("today's jobs", u"select count(*) from DispatchesToday"_s, 40, 60);
    none("today's job of another day",
         u"select count(*) from DispatchesToday where DateIn<>"_s + TodayNumber());
    // For gapless refs starting at 1 this gives 1. For example, 50 jobs with refs 1..50 give 50 -
    // 50 + 1 = 1.
    row("job refs 1..n", u"select max(JobRef)-count(*)+min(JobRef) from DispatchesToday"_s, 1, 1);
    row("pending without driver", today + u"Cancelled=0 and DriverID is null"_s, 1, any);
    row("pending with driver",
        today + u"Cancelled=0 and DriverID is not null and Status=0 and TimeIn is not null"_s, 1,
        any);
    // DriverID<>'' is false for NULL under SQL comparison rules, so this only counts jobs that
    // already have a driver assigned.
    row("pending, driver not yet stamped",
        today + u"Cancelled=0 and DriverID<>'' and Status=0 and TimeOut is null"_s, 1, any);
    row("dispatched",
        today + u"Cancelled=0 and Status=1 and DriverID is not null and TimeOut is not null and "
                "JobAcknowledged=0 and TimeDelivered is null"_s,
        1, any);
    row("acknowledged",
        today + u"Cancelled=0 and Status=2 and JobAcknowledged<>0 and TimeAcknowledged is not "
                "null and TimeOut is not null and TimeDelivered is null"_s,
        1, any);
    row("delivered",
        today + u"Cancelled=0 and Status=3 and JobAcknowledged<>0 and JobDelivered<>0 and "
                "TimeDelivered is not null"_s,
        1, any);
    row("cancelled", today + u"Cancelled<>0 and TimeCancelled is not null"_s, 1, any);
    row("cancelled and driver informed", today + u"Cancelled<>0 and InformedOfCancel<>0"_s, 1, any);
    row("cancelled by the customer",
        today + u"CustomerCancelled<>0 and Cancelled=0 and TimeCancelled is not null"_s, 1, any);
    row("made from a regular", today + u"RegularID in (select RegularID from DispatchesRegular)"_s,
        1, any);

    // Regular jobs
    row("regular jobs", u"select count(*) from DispatchesRegular"_s, 3, any);
    // Regular ids must not collide with any JobRef on today's board.
    none("regular id used by a job today",
         u"select count(*) from DispatchesRegular where RegularID in (select JobRef from "
         "DispatchesToday)"_s);

    // Archive and invoices
    row("archived jobs", u"select count(*) from DispatchesOld"_s, 2000, 6000);
    // Distance in DateNumber units between the first and last archived day. Today, 15 May, minus
    // about three and a half months gives a span inside 85..110.
    row("archived days", u"select max(DateIn)-min(DateIn) from DispatchesOld"_s, 85, 110);
    none("archived job of today or later",
         u"select count(*) from DispatchesOld where DateIn>="_s + TodayNumber());
    // Integer division: 3000 invoiced out of 4000 gives 100*3000/4000 = 75. More than half must be
    // invoiced, and the next row requires that not all are.
    row("invoiced per cent",
        u"select 100*sum(CustomerInvoice is not null)/count(*) from DispatchesOld"_s, 51, 100);
    row("not yet invoiced", u"select count(*) from DispatchesOld where CustomerInvoice is null"_s,
        1, any);
    // Splits the archive at MonthStart. Nothing from this month may carry a customer or driver
    // invoice, and everything before it must carry both.
    none("current month invoiced",
         u"select count(*) from DispatchesOld where DateIn>="_s + MonthStart() +
             u" and (CustomerInvoice is not null or DriverInvoice is not null)"_s);
    none("earlier month not invoiced",
         u"select count(*) from DispatchesOld where DateIn<"_s + MonthStart() +
             u" and (CustomerInvoice is null or DriverInvoice is null)"_s);
    row("customer invoices", u"select count(*) from InvoicesCustomer"_s, 90, any);
    row("driver invoices", u"select count(*) from InvoicesDriver"_s, 30, any);
    // A left join, so an invoice number with no InvoicesCustomer row counts as a fault too,
    // because i.CustomerID is NULL. So does a job whose date falls outside the invoice's
    // FromDate..ToDate.
    none("customer invoice of another customer or month",
         u"select count(*) from DispatchesOld j left join InvoicesCustomer i on "
         "i.CustomerInvoice=j.CustomerInvoice where j.CustomerInvoice is not null and "
         "(i.CustomerID is null or i.CustomerID<>j.CustomerID or j.DateIn<i.FromDate or "
         "j.DateIn>i.ToDate)"_s);
    none("driver invoice of another driver or month",
         u"select count(*) from DispatchesOld j left join InvoicesDriver i on "
         "i.DriverInvoice=j.DriverInvoice where j.DriverInvoice is not null and "
         "(i.DriverID is null or i.DriverID<>j.DriverID or j.DateIn<i.FromDate or "
         "j.DateIn>i.ToDate)"_s);
    none("customer invoice without jobs",
         u"select count(*) from InvoicesCustomer i where not exists (select 1 from "
         "DispatchesOld j where j.CustomerInvoice=i.CustomerInvoice)"_s);
    // A tolerance of 0.005 allows for rounding of money when the invoice total is compared with
    // the sum of its jobs' redemptions.
    none("driver invoice total not the redemptions",
         u"select count(*) from InvoicesDriver i where abs(i.InvoiceTotal-(select "
         "sum(Redemption) from DispatchesOld j where j.DriverInvoice=i.DriverInvoice))>0.005"_s);
    // Counts pairs where a lower invoice number has a later month. Numbers must be issued in month
    // order.
    none("customer invoice numbers not rising with the month",
         u"select count(*) from InvoicesCustomer a, InvoicesCustomer b where "
         "a.CustomerInvoice<b.CustomerInvoice and a.FromDate>b.FromDate"_s);
    none("two invoices of one customer in one month",
         u"select count(*) from (select CustomerID, FromDate from InvoicesCustomer group by "
         "CustomerID, FromDate having count(*)>1)"_s);

    // Search definitions, security, reports
    row("find definitions", u"select count(*) from SysFindDefinition"_s, 3, 3);
    row("groups", u"select count(*) from SysGroupList"_s, 5, any);
    // Every group needs exactly 14 SysPermission rows.
    none("group without all 14 rights",
         u"select count(*) from SysGroupList g where (select count(*) from SysPermission p "
         "where p.Name=g.GroupName)<>14"_s);
    // Excludes the administrator that CreateAdministrator adds, so the count is the demo users
    // alone.
    row("demo users", u"select count(*) from SysUserList where UserName<>'Admin'"_s, 4, 4);
    row("report folders", u"select count(*) from rbFolder"_s, 2, any);
    row("dictionary tables", u"select count(*) from rbtable"_s, 5, any);
    row("dictionary fields", u"select count(*) from rbfield"_s, 60, any);
    row("dictionary joins", u"select count(*) from rbjoin"_s, 4, any);
    none("dictionary field of no table",
         u"select count(*) from rbfield where TableName not in (select TableName from rbtable)"_s);
}

void TDemoDataTest::counts()
{
    QFETCH(QString, sql);
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    // Always reads FDb. FSecond is used only by sameDaySameData.
    const qint64 count = Count(FDb, sql);
    QVERIFY2(count >= minimum && count <= maximum,
             qPrintable(u"%1 not in %2..%3"_s.arg(count).arg(minimum).arg(maximum)));
}

// Checks run on today's jobs and on the archive alike; each counts the offending jobs.
void TDemoDataTest::jobInvariants_data()
{
    // Each condition selects the offending jobs of table alias j. jobInvariants counts them and
    // expects none.
    QTest::addColumn<QString>("condition");
    const auto row = [](const char* name, const QString& condition) {
        QTest::newRow(name) << condition;
    };
    // Dates must be whole numbers.
    row("date with a time part", u"DateIn<>cast(DateIn as integer)"_s);
    // Times must be fractions below 1, carrying no date part.
    row("time with a date part",
        u"TimeIn>=1 or TimeOut>=1 or TimeAcknowledged>=1 or TimeDelivered>=1 or "
        "TimeCancelled>=1 or TimeInformed>=1"_s);
    // Comparisons with a NULL time are not true, so jobs that have not reached a stage yet are not
    // counted here.
    row("times out of order",
        u"TimeOut<TimeIn or TimeAcknowledged<TimeOut or TimeDelivered<TimeAcknowledged"_s);
    row("unknown customer", u"CustomerID not in (select CustomerID from Customer)"_s);
    // A job without a driver has a NULL DriverID. Its NOT IN test is NULL rather than true, so
    // unassigned jobs pass.
    row("unknown driver", u"DriverID not in (select DriverID from Driver)"_s);
    row("unknown area",
        u"OriginArea not in (select Area from Area) or DestinationArea not in (select Area from "
        "Area)"_s);
    row("unknown time frame", u"TimeFrameID not in (select TimeFrameID from TimeFrame)"_s);
    row("missing a field the booking screen requires",
        u"TimeIn is null or CustomerRef is null or CustomerContact is null or OriginAddress is "
        "null or DestinationAddress is null or TimeFrameID is null"_s);
    // For reference-locked customers, the job's CustomerRef must be one of that customer's
    // CustomerReference rows.
    row("reference not among the locked customer's",
        u"CustomerID in (select CustomerID from Customer where ReferenceLocked<>0) and not "
        "exists (select 1 from CustomerReference r where r.CustomerID=j.CustomerID and "
        "r.Reference=j.CustomerRef)"_s);
    // Skipped for customers with a zone exception. Otherwise, areas in zones 3 and 5 look up the
    // Zones row with Origin 5 and Destination 3, and the job's Zones must equal it.
    row("zones not from the zone matrix",
        u"not exists (select 1 from ZoneException e where e.CustomerID=j.CustomerID) and Zones<>"
        "(select z.Zones from Area o, Area d, Zones z where o.Area=j.OriginArea and "
        "d.Area=j.DestinationArea and z.Origin=max(o.Zone,d.Zone) and "
        "z.Destination=min(o.Zone,d.Zone))"_s);
    // Only for customers with no rate or time-frame exception. For example, 4 zones at ZoneRate
    // 2.5 with BillFactor 1.5 must charge 4*2.5*1.5 = 15. Redemption is computed the same way from
    // ZoneRedemption.
    row("charge not the customer's rate",
        u"not exists (select 1 from RateException e where e.CustomerID=j.CustomerID) and not "
        "exists (select 1 from TimeFrameException e where e.CustomerID=j.CustomerID) and "
        "(select abs(j.Charge-j.Zones*c.ZoneRate*t.BillFactor)+abs(j.Redemption-j.Zones*"
        "c.ZoneRedemption*t.BillFactor) from Customer c, TimeFrame t where "
        "c.CustomerID=j.CustomerID and t.TimeFrameID=j.TimeFrameID)>1e-9"_s);
    // A flat exception for the job's time frame replaces the charge and the redemption with the
    // exception's fixed values.
    row("flat time-frame exception not applied",
        u"exists (select 1 from TimeFrameException e where e.CustomerID=j.CustomerID and "
        "e.TimeFrameID=j.TimeFrameID and e.TFFlatRate<>0 and (e.TFRate<>j.Charge or "
        "e.TFRedemption<>j.Redemption))"_s);
    // The first 25 weight units are free. Above them the charge is WeightCharge/WeightLimit for
    // each unit. For example, weight 30 with WeightCharge 10 and WeightLimit 5 gives 10/5*5 = 10.
    // A WeightLimit of 0 means no weight charge at all.
    row("weight charge wrong",
        u"(select abs(j.WeightCharge-case when j.Weight>25 and c.WeightLimit<>0 then "
        "c.WeightCharge/c.WeightLimit*(j.Weight-25) else 0 end) from Customer c where "
        "c.CustomerID=j.CustomerID)>1e-9"_s);
}

void TDemoDataTest::jobInvariants()
{
    QFETCH(QString, condition);
    // Every condition must hold on both the live board and the archive. The failure message names
    // the table and the number of offending jobs.
    for (const QString& table : JobTables) {
        const qint64 count =
            Count(FDb, u"select count(*) from %1 j where %2"_s.arg(table, condition));
        QVERIFY2(count == 0, qPrintable(u"%1 jobs in %2"_s.arg(count).arg(table)));
    }
}

void TDemoDataTest::findDefinitions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    // The expected values, in order: description, table, displayed fields, hidden fields, sort
    // fields and partial-match default. The default compares as text, "0" or "-1".
    QTest::newRow("jobs") << 1
                          << QStringList{u"Jobs"_s,
                                         u"DispatchesToday"_s,
                                         u"CustomerID,JobRef,DateIn,CustomerRef,OriginArea,"
                                         "DestinationArea,DriverID"_s,
                                         u"JobRef,DateIn"_s,
                                         u"JobRef"_s,
                                         u"0"_s};
    QTest::newRow("customers") << 2 << QStringList{u"Customers"_s,
                                                   u"Customer"_s,
                                                   u"CustomerName,ContactName,Phone,StreetArea"_s,
                                                   u"CustomerID"_s,
                                                   u"CustomerName"_s,
                                                   u"-1"_s};
    QTest::newRow("drivers") << 3
                             << QStringList{u"Drivers"_s,
                                            u"Driver"_s,
                                            u"DriverID,FirstName,LastName,Mobile"_s,
                                            u"DriverID"_s,
                                            u"LastName,FirstName"_s,
                                            u"-1"_s};
}

void TDemoDataTest::findDefinitions()
{
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    TStatement row(FDb, u"select Description, TableName, DisplayFields, HiddenFields, SortFields, "
                        "PartialMatchDefault from SysFindDefinition where FindIndex=?"_s);
    row.Bind(1, TValue::Int(index));
    // The row for this FindIndex must exist. Its six columns are then read as text in select
    // order.
    QVERIFY(row.Step());
    QStringList actual;
    for (int i = 0; i < row.ColumnCount(); ++i)
        actual.append(row.Text(i));
    QCOMPARE(actual, expected);
}

void TDemoDataTest::findFields()
{
    // Five entry rows and the date range on the jobs tab, five on the customers tab; orders
    // run 1..n.
    QCOMPARE(Count(FDb, u"select count(*) from SysFindField where FindIndex=1"_s), qint64(6));
    QCOMPARE(Count(FDb, u"select count(*) from SysFindField where FindIndex=2"_s), qint64(5));
    QCOMPARE(Count(FDb, u"select max(FieldOrder) from SysFindField where FindIndex=1"_s),
             qint64(6));
    QCOMPARE(Count(FDb, u"select count(*) from SysFindField where FindIndex=1 and FieldOrder=6 "
                        "and FieldTitle='Date Range' and FieldName='DateIn'"_s),
             qint64(1));
    // Exactly one CustomerID field, and one DriverID field, may look up its table, matching by
    // key.
    QCOMPARE(Count(FDb, u"select count(*) from SysFindField where FieldName='CustomerID' and "
                        "LookupTable='Customer' and LookupKeyField='CustomerID' and "
                        "LookupDisplayField='CustomerName'"_s),
             qint64(1));
    QCOMPARE(Count(FDb, u"select count(*) from SysFindField where FieldName='DriverID' and "
                        "LookupTable='Driver' and LookupKeyField='DriverID'"_s),
             qint64(1));
}

void TDemoDataTest::prefixSearchesUseAnIndex_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Makes one row for each combination of job table and searched column, plus the customer name
    // search.
    for (const QString& table : {u"DispatchesToday"_s, u"DispatchesOld"_s})
        for (const QString& column :
             {u"CustomerID"_s, u"CustomerRef"_s, u"OriginAddress"_s, u"DestinationAddress"_s})
            QTest::addRow("%s.%s", qPrintable(table), qPrintable(column)) << table << column;
    QTest::newRow("Customer.CustomerName") << u"Customer"_s << u"CustomerName"_s;
}

// The find dialog's prefix searches, with and without an escaped wildcard, read an index
// range instead of the whole table.
void TDemoDataTest::prefixSearchesUseAnIndex()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    // Checks two patterns: a plain prefix, and a prefix with an escaped underscore. Both must
    // still use the index.
    for (const QString& pattern : {u"'ab%'"_s, u"'a\\_b%' escape '\\'"_s}) {
        TStatement plan(FDb, u"explain query plan select * from %1 where %2 like %3"_s.arg(
                                 table, column, pattern));
        QString details;
        // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text. All plan steps are
        // joined so that any step that uses an index is found.
        while (plan.Step())
            details += plan.Text(3) + u'\n';
        QVERIFY2(details.contains(u"USING INDEX"_s), qPrintable(details));
    }
}

void TDemoDataTest::userPasswords_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");
    // UserNames and UserGroups are paired by position, so the two lists must be the same length.
    for (int i = 0; i < DemoData::UserNames.size(); ++i)
        QTest::newRow(qPrintable(DemoData::UserNames.at(i)))
            << DemoData::UserNames.at(i) << DemoData::UserGroups.at(i);
}

void TDemoDataTest::userPasswords()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    TStatement stored(FDb, u"select Password from SysUserList where UserName=?"_s);
    stored.Bind(1, TValue::Text(user));
    QVERIFY(stored.Step());
    QVERIFY(PasswordHash::Verify(DemoPassword, stored.Text(0)));
    // Guards against a Verify that accepts any input.
    QVERIFY(!PasswordHash::Verify(u"wrong"_s, stored.Text(0)));
    TStatement member(FDb, u"select groupname from sysusergroup where username=?"_s);
    member.Bind(1, TValue::Text(user));
    QVERIFY(member.Step());
    QCOMPARE(member.Text(0), group);
    QVERIFY(!member.Step()); // in that group only
}

// Expected Permission values are compared as whole numbers, per user and item id, as the demo
// stores them.
void TDemoDataTest::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("expected");
    const auto row = [](const char* name, const QString& user, int item, int rights) {
        QTest::newRow(name) << user << item << rights;
    };
    row("harbour sees only its customers", u"harbour"_s, 11, 0);
    row("harbour logs calls", u"harbour"_s, 1, 7);
    row("harbour sees no rates", u"harbour"_s, 14, 0);
    row("dispatcher sees all customers", u"dispatcher"_s, 11, 1);
    row("dispatcher dispatches", u"dispatcher"_s, 2, 15);
    row("dispatcher reads customers", u"dispatcher"_s, 3, 1);
    row("dispatcher manages drivers", u"dispatcher"_s, 4, 15);
    row("dispatcher logs calls", u"dispatcher"_s, 1, 15);
    row("call taker sees all customers", u"calltaker"_s, 11, 1);
    row("call taker reads customers", u"calltaker"_s, 3, 1);
    row("call taker changes no rates", u"calltaker"_s, 14, 0);
    row("call taker does not dispatch", u"calltaker"_s, 2, 0);
    row("accounts invoices customers", u"accounts"_s, 9, 15);
    row("accounts invoices drivers", u"accounts"_s, 10, 15);
    row("accounts reports", u"accounts"_s, 5, 15);
    row("accounts sees redemptions", u"accounts"_s, 13, 1);
    row("accounts edits rates", u"accounts"_s, 14, 3);
    row("accounts sees all customers", u"accounts"_s, 11, 1);
}

// The rights a user has through his groups.
void TDemoDataTest::rights()
{
    QFETCH(QString, user);
    QFETCH(int, item);
    QFETCH(int, expected);
    TStatement rights(FDb, u"select p.Permission from SysPermission p join sysusergroup g on "
                           "g.groupname=p.Name where g.username=? and p.ItemID=?"_s);
    rights.Bind(1, TValue::Text(user));
    rights.Bind(2, TValue::Int(item));
    // Reads the first matching row of the user's groups only. Each demo user has exactly one
    // group, as userPasswords checks.
    QVERIFY(rights.Step());
    QCOMPARE(static_cast<int>(rights.Int(0)), expected);
}

void TDemoDataTest::rightsWithinAllowed()
{
    TStatement rights(FDb, u"select Name, ItemID, Permission from SysPermission"_s);
    int rows = 0;
    while (rights.Step()) {
        const int item = static_cast<int>(rights.Int(1));
        // Every stored item id must lie within 1..PermissionObjectCount.
        QVERIFY(item >= 1 && item <= Schema::PermissionObjectCount);
        // Any bit outside the item's allowed mask makes the check fail, and the message names the
        // group and the item.
        QVERIFY2((rights.Int(2) & ~Schema::AllowedRights(item)) == 0,
                 qPrintable(rights.Text(0) + u" item "_s + QString::number(item)));
        ++rows;
    }
    // Exactly five rows per item: one per group across five groups.
    QCOMPARE(rows, 5 * Schema::PermissionObjectCount);
}

void TDemoDataTest::sameDaySameData_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("order");
    // Each order clause is the table's key, so TableDigest reads the rows of both files in the
    // same sequence.
    QTest::newRow("today's jobs") << u"DispatchesToday"_s << u"JobRef"_s;
    QTest::newRow("archived jobs") << u"DispatchesOld"_s << u"DateIn, JobRef"_s;
    QTest::newRow("customers") << u"Customer"_s << u"CustomerID"_s;
    QTest::newRow("driver invoices") << u"InvoicesDriver"_s << u"DriverInvoice"_s;
}

void TDemoDataTest::sameDaySameData()
{
    QFETCH(QString, table);
    QFETCH(QString, order);
    // Both files were filled from the same Today, so the generator must give identical rows.
    // Anything that varies between runs, such as random choices without a fixed seed, would break
    // this.
    QCOMPARE(TableDigest(FDb, table, order), TableDigest(FSecond, table, order));
}

// The demo written to PostgreSQL holds the same rows, typed the same, as on SQLite (but the
// salted password hashes and the times of writing).
void TDemoDataTest::sameOnPostgres()
{
    // Used only through Address(), which is passed to KIVO_NEED_CLUSTER and then opened with the
    // same CreateDemo as the SQLite files.
    TScratchStore scratch(u"postgres"_s);
    KIVO_NEED_CLUSTER(scratch.Address());
    TDatabase postgres;
    CreateDemo(postgres, scratch.Address());
    // The list of tables comes from SQLite's catalogue. Each table is then read with the same SQL
    // on both stores.
    TStatement tables(FDb, u"select name from sqlite_master where type = 'table' order by name"_s);
    int compared = 0;
    while (tables.Step()) {
        const QString table = tables.Text(0);
        QStringList keys;
        QStringList columns;
        for (const TStoreColumn& column : FDb.Store().Columns(table)) {
            if (column.Key)
                keys.append(column.Name);
            // Password holds salted hashes and Modified holds write times, so both differ between
            // stores and are left out of the comparison.
            if (column.Name != u"Password" && column.Name != u"Modified")
                columns.append(column.Name);
        }
        // Orders by the key columns, or by all compared columns when the table has no key, so that
        // both stores return the rows in the same order.
        const QString sql = u"select %1 from %2 order by %3"_s.arg(
            columns.join(u", "_s), table,
            keys.isEmpty() ? columns.join(u", "_s) : keys.join(u", "_s));
        TStatement onSqlite(FDb, sql);
        TStatement onPostgres(postgres, sql);
        const TResultSet expected = onSqlite.FetchAll();
        const TResultSet actual = onPostgres.FetchAll();
        // Column names, types and widths must match before any row is compared, so a type
        // difference fails even when the values look alike.
        QCOMPARE(actual.Columns.size(), expected.Columns.size());
        for (qsizetype i = 0; i < expected.Columns.size(); ++i) {
            QCOMPARE(actual.Columns[i].Name, expected.Columns[i].Name);
            QCOMPARE(actual.Columns[i].Type, expected.Columns[i].Type);
            QCOMPARE(actual.Columns[i].Width, expected.Columns[i].Width);
        }
        QCOMPARE(actual.Rows.size(), expected.Rows.size());
        // Compares each cell with TValue equality. The message names the table, row and column,
        // and shows the PostgreSQL value first.
        for (qsizetype row = 0; row < expected.Rows.size(); ++row)
            for (qsizetype i = 0; i < expected.Columns.size(); ++i)
                QVERIFY2(actual.Rows[row][i] == expected.Rows[row][i],
                         qPrintable(u"%1 row %2 %3: %4 <> %5"_s.arg(table).arg(row).arg(
                             expected.Columns[i].Name, actual.Rows[row][i].AsString(),
                             expected.Rows[row][i].AsString())));
        ++compared;
    }
    // At least 21 tables must have been compared.
    QVERIFY(compared > 20);
}

// A small scale: the counts asked for, every older job invoiced to its own customer and
// driver within the invoice's month, and the invoice numbers running on without a gap, the
// older archive's before the demo's.
void TDemoDataTest::scaleGrowsTheDemo()
{
    QTemporaryDir dir;
    TDatabase db;
    // A separate store in its own temporary folder, so the growth does not change FDb, which the
    // other slots read.
    CreateDemo(db, dir.filePath(u"scale.db"_s));
    const qint64 demoArchive = Count(db, u"select count(*) from DispatchesOld"_s);
    const DemoData::TScale scale{300, 200, 20000, 1};
    // The scale's fields are used here as 300 customers, 200 jobs today and 20000 archived jobs.
    // Its last field is not checked.
    const DemoData::TScaleCount added = DemoData::AddScale(db, Today, scale);

    QCOMPARE(Count(db, u"select count(*) from Customer"_s), 300);
    QCOMPARE(Count(db, u"select count(*) from DispatchesToday"_s), 200);
    QCOMPARE(Count(db, u"select count(distinct JobRef) from DispatchesToday"_s), 200);
    QCOMPARE(added.ArchivedJobs, 20000);
    // The scaled archive is added to the demo's own archived jobs, and replaces none of them.
    QCOMPARE(Count(db, u"select count(*) from DispatchesOld"_s), demoArchive + 20000);
    const QString archiveStart =
        QString::number(DateNumber::FromDate(DemoData::ArchiveStart(Today)));
    // All 20000 added jobs fall in the year before ArchiveStart, below the demo's own archive.
    QCOMPARE(Count(db, u"select count(*) from DispatchesOld where DateIn < %1 and DateIn >= %2"_s
                           .arg(archiveStart)
                           .arg(DateNumber::FromDate(DemoData::ArchiveStart(Today).addYears(-1)))),
             20000);

    // Runs the same three checks for customer invoices and for driver invoices, matched by number
    // column and by person column.
    for (const auto& [invoices, number, person] :
         {std::tuple{u"InvoicesCustomer"_s, u"CustomerInvoice"_s, u"CustomerID"_s},
          std::tuple{u"InvoicesDriver"_s, u"DriverInvoice"_s, u"DriverID"_s}}) {
        // The job's invoice column is cast to integer to match the invoice key. DateIn >= ToDate +
        // 1 is the same as DateIn > ToDate. The job must belong to the invoice's person and lie
        // within its dates.
        QCOMPARE(Count(db, u"select count(*) from DispatchesOld o left join %1 i"
                           " on i.%2 = cast(o.%2 as integer)"
                           " where o.DateIn < %4 and (i.%3 is null or i.%3 <> o.%3"
                           " or o.DateIn < i.FromDate or o.DateIn >= i.ToDate + 1)"_s.arg(
                               invoices, number, person, MonthStart())),
                 0);
        // max - min + 1 equals count only when numbers have no gaps and no duplicates. For
        // example, 101..150 gives 50 - 50 = 0.
        QCOMPARE(
            Count(db, u"select max(%2) - min(%2) + 1 - count(*) from %1"_s.arg(invoices, number)),
            0);
        // Invoices that end before ArchiveStart, from the scaled archive, must all have lower
        // numbers than invoices that begin on or after it, from the demo.
        QVERIFY(Count(db, u"select max(%2) from %1 where ToDate < %3"_s.arg(invoices, number,
                                                                            archiveStart)) <
                Count(db, u"select min(%2) from %1 where FromDate >= %3"_s.arg(invoices, number,
                                                                               archiveStart)));
    }
    // No customer invoice number may fall below this bound.
    QCOMPARE(Count(db, u"select count(*) from InvoicesCustomer where CustomerInvoice < 71401"_s),
             0);
}

QTEST_GUILESS_MAIN(TDemoDataTest)
#include "tst_demo_data.moc"
