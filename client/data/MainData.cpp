/*
 * Holds the single server connection, its reconnect timer and the shared datasets. The constructor
 * wires the connection's signals to the On… handlers, then DefineDatasets sets up each dataset
 * from one static table, and AddDatasetRules attaches the hooks that run before a post, after a
 * failed post and on field calculation. The connection handlers share the login and reconnect
 * counters and the FEnding and FReportingError flags. They hand logon and window work to the host
 * only once SetHost has given one. Dataset and DatasetNames read the same table, so a row added
 * there is both set up and findable by name.
 */
#include "client/data/MainData.h"

#include "client/data/ConnectionHost.h"
#include "client/data/user/UserPrompts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// An extra parameter of a server method; DefineDatasets adds it with a Null value of Type, so the
// parameter's type is fixed before any caller assigns it.
struct TParamDefinition {
    QString Name;
    TParamDir Dir;
    TFieldType Type;
};

// One shared dataset: its statement or server method, its parameters beyond the statement's
// own placeholders, and where its posted rows go (no update table: read only).
struct TDatasetDefinition {
    QString Name;
    // A pointer to member, so the one static table serves any TMainData and resolves to that
    // instance's query through this->*Member.
    TDBQuery TMainData::*Member;
    // Lines of the statement; DefineDatasets ignores them when ServerMethod is set.
    QStringList Sql;
    QString ServerMethod;
    QList<TParamDefinition> Params;
    QString UpdateTable;
    // Used as the prime fields only when UpdateTable is not empty.
    QStringList KeyFields;
};

// Shown in place of the server's own message when a post to tbZoneException or tbRateException
// fails.
const QString DuplicateValuesMessage =
    u"The changes you made were unsuccessful \r\nand will not be saved due to Duplicate Values"_s;

// Broadcasts the server uses among its own clients; nothing to show.
const QStringList SilentBroadcasts = {u"Error1"_s, u"Error2"_s, u"Error3"_s, u"Error4"_s,
                                      u"Error5"_s};

// The key for the allocated, in-progress and completed job lists; the pending list posts by JobRef
// alone.
const QStringList JobKey = {u"CustomerID"_s, u"JobRef"_s};

// Built once, on the first call, and shared from then on. The list order is the order DatasetNames
// returns, and Dataset takes the first row whose Name matches, so each Name should appear only
// once.
const QList<TDatasetDefinition>& Definitions()
{
    static const QList<TDatasetDefinition> definitions = {
        {u"tbGeneric"_s, &TMainData::tbGeneric, {}, {}, {}, {}, {}},
        {u"tbArea"_s,
         &TMainData::tbArea,
         {u"select * from area"_s, u"order by area"_s},
         {},
         {},
         u"Area"_s,
         {u"Area"_s}},
        {u"tbLocalArea"_s,
         &TMainData::tbLocalArea,
         {u"select * from area"_s, u"where dispatch=0"_s, u"order by area"_s},
         {},
         {},
         {},
         {}},
        {u"tbTimeFrame"_s,
         &TMainData::tbTimeFrame,
         {u"select * from TimeFrame"_s, u"order by TimeFrame"_s},
         {},
         {},
         u"TimeFrame"_s,
         {u"TimeFrameID"_s}},
        {u"tbZoneTime"_s,
         &TMainData::tbZoneTime,
         {u"select * from ZoneTime"_s, u"order by Zones"_s},
         {},
         {},
         u"ZoneTime"_s,
         {u"Zones"_s}},
        {u"tbZone"_s, &TMainData::tbZone, {}, u"OdbcDM.GetZones"_s, {}, {}, {}},
        {u"tbZoneException"_s,
         &TMainData::tbZoneException,
         {u"select * from zoneexception"_s, u"where customerid=:CustomerID"_s,
          u"order by originarea,destinationarea"_s},
         {},
         {},
         u"ZoneException"_s,
         {u"CustomerID"_s, u"OriginArea"_s, u"DestinationArea"_s}},
        {u"tbRateException"_s,
         &TMainData::tbRateException,
         {u"select * from rateexception"_s, u"where customerid=:CustomerID"_s, u"order by zones"_s},
         {},
         {},
         u"RateException"_s,
         {u"CustomerID"_s, u"Zones"_s}},
        {u"tbTimeFrameException"_s,
         &TMainData::tbTimeFrameException,
         {u"select tfe.*,tf.timeframe"_s,
          u"from timeframeexception tfe inner join timeframe tf on tfe.timeframeid=tf.timeframeid"_s,
          u"where customerid=:CustomerID"_s, u"order by tf.timeframe"_s},
         {},
         {},
         u"TimeFrameException"_s,
         {u"CustomerID"_s, u"TimeFrameID"_s}},
        {u"tbCustomer"_s,
         &TMainData::tbCustomer,
         {u"select customerid,customername from customer"_s, u"order by customername"_s},
         {},
         {},
         {},
         {}},
        {u"tbActiveCustomer"_s,
         &TMainData::tbActiveCustomer,
         {u"select customerid,customername from customer"_s, u"where active=True"_s,
          u"order by customername"_s},
         {},
         {},
         {},
         {}},
        {u"tbCustomerReference"_s,
         &TMainData::tbCustomerReference,
         {u"select * from customerreference"_s, u"where customerid=:CustomerID"_s},
         {},
         {},
         u"CustomerReference"_s,
         {u"CustomerID"_s, u"Reference"_s}},
        {u"tbCustomerAddress"_s,
         &TMainData::tbCustomerAddress,
         {u"select * from customeraddress"_s, u"where customerid=:CustomerID"_s,
          u"order by address,area"_s},
         {},
         {},
         u"CustomerAddress"_s,
         {u"CustomerID"_s, u"Address"_s}},
        {u"tbCustomerUser"_s,
         &TMainData::tbCustomerUser,
         {u"select * from customeruser"_s, u"where customerid=:CustomerID"_s},
         {},
         {},
         {},
         {}},
        {u"tbDriver"_s, &TMainData::tbDriver, {u"select * from driver"_s}, {}, {}, {}, {}},
        {u"tbActiveDriver"_s,
         &TMainData::tbActiveDriver,
         {u"select *, FirstName & ' ' & LastName as FullName"_s, u"from driver"_s,
          u"where Active=True"_s, u"and FirstName & ' ' & LastName <> ' '"_s},
         {},
         {},
         {},
         {}},
        {u"tbDispatchDriver"_s,
         &TMainData::tbDispatchDriver,
         {},
         u"OdbcDM.GetDriverDetails"_s,
         {},
         {},
         {}},
        {u"tbDispatchPending"_s,
         &TMainData::tbDispatchPending,
         {u"SELECT DispatchesToday.*,Customer.CustomerName,"_s,
          u"DispatchesToday.CustomerID & DispatchesToday.JobRef as FullJobRef,"_s,
          u"Driver.FirstName & ' ' & Driver.LastName as DriverName"_s,
          u"FROM (Customer LEFT JOIN DispatchesToday ON Customer.CustomerID = DispatchesToday.CustomerID)"_s,
          u"LEFT JOIN Driver on DispatchesToday.DriverID=Driver.DriverID"_s,
          u"WHERE (DispatchesToday.Cancelled=0"_s,
          u"AND DispatchesToday.TimeIn Is Not Null AND DispatchesToday.Status=0)"_s,
          u"or (DispatchesToday.Cancelled=0 and DispatchesToday.DriverID is null)"_s,
          u"ORDER BY DispatchesToday.JobRef DESC"_s},
         {},
         {},
         u"DispatchesToday"_s,
         {u"JobRef"_s}},
        {u"tbDispatchAllocated"_s,
         &TMainData::tbDispatchAllocated,
         {u"SELECT DISTINCTROW DispatchesToday.*,"_s, u"Customer.CustomerName,"_s,
          u"DispatchesToday.CustomerID & DispatchesToday.JobRef as FullJobRef,"_s,
          u"Driver.FirstName & ' ' & Driver.LastName as DriverName"_s, u"FROM"_s,
          u"(Customer LEFT JOIN DispatchesToday ON Customer.CustomerID ="_s,
          u"DispatchesToday.CustomerID)"_s,
          u"LEFT JOIN Driver on DispatchesToday.DriverID=Driver.DriverID"_s, u"WHERE"_s,
          u"(((DispatchesToday.Cancelled)=0)"_s, u"AND ((DispatchesToday.DriverID) Is Not Null)"_s,
          u"AND ((DispatchesToday.JobAcknowledged)= 0)"_s,
          u"AND ((DispatchesToday.TimeIn) Is Not Null)"_s,
          u"AND ((DispatchesToday.TimeOut) Is Not Null)"_s,
          u"AND ((DispatchesToday.TimeDelivered) Is Null))"_s,
          u"AND (DispatchesToday.Status > 0)"_s, u"ORDER BY DispatchesToday.JobRef DESC"_s},
         {},
         {},
         u"DispatchesToday"_s,
         JobKey},
        {u"tbInProgress"_s,
         &TMainData::tbInProgress,
         {u"SELECT DispatchesToday.*,"_s, u"Customer.CustomerName,"_s,
          u"DispatchesToday.CustomerID & DispatchesToday.JobRef as FullJobRef,"_s,
          u"Driver.FirstName & ' ' & Driver.LastName as DriverName,"_s,
          u"(select first(minutes) from zonetime where zonetime.timeframeid=dispatchestoday.timeframeid)"_s,
          u"as Minutes"_s, u"FROM (Customer LEFT JOIN DispatchesToday ON Customer.CustomerID ="_s,
          u"DispatchesToday.CustomerID)"_s,
          u"LEFT JOIN Driver on DispatchesToday.DriverID=Driver.DriverID"_s,
          u"WHERE (((DispatchesToday.Cancelled)=False)"_s,
          u"AND ((DispatchesToday.DriverID) Is Not Null)"_s,
          u"AND ((DispatchesToday.JobAcknowledged)= True)"_s,
          u"AND ((DispatchesToday.TimeIn) Is Not Null)"_s,
          u"AND ((DispatchesToday.TimeOut) Is Not Null)"_s,
          u"AND ((DispatchesToday.TimeDelivered) Is Null))"_s,
          u"ORDER BY DispatchesToday.JobRef DESC"_s},
         {},
         {},
         u"DispatchesToday"_s,
         JobKey},
        {u"tbCompletedJobs"_s,
         &TMainData::tbCompletedJobs,
         {u"SELECT DispatchesToday.*,"_s, u"Customer.CustomerName,"_s, u"ZoneTime.Minutes,"_s,
          u"DispatchesToday.CustomerID & DispatchesToday.JobRef as FullJobRef,"_s,
          u"Driver.FirstName & ' ' & Driver.LastName as DriverName"_s, u"FROM"_s,
          u"((Customer LEFT JOIN DispatchesToday ON Customer.CustomerID ="_s,
          u"DispatchesToday.CustomerID)"_s,
          u"LEFT JOIN ZoneTime ON DispatchesToday.Zones = ZoneTime.Zones)"_s,
          u"LEFT JOIN Driver on DispatchesToday.DriverID=Driver.DriverID"_s, u"WHERE"_s,
          u"(((DispatchesToday.Cancelled)=False)"_s,
          u"AND ((DispatchesToday.DriverID) Is Not Null)"_s,
          u"AND ((DispatchesToday.JobAcknowledged)= True)"_s,
          u"AND ((DispatchesToday.TimeIn) Is Not Null)"_s,
          u"AND ((DispatchesToday.TimeOut) Is Not Null)"_s,
          u"AND ((DispatchesToday.TimeDelivered) Is Not Null))"_s,
          u"ORDER BY DispatchesToday.JobRef DESC"_s},
         {},
         {},
         u"DispatchesToday"_s,
         JobKey},
        {u"tbDispatchCancelled"_s,
         &TMainData::tbDispatchCancelled,
         {u"SELECT DispatchesToday.*,"_s, u"Customer.CustomerName,"_s,
          u"DispatchesToday.CustomerID & DispatchesToday.JobRef as FullJobRef,"_s,
          u"Driver.FirstName & ' ' & Driver.LastName as DriverName"_s, u"FROM"_s,
          u"(Customer LEFT JOIN DispatchesToday ON Customer.CustomerID ="_s,
          u"DispatchesToday.CustomerID)"_s,
          u"LEFT JOIN Driver on DispatchesToday.DriverID=Driver.DriverID"_s, u"WHERE"_s,
          u"((DispatchesToday.Cancelled) <>0)"_s, u"AND ((DispatchesToday.TimeIn) Is Not Null)"_s,
          u"ORDER BY DispatchesToday.JobRef DESC"_s},
         {},
         {},
         {},
         {}},
        {u"tbRegulars"_s,
         &TMainData::tbRegulars,
         {u"SELECT DispatchesRegular.*"_s, u"FROM DispatchesRegular"_s, u"Order By RegularID"_s},
         {},
         {},
         u"DispatchesRegular"_s,
         {u"RegularID"_s}},
        {u"tbQuickSearch"_s,
         &TMainData::tbQuickSearch,
         {},
         u"OdbcDM.QuickSearch"_s,
         {{u"SearchText"_s, TParamDir::In, TFieldType::Text},
          {u"FindType"_s, TParamDir::In, TFieldType::Text},
          {u"UserName"_s, TParamDir::In, TFieldType::Text}},
         {},
         {}},
        {u"tbGetNextJobRef"_s,
         &TMainData::tbGetNextJobRef,
         {},
         u"OdbcDM.GetNextJobRef"_s,
         {{u"JobRef"_s, TParamDir::Result, TFieldType::Int}},
         {},
         {}},
        {u"tbCustomerInvoice"_s,
         &TMainData::tbCustomerInvoice,
         {u"select * from InvoicesCustomer where CustomerID=:CustomerID"_s,
          u"order by customerinvoice desc"_s},
         {},
         {},
         {},
         {}},
        {u"tbDriverInvoice"_s,
         &TMainData::tbDriverInvoice,
         {u"select * from InvoicesDriver where DriverID=:DriverID"_s,
          u"order by driverinvoice desc"_s},
         {},
         {},
         {},
         {}},
        {u"tbReportNotes"_s,
         &TMainData::tbReportNotes,
         {u"select ItemID,Notes,Filters from rbItem"_s, u"where ItemID=:ItemID"_s},
         {},
         {},
         u"rbItem"_s,
         {u"ItemID"_s}},
    };
    return definitions;
}

// Null and empty text both count as empty, so a cleared DriverID counts whichever way the field
// holds it.
bool IsEmptyText(const TDBField& field)
{
    return field.IsNull() || field.AsString().isEmpty();
}

// A job posted from the pending list is not yet acknowledged or delivered.
void ResetPendingJob(TDBQuery& query)
{
    // Runs on every post from the pending list, whatever was edited, so a pending job never keeps
    // an acknowledgement or delivery time.
    query.FieldByName(u"JobAcknowledged"_s).SetAsBoolean(false);
    query.FieldByName(u"TimeAcknowledged"_s).Clear();
    query.FieldByName(u"JobDelivered"_s).SetAsBoolean(false);
    query.FieldByName(u"TimeDelivered"_s).Clear();
}

// A job whose driver was taken away goes back to pending.
void ResetJobWithoutDriver(TDBQuery& query)
{
    // A row that still has a driver posts as edited.
    if (!IsEmptyText(query.FieldByName(u"DriverID"_s)))
        return;
    // Status 0 and an empty DriverID both match the pending list's where clause, so the job shows
    // there again once that list is refreshed.
    query.FieldByName(u"Status"_s).SetAsInteger(0);
    query.FieldByName(u"JobAcknowledged"_s).SetAsBoolean(false);
    query.FieldByName(u"TimeAcknowledged"_s).Clear();
    query.FieldByName(u"TimeDelivered"_s).Clear();
}

} // namespace

TMainData::TMainData(IUserPrompts& prompts, QObject* parent)
    : QObject(parent)
    , FPrompts(prompts)
{
    // The keep-alive is set before anything can connect. The timer is only set up here;
    // OnDisconnected starts it.
    DBConnection.SetKeepAliveMs(KeepAliveMs);
    Timer1.setInterval(ReconnectIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &TMainData::OnReconnectTimer);
    connect(&DBConnection, &TDBConnection::LoginResult, this, &TMainData::OnLoginResult);
    connect(&DBConnection, &TDBConnection::Disconnected, this, &TMainData::OnDisconnected);
    connect(&DBConnection, &TDBConnection::SocketError, this, &TMainData::OnSocketError);
    connect(&DBConnection, &TDBConnection::Broadcast, this, &TMainData::OnBroadcast);
    connect(&DBConnection, &TDBConnection::Terminate, this, &TMainData::OnTerminate);
    DefineDatasets();
    AddDatasetRules();
}

TMainData::~TMainData() = default;

void TMainData::DefineDatasets()
{
    for (const TDatasetDefinition& definition : Definitions()) {
        // Resolves the table row to this instance's query.
        TDBQuery& query = this->*definition.Member;
        // A server method takes precedence over a statement. tbGeneric has neither, so it gets no
        // statement here.
        if (!definition.ServerMethod.isEmpty())
            query.SetServerMethod(definition.ServerMethod);
        else if (!definition.Sql.isEmpty())
            query.SetSql(definition.Sql);
        for (const TParamDefinition& param : definition.Params)
            query.AddParam(param.Name, param.Dir).SetValue(TValue::Null(param.Type));
        // Datasets without an update table get neither prime fields nor an update method here,
        // which keeps them read only.
        if (!definition.UpdateTable.isEmpty()) {
            query.SetUpdateTable(definition.UpdateTable);
            query.SetPrimeFields(definition.KeyFields);
            query.SetUpdateMethod(TUpdateMethod::AfterPost);
        }
    }
}

void TMainData::AddDatasetRules()
{
    // Assignment replaces any hook set before, so each of these datasets carries one BeforePost
    // rule.
    tbDispatchPending.BeforePost = ResetPendingJob;
    for (TDBQuery* list : {&tbDispatchAllocated, &tbInProgress, &tbCompletedJobs})
        list->BeforePost = ResetJobWithoutDriver;
    for (TDBQuery* exceptions : {&tbZoneException, &tbRateException})
        exceptions->OnPostError = [this](TDBQuery&, const TDBError&) {
            FPrompts.Error(DuplicateValuesMessage);
        };
    // The time frame's name comes with the row for showing; the row stores its id.
    tbTimeFrameException.SetJoinedFields({u"TimeFrame"_s});
    // A text field of size 20 that exists only on the client and is filled in OnCalcFields below.
    tbInProgress.AddCalculatedField(u"DelStatus"_s, TFieldType::Text, 20);
    tbInProgress.OnCalcFields = [this](TDBQuery& query) {
        // Until the dispatch board sets DelStatusRule, the field is left as it is.
        if (DelStatusRule)
            query.FieldByName(u"DelStatus"_s).SetAsString(DelStatusRule(query));
    };
}

TDBQuery* TMainData::Dataset(const QString& name)
{
    // A linear search of the table; an unknown name falls through to null.
    for (const TDatasetDefinition& definition : Definitions()) {
        if (definition.Name == name)
            return &(this->*definition.Member);
    }
    return nullptr;
}

QStringList TMainData::DatasetNames()
{
    QStringList names;
    for (const TDatasetDefinition& definition : Definitions())
        names << definition.Name;
    return names;
}

void TMainData::End()
{
    // Set before anything else so that OnDisconnected and OnReconnectTimer ignore the disconnect
    // that follows the end of the program.
    FEnding = true;
    Timer1.stop();
    if (FHost)
        FHost->EndProgram();
}

void TMainData::OnLoginResult(bool verified)
{
    // Every result counts, a successful one included, and the count is never reset. With
    // MaxLoginAttempts at 3, rejections at the first and second results ask the host to log on
    // again, and a rejection at the third ends the program. After a success, any later rejection
    // ends at once because the count already exceeds the limit.
    ++FLoginAttempts;
    if (FLoginAttempts >= MaxLoginAttempts && !verified) {
        End();
    } else if (verified) {
        Timer1.stop();
        FReconnectTries = 0;
        if (FHost) {
            // Passes false on a verified logon; OnDisconnected passes true when the connection is
            // lost.
            FHost->SetConnectionState(false);
            FHost->ShowMainWindow();
        }
    } else if (FHost) {
        FHost->ConnectAndLogon();
    }
}

void TMainData::OnDisconnected()
{
    if (FEnding)
        return;
    // QTimer::start would restart a running timer, so a second disconnect event leaves the current
    // tick schedule alone.
    if (!Timer1.isActive())
        Timer1.start();
    if (FHost)
        FHost->SetConnectionState(true);
}

// Each tick makes one Activate attempt. At 1000 ms and a limit of 10, ticks one to ten try,
// FReconnectTries reaching 10, and the eleventh tick stops the timer, resets the count and falls
// back to a full logon through the host.
void TMainData::OnReconnectTimer()
{
    // The connection came back, or the program is ending: the timer stops and the count resets so
    // the next loss starts from zero.
    if (FEnding || DBConnection.Active()) {
        Timer1.stop();
        FReconnectTries = 0;
        return;
    }
    // A logon under way owns the connection.
    if (FHost && FHost->Connecting())
        return;
    // Without a host the timer still stops, so reconnecting ends here until the next disconnect
    // starts it again.
    if (FReconnectTries >= ReconnectLimit) {
        Timer1.stop();
        FReconnectTries = 0;
        if (FHost)
            FHost->ConnectAndLogon();
        return;
    }
    ++FReconnectTries;
    DBConnection.Activate();
}

void TMainData::OnSocketError(int code, const QString& text)
{
    // During a logon the disconnect that follows drives the recovery.
    if (FReportingError || (FHost && FHost->Connecting()))
        return;
    FReportingError = true;
    ReportSocketError(code, text);
    if (FHost)
        FHost->ConnectAndLogon();
    // Cleared only after ConnectAndLogon returns, so socket errors raised during that call are
    // ignored as well.
    FReportingError = false;
}

void TMainData::ReportSocketError(int code, const QString& text)
{
    // Waiting or retrying would not help: the user must be told why.
    if (code == TDBConnection::ErrorCertificate) {
        FPrompts.Error(u"Error %1: %2"_s.arg(QString::number(code), text));
        return;
    }
    // Only a refused connection gets its own wording. For every error except a certificate error,
    // the socket's text is replaced by the host and port, giving "Error <code>: Connection
    // refused. Verify that a server is available at <host> on Port: <port>".
    const QString where =
        code == TDBConnection::ErrorConnectionRefused
            ? u"Connection refused. Verify that a server is available at %1 on Port: %2"_s
            : u"Error connecting to server. Verify that a server is available at %1 on Port: %2"_s;
    const QString description =
        where.arg(DBConnection.Host(), QString::number(DBConnection.Port()));
    FPrompts.Error(u"Error %1: %2"_s.arg(QString::number(code), description));
}

void TMainData::OnBroadcast(const QString& text)
{
    // The match is exact and case-sensitive, so "error1" would still be shown to the user.
    if (!SilentBroadcasts.contains(text, Qt::CaseSensitive))
        FPrompts.Information(text);
}

void TMainData::OnTerminate(const QString& text, bool*)
{
    // Left unhandled: the connection closes after this, and the program ends.
    FPrompts.Information(text);
    End();
}
