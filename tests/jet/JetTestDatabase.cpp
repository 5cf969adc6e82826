#include "tests/jet/JetTestDatabase.h"

#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/jet/JetTranslator.h"
#include "server/schema/Schema.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Today is day 38077; times of day are fractions.
const char* const FixtureRows = R"(
insert into Customer (CustomerID, CustomerName, LinkName, ContactTitle, BillAddress1, Active)
  values ('ACME', 'Acme Couriers', 'ACME LTD', 'Accounts', '12 Queen St', -1),
         ('OBRIEN', 'O''Brien & Sons', null, null, '1 O''Connell St', -1),
         ('OLD', 'Old Co', 'OLD', null, null, 0);
insert into Driver (DriverID, FirstName, LastName, GSTNumber, Active)
  values ('9', 'Ann', 'Smith', '12-345-678', -1), ('10', 'Bob', null, null, -1),
         ('X1', null, null, null, -1);
insert into Area (Area, Zone, Dispatch, AreaCode)
  values ('City', 1, 0, 'CTY'), ('Newmarket', 2, 0, 'NMK'), ('Airport', 3, 1, 'AIR');
insert into Zones (Origin, Destination, Zones) values (1, 2, 3), (2, 3, 5);
insert into TimeFrame (TimeFrameID, TimeFrame, BillFactor)
  values ('a', 'Express', 1.5), ('b', 'Standard', 1.0);
insert into ZoneTime (Zones, TimeFrameID, Minutes)
  values (3, 'b', 45), (5, 'b', 90), (1, 'c', null), (2, 'c', 30);
insert into ZoneException (CustomerID, OriginArea, DestinationArea, Zones)
  values ('ACME', 'City', 'Airport', 5);
insert into RateException (CustomerID, Zones, REFlatRate, RERate, RERedemption)
  values ('ACME', 3, -1, 12.5, 6.25);
insert into TimeFrameException (CustomerID, TimeFrameID, TFFlatRate, TFRate, TFRedemption)
  values ('ACME', 'a', 0, 2, 1);
insert into CustomerReference (CustomerID, Reference)
  values ('ACME', 'PO 1'), ('OBRIEN', 'O''Brien ref');
insert into CustomerAddress (CustomerID, Address, Area)
  values ('ACME', '12 Queen St', 'City'), ('OBRIEN', '1 O''Connell St', 'Newmarket');
insert into CustomerUser (CustomerID, UserGroup)
  values ('ACME', 'DISPATCH'), ('OBRIEN', 'DISPATCH'), ('OBRIEN', 'SALES');
insert into sysusergroup (username, groupname)
  values ('ann', 'Dispatch'), ('bob', 'Sales');
insert into DispatchesToday (CustomerID, DateIn, JobRef, OriginAddress, DestinationAddress,
    TimeIn, TimeOut, DriverID, Cancelled, TimeCancelled, JobAcknowledged, TimeAcknowledged,
    JobDelivered, TimeDelivered, Status, TimeFrameID, Zones)
  values ('ACME', 38077, 5, '12 Queen St', '4 High St', 0.40, null, null, 0, null, 0, null, 0, null, 0, 'b', 3),
         ('OBRIEN', 38077, 6, 'A', 'B', 0.41, null, null, -1, 0.45, 0, null, 0, null, 0, 'b', 3),
         ('ACME', 38077, 7, 'A', 'B', 0.42, 0.43, '9', 0, null, 0, null, 0, null, 1, 'b', 3),
         ('OBRIEN', 38077, 8, 'A', 'B', 0.42, 0.43, '10', 0, null, -1, 0.44, 0, null, 2, 'b', 3),
         ('ACME', 38077, 9, 'A', 'B', 0.30, 0.31, '9', 0, null, -1, 0.32, -1, 0.35, 3, 'b', 3),
         ('ACME', 38077, 10, 'A', 'B', 0.46, null, '', 0, null, 0, null, 0, null, 0, 'a', 5),
         ('ACME', 38077, 11, 'A', 'B', 0.47, null, '10', 0, null, 0, null, 0, null, 0, 'a', 5);
insert into DispatchesOld (CustomerID, DateIn, JobRef, TimeIn, OriginAddress, OriginArea,
    DestinationAddress, DestinationArea, TimeFrameID, Charge, CallOutCharge, WeightCharge,
    VanHireCharge, Redemption, CustomerInvoice, DriverID, DriverInvoice)
  values ('ACME', 38050, 1, 0.4, '12 Queen St', 'City', '4 High St', 'Newmarket', 'b', 4, 1, 0, 2.5, 2, '71446', '9', '501'),
         ('OBRIEN', 38060, 2, 0.5, 'A', 'City', 'B', 'Airport', 'a', 10, 0, 0, 0, 5, null, '77', '501'),
         ('GONE', 38055, 3, 0.6, 'A', 'City', 'B', 'City', 'b', 3, 0, 0, 0, 1, '71446', null, null),
         ('ACME', 38048, 7, 0.4, 'A', 'City', 'B', 'City', 'b', 20, 0, 0, 0, 10, null, '9', null);
insert into InvoicesCustomer (CustomerInvoice, CustomerID, FromDate, ToDate, InvoiceDate, DueDate)
  values (71446, 'ACME', 38047, 38077, 38077, 38091);
insert into InvoicesDriver (DriverID, DriverInvoice, FromDate, ToDate, InvoiceDate, InvoiceTotal)
  values ('9', 501, 38047, 38077, 38077, 7);
insert into DispatchesRegular (RegularID, CustomerID, CustomerRef, OriginAddress, OriginArea,
    DestinationAddress, DestinationArea, TimeIn, TimeFrameID, Zones, Charge)
  values (1, 'ACME', 'PO 1', '12 Queen St', 'City', '4 High St', 'Newmarket', 0.375, 'b', 3, 12);
insert into SysFindDefinition (FindIndex, Description, TableName, DisplayFields, HiddenFields,
    SortFields, PartialMatchDefault)
  values (1, 'Jobs', 'DispatchesToday', 'CustomerID,JobRef,DateIn,OriginAddress', 'JobRef,DateIn', 'JobRef', -1),
         (2, 'Customers', 'Customer', 'CustomerID,CustomerName', 'CustomerID', 'CustomerName', -1);
insert into SysFindField (FindIndex, FieldOrder, FieldTitle, FieldName, LookupTable,
    LookupKeyField, LookupDisplayField)
  values (1, 1, 'Customer', 'CustomerID', 'Customer', 'CustomerID', 'CustomerName'),
         (1, 2, 'Job No', 'JobRef', null, null, null),
         (2, 1, 'Name', 'CustomerName', null, null, null);
insert into rbFolder (FolderId, Name, ParentId) values (1, 'Invoices', 0);
insert into rbItem (ItemId, FolderId, Name, ItemType, Notes, Filters)
  values (1, 1, 'Monthly', 1, 'Run monthly', 'CustomerID=ACME');
)";

} // namespace

TJetTestDatabase::TJetTestDatabase(const QString& postgres)
{
    if (postgres.isEmpty()) {
        FDb.Open(u":memory:"_s);
        Schema::Migrate(FDb);
        RegisterJetFunctions(FDb.Handle());
        FDb.ExecScript(QString::fromUtf8(FixtureRows));
        return;
    }
    FDb.Open(postgres);
    if (Schema::Version(FDb) == 0) {
        Schema::Migrate(FDb);
        FDb.ExecScript(QString::fromUtf8(FixtureRows));
    }
    FChanges = std::make_unique<TTransaction>(FDb);
}

TJetTestDatabase::~TJetTestDatabase() = default;

QString TJetTestDatabase::PostgresAddress()
{
    static TScratchStore store(u"postgres"_s);
    return store.Address();
}

TResultSet TJetTestDatabase::Run(const QString& jetSql, const TParamList& params)
{
    const TJetStatement translated =
        TranslateJet(jetSql, {}, FDb.IsSqlite() ? TJetDialect::Sqlite : TJetDialect::Postgres);
    TStatement statement(FDb, translated.Sql);
    int missing = 0;
    for (int i = 1; i <= statement.ParameterCount(); ++i) {
        const TParam* param = FindParam(params, statement.ParameterName(i));
        if (param)
            statement.Bind(i, param->Value);
        else
            ++missing;
    }
    if (missing > 0)
        throw TDbError(u"Too few parameters. Expected %1."_s.arg(missing));
    TResultSet result = statement.FetchAll();
    for (int i = 0; i < result.Columns.size(); ++i) {
        QString& name = result.Columns[i].Name;
        name = FDb.IsSqlite() ? JetColumnName(statement.Handle(), i) : translated.ResultName(name);
    }
    if (translated.Kind != TJetStatement::TKind::Select)
        result.RowsAffected = FDb.Changes();
    return result;
}

bool SameValue(const TValue& actual, const QVariant& expected)
{
    if (!expected.isValid())
        return actual.IsNull();
    if (actual.IsNull())
        return false;
    if (expected.typeId() == QMetaType::QString)
        return actual.AsString() == expected.toString();
    return qFuzzyCompare(1.0 + actual.AsFloat(), 1.0 + expected.toDouble());
}

QString Describe(const TValue& value)
{
    return value.IsNull() ? u"Null"_s : value.AsString();
}
