/*
 * Gives business records a shared way to number new rows and to save one row. NextIdOn runs a
 * max-id select on a query and adds one. NextIdFor runs it on a fresh query, while NextId reuses
 * the record's Query and shows any failure. SaveRow wraps PostRow in a busy scope and turns an
 * exception into an error box and false. PostRow makes the key, opens the row, restores the last
 * read row without its audit columns as the base, writes the columns, stamps the audit columns and
 * posts. The posted values then become the new read row.
 */
#include "client/data/BaseGeneric.h"

#include "client/data/DBConnection.h"
#include "client/data/user/BusyScope.h"
#include "client/data/user/UserPrompts.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace {

// The select comes back as separate lines, with the where clause as a line of its own when a
// condition is given; for example table Orders, field OrderID and condition "Kind=3" give "select
// Max(OrderID) as MaxID from Orders" followed by " where Kind=3".
QStringList NextIdSql(const QString& table, const QString& field, const QString& condition)
{
    QStringList sql = {u"select Max(%1) as MaxID from %2"_s.arg(field, table)};
    if (!condition.isEmpty())
        sql << u" where %1"_s.arg(condition);
    return sql;
}

// Ids start at 1; a table without a positive id starts again there.
int NextIdOn(TDBQuery& query, const QString& table, const QString& field, const QString& condition)
{
    // Closing and clearing first means a query left open, or still holding earlier text, runs only
    // this select.
    query.Close();
    query.ClearSql();
    for (const QString& line : NextIdSql(table, field, condition))
        query.AddSql(line);
    query.Open();
    const TDBField maxId = query.FieldByName(u"MaxID"_s);
    // A null MaxID (no rows, or none matching the condition) and a maximum of 0 or below both give
    // 1; for example MaxID 41 gives 42.
    if (maxId.IsNull() || maxId.AsInteger() <= 0)
        return 1;
    return static_cast<int>(maxId.AsInteger()) + 1;
}

// Every save stamps these; another user's save in between is no conflict.
TParamList WithoutAudit(TParamList values)
{
    // The names are compared case-insensitively, so a value named "datecreated" is removed as
    // well.
    static const QStringList audit = {u"DateCreated"_s, u"WhoCreated"_s, u"DateModified"_s,
                                      u"WhoModified"_s};
    values.removeIf(
        [](const TParam& value) { return audit.contains(value.Name, Qt::CaseInsensitive); });
    return values;
}

} // namespace

int NextIdFor(TDBConnection& connection, const QString& table, const QString& field,
              const QString& condition)
{
    // The query is a local one, so no record's Query or open row is touched, and exceptions pass
    // to the caller.
    TDBQuery query(&connection);
    return NextIdOn(query, table, field, condition);
}

TBaseGeneric::TBaseGeneric(TRecordContext context)
    : FContext(std::move(context))
{}

TBaseGeneric::~TBaseGeneric() = default;

void TBaseGeneric::SetConnection(TDBConnection* connection)
{
    // Query is given the same connection, so the record and its query stay on the one set here.
    Connection = connection;
    Query.SetConnection(connection);
}

void TBaseGeneric::ToScreen() {}

void TBaseGeneric::FromScreen() {}

bool TBaseGeneric::Validate()
{
    return true;
}

bool TBaseGeneric::Load()
{
    return true;
}

bool TBaseGeneric::Save()
{
    return true;
}

void TBaseGeneric::NewRecord()
{
    // Only Mode changes; KeyValues, FReadRow and Query keep what they held.
    Mode = TRecordMode::New;
}

int TBaseGeneric::NextId(const QString& table, const QString& field, const QString& condition)
{
    try {
        // Any std::exception, TDBError included, is shown, and the result falls back to 1, the
        // same number an empty table gives.
        return NextIdOn(Query, table, field, condition);
    } catch (const std::exception& failure) {
        ShowError(failure);
    }
    return 1;
}

bool TBaseGeneric::Open(bool, bool)
{
    return false;
}

QString TBaseGeneric::UserName() const
{
    // UserName in the context is a callable; without one, an empty QString is returned.
    return FContext.UserName ? FContext.UserName() : QString();
}

void TBaseGeneric::StampAudit()
{
    const QDateTime now = QDateTime::currentDateTime();
    // A new row gets both created stamps, and any other mode gets only DateModified.
    if (Mode == TRecordMode::New) {
        Query.FieldByName(u"DateCreated"_s).SetAsDateTime(now);
        Query.FieldByName(u"WhoCreated"_s).SetAsString(UserName());
    } else {
        Query.FieldByName(u"DateModified"_s).SetAsDateTime(now);
    }
}

void TBaseGeneric::ShowError(const QString& message)
{
    FContext.Prompts.Error(message);
}

void TBaseGeneric::ShowError(const std::exception& failure)
{
    // A TDBError shows its own Message(); any other exception shows its what() text read as UTF-8.
    if (const auto* error = dynamic_cast<const TDBError*>(&failure))
        ShowError(error->Message());
    else
        ShowError(QString::fromUtf8(failure.what()));
}

bool TBaseGeneric::SaveRow(bool quoteKey, const std::function<void()>& makeKey,
                           const std::function<void(TDBQuery&)>& writeColumns, bool stampAudit)
{
    // The busy scope lasts until the function returns, so it covers both the post and any error
    // box.
    const TBusyScope busy(Prompts());
    try {
        return PostRow(quoteKey, makeKey, writeColumns, stampAudit);
    } catch (const std::exception& failure) {
        ShowError(failure);
    }
    return false;
}

bool TBaseGeneric::PostRow(bool quoteKey, const std::function<void()>& makeKey,
                           const std::function<void(TDBQuery&)>& writeColumns, bool stampAudit)
{
    // The key is made first because Open finds the row by KeyValues.
    if (makeKey)
        makeKey();
    // By its declaration Open shows its own failure, so false is passed on without a second
    // message.
    if (!Open(true, quoteKey))
        return false;
    // Only a row that was read before gets a base: its read values, minus the audit columns,
    // become what the post compares against, so audit stamps written by another save do not count
    // as a conflict.
    if (Mode != TRecordMode::New && !FReadRow.isEmpty())
        Query.SetReadValues(WithoutAudit(FReadRow));
    writeColumns(Query);
    if (stampAudit)
        StampAudit();
    // If Post throws, Mode and FReadRow keep their old values.
    Query.Post();
    Mode = TRecordMode::Unchanged;
    // The posted row becomes the new base, so the next save compares against what was just
    // written.
    FReadRow = Query.CurrentValues();
    return true;
}

void TBaseGeneric::KeepReadRow()
{
    FReadRow = Query.CurrentValues();
}
