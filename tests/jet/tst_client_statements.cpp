#include "server/db/DbError.h"
#include "server/jet/JetTranslator.h"
#include "tests/fixtures/DispatchLists.h"
#include "tests/jet/JetTestDatabase.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// One value expected in a result: row, column name, value (invalid for Null).
struct TCell {
    int Row;
    QString Column;
    QVariant Value;
};
using TCells = QList<TCell>;

// A statement as the client sends it, and what must come of it. When Verify is given, the
// statement is a write that changes Affected rows and Verify is the query whose rows are
// checked afterwards.
struct TCase {
    const char* Name;
    QStringList Lines;
    TParamList Params = {};
    int Rows = -1;
    TCells Cells = {};
    int Affected = -1;
    QStringList Verify = {};
};

const QVariant Null;

TParam In(const QString& name, const TValue& value)
{
    return {name, value, TParamDir::In};
}
TParam Text(const QString& name, const QString& value)
{
    return In(name, TValue::Text(value));
}
TParam Time(const QString& name, double value)
{
    return In(name, TValue::DateTime(value));
}

// Values go into the client's SQL between single quotes, a quote doubled.
QString Quote(const QString& value)
{
    return QString(value).replace(u'\'', u"''"_s);
}

// The dispatch board's lists, exactly as the client sends them.
const QStringList& Pending = DispatchListSql(u"tbDispatchPending"_s);
const QStringList& Allocated = DispatchListSql(u"tbDispatchAllocated"_s);
const QStringList& InProgress = DispatchListSql(u"tbInProgress"_s);
const QStringList& Completed = DispatchListSql(u"tbCompletedJobs"_s);
const QStringList& Cancelled = DispatchListSql(u"tbDispatchCancelled"_s);

const QStringList CustomerAddresses = {u"select * from customeraddress"_s,
                                       u"where customerid=:CustomerID"_s,
                                       u"order by address,area"_s};
const QStringList CustomerReferences = {u"select * from customerreference"_s,
                                        u"where customerid=:CustomerID"_s};
const QStringList CustomerUsers = {u"select * from customeruser"_s,
                                   u"where customerid=:CustomerID"_s};

QStringList DefaultCustomer(const QString& user)
{
    return {u"select distinct c.customerid,c.customername"_s,
            u"from (customer as c inner join customeruser cu on c.customerid = cu.customerid)"_s,
            u"inner join sysusergroup ug on cu.usergroup=ug.groupname"_s,
            u"where ug.username='%1'"_s.arg(user)};
}

QStringList CustomerInvoiceReport(const QString& where)
{
    QStringList lines = {
        u"select DispatchesOld.CustomerID,Customer.CustomerName,Customer.ContactName,Customer.ContactTitle,"_s,
        u"Customer.BillAddress1,Customer.BillAddress2,Customer.BillArea,InvoicesCustomer.CustomerInvoice,"_s,
        u"InvoicesCustomer.InvoiceDate,DispatchesOld.DateIn,DispatchesOld.JobRef,DispatchesOld.CustomerRef,"_s,
        u"DispatchesOld.CustomerRef2,"_s,
        u"DispatchesOld.OriginArea,DispatchesOld.OriginAddress,DispatchesOld.DestinationArea,"_s,
        u"DispatchesOld.DestinationAddress,DispatchesOld.Cancelled,DispatchesOld.Charge,TimeFrame.TimeFrame,"_s,
        u"DispatchesOld.Charge + DispatchesOld.CallOutCharge + DispatchesOld.WeightCharge + DispatchesOld.VanHireCharge as TotalCharge"_s,
        u"from TimeFrame inner join((Customer right join DispatchesOld on Customer.CustomerID = DispatchesOld.CustomerID)"_s,
        u"inner join InvoicesCustomer on DispatchesOld.CustomerInvoice = InvoicesCustomer.CustomerInvoice)on TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s};
    if (!where.isEmpty())
        lines.append(u"where %1"_s.arg(where));
    lines.append(
        u"order by DispatchesOld.CustomerID,InvoicesCustomer.CustomerInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s);
    return lines;
}

QStringList DriverInvoiceReport(const QString& where)
{
    QStringList lines = {
        u"SELECT DispatchesOld.DriverID, Driver.FirstName, Driver.LastName, Driver.PagerNumber, InvoicesDriver.DriverInvoice,"_s,
        u"InvoicesDriver.InvoiceDate, DispatchesOld.DateIn, DispatchesOld.JobRef, DispatchesOld.OriginArea,"_s,
        u"DispatchesOld.OriginAddress, DispatchesOld.DestinationArea, DispatchesOld.DestinationAddress, DispatchesOld.Redemption,"_s,
        u"TimeFrame.TimeFrame, DispatchesOld.CustomerID, DispatchesOld.CustomerRef, Driver.GSTNumber"_s,
        u"FROM TimeFrame INNER JOIN (Driver RIGHT JOIN (DispatchesOld"_s,
        u"INNER JOIN InvoicesDriver ON DispatchesOld.DriverInvoice = InvoicesDriver.DriverInvoice)"_s,
        u"ON Driver.DriverID = DispatchesOld.DriverID) ON TimeFrame.TimeFrameID = DispatchesOld.TimeFrameID"_s};
    if (!where.isEmpty())
        lines.append(u"where %1"_s.arg(where));
    lines.append(
        u"order by DispatchesOld.DriverID,InvoicesDriver.DriverInvoice,DispatchesOld.DateIn,DispatchesOld.TimeIn"_s);
    return lines;
}

// The invoice summary in customer mode (driver mode: the person's name is an & expression).
QStringList InvoiceSummary(bool drivers, const QString& filter)
{
    const QString table = drivers ? u"InvoicesDriver"_s : u"InvoicesCustomer"_s;
    const QString person = drivers ? u"DriverID"_s : u"CustomerID"_s;
    const QString name = drivers ? u"FirstName & ' ' & LastName"_s : u"CustomerName"_s;
    const QString amount = drivers ? u"Redemption"_s : u"Charge"_s;
    const QString number = drivers ? u"DriverInvoice"_s : u"CustomerInvoice"_s;
    QStringList lines = {
        u"SELECT %1.%2 as PersonID,%3 as PersonName,%4.InvoiceDate, Sum(DispatchesOld.%5) AS SumOfCharge"_s
            .arg(table, person, name, table, amount),
        u"FROM (%1 INNER JOIN DispatchesOld ON %2.%3 = DispatchesOld.%4)"_s.arg(table, table,
                                                                                number, number),
        drivers ? u"inner join driver on invoicesdriver.driverid=driver.driverid"_s
                : u"inner join customer on invoicescustomer.customerid=customer.customerid"_s};
    if (!filter.isEmpty())
        lines.append(u"where %1"_s.arg(filter));
    lines.append(u"GROUP BY %1.%2,%3,%4.InvoiceDate"_s.arg(table, person, name, table));
    return lines;
}

QStringList AccountingExport(const QString& customer)
{
    QStringList lines = {
        u"select DispatchesOld.*,Customer.CustomerName,Customer.LinkName,InvoicesCustomer.InvoiceDate"_s,
        u"from (InvoicesCustomer inner join DispatchesOld on InvoicesCustomer.CustomerInvoice = DispatchesOld.CustomerInvoice)"_s,
        u"inner join Customer on  InvoicesCustomer.CustomerID=Customer.CustomerID"_s,
        u"where InvoicesCustomer.InvoiceDate=:InvoiceDate"_s};
    if (!customer.isEmpty())
        lines.append(u"and InvoicesCustomer.CustomerID='%1'"_s.arg(Quote(customer)));
    lines.append(u"order by Customer.LinkName,DispatchesOld.JobRef"_s);
    return lines;
}

QStringList AnalysisTotals(const QString& filter)
{
    QStringList lines = {
        u"select customer.customerid,customer.customername,sum(dispatchesold.charge) as TotalCharge,sum(dispatchesold.redemption) as TotalRedemption"_s,
        u"from customer left join dispatchesold on customer.customerid=dispatchesold.customerid"_s};
    if (!filter.isEmpty())
        lines.append(u"where %1"_s.arg(filter));
    lines << u"group by customer.customerid,customer.customername"_s
          << u"order by sum(dispatchesold.charge) desc"_s;
    return lines;
}

QStringList AnalysisJobs(const QString& filter)
{
    QStringList lines = {
        u"select dispatchesold.*,timeframe.timeframe"_s,
        u"from dispatchesold inner join timeframe on dispatchesold.timeframeid=timeframe.timeframeid"_s};
    if (!filter.isEmpty())
        lines.append(u"where %1"_s.arg(filter));
    lines << u"order by dispatchesold.customerid"_s;
    return lines;
}

// The find dialog's criteria for one table: the customer by prefix and a date range, and
// for a user who may not see every customer the group condition.
QString FindCriteria(const QString& table, const QString& prefix, bool restricted)
{
    QString criteria = u" %1.CustomerID like  '%2%'"_s.arg(table, Quote(prefix));
    criteria += u" and %1.DateIn >= #2004-03-01#"_s.arg(table);
    criteria += u" and %1.DateIn <= #2004-03-31#"_s.arg(table);
    if (restricted)
        criteria += u"and UserGroup in ('DISPATCH')"_s;
    return criteria;
}

// The job tab: display fields CustomerID,JobRef,DateIn,OriginAddress, hidden fields
// JobRef,DateIn, sort field JobRef; today's jobs and, after union, the archived ones.
QStringList FindJobs(bool restricted)
{
    const QString display = u"CustomerID,JobRef,DateIn,OriginAddress"_s;
    const auto qualified = [&display](const QString& table) {
        QStringList fields = display.split(u',');
        for (QString& field : fields)
            field = table + u'.' + field;
        return fields.join(u',');
    };
    const auto join = [](const QString& table) {
        return u"left join CustomerUser on %1.CustomerID = CustomerUser.CustomerID"_s.arg(table);
    };
    QStringList lines = {u"select "_s + qualified(u"DispatchesToday"_s),
                         u",DispatchesToday.JobRef,DateIn"_s, u",False as Archived"_s,
                         u"from (DispatchesToday)"_s};
    if (restricted)
        lines.append(join(u"DispatchesToday"_s));
    lines << u"where "_s + FindCriteria(u"DispatchesToday"_s, u"ac"_s, restricted) << u"union"_s
          << u"select "_s + qualified(u"dispatchesold"_s) << u",JobRef,DateIn"_s
          << u",True as Archived"_s << u"from (DispatchesOld)"_s;
    if (restricted)
        lines.append(join(u"DispatchesOld"_s));
    lines << u"where "_s + FindCriteria(u"DispatchesOld"_s, u"ac"_s, restricted)
          << u"order by Archived desc"_s << u",JobRef"_s;
    return lines;
}

const TCells FoundJobs = {{0, u"JobRef"_s, 5},     {0, u"Archived"_s, 0},
                          {4, u"JobRef"_s, 11},    {5, u"JobRef"_s, 1},
                          {5, u"Archived"_s, -1},  {6, u"JobRef"_s, 7},
                          {6, u"DateIn"_s, 38048}, {6, u"CustomerID"_s, u"ACME"_s}};

QList<TCase> Cases()
{
    const TParamList acme = {Text(u"CustomerID"_s, u"ACME"_s)};
    const TParamList obrien = {Text(u"CustomerID"_s, u"OBRIEN"_s)};
    const TParamList invoiceDate = {Time(u"InvoiceDate"_s, 38077)};
    const QString analysisFilter =
        u"  DateIn>=#03/01/2004# and DateIn<=#03/31/2004# and CustomerInvoice is null"_s;
    const QString resetJob = u"where CustomerID = '%1' and JobRef = %2"_s;
    return {
        // Start-up
        {"default customer of one group",
         DefaultCustomer(u"bob"_s),
         {},
         1,
         {{0, u"customerid"_s, u"OBRIEN"_s}, {0, u"customername"_s, u"O'Brien & Sons"_s}}},
        {"default customer of a user with two", DefaultCustomer(u"ann"_s), {}, 2},
        // Shared datasets
        {"tbArea",
         {u"select * from area"_s, u"order by area"_s},
         {},
         3,
         {{0, u"Area"_s, u"Airport"_s}, {0, u"Zone"_s, 3}}},
        {"tbLocalArea",
         {u"select * from area"_s, u"where dispatch=0"_s, u"order by area"_s},
         {},
         2,
         {{0, u"Area"_s, u"City"_s}}},
        {"tbTimeFrame",
         {u"select * from TimeFrame"_s, u"order by TimeFrame"_s},
         {},
         2,
         {{0, u"TimeFrame"_s, u"Express"_s}, {1, u"BillFactor"_s, 1.0}}},
        {"tbZoneTime",
         {u"select * from ZoneTime"_s, u"order by Zones"_s},
         {},
         4,
         {{0, u"Zones"_s, 1}, {0, u"Minutes"_s, Null}}},
        {"tbZoneException",
         {u"select * from zoneexception"_s, u"where customerid=:CustomerID"_s,
          u"order by originarea,destinationarea"_s},
         acme,
         1,
         {{0, u"DestinationArea"_s, u"Airport"_s}}},
        {"tbRateException",
         {u"select * from rateexception"_s, u"where customerid=:CustomerID"_s, u"order by zones"_s},
         acme,
         1,
         {{0, u"REFlatRate"_s, -1}, {0, u"RERate"_s, 12.5}}},
        {"tbTimeFrameException",
         {u"select tfe.*,tf.timeframe"_s,
          u"from timeframeexception tfe inner join timeframe tf on tfe.timeframeid=tf.timeframeid"_s,
          u"where customerid=:CustomerID"_s, u"order by tf.timeframe"_s},
         acme,
         1,
         {{0, u"TimeFrameID"_s, u"a"_s}, {0, u"timeframe"_s, u"Express"_s}, {0, u"TFRate"_s, 2}}},
        {"tbCustomer",
         {u"select customerid,customername from customer"_s, u"order by customername"_s},
         {},
         3,
         {{0, u"customername"_s, u"Acme Couriers"_s}, {1, u"customerid"_s, u"OBRIEN"_s}}},
        {"tbActiveCustomer",
         {u"select customerid,customername from customer"_s, u"where active=True"_s,
          u"order by customername"_s},
         {},
         2,
         {{1, u"customername"_s, u"O'Brien & Sons"_s}}},
        {"tbCustomerReference",
         CustomerReferences,
         obrien,
         1,
         {{0, u"Reference"_s, u"O'Brien ref"_s}}},
        {"tbCustomerAddress", CustomerAddresses, obrien, 1, {{0, u"Area"_s, u"Newmarket"_s}}},
        {"tbCustomerUser", CustomerUsers, obrien, 2},
        {"tbDriver", {u"select * from driver"_s}, {}, 3},
        {"tbActiveDriver",
         {u"select *, FirstName & ' ' & LastName as FullName"_s, u"from driver"_s,
          u"where Active=True"_s, u"and FirstName & ' ' & LastName <> ' '"_s},
         {},
         2,
         {{0, u"FullName"_s, u"Ann Smith"_s}, {1, u"FullName"_s, u"Bob "_s}}},
        {"tbDispatchPending",
         Pending,
         {},
         3,
         {{0, u"JobRef"_s, 11},
          {0, u"FullJobRef"_s, u"ACME11"_s},
          {0, u"DriverName"_s, u"Bob "_s},
          {1, u"JobRef"_s, 10},
          {1, u"DriverID"_s, u""_s},
          {2, u"JobRef"_s, 5},
          {2, u"CustomerName"_s, u"Acme Couriers"_s},
          {2, u"DriverName"_s, u" "_s}}},
        {"tbDispatchAllocated",
         Allocated,
         {},
         1,
         {{0, u"FullJobRef"_s, u"ACME7"_s},
          {0, u"DriverName"_s, u"Ann Smith"_s},
          {0, u"CustomerID"_s, u"ACME"_s},
          {0, u"Status"_s, 1}}},
        {"tbInProgress",
         InProgress,
         {},
         1,
         {{0, u"JobRef"_s, 8}, {0, u"Minutes"_s, 45}, {0, u"FullJobRef"_s, u"OBRIEN8"_s}}},
        {"tbCompletedJobs",
         Completed,
         {},
         1,
         {{0, u"JobRef"_s, 9}, {0, u"Minutes"_s, 45}, {0, u"DriverName"_s, u"Ann Smith"_s}}},
        {"tbDispatchCancelled",
         Cancelled,
         {},
         1,
         {{0, u"JobRef"_s, 6}, {0, u"FullJobRef"_s, u"OBRIEN6"_s}, {0, u"TimeCancelled"_s, 0.45}}},
        {"tbRegulars",
         {u"SELECT DispatchesRegular.*"_s, u"FROM DispatchesRegular"_s, u"Order By RegularID"_s},
         {},
         1,
         {{0, u"RegularID"_s, 1}}},
        {"tbCustomerInvoice",
         {u"select * from InvoicesCustomer where CustomerID=:CustomerID"_s,
          u"order by customerinvoice desc"_s},
         acme,
         1,
         {{0, u"CustomerInvoice"_s, 71446}}},
        {"tbDriverInvoice",
         {u"select * from InvoicesDriver where DriverID=:DriverID"_s,
          u"order by driverinvoice desc"_s},
         {Text(u"DriverID"_s, u"9"_s)},
         1,
         {{0, u"DriverInvoice"_s, 501}}},
        {"tbReportNotes",
         {u"select ItemID,Notes,Filters from rbItem"_s, u"where ItemID=:ItemID"_s},
         {In(u"ItemID"_s, TValue::Int(1))},
         1,
         {{0, u"Notes"_s, u"Run monthly"_s}}},
        // Records
        {"open a customer",
         {u"select * from Customer where CustomerID='OBRIEN'"_s},
         {},
         1,
         {{0, u"BillAddress1"_s, u"1 O'Connell St"_s}}},
        {"open a driver",
         {u"select * from Driver where DriverID='9'"_s},
         {},
         1,
         {{0, u"LastName"_s, u"Smith"_s}}},
        {"next driver id",
         {u"select Max(DriverID) as MaxID from Driver"_s},
         {},
         1,
         {{0, u"MaxID"_s, 10}}},
        {"next customer id",
         {u"select Max(CustomerID) as MaxID from Customer"_s},
         {},
         1,
         {{0, u"MaxID"_s, Null}}},
        {"next id with a condition",
         {u"select Max(JobRef) as MaxID from DispatchesToday"_s, u" where CustomerID='OBRIEN'"_s},
         {},
         1,
         {{0, u"MaxID"_s, 8}}},
        {"open a job",
         {u"select * from DispatchesToday where jobref=7 and datein=:DateIn"_s},
         {Time(u"DateIn"_s, 38077)},
         1,
         {{0, u"DriverID"_s, u"9"_s}}},
        {"open an archived job",
         {u"select * from DispatchesOld where jobref=7 and datein=:DateIn"_s},
         {Time(u"DateIn"_s, 38048)},
         1,
         {{0, u"Charge"_s, 20}}},
        {"remember an address",
         {u"insert into customeraddress (customerid,address,area)"_s,
          u"values ('%1','%2','%3')"_s.arg(u"OBRIEN"_s, Quote(u"5 O'Neill Rd"_s), u"City"_s)},
         obrien,
         2,
         {{1, u"Address"_s, u"5 O'Neill Rd"_s}},
         1,
         CustomerAddresses},
        {"remember a reference",
         {u"insert into customerreference (customerid,reference)"_s,
          u"values ('%1','%2')"_s.arg(u"OBRIEN"_s, Quote(u"Ref 'B'"_s))},
         obrien,
         2,
         {},
         1,
         CustomerReferences},
        // Charge calculation
        {"area zone",
         {u"select zone from area where area='Newmarket'"_s},
         {},
         1,
         {{0, u"zone"_s, 2}}},
        {"zone exception",
         {u"select zones from zoneexception where customerid='ACME' and"_s,
          u"(originarea='Airport' and destinationarea='City' or destinationarea='Airport' and originarea='City')"_s},
         {},
         1,
         {{0, u"zones"_s, 5}}},
        {"zones between two zones",
         {u"select zones from zones where (origin=2 and destination=1)"_s,
          u"or (origin=1 and destination=2)"_s},
         {},
         1,
         {{0, u"zones"_s, 3}}},
        {"zone time frame",
         {u"select timeframeid from zonetime where zones=5"_s},
         {},
         1,
         {{0, u"timeframeid"_s, u"b"_s}}},
        {"bill factor",
         {u"select billfactor from timeframe where timeframeid='a'"_s},
         {},
         1,
         {{0, u"billfactor"_s, 1.5}}},
        {"time frame exception",
         {u"select tfflatrate,tfrate,tfredemption from timeframeexception where customerid='ACME' and timeframeid='a'"_s},
         {},
         1,
         {{0, u"tfflatrate"_s, 0}, {0, u"tfrate"_s, 2}}},
        {"rate exception",
         {u"select reflatrate,rerate,reredemption from rateexception where customerid='ACME' and zones=3"_s},
         {},
         1,
         {{0, u"reflatrate"_s, -1}, {0, u"rerate"_s, 12.5}}},
        {"open a regular",
         {u"select * from DispatchesRegular where RegularID=1"_s},
         {},
         1,
         {{0, u"Charge"_s, 12}}},
        {"zone matrix cell",
         {u"select * from zones where origin=1 and destination=2"_s},
         {},
         1,
         {{0, u"Zones"_s, 3}}},
        // Call logging and the item editor
        {"area of an address",
         {u"select area from customeraddress where customerid='%1' and address='%2'"_s.arg(
             u"OBRIEN"_s, Quote(u"1 O'Connell St"_s))},
         {},
         1,
         {{0, u"area"_s, u"Newmarket"_s}}},
        {"correct an address",
         {u"update %1 set %2='%3' where customerid='%4' and %2='%5'"_s.arg(
             u"CustomerAddress"_s, u"Address"_s, Quote(u"2 O'Connell St"_s), u"OBRIEN"_s,
             Quote(u"1 O'Connell St"_s))},
         obrien,
         1,
         {{0, u"Address"_s, u"2 O'Connell St"_s}},
         1,
         CustomerAddresses},
        {"delete a reference",
         {u"delete from %1 where customerid='%2' and %3='%4'"_s.arg(
             u"CustomerReference"_s, u"OBRIEN"_s, u"Reference"_s, Quote(u"O'Brien ref"_s))},
         obrien,
         0,
         {},
         1,
         CustomerReferences},
        // Dispatch board
        {"stamp dispatch times",
         {u"update DispatchesToday set TimeOut =:SetTime"_s,
          u"where DriverID <> '' and TimeOut Is Null"_s},
         {Time(u"SetTime"_s, 0.5)},
         3,
         {{0, u"JobRef"_s, 11}, {0, u"TimeOut"_s, 0.5}},
         1,
         Pending},
        {"cancel a job",
         {u"update DispatchesToday set Cancelled = True, TimeCancelled =:TimeCancel"_s,
          resetJob.arg(u"ACME"_s).arg(5)},
         {Time(u"TimeCancel"_s, 0.6)},
         2,
         {{0, u"JobRef"_s, 6},
          {1, u"JobRef"_s, 5},
          {1, u"Cancelled"_s, -1},
          {1, u"TimeCancelled"_s, 0.6}},
         1,
         Cancelled},
        {"reset a job to pending",
         {u"update DispatchesToday set CustomerCancelled = False, Cancelled = False, TimeCancelled = Null, InformedOfCancel = False, TimeInformed = Null, DriverID = '', TimeOut = Null, Status = 0"_s,
          u",JobAcknowledged = False, TimeAcknowledged = Null, JobDelivered = False, TimeDelivered = Null"_s,
          resetJob.arg(u"OBRIEN"_s).arg(6)},
         {},
         4,
         {{2, u"JobRef"_s, 6},
          {2, u"DriverID"_s, u""_s},
          {2, u"Cancelled"_s, 0},
          {2, u"TimeCancelled"_s, Null},
          {3, u"JobRef"_s, 5}},
         1,
         Pending},
        {"acknowledge a job",
         {u"update DispatchesToday set JobAcknowledged = True, TimeAcknowledged =:TimeAck, Status = 2"_s,
          resetJob.arg(u"ACME"_s).arg(7)},
         {Time(u"TimeAck"_s, 0.55)},
         2,
         {{1, u"JobRef"_s, 7},
          {1, u"Status"_s, 2},
          {1, u"JobAcknowledged"_s, -1},
          {1, u"TimeAcknowledged"_s, 0.55}},
         1,
         InProgress},
        {"deliver a job",
         {u"update DispatchesToday set JobDelivered = True, TimeDelivered =:TimeDelivered, Status = 3"_s,
          resetJob.arg(u"OBRIEN"_s).arg(8)},
         {Time(u"TimeDelivered"_s, 0.58)},
         2,
         {{0, u"JobRef"_s, 9}, {1, u"JobRef"_s, 8}, {1, u"TimeDelivered"_s, 0.58}},
         1,
         Completed},
        // Customer groups
        {"add a customer group",
         {u"insert into customeruser (customerid,usergroup)"_s, u"values ('OLD','SALES')"_s},
         {Text(u"CustomerID"_s, u"OLD"_s)},
         1,
         {{0, u"UserGroup"_s, u"SALES"_s}},
         1,
         CustomerUsers},
        {"remove a customer group",
         {u"delete from customeruser"_s, u"where customerid='OBRIEN' and usergroup='SALES'"_s},
         obrien,
         1,
         {{0, u"UserGroup"_s, u"DISPATCH"_s}},
         1,
         CustomerUsers},
        {"clear customer groups",
         {u"delete from customeruser where customerid='OBRIEN'"_s},
         obrien,
         0,
         {},
         2,
         CustomerUsers},
        // Invoice screen
        {"invoice dates",
         {u"select distinct invoicedate from InvoicesCustomer"_s, u"order by invoicedate desc"_s},
         {},
         1,
         {{0, u"InvoiceDate"_s, 38077}}},
        {"invoice dates of a customer",
         {u"select distinct invoicedate from InvoicesCustomer"_s, u"where CustomerID='OBRIEN'"_s,
          u"order by invoicedate desc"_s},
         {},
         0},
        {"invoice dates of a driver",
         {u"select distinct invoicedate from InvoicesDriver"_s, u"where DriverID='9'"_s,
          u"order by invoicedate desc"_s},
         {},
         1},
        {"customer invoice summary",
         InvoiceSummary(
             false,
             u"InvoicesCustomer.CustomerID='ACME' and InvoiceDate>=#03/01/2004# and InvoiceDate<=#03/31/2004#"_s),
         {},
         1,
         {{0, u"PersonID"_s, u"ACME"_s},
          {0, u"PersonName"_s, u"Acme Couriers"_s},
          {0, u"InvoiceDate"_s, 38077},
          {0, u"SumOfCharge"_s, 7}}},
        {"customer invoice summary unfiltered", InvoiceSummary(false, {}), {}, 1},
        {"driver invoice summary",
         InvoiceSummary(true, u"  InvoiceDate<=#03/31/2004#"_s),
         {},
         1,
         {{0, u"PersonID"_s, u"9"_s},
          {0, u"PersonName"_s, u"Ann Smith"_s},
          {0, u"SumOfCharge"_s, 7}}},
        {"accounting export",
         AccountingExport(u"ACME"_s),
         invoiceDate,
         2,
         {{0, u"JobRef"_s, 1},
          {0, u"LinkName"_s, u"ACME LTD"_s},
          {0, u"InvoiceDate"_s, 38077},
          {1, u"CustomerID"_s, u"GONE"_s},
          {1, u"CustomerName"_s, u"Acme Couriers"_s}}},
        {"accounting export of every customer", AccountingExport({}), invoiceDate, 2},
        // Invoice documents
        {"customer invoice",
         CustomerInvoiceReport(
             u"InvoicesCustomer.CustomerID='ACME' and InvoicesCustomer.CustomerInvoice=71446"_s),
         {},
         2,
         {{0, u"CustomerID"_s, u"ACME"_s},
          {0, u"CustomerName"_s, u"Acme Couriers"_s},
          {0, u"CustomerInvoice"_s, 71446},
          {0, u"TimeFrame"_s, u"Standard"_s},
          {0, u"TotalCharge"_s, 7.5},
          {1, u"CustomerID"_s, u"GONE"_s},
          {1, u"CustomerName"_s, Null}}},
        {"customer invoices of a date",
         CustomerInvoiceReport(u"InvoicesCustomer.InvoiceDate=:InvoiceDate"_s), invoiceDate, 2},
        {"every customer invoice", CustomerInvoiceReport({}), {}, 2},
        {"driver invoice",
         DriverInvoiceReport(u"InvoicesDriver.DriverID='9' and InvoicesDriver.DriverInvoice=501"_s),
         {},
         2,
         {{0, u"DriverID"_s, u"77"_s},
          {0, u"FirstName"_s, Null},
          {0, u"TimeFrame"_s, u"Express"_s},
          {1, u"DriverID"_s, u"9"_s},
          {1, u"FirstName"_s, u"Ann"_s},
          {1, u"GSTNumber"_s, u"12-345-678"_s},
          {1, u"DriverInvoice"_s, 501},
          {1, u"Redemption"_s, 2}}},
        {"driver invoices of a date",
         DriverInvoiceReport(u"InvoicesDriver.InvoiceDate=:InvoiceDate"_s), invoiceDate, 2},
        // Analysis
        {"analysis totals",
         AnalysisTotals(analysisFilter),
         {},
         2,
         {{0, u"customerid"_s, u"ACME"_s},
          {0, u"TotalCharge"_s, 20},
          {1, u"customerid"_s, u"OBRIEN"_s},
          {1, u"TotalRedemption"_s, 5}}},
        {"analysis totals without dates",
         AnalysisTotals(u"  CustomerInvoice is null"_s),
         {},
         3,
         {{2, u"customerid"_s, u"OLD"_s}, {2, u"TotalCharge"_s, Null}}},
        {"analysis jobs",
         AnalysisJobs(analysisFilter),
         {},
         2,
         {{0, u"JobRef"_s, 7},
          {0, u"timeframe"_s, u"Standard"_s},
          {1, u"JobRef"_s, 2},
          {1, u"timeframe"_s, u"Express"_s}}},
        // Find dialog
        {"search definitions", {u"select * from SysFindDefinition order by FindIndex"_s}, {}, 2},
        {"search fields",
         {u"select * from SysFindField where FindIndex=:FindIndex"_s, u"order by FieldOrder"_s},
         {In(u"FindIndex"_s, TValue::Int(1))},
         2,
         {{0, u"FieldName"_s, u"CustomerID"_s}}},
        {"lookup list",
         {u"select %1 as keyfield,%2 as displayfield from %3"_s.arg(
             u"CustomerID"_s, u"CustomerName"_s, u"Customer"_s)},
         {},
         3,
         {{1, u"displayfield"_s, u"O'Brien & Sons"_s}}},
        {"find jobs", FindJobs(false), {}, 7, FoundJobs},
        {"find jobs of the user's groups", FindJobs(true), {}, 7, FoundJobs},
        {"find customers",
         {u"select Customer.CustomerID,Customer.CustomerName"_s, u",Customer.CustomerID"_s,
          u",False as Archived"_s, u"from (Customer)"_s,
          u"where  Customer.CustomerName like  '%1%'"_s.arg(Quote(u"o'b"_s)),
          u"order by CustomerName"_s},
         {},
         1,
         {{0, u"CustomerID"_s, u"OBRIEN"_s}, {0, u"Archived"_s, 0}}},
        // Report explorer and security
        {"report folders", {u"SELECT * From rbFolder"_s}, {}, 1},
        {"report items", {u"SELECT * From rbItem"_s}, {}, 1, {{0, u"Name"_s, u"Monthly"_s}}},
        {"group members",
         {u"select username from sysusergroup where groupname='%1'"_s.arg(u"DISPATCH"_s)},
         {},
         1,
         {{0, u"username"_s, u"ann"_s}}},
    };
}

} // namespace

Q_DECLARE_METATYPE(TCells)
Q_DECLARE_METATYPE(TParamList)

// Every statement the client sends, run with its parameters against a small database.
class TClientStatementsTest : public QObject {
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
};

void TClientStatementsTest::statements_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<TParamList>("params");
    QTest::addColumn<int>("affected");
    QTest::addColumn<QString>("verify");
    QTest::addColumn<int>("rows");
    QTest::addColumn<TCells>("cells");

    for (const QString& store : {u"sqlite"_s, u"postgres"_s})
        for (const TCase& c : Cases())
            QTest::addRow("%s/%s", qPrintable(store), c.Name)
                << store << c.Lines.join(u'\n') << c.Params << c.Affected << c.Verify.join(u'\n')
                << c.Rows << c.Cells;
}

void TClientStatementsTest::statements()
{
    QFETCH(QString, sql);
    QFETCH(TParamList, params);
    QFETCH(int, affected);
    QFETCH(QString, verify);
    QFETCH(int, rows);
    QFETCH(TCells, cells);
    KIVO_JET_DATABASE(db);
    TResultSet result;
    try {
        result = db.Run(sql, params);
        if (affected >= 0) {
            QCOMPARE(result.RowsAffected, affected);
            result = db.Run(verify, params);
        }
    } catch (const TDbError& error) {
        QFAIL(qPrintable(error.Message()));
    } catch (const TJetError& error) {
        QFAIL(qPrintable(error.Message()));
    }
    for (const TColumn& column : result.Columns)
        QVERIFY2(!column.Name.contains(u':'), qPrintable(column.Name));
    if (rows >= 0)
        QCOMPARE(result.Rows.size(), rows);
    for (const TCell& cell : cells) {
        const int column = result.ColumnIndex(cell.Column);
        QVERIFY2(column >= 0, qPrintable(cell.Column));
        QVERIFY(cell.Row < result.Rows.size());
        const TValue& value = result.Rows[cell.Row][column];
        QVERIFY2(SameValue(value, cell.Value),
                 qPrintable(u"row %1 %2: %3 <> %4"_s.arg(cell.Row).arg(cell.Column, Describe(value),
                                                                       cell.Value.toString())));
    }
}

QTEST_GUILESS_MAIN(TClientStatementsTest)
#include "tst_client_statements.moc"
