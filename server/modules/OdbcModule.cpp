/*
 * Implements the OdbcDM server methods. Each handler reads the call context, queries the context's
 * database, and writes a result set or an out value back into the context. RegisterOdbcModule adds
 * all seven handlers under the module name OdbcDM. QuickSearch hands its whole call to
 * TQuickSearch, and the three report-builder lists are plain ordered selects.
 */
#include "server/modules/OdbcModule.h"

#include "protocol/DateNumber.h"
#include "server/core/CallContext.h"
#include "server/core/Server.h"
#include "server/db/Statement.h"
#include "server/modules/JobRefs.h"
#include "server/modules/ModuleSql.h"
#include "server/modules/QuickSearch.h"
#include "server/modules/ZoneMatrix.h"

using namespace Qt::Literals::StringLiterals;

namespace {
void QuickSearch(TCallContext& context)
{
    TQuickSearch(context).Run();
}

void GetNextJobRef(TCallContext& context)
{
    // Today's day number decides which archived jobs still block a number. The number comes back
    // as the JobRef out value, not as rows.
    const int jobRef = JobRefs::Next(context.Db(), DateNumber::FromDate(QDate::currentDate()));
    context.SetOut(u"JobRef"_s, TValue::Int(jobRef));
}

void GetZones(TCallContext& context)
{
    context.Result() = TZoneMatrix::Load(context.Db()).ToResult();
}

// The client joins first and last name the way Jet's & does: a missing half counts as empty.
void GetDriverDetails(TCallContext& context)
{
    // The sort uses the same joined name without case, and DriverID breaks ties between equal
    // names. Only drivers with Active set appear.
    TStatement drivers(context.Db(),
                       u"select DriverID, coalesce(FirstName, '') || ' ' || coalesce(LastName, '')"
                       " as DriverName from Driver where Active <> 0"
                       " order by lower(coalesce(FirstName, '') || ' ' || coalesce(LastName, '')),"
                       " DriverID"_s);
    // The columns are typed here, so an empty driver list still answers with both columns.
    context.Result() = ModuleSql::FetchAs(
        drivers, {{u"DriverID"_s, TFieldType::Text, 10}, {u"DriverName"_s, TFieldType::Text, 80}});
}

// Replaces the context's result with every row the statement returns.
void FetchInto(TCallContext& context, const QString& sql)
{
    TStatement statement(context.Db(), sql);
    context.Result() = statement.FetchAll();
}

void GetTableList(TCallContext& context)
{
    FetchInto(context, u"select TableName, TableAlias from rbtable order by TableName"_s);
}

void GetFieldList(TCallContext& context)
{
    FetchInto(context, u"select TableName, FieldName, FieldAlias, DataType, Mandatory, Searchable,"
                       " Selectable, Sortable, AutoSearch from rbfield"
                       " order by TableName, FieldName"_s);
}

void GetJoinList(TCallContext& context)
{
    FetchInto(context, u"select TableName1, TableName2, JoinType, FieldNames1, FieldNames2,"
                       " Operators from rbjoin order by TableName1, TableName2"_s);
}
} // namespace

void RegisterOdbcModule(TServer& server)
{
    // Built once. Any name added to this list becomes callable under OdbcDM.
    static const QList<std::pair<QString, TMethodHandler>> methods = {
        {u"QuickSearch"_s, QuickSearch},   {u"GetNextJobRef"_s, GetNextJobRef},
        {u"GetZones"_s, GetZones},         {u"GetDriverDetails"_s, GetDriverDetails},
        {u"GetTableList"_s, GetTableList}, {u"GetFieldList"_s, GetFieldList},
        {u"GetJoinList"_s, GetJoinList},
    };
    for (const auto& [name, handler] : methods)
        server.Registry().AddMethod(u"OdbcDM"_s, name, handler);
}
