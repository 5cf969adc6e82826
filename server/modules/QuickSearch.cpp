/*
 * Answers the QuickSearch method. The constructor reads the search text, the find type and the
 * limit, and settles whose customers may be seen. Run picks a finder by FindType, compared without
 * case. Each finder builds its SQL from shared fragments (a contains filter, a rank of how well a
 * row matches, an optional user restriction), binds named parameters through BindCommon and
 * BindLimit, and types the rows through ModuleSql::FetchAs. Job answers are reversed before they
 * are returned.
 */
#include "server/modules/QuickSearch.h"

#include "server/core/CallContext.h"
#include "server/core/ClientSession.h"
#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/modules/ModuleSql.h"
#include "server/schema/Schema.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {
// Built once and shared. The fixed types and widths give a customer answer its shape even when no
// rows match.
const QList<TColumn>& CustomerColumns()
{
    static const QList<TColumn> columns = {{u"CustomerID"_s, TFieldType::Text, 10},
                                           {u"CustomerName"_s, TFieldType::Text, 50},
                                           {u"SearchType"_s, TFieldType::Text, 10}};
    return columns;
}

const QList<TColumn>& JobColumns()
{
    // JobRef is typed Small, so FetchAs narrows each job number to 16 bits.
    static const QList<TColumn> columns = {{u"JobRef"_s, TFieldType::Small, 0},
                                           {u"DateIn"_s, TFieldType::DateTime, 0},
                                           {u"CustomerID"_s, TFieldType::Text, 10},
                                           {u"CustomerName"_s, TFieldType::Text, 50},
                                           {u"SearchType"_s, TFieldType::Text, 10}};
    return columns;
}

// 0 for the exact id, 1 for an id or name beginning with the text, 2 for the rest.
QString MatchRank(const QString& idColumn, const QString& nameColumn)
{
    // Needs :text and :prefix, which BindCommon binds. Example with text AB: id AB ranks 0, id ABC
    // or name ABBEY ranks 1, name CRAB ranks 2.
    return u"case when %1 = :text collate nocase then 0"
           " when %1 like :prefix escape '\\' or %2 like :prefix escape '\\' then 1"
           " else 2 end"_s.arg(idColumn, nameColumn);
}

// The client lists job rows from the last received to the first, so the best match goes
// last.
TResultSet NewestLast(TResultSet jobs)
{
    // The SQL orders the best match first, so reversing the rows puts it last.
    std::reverse(jobs.Rows.begin(), jobs.Rows.end());
    return jobs;
}

QString Contains(const QString& idColumn, const QString& nameColumn)
{
    // Needs :contains. A text found in either column keeps the row.
    return u"(%1 like :contains escape '\\' or %2 like :contains escape '\\')"_s.arg(idColumn,
                                                                                     nameColumn);
}
} // namespace

TQuickSearch::TQuickSearch(TCallContext& context)
    : FContext(context)
    , FText(context.Named(u"SearchText"_s).AsString().trimmed())
    , FFindType(context.Named(u"FindType"_s).AsString().trimmed())
    , FLimit(context.Server().Config().QuickSearchLimit)
{
    // Decided once here. UserCondition and BindCommon read FUser in every finder.
    FUser = EffectiveUser();
}

// A caller may name another user only as an administrator; otherwise naming anyone
// restricts him to his own customers, so he cannot widen his view.
QString TQuickSearch::EffectiveUser() const
{
    const QString named = FContext.Named(u"UserName"_s).AsString().trimmed();
    const QString caller = FContext.Session().UserName();
    // Whoever sees only his groups' customers gets those, named or not.
    if (!FContext.Session().Rights().SeesAllCustomers())
        return caller;
    // An empty name lifts the restriction, but only for callers who see all customers.
    if (named.isEmpty())
        return {};
    // Naming oneself (in any case) or belonging to the admin group lets the named user through.
    // Otherwise the caller's own name replaces it, and the swap is logged.
    if (named.compare(caller, Qt::CaseInsensitive) == 0 ||
        FContext.Server().UserInGroup(caller, Schema::AdminName))
        return named;
    ServerLog::Info(u"QuickSearch: %1 named the user %2; answering with the customers of %1"_s.arg(
        caller, named));
    return caller;
}

QString TQuickSearch::UserCondition(const QString& customerColumn) const
{
    // Without a user there is no extra condition. The text begins with " and", so it must follow a
    // where clause. The customer id is compared without case against the customers of the user's
    // groups.
    if (FUser.isEmpty())
        return {};
    return u" and %1 collate nocase in (select cu.CustomerID from CustomerUser cu"
           " inner join sysusergroup ug on cu.UserGroup = ug.groupname"
           " where ug.username = :user)"_s.arg(customerColumn);
}

void TQuickSearch::BindCommon(TStatement& statement, bool byText) const
{
    // The text parameters are bound only when the finder's SQL names them. The prefix and contains
    // patterns use the escaped text, so a % or _ the user types matches only itself. Example: text
    // 10% binds prefix 10\%%.
    if (byText) {
        const QString escaped = ModuleSql::LikeEscaped(FText);
        statement.Bind(u"text"_s, TValue::Text(FText));
        statement.Bind(u"prefix"_s, TValue::Text(escaped + u'%'));
        statement.Bind(u"contains"_s, TValue::Text(u'%' + escaped + u'%'));
    }
    // Bound only when UserCondition added :user to the SQL.
    if (!FUser.isEmpty())
        statement.Bind(u"user"_s, TValue::Text(FUser));
}

void TQuickSearch::BindLimit(TStatement& statement) const
{
    // A limit of 0 or less binds -1 instead of itself. FindJobsByCustomer treats the same case as
    // no bound.
    statement.Bind(u"limit"_s, TValue::Int(FLimit > 0 ? FLimit : -1));
}

void TQuickSearch::Run()
{
    using TFinder = TResultSet (TQuickSearch::*)() const;
    static const QList<std::pair<QString, TFinder>> finders = {
        {u"JobRef"_s, &TQuickSearch::FindJobsByRef},
        {u"JobCustomer"_s, &TQuickSearch::FindJobsByCustomer},
        {u"ActiveCustomer"_s, &TQuickSearch::FindActiveCustomers},
        {u"Customer"_s, &TQuickSearch::FindAllCustomers},
    };
    // The first name that matches without case wins. An unknown type throws rather than answering
    // empty.
    for (const auto& [name, find] : finders) {
        if (FFindType.compare(name, Qt::CaseInsensitive) == 0) {
            FContext.Result() = (this->*find)();
            return;
        }
    }
    throw TDbError(u"Unknown FindType '%1': use JobRef, JobCustomer, ActiveCustomer or "
                   "Customer"_s.arg(FFindType));
}

TResultSet TQuickSearch::FindActiveCustomers() const
{
    return FindCustomers(true);
}

TResultSet TQuickSearch::FindAllCustomers() const
{
    return FindCustomers(false);
}

TResultSet TQuickSearch::FindCustomers(bool activeOnly) const
{
    // Rows are ordered by match rank, then by name, then by id, and at most :limit come back.
    const QString sql = u"select CustomerID, CustomerName, 'Customer' as SearchType from Customer"
                        " where "_s +
                        Contains(u"CustomerID"_s, u"CustomerName"_s) +
                        (activeOnly ? u" and Active <> 0"_s : QString()) +
                        UserCondition(u"CustomerID"_s) + u" order by "_s +
                        MatchRank(u"CustomerID"_s, u"CustomerName"_s) +
                        u", CustomerName, CustomerID limit :limit"_s;
    TStatement statement(FContext.Db(), sql);
    BindCommon(statement, true);
    BindLimit(statement);
    return ModuleSql::FetchAs(statement, CustomerColumns());
}

// Today's and archived jobs with that number, the newest first.
TResultSet TQuickSearch::FindJobsByRef() const
{
    bool isNumber = false;
    const int jobRef = FText.toInt(&isNumber);
    // Text that is not a whole number answers with the job columns and no rows, without running a
    // query.
    if (!isNumber) {
        TResultSet none;
        none.Columns = JobColumns();
        return none;
    }
    // union all keeps a job found in both tables twice. TimeIn is selected in the subquery only to
    // order by it.
    TStatement statement(
        FContext.Db(),
        u"select j.JobRef, j.DateIn, j.CustomerID, c.CustomerName, 'Job' as SearchType"
        " from (select JobRef, DateIn, TimeIn, CustomerID from DispatchesToday"
        " union all select JobRef, DateIn, TimeIn, CustomerID from DispatchesOld) as j"
        " left join Customer c on c.CustomerID = j.CustomerID"
        " where j.JobRef = :jobRef"_s +
            UserCondition(u"j.CustomerID"_s) +
            u" order by j.DateIn desc, j.TimeIn desc, j.JobRef desc limit :limit"_s);
    statement.Bind(u"jobRef"_s, TValue::Int(jobRef));
    BindCommon(statement, false);
    BindLimit(statement);
    return NewestLast(ModuleSql::FetchAs(statement, JobColumns()));
}

// The matching customers in the order of the answer, then each one's newest jobs until the
// limit is reached: every step an index seek, where a scan of the jobs joined to their
// customers took seconds over a large archive. Jobs whose customer id has no Customer row
// are matched by their id, as the join did.
TResultSet TQuickSearch::FindJobsByCustomer() const
{
    // The distinct customer ids of a job table, one index seek each.
    const auto idsOf = [](const QString& table) {
        // Each recursive step asks for the smallest id greater than the last one found, so n
        // distinct ids cost about n seeks. Example: ids A, A, B give A, then B, then null, and the
        // null row ends the chain.
        return u"select min(CustomerID) from %1 union all"
               " select (select min(t.CustomerID) from %1 t where t.CustomerID > ids%1.id)"
               " from ids%1 where ids%1.id is not null"_s.arg(table);
    };
    // m joins the matching customers to job ids that contain the text but have no Customer row.
    // Those ids get a null name and are grouped without case, so A1 and a1 give one row. The user
    // restriction and the rank apply to both kinds.
    const QString keys =
        u"with recursive idsDispatchesToday(id) as ("_s + idsOf(u"DispatchesToday"_s) +
        u"), idsDispatchesOld(id) as ("_s + idsOf(u"DispatchesOld"_s) +
        u"), m(CustomerID, CustomerName) as ("
        " select CustomerID, CustomerName from Customer where "_s +
        Contains(u"CustomerID"_s, u"CustomerName"_s) +
        u" union all select min(o.id), null from (select id from idsDispatchesToday"
        " union select id from idsDispatchesOld) o where o.id like :contains escape '\\'"
        " and not exists (select 1 from Customer c where c.CustomerID = o.id)"
        " group by o.id collate nocase)"
        " select CustomerID, CustomerName from m where 1 = 1"_s +
        UserCondition(u"CustomerID"_s) + u" order by "_s +
        MatchRank(u"CustomerID"_s, u"CustomerName"_s) +
        u", CustomerName collate nocase, CustomerID collate nocase"_s;
    TStatement customers(FContext.Db(), keys);
    BindCommon(customers, true);

    // TimeIn is selected only to order by it.
    TStatement jobs(FContext.Db(),
                    u"select JobRef, DateIn, CustomerID, cast(:name as text), 'Job', TimeIn"
                    " from DispatchesToday where CustomerID = :id union all"
                    " select JobRef, DateIn, CustomerID, :name, 'Job', TimeIn from DispatchesOld"
                    " where CustomerID = :id order by 2 desc, 6 desc, 1 desc limit :limit"_s);
    TResultSet result;
    result.Columns = JobColumns();
    // With no configured limit, int max bounds both the loop and each fetch.
    const int limit = FLimit > 0 ? FLimit : std::numeric_limits<int>::max();
    // Customers are stepped only while room is left, and each fetch asks for the remaining count.
    // Example: with limit 10, a first customer with 7 jobs leaves 3 for the second, and the loop
    // stops at 10.
    while (result.Rows.size() < limit && customers.Step()) {
        jobs.Reset();
        jobs.Bind(u"id"_s, customers.Value(0, TFieldType::Text));
        jobs.Bind(u"name"_s, customers.Value(1, TFieldType::Text));
        jobs.Bind(u"limit"_s, TValue::Int(limit - static_cast<int>(result.Rows.size())));
        result.Rows.append(ModuleSql::FetchAs(jobs, JobColumns()).Rows);
    }
    return NewestLast(std::move(result));
}
