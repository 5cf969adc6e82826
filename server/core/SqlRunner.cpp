/*
 * Runs what clients send under the session's rights: Jet SQL through Execute, and posted row
 * changes through Post. Execute translates the Jet text for SQLite or PostgreSQL, refuses
 * forbidden statement kinds and, on SQLite, prepares under TClientStatementGuard. It then binds
 * the parameters, opens a transaction only for a write made outside one, hands the statement to a
 * callback, and rewords any TDbError for the user. RunFrame, RunBatch and Fetch differ only in
 * that callback. Post builds its insert, update or delete from the table's stored columns, checks
 * which customers the row belongs to, and uses the old values to detect a row changed by another
 * user.
 */
#include "server/core/SqlRunner.h"

#include "server/core/ClientRoles.h"
#include "server/core/CustomerVisibility.h"
#include "server/core/SecurityTables.h"
#include "server/core/SessionRights.h"
#include "server/core/StatementClock.h"
#include "server/core/StatementKinds.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/jet/JetTranslator.h"

#include <QHash>
#include <QRegularExpression>
#include <memory>
#include <optional>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

// Only the SQLite primary-key or unique constraint codes and the busy codes get Jet-like wording,
// with the engine's message kept in parentheses; every other code passes the message through
// unchanged.
QString ClientMessage(const QString& message, int sqliteCode)
{
    switch (sqliteCode) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return u"The changes you requested to the table were not successful because they would "
               "create duplicate values in the index, primary key, or relationship. (%1)"_s.arg(
                   message);
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
        return u"The database is busy; try again. (%1)"_s.arg(message);
    default:
        return message;
    }
}

namespace {
// Keeps the original code, so callers can still tell a busy or constraint failure apart.
[[noreturn]] void Rethrow(const TDbError& error)
{
    throw TDbError(ClientMessage(error.Message(), error.Code()), error.Code());
}

const QString ChangedByOtherUser =
    u"This entry was changed by another user. Reload it to see the changes."_s;

// On SQLite the authorizer watches the statement while it is prepared; on PostgreSQL the
// statement runs under the session's role (TClientRoleScope), which refuses it when it runs.
std::unique_ptr<TStatement> PrepareClientStatement(TDatabase& db, const QString& sql,
                                                   const TSessionRights& rights,
                                                   TClientStatementGuard::TSource source)
{
    // PostgreSQL prepares plainly; refusals there come from the role when the statement runs.
    if (!db.IsSqlite())
        return std::make_unique<TStatement>(db, sql);
    // The guard lives only for this function, so the authorizer watches the prepare and nothing
    // after it.
    TClientStatementGuard guard(db, rights, source);
    std::unique_ptr<TStatement> statement;
    try {
        statement = std::make_unique<TStatement>(db, sql);
    } catch (const TDbError& error) {
        // A prepare that failed because the authorizer refused is reported with the guard's reason
        // rather than the engine's own error.
        if (!guard.Refusal().isEmpty())
            throw TDbError(guard.Refusal());
        Rethrow(error);
    }
    // Even a statement that prepared is refused by its kind, checked on the prepared handle.
    const QString refusal = StatementKinds::PreparedRefusal(statement->Handle());
    if (!refusal.isEmpty())
        throw TDbError(refusal);
    return statement;
}

// The refusal of a failed statement run under a role, else the failure in a user's words.
[[noreturn]] void RethrowRefused(const TDbError& error, const TClientRoleScope& role,
                                 const QStringList& tables,
                                 std::optional<TableRights::TWrite> write)
{
    // Tries the wordings in order: the role's refusal, then PostgreSQL's missing-name message,
    // then a timeout, and finally the generic client wording.
    if (const QString refusal = role.Refusal(error, tables, write); !refusal.isEmpty())
        throw TDbError(refusal);
    // PostgreSQL names a missing table or column in lower case and other words.
    static const QRegularExpression missing(u"^(relation|column) \"([^\"]+)\" does not exist$"_s);
    // `relation "customers" does not exist`, with "Customers" among the statement's tables,
    // becomes "no such table: Customers", spelled as the client wrote it.
    if (const auto found = missing.match(error.Message()); found.hasMatch()) {
        QString name = found.captured(2);
        for (const QString& table : tables)
            if (table.compare(name, Qt::CaseInsensitive) == 0)
                name = table;
        throw TDbError(
            (found.captured(1) == u"relation" ? u"no such table: "_s : u"no such column: "_s) +
                name,
            error.Code());
    }
    // An interrupt only counts as the time limit when a statement clock is running; the clock
    // records the timeout and supplies the message.
    if (error.Code() == SQLITE_INTERRUPT) {
        if (TStatementClock* clock = TStatementClock::Current()) {
            clock->NoteTimeout();
            throw TDbError(clock->Message(), error.Code());
        }
    }
    Rethrow(error);
}

// Maps only the three write kinds; any other kind gives nullopt, so a refusal is then worded
// without a write right.
std::optional<TableRights::TWrite> WriteOf(TJetStatement::TKind kind)
{
    switch (kind) {
    case TJetStatement::TKind::Insert:
        return TableRights::TWrite::Insert;
    case TJetStatement::TKind::Update:
        return TableRights::TWrite::Update;
    case TJetStatement::TKind::Delete:
        return TableRights::TWrite::Delete;
    default:
        return std::nullopt;
    }
}

// Unnamed placeholders take the list's entries in order, while named ones are looked up by name.
// Every placeholder is tried before failing. Three unnamed placeholders and one parameter give
// "Too few parameters. Expected 2.", counting only the missing ones.
void BindClientParams(TStatement& statement, const TParamList& params)
{
    int missing = 0;
    int positional = 0;
    for (int i = 1; i <= statement.ParameterCount(); ++i) {
        const QString name = statement.ParameterName(i);
        const TParam* param = nullptr;
        if (name.isEmpty())
            param = positional < params.size() ? &params[positional++] : nullptr;
        else
            param = FindParam(params, name);
        if (!param) {
            ++missing;
            continue;
        }
        statement.Bind(i, param->Value);
    }
    if (missing > 0)
        throw TDbError(u"Too few parameters. Expected %1."_s.arg(missing));
}

// One column of a table as the schema declares it.
struct TTableColumn {
    QString Name;
    QString Sql; // quoted as the store keeps it
    bool NotNull = false;
    QString Default;
    bool IsYesNo = false; // BIT: any value but 0 is True, as in Jet
};

struct TTableInfo {
    QString Name;
    QString Sql;                          // quoted as the store keeps it
    QString Is;                           // the store's comparison that takes Null as a value
    QHash<QString, TTableColumn> Columns; // key: lower-case name
};

// Doubles any embedded quote: a"b becomes "a""b".
QString Quoted(const QString& identifier)
{
    QString text = identifier;
    return u'"' + text.replace(u'"', u"\"\""_s) + u'"';
}

// On SQLite the stored spelling is found case-insensitively, and Name stays empty when no table
// matches. The write-protection check runs on the requested name before existence is checked.
// Names starting with kivo_ are treated as absent, and on PostgreSQL the quoted name is
// lower-cased.
TTableInfo LoadTable(TDatabase& db, const QString& requested)
{
    TTableInfo info;
    if (db.IsSqlite()) {
        TStatement find(db, u"select name from sqlite_master where type='table' and name=? "
                            "collate nocase"_s);
        find.Bind(1, TValue::Text(requested));
        if (find.Step())
            info.Name = find.Text(0);
    } else {
        // PostgreSQL keeps the names in lower case; the request's spelling names the table.
        info.Name = requested;
    }
    if (SecurityTables::IsWriteProtected(requested))
        throw TDbError(SecurityTables::RefusalMessage(info.Name.isEmpty() ? requested : info.Name));
    const QList<TStoreColumn> columns =
        info.Name.isEmpty() || requested.startsWith(u"kivo_"_s, Qt::CaseInsensitive)
            ? QList<TStoreColumn>()
            : db.Store().Columns(info.Name);
    if (columns.isEmpty())
        throw TDbError(u"The table %1 does not exist"_s.arg(requested));
    info.Sql = Quoted(db.IsSqlite() ? info.Name : info.Name.toLower());
    // The null-safe equality each engine spells differently, used wherever an old value may be
    // Null.
    info.Is = db.IsSqlite() ? u" is "_s : u" is not distinct from "_s;
    for (const TStoreColumn& stored : columns) {
        TTableColumn column{stored.Name, Quoted(stored.Stored), stored.NotNull, stored.Default,
                            stored.DeclaredType.compare(u"BIT"_s, Qt::CaseInsensitive) == 0};
        info.Columns.insert(column.Name.toLower(), column);
    }
    return info;
}

// Column names match case-insensitively through the lower-case key.
const TTableColumn& Column(const TTableInfo& table, const QString& name)
{
    const auto it = table.Columns.constFind(name.toLower());
    if (it == table.Columns.constEnd())
        throw TDbError(u"The field %1 does not exist in table %2"_s.arg(name, table.Name));
    return it.value();
}

// A Null posted to a column that may not hold one takes the column's default, as a Jet
// Yes/No field never holds Null and a new job starts with Status 0.
TValue Stored(const TTableColumn& column, const TValue& value)
{
    if (!value.IsNull() || !column.NotNull || column.Default.isEmpty())
        return value;
    bool isNumber = false;
    const double number = column.Default.toDouble(&isNumber);
    if (isNumber)
        return TValue::Float(number);
    QString text = column.Default;
    if (text.startsWith(u'\'') && text.endsWith(u'\'') && text.size() >= 2)
        text = text.mid(1, text.size() - 2).replace(u"''"_s, u"'"_s);
    return TValue::Text(text);
}

// "where k1=? and k2=?" over the old key values; a Null key matches with "is".
QString KeyCondition(const TTableInfo& table, const TPostRequest& request, TParamList* binds)
{
    if (request.KeyFields.isEmpty())
        throw TDbError(u"No key fields given for table %1"_s.arg(table.Name));
    QStringList parts;
    for (const auto& key : request.KeyFields) {
        const TTableColumn& column = Column(table, key);
        const TParam* old = FindParam(request.OldKey, key);
        if (!old)
            throw TDbError(u"No value given for the key field %1"_s.arg(key));
        parts.append(column.Sql + (old->Value.IsNull() ? table.Is + u'?' : u"=?"_s));
        binds->append(*old);
    }
    return u" where "_s + parts.join(u" and "_s);
}

// " and c1 is ? and c2 is ?" over what the changed columns held when the client read them.
QString UnchangedCondition(const TTableInfo& table, const TPostRequest& request, TParamList* binds)
{
    QString condition;
    for (const auto& old : request.OldValues) {
        const TTableColumn& column = Column(table, old.Name);
        // A Yes/No field read as True may hold 1 as well as -1.
        condition += column.IsYesNo ? u" and (%1 <> 0)%2(? <> 0)"_s.arg(column.Sql, table.Is)
                                    : u" and "_s + column.Sql + table.Is + u'?';
        binds->append(TParam{column.Name, Stored(column, old.Value), TParamDir::In});
    }
    return condition;
}

// The column of the row the post's old key values name; Step tells whether there is one.
std::unique_ptr<TStatement> KeyedRow(TDatabase& db, const TTableInfo& table,
                                     const TPostRequest& request, const QString& column)
{
    TParamList binds;
    auto find = std::make_unique<TStatement>(db, u"select %1 from %2"_s.arg(column, table.Sql) +
                                                     KeyCondition(table, request, &binds));
    for (int i = 0; i < binds.size(); ++i)
        find->Bind(i + 1, binds[i].Value);
    return find;
}

// The customer a posted row belongs to now (update, delete) and after the post (insert,
// update) must both be one of the user's.
void CheckCustomerVisible(TDatabase& db, const TSessionRights& rights, const TTableInfo& table,
                          const TPostRequest& request)
{
    // Nothing is checked for a user who sees every customer, or for a table that holds no
    // customers.
    if (rights.SeesAllCustomers() || !CustomerVisibility::IsCustomerTable(table.Name))
        return;
    QStringList customers;
    // For update and delete the row's current customer is read; a missing row adds nothing, and a
    // Null customer is checked as an empty string.
    if (request.Op != u"insert") {
        const auto row = KeyedRow(db, table, request, u"CustomerID"_s);
        if (row->Step())
            customers.append(row->IsNull(0) ? QString() : row->Text(0));
    }
    if (const TParam* written = FindParam(request.Values, u"CustomerID"_s))
        customers.append(written->Value.AsString());
    for (const QString& customer : customers) {
        if (!CustomerVisibility::Visible(db, rights.UserName(), customer))
            throw TDbError(u"You may see only the customers of your groups; the customer '%1' "
                           "is not one of them."_s.arg(customer));
    }
}

// The binds are built in placeholder order: for an update the SET values first, then the keys,
// then the old values.
qint64 RunPost(TDatabase& db, const TSessionRights& rights, const TTableInfo& table,
               const TPostRequest& request)
{
    QString sql;
    TParamList binds;
    if (request.Op == u"insert") {
        QStringList names;
        for (const auto& value : request.Values) {
            const TTableColumn& column = Column(table, value.Name);
            names.append(column.Sql);
            binds.append(TParam{column.Name, Stored(column, value.Value), TParamDir::In});
        }
        // An insert with no values fills every column from its defaults.
        if (names.isEmpty())
            sql = u"insert into %1 default values"_s.arg(table.Sql);
        else
            sql = u"insert into %1 (%2) values (%3)"_s.arg(
                table.Sql, names.join(u','), QStringList(names.size(), u"?"_s).join(u','));
    } else if (request.Op == u"update") {
        QStringList sets;
        for (const auto& value : request.Values) {
            const TTableColumn& column = Column(table, value.Name);
            sets.append(column.Sql + u"=?"_s);
            binds.append(TParam{column.Name, Stored(column, value.Value), TParamDir::In});
        }
        // An update with no values changes nothing and reports 0 without running SQL.
        if (sets.isEmpty())
            return 0;
        sql = u"update %1 set %2"_s.arg(table.Sql, sets.join(u','));
        sql += KeyCondition(table, request, &binds);
        sql += UnchangedCondition(table, request, &binds);
    } else if (request.Op == u"delete") {
        sql = u"delete from %1"_s.arg(table.Sql) + KeyCondition(table, request, &binds);
    } else {
        throw TDbError(u"Unknown post operation %1"_s.arg(request.Op));
    }
    const auto statement =
        PrepareClientStatement(db, sql, rights, TClientStatementGuard::TSource::PostedRow);
    for (int i = 0; i < binds.size(); ++i)
        statement->Bind(i + 1, binds[i].Value);
    qint64 changed = 0;
    {
        // The role applies only while the statement runs, so the checks after it run without it.
        const TClientRoleScope role(db, rights, TClientStatementGuard::TSource::PostedRow);
        try {
            changed = statement->Execute();
        } catch (const TDbError& error) {
            // Post words the other failures for the user.
            const QString refusal =
                role.Refusal(error, {table.Name},
                             request.Op == u"insert"   ? TableRights::TWrite::Insert
                             : request.Op == u"update" ? TableRights::TWrite::Update
                                                       : TableRights::TWrite::Delete);
            if (!refusal.isEmpty())
                throw TDbError(refusal);
            throw;
        }
    }
    // An insert returns whatever count it got; an update or delete is expected to touch exactly
    // one row.
    if (request.Op == u"insert" || changed == 1)
        return changed;
    if (changed > 1)
        throw TDbError(u"The key fields %1 do not identify a single row of %2"_s.arg(
            request.KeyFields.join(u", "_s), table.Name));
    // Zero rows changed: if the key still finds the row, the old values no longer matched, so
    // another user changed it. A delete, or an update whose key finds nothing, gets the not-found
    // message.
    if (request.Op == u"update" && KeyedRow(db, table, request, u"1"_s)->Step())
        throw TDbError(ChangedByOtherUser);
    throw TDbError(u"The row to change was not found in %1; another user may have "
                   "changed or deleted it"_s.arg(table.Name));
}
// The result's columns as Jet names them.
void NameColumns(const TStatement& statement, const TJetStatement& translated,
                 QList<TColumn>& columns)
{
    // When a statement handle exists, it names each column as Jet would; otherwise the translator
    // maps the store's name back.
    for (int i = 0; i < columns.size(); ++i)
        columns[i].Name = statement.Handle() ? JetColumnName(statement.Handle(), i)
                                             : translated.ResultName(columns[i].Name);
}
} // namespace

// Parameters and the Jet text are the client's; fetch receives the prepared, bound statement
// together with whether it writes.
void TSqlRunner::Execute(const QString& jetSql, const TParamList& params,
                         const std::function<void(TStatement&, const TJetStatement&, bool)>& fetch)
{
    const bool sqlite = FDb.IsSqlite();
    TJetStatement translated;
    try {
        // SQLite reads a restricted user's customers through views; PostgreSQL's row
        // policies limit the tables themselves.
        translated =
            TranslateJet(jetSql,
                         FRights.SeesAllCustomers() || !sqlite ? QHash<QString, QString>()
                                                               : CustomerVisibility::Sources(),
                         sqlite ? TJetDialect::Sqlite : TJetDialect::Postgres);
    } catch (const TJetError& error) {
        throw TDbError(error.Message());
    }
    // PostgreSQL has no authorizer, so a forbidden kind is refused from the translated text before
    // it is prepared.
    if (!sqlite) {
        const QString refusal = StatementKinds::KindRefusal(translated.Sql);
        if (!refusal.isEmpty())
            throw TDbError(refusal);
    }
    // SQLite's customer views; PostgreSQL's row policies read the user from the role's scope.
    std::optional<TVisibleScope> visible;
    // The scope gives SQLite's customer views the session's user name for this statement.
    if (sqlite)
        visible.emplace(FDb, FRights.UserName());
    auto statement = PrepareClientStatement(FDb, translated.Sql, FRights,
                                            TClientStatementGuard::TSource::Statement);
    BindClientParams(*statement, params);
    const bool writes = statement->Writes();
    // Taken before a transaction begins, so a role made for it outlives a rollback.
    const TClientRoleScope role(FDb, FRights, TClientStatementGuard::TSource::Statement);
    try {
        std::unique_ptr<TTransaction> transaction;
        // No transaction is opened for a read, or when RunBatch or Post already opened one.
        if (writes && !FDb.InTransaction())
            transaction = std::make_unique<TTransaction>(FDb);
        fetch(*statement, translated, writes);
        if (transaction)
            transaction->Commit();
    } catch (const TDbError& error) {
        // Any failure in the callback or the commit leaves the transaction uncommitted and is
        // reworded through RethrowRefused.
        RethrowRefused(error, role, translated.Tables, WriteOf(translated.Kind));
    }
}

QByteArray TSqlRunner::RunFrame(const QString& jetSql, const TParamList& params, qint64 id)
{
    QByteArray frame;
    Execute(jetSql, params,
            [&](TStatement& statement, const TJetStatement& translated, bool writes) {
                QList<TColumn> columns;
                const QByteArray rows = statement.EncodeRows(&columns);
                NameColumns(statement, translated, columns);
                // The changed-row count is sent only for a write; a read sends -1.
                frame = ResultFrame(id, columns, rows, writes ? FDb.Changes() : -1);
            });
    return frame;
}

qint64 TSqlRunner::RunBatch(const QList<std::pair<QString, TParamList>>& statements)
{
    qint64 written = 0;
    // On PostgreSQL the role is made before the batch's transaction begins.
    if (!FDb.IsSqlite())
        ClientRoles::Role(FDb, FRights,
                          TClientStatementGuard::TSource::Statement); // made outside it
    // The whole batch runs in one transaction, so Execute opens none of its own. Write counts add
    // up, and reads are fetched and dropped. The first failure ends the batch before the commit.
    TTransaction transaction(FDb);
    for (const auto& [sql, params] : statements)
        Execute(sql, params, [&](TStatement& statement, const TJetStatement&, bool writes) {
            if (writes)
                written += statement.Execute();
            else
                statement.FetchAll();
        });
    transaction.Commit();
    return written;
}

TResultSet TSqlRunner::Fetch(const QString& jetSql, const TParamList& params)
{
    TResultSet result;
    Execute(jetSql, params,
            [&](TStatement& statement, const TJetStatement& translated, bool writes) {
                // A write is refused here, after Execute has prepared and bound it but before it
                // runs.
                if (writes)
                    throw TDbError(u"Only a statement that reads rows can be run here"_s);
                result = statement.FetchAll();
                NameColumns(statement, translated, result.Columns);
            });
    return result;
}

TResultSet TSqlRunner::Post(const TPostRequest& request)
{
    // The table is loaded before the transaction, so an unknown table or field fails without
    // opening one.
    const TTableInfo table = LoadTable(FDb, request.Table);
    if (!FDb.IsSqlite())
        ClientRoles::Role(FDb, FRights,
                          TClientStatementGuard::TSource::PostedRow); // made outside it
    // The customer check, the write and its verification run in one explicit transaction. A
    // failure rolls it back only if it is still open, then rethrows in the client's words.
    FDb.ExecScript(u"BEGIN TRANSACTION"_s);
    TResultSet result;
    try {
        CheckCustomerVisible(FDb, FRights, table, request);
        result.RowsAffected = RunPost(FDb, FRights, table, request);
        FDb.ExecScript(u"COMMIT"_s);
    } catch (const TDbError& error) {
        if (FDb.InTransaction())
            FDb.ExecScript(u"ROLLBACK"_s);
        Rethrow(error);
    }
    return result;
}
