/*
 * Implements the store interface on PostgreSQL through libpq. A TPgConnection opens one connection
 * and registers its cancel handle in a global slot table, so CancelPostgresStatements can
 * interrupt work from a signal handler. It runs scripts and parameterised statements and turns
 * server errors into TDbError with SQLite result codes. Schema setup rewrites SQLite DDL, creates
 * the domains it needs, and records each column's written spelling in a names table that is
 * reloaded at open. A TPgCursor rewrites its statement once and collects bound values as text with
 * type OIDs. It runs on the first Step or column query, inside a savepoint when a transaction is
 * open, and reads cells by the storage class Describe picks for each column.
 */
#include "server/db/PgStore.h"

#include "server/db/DbError.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <cstdlib>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr Oid Int8Oid = 20;
constexpr Oid Float8Oid = 701;
constexpr Oid ByteaOid = 17;
constexpr Oid BoolOid = 16;

// SQLite's result code for a PostgreSQL error, so callers tell failures apart the same way
// on either store.
int ResultCode(const char* sqlState)
{
    // A missing state, when there is no server diagnostic, becomes empty text and so falls through
    // to SQLITE_ERROR.
    const QByteArray state(sqlState ? sqlState : "");
    if (state == "23505")
        return SQLITE_CONSTRAINT_UNIQUE;
    if (state == "23502")
        return SQLITE_CONSTRAINT_NOTNULL;
    if (state == "23503")
        return SQLITE_CONSTRAINT_FOREIGNKEY;
    if (state == "23514")
        return SQLITE_CONSTRAINT_CHECK;
    // This check must follow the specific states above: any remaining state of class 23 gets the
    // generic constraint code.
    if (state.startsWith("23"))
        return SQLITE_CONSTRAINT;
    if (state == "57014")
        return SQLITE_INTERRUPT;
    if (state == "42501")
        return SQLITE_AUTH;
    if (state == "40001" || state == "40P01" || state == "55P03")
        return SQLITE_BUSY;
    if (state.startsWith("08"))
        return SQLITE_IOERR;
    return SQLITE_ERROR;
}

[[noreturn]] void Fail(PGresult* result, PGconn* conn)
{
    QString message;
    int code = SQLITE_ERROR;
    if (result) {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        // The primary field leaves out the detail and hint; the full result message is used only
        // when that field is absent.
        message = QString::fromUtf8(primary ? primary : PQresultErrorMessage(result));
        code = ResultCode(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        PQclear(result);
    }
    // No result, or an empty message, means the failure lay with the connection, so its message is
    // used and reported as an I/O error.
    if (message.isEmpty()) {
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        code = SQLITE_IOERR;
    }
    throw TDbError(message, code);
}

// Installed on each connection so that server notices are dropped rather than printed by libpq's
// default processor.
void IgnoreNotice(void*, const char*) {}

bool IsTransactionControl(const QString& sql)
{
    static const QRegularExpression nonWord(u"\\W"_s);
    // Takes the first word in upper case, so " begin;" gives BEGIN; TPgCursor::Run never wraps
    // such statements in a savepoint.
    const QString first = sql.trimmed().section(nonWord, 0, 0).toUpper();
    return first == u"BEGIN" || first == u"COMMIT" || first == u"END" || first == u"ROLLBACK" ||
           first == u"SAVEPOINT" || first == u"RELEASE" || first == u"START";
}
} // namespace

namespace {
// The cancel handles of the open connections, for a signal handler to use.
std::atomic<PGcancel*> Cancels[256];

// Claims the first empty slot atomically; when all 256 slots are taken the handle is not recorded
// and that connection is not reached by CancelPostgresStatements.
void AddCancel(PGcancel* cancel)
{
    for (auto& slot : Cancels) {
        PGcancel* empty = nullptr;
        if (slot.compare_exchange_strong(empty, cancel))
            return;
    }
}

// Clears only the slot that holds exactly this handle.
void RemoveCancel(PGcancel* cancel)
{
    for (auto& slot : Cancels) {
        PGcancel* held = cancel;
        if (slot.compare_exchange_strong(held, nullptr))
            return;
    }
}
} // namespace

// Reads each slot atomically and sends a cancel request for every registered connection; errors go
// into a stack buffer and are ignored.
void CancelPostgresStatements() noexcept
{
    char error[256];
    for (auto& slot : Cancels)
        if (PGcancel* cancel = slot.load())
            PQcancel(cancel, error, sizeof error);
}

bool IsPostgresAddress(const QString& address)
{
    return address.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           address.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

TPgConnection::TPgConnection(const QString& address)
    : FName(address)
{
    const QUrl url(address);
    // An address carrying a password, in its user part or as a query item, is refused, and the
    // message shows the address with both removed.
    if (!url.password().isEmpty() || QUrlQuery(url).hasQueryItem(u"password"_s))
        throw TDbError(u"Cannot open database %1: give the password in PGPASSWORD or a password "
                       "file (PGPASSFILE), not in the address"_s.arg(
                           url.toString(QUrl::RemovePassword | QUrl::RemoveQuery)));
    // The whole address is passed as dbname with expand_dbname set to 1, so libpq parses it as a
    // connection URI. The client encoding is fixed to UTF8 to match the toUtf8 and fromUtf8
    // conversions used throughout.
    const QByteArray dbname = address.toUtf8();
    const char* keys[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* values[] = {dbname.constData(), "UTF8", "kivo-server", nullptr};
    FConn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(FConn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(FConn)).trimmed();
        // The failed connection object is freed before throwing, and FConn is cleared.
        PQfinish(FConn);
        FConn = nullptr;
        throw TDbError(u"Cannot open database %1: %2"_s.arg(address, message), SQLITE_CANTOPEN);
    }
    PQsetNoticeProcessor(FConn, &IgnoreNotice, nullptr);
    // PQgetCancel can return null; such a connection is simply not registered for cancelling.
    FCancel = PQgetCancel(FConn);
    if (FCancel)
        AddCancel(FCancel);
    // Runs queries, so it must come after the connection is fully set up.
    LoadNames();
}

TPgConnection::~TPgConnection()
{
    if (FCancel) {
        RemoveCancel(FCancel);
        PQfreeCancel(FCancel);
    }
    PQfinish(FConn);
}

PGresult* TPgConnection::Run(const QByteArray& sql, const QList<QByteArray>& values,
                             const QList<bool>& nulls, const QList<unsigned>& types)
{
    QList<const char*> pointers;
    QList<int> lengths;
    pointers.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A parameter flagged in nulls is sent as a null pointer, and entries past the end of
        // nulls count as not null. Every value is sent as text, because formats is null, so libpq
        // does not use the lengths.
        pointers.append(i < nulls.size() && nulls[i] ? nullptr : values[i].constData());
        lengths.append(static_cast<int>(values[i].size()));
    }
    // An empty types list, or a zero entry in it, leaves that parameter's type for the server to
    // infer.
    PGresult* result =
        PQexecParams(FConn, sql.constData(), static_cast<int>(values.size()),
                     types.isEmpty() ? nullptr : reinterpret_cast<const Oid*>(types.constData()),
                     pointers.constData(), lengths.constData(), nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    // An empty query counts as success. On failure Fail frees the result and throws, so the caller
    // receives a result only on success and must PQclear it.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        Fail(result, FConn);
    return result;
}

std::unique_ptr<TStoreCursor> TPgConnection::Prepare(const QString& sql)
{
    return std::make_unique<TPgCursor>(*this, sql);
}

void TPgConnection::ExecScript(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    // PQexec takes several semicolon-separated statements in one call, which the schema and
    // savepoint scripts rely on.
    PGresult* result = PQexec(FConn, text.constData());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        Fail(result, FConn);
    PQclear(result);
}

void TPgConnection::ExecSchema(const QString& sql)
{
    QStringList domains;
    const QString statements = PgDialect::Schema(sql, &domains);
    // citext is a trusted extension: the database's owner may create it.
    // The statements' "collate nocase" has nothing left to do on citext but must be known.
    ExecScript(u"CREATE EXTENSION IF NOT EXISTS citext;"
               " CREATE COLLATION IF NOT EXISTS nocase FROM \"C\";"
               " CREATE TABLE IF NOT EXISTS kivo_names (tbl text NOT NULL, name text NOT NULL,"
               " PRIMARY KEY (tbl, name))"_s);
    // Each domain is looked up in the current schema and created only when absent, so running the
    // same schema again does not fail here.
    for (const QString& domain : domains) {
        PGresult* found = Run("SELECT 1 FROM pg_type WHERE typname = $1"
                              " AND typnamespace = current_schema()::regnamespace",
                              {domain.toUtf8()});
        const bool exists = PQntuples(found) > 0;
        PQclear(found);
        if (!exists)
            ExecScript(u"CREATE DOMAIN \"%1\" AS %2"_s.arg(domain, PgDialect::DomainBase(domain)));
    }
    // Runs after the domains exist, since the rewritten statements refer to them.
    ExecScript(statements);
    for (const PgDialect::TSchemaName& name : PgDialect::SchemaNames(sql)) {
        // Table names are stored in lower case, the form PostgreSQL gives unquoted names, while
        // the column spelling is kept as written. ON CONFLICT DO NOTHING keeps a rerun from
        // failing on the primary key.
        PQclear(Run("INSERT INTO kivo_names (tbl, name) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                    {name.Table.toLower().toUtf8(), name.Column.toUtf8()}));
        AddName(name.Table.toLower(), name.Column);
    }
}

void TPgConnection::LoadNames()
{
    PGresult* table = Run("SELECT to_regclass('kivo_names') IS NOT NULL", {});
    // to_regclass gives null for a missing table, so a database that has never had its schema set
    // up loads no names.
    const bool exists = PQgetvalue(table, 0, 0)[0] == 't';
    PQclear(table);
    if (!exists)
        return;
    PGresult* names = Run("SELECT tbl, name FROM kivo_names", {});
    for (int row = 0; row < PQntuples(names); ++row)
        AddName(QString::fromUtf8(PQgetvalue(names, row, 0)),
                QString::fromUtf8(PQgetvalue(names, row, 1)));
    PQclear(names);
}

void TPgConnection::AddName(const QString& table, const QString& column)
{
    const QString lower = column.toLower();
    // Each spelling is kept under its table and also under the empty table key. That key keeps
    // only the first spelling seen for a lower-case name, as the fallback for columns whose table
    // is unknown.
    FNames[table].insert(lower, column);
    if (!FNames[QString()].contains(lower))
        FNames[QString()].insert(lower, column);
}

QString TPgConnection::SchemaName(unsigned table, const QString& lowerName)
{
    // Table 0 means the result column has no source table, so only the fallback map is searched.
    // For example, SchemaName(0, "userid") gives the first recorded spelling, such as UserId, or
    // empty when there is none.
    const QString tableName = table == 0 ? QString() : Table(table, 0).Name;
    const auto names = FNames.constFind(tableName);
    if (names != FNames.constEnd())
        if (const auto found = names->constFind(lowerName); found != names->constEnd())
            return *found;
    // An empty answer makes ColumnName keep PostgreSQL's own name.
    return FNames.value(QString()).value(lowerName);
}

QList<TStoreColumn> TPgConnection::Columns(const QString& table)
{
    // Lists the live columns in order with type name, primary-key membership, NOT NULL and default
    // expression; to_regclass($1) gives no rows for an unknown table.
    PGresult* found =
        Run("SELECT a.attname, t.typname, EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid ="
            " a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey)), a.attnotnull,"
            " pg_get_expr(d.adbin, d.adrelid)"
            " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
            " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
            " WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped"
            " ORDER BY a.attnum",
            {table.toUtf8()});
    QList<TStoreColumn> columns;
    for (int row = 0; row < PQntuples(found); ++row) {
        const QString stored = QString::fromUtf8(PQgetvalue(found, row, 0));
        const QString name = FNames.value(table.toLower()).value(stored.toLower());
        // A default reads back with its cast ('x'::citext); SQLite gives it as written.
        static const QRegularExpression cast(uR"(::[\w\s."()]+$)"_s);
        // The stored name is used when no spelling was recorded. The cast pattern strips a
        // trailing cast, so 'x'::citext becomes 'x'.
        columns.append({name.isEmpty() ? stored : name, stored,
                        PgDialect::DeclaredTypeOf(QString::fromUtf8(PQgetvalue(found, row, 1))),
                        PQgetvalue(found, row, 2)[0] == 't', PQgetvalue(found, row, 3)[0] == 't',
                        QString::fromUtf8(PQgetvalue(found, row, 4)).remove(cast)});
    }
    PQclear(found);
    return columns;
}

int TPgConnection::SchemaVersion()
{
    PGresult* table = Run("SELECT to_regclass('kivo_schema') IS NOT NULL", {});
    const bool exists = PQgetvalue(table, 0, 0)[0] == 't';
    PQclear(table);
    if (!exists)
        return 0;
    PGresult* version = Run("SELECT max(version) FROM kivo_schema", {});
    // max over an empty table is null, which is read as version 0.
    const int found = PQgetisnull(version, 0, 0) ? 0 : std::atoi(PQgetvalue(version, 0, 0));
    PQclear(version);
    return found;
}

void TPgConnection::SetSchemaVersion(int version)
{
    // The table is emptied before the insert, so it ends holding the one version given.
    ExecScript(
        u"CREATE TABLE IF NOT EXISTS kivo_schema (version integer NOT NULL);"
        " DELETE FROM kivo_schema; INSERT INTO kivo_schema (version) VALUES (%1)"_s.arg(version));
}

bool TPgConnection::InTransaction() const
{
    // Any status but idle counts, including an active command and a failed transaction block.
    return PQtransactionStatus(FConn) != PQTRANS_IDLE;
}

void TPgConnection::Begin()
{
    ExecScript(u"BEGIN"_s);
}

const TPgConnection::TTable& TPgConnection::Table(unsigned oid, int column)
{
    auto found = FTables.find(oid);
    // The cache is reloaded when the table is unknown or the requested column lies past the cached
    // list, as after a column is added.
    if (found == FTables.end() || column > found->Types.size()) {
        // Dropped columns keep their numbers, so they are listed too.
        PGresult* types =
            Run("SELECT c.relname, t.typname FROM pg_class c JOIN pg_attribute a ON a.attrelid ="
                " c.oid LEFT JOIN pg_type t ON t.oid = a.atttypid WHERE c.oid = $1::oid"
                " AND a.attnum > 0 ORDER BY a.attnum",
                {QByteArray::number(oid)});
        TTable table;
        for (int row = 0; row < PQntuples(types); ++row) {
            // A dropped column has no type row through the LEFT JOIN, so PQgetvalue gives an empty
            // text and its entry is empty; this keeps later column numbers aligned.
            table.Name = QString::fromUtf8(PQgetvalue(types, row, 0));
            table.Types.append(
                PgDialect::DeclaredTypeOf(QString::fromUtf8(PQgetvalue(types, row, 1))));
        }
        PQclear(types);
        // insert replaces any stale entry for the same oid.
        found = FTables.insert(oid, table);
    }
    return *found;
}

QString TPgConnection::DeclaredTypeByName(const QString& lowerName, unsigned type)
{
    if (!FNamedTypesLoaded) {
        // Loaded once per connection; the flag is set before the query, so a failed load is not
        // tried again.
        FNamedTypesLoaded = true;
        // A domain's values arrive as its base type.
        PGresult* columns =
            Run("SELECT a.attname, t.typname, CASE WHEN t.typbasetype = 0 THEN t.oid"
                " ELSE t.typbasetype END FROM pg_attribute a JOIN pg_class c ON c.oid ="
                " a.attrelid JOIN pg_type t ON t.oid = a.atttypid WHERE c.relkind = 'r' AND"
                " c.relnamespace = current_schema()::regnamespace AND a.attnum > 0 AND NOT"
                " a.attisdropped",
                {});
        for (int row = 0; row < PQntuples(columns); ++row) {
            const QString name = QString::fromUtf8(PQgetvalue(columns, row, 0));
            const TNamedType named{
                PgDialect::DeclaredTypeOf(QString::fromUtf8(PQgetvalue(columns, row, 1))),
                static_cast<unsigned>(std::strtoul(PQgetvalue(columns, row, 2), nullptr, 10))};
            // A column name found in several tables with differing types keeps an empty declared
            // type, so an ambiguous name yields no type.
            const auto found = FNamedTypes.constFind(name);
            if (found == FNamedTypes.constEnd())
                FNamedTypes.insert(name, named);
            else if (found->Declared != named.Declared || found->Type != named.Type)
                FNamedTypes[name].Declared.clear();
        }
        PQclear(columns);
    }
    const TNamedType named = FNamedTypes.value(lowerName);
    // The base type must also match the result column's type: a column declared INTEGER and stored
    // with base oid 20 gives INTEGER only when the result column is int8; any mismatch gives
    // empty.
    return named.Type == type ? named.Declared : QString();
}

void TPgConnection::Serialize(const QString& name)
{
    // Waits until the transaction-scoped advisory lock keyed by this name's 32-bit hash is free;
    // the lock is released when the transaction ends.
    PQclear(Run("SELECT pg_advisory_xact_lock(hashtext($1))", {name.toUtf8()}));
}

namespace {
bool TrueResult(pg_result* result)
{
    // True only for exactly one row whose first cell reads t; the result is always cleared.
    const bool yes = PQntuples(result) == 1 && *PQgetvalue(result, 0, 0) == 't';
    PQclear(result);
    return yes;
}
} // namespace

bool TPgConnection::TrySerialize(const QString& name)
{
    // The same lock as Serialize, but it returns false at once instead of waiting.
    return TrueResult(Run("SELECT pg_try_advisory_xact_lock(hashtext($1))", {name.toUtf8()}));
}

// Held names are keyed by a 64-bit hash: they name servers, and a collision would keep a gone
// server's rows alive.
bool TPgConnection::TryHold(const QString& name)
{
    // A session-level lock: it stays held until it is unlocked or the connection closes.
    return TrueResult(Run("SELECT pg_try_advisory_lock(hashtextextended($1, 0))", {name.toUtf8()}));
}

bool TPgConnection::Held(const QString& name)
{
    // If the lock can be taken here, it is released at once and the answer is false; otherwise
    // true. Session locks stack, so a name this connection already holds reads as not held.
    return TrueResult(Run("SELECT CASE WHEN pg_try_advisory_lock(hashtextextended($1, 0))"
                          " THEN NOT pg_advisory_unlock(hashtextextended($1, 0)) ELSE true END",
                          {name.toUtf8()}));
}

void TPgConnection::Listen(const QString& channel)
{
    // LISTEN takes no parameters, so the channel is written as a quoted identifier with any double
    // quotes doubled.
    ExecScript(u"LISTEN \"%1\""_s.arg(QString(channel).replace(u'"', u"\"\""_s)));
}

void TPgConnection::Notify(const QString& channel, const QString& payload)
{
    PQclear(Run("SELECT pg_notify($1, $2)", {channel.toUtf8(), payload.toUtf8()}));
}

// The socket a caller waits on before calling TakeNotices.
int TPgConnection::NoticeSocket() const
{
    return PQsocket(FConn);
}

QList<TStoreNotice> TPgConnection::TakeNotices()
{
    // Reads whatever the server has already sent without waiting; a read failure is reported as an
    // I/O error.
    if (!PQconsumeInput(FConn))
        throw TDbError(QString::fromUtf8(PQerrorMessage(FConn)).trimmed(), SQLITE_IOERR);
    QList<TStoreNotice> notices;
    while (PGnotify* notice = PQnotifies(FConn)) {
        notices.append({QString::fromUtf8(notice->relname), QString::fromUtf8(notice->extra)});
        // Each notification is copied into Qt strings and then freed.
        PQfreemem(notice);
    }
    return notices;
}

QString TPgConnection::DeclaredType(unsigned table, int column)
{
    const TTable& found = Table(table, column);
    // Column numbers start at 1; 0 or a number past the list gives an empty type.
    return column >= 1 && column <= found.Types.size() ? found.Types.at(column - 1) : QString();
}

TPgCursor::TPgCursor(TPgConnection& connection, const QString& sql)
    : FConnection(connection)
    , FText(PgDialect::Rewrite(sql))
    , FSql(FText.Sql.toUtf8())
{
    const qsizetype count = FText.ParameterNames.size();
    FValues.resize(count);
    // Every parameter starts out null and untyped until it is bound.
    FNulls.fill(true, count);
    FTypes.fill(0, count);
}

TPgCursor::~TPgCursor()
{
    PQclear(FResult);
}

QString TPgCursor::ParameterName(int index) const
{
    return index >= 1 && index <= ParameterCount() ? FText.ParameterNames[index - 1] : QString();
}

int TPgCursor::ParameterIndex(const QString& name) const
{
    // An unknown name gives 0, since indexOf returns -1; ? parameters have empty names.
    return static_cast<int>(FText.ParameterNames.indexOf(name)) + 1;
}

void TPgCursor::Bind(int index, const TValue& value)
{
    if (index < 1 || index > ParameterCount())
        throw TDbError(u"column index out of range"_s, SQLITE_RANGE);
    const qsizetype i = index - 1;
    // Binding makes the next Step run the statement again with the new values.
    FRan = false;
    FNulls[i] = value.IsNull();
    FTypes[i] = 0;
    if (value.IsNull())
        return;
    switch (value.Type()) {
    case TFieldType::Small:
    case TFieldType::Int:
    case TFieldType::Bool: // AsInteger gives Jet's -1 for True
        // Integers and bools go as text typed int8, so a bool is sent as whatever integer
        // AsInteger gives.
        FValues[i] = QByteArray::number(value.AsInteger());
        FTypes[i] = Int8Oid;
        break;
    case TFieldType::Float:
    case TFieldType::DateTime:
        // 17 significant digits carry a double through text without loss; DateTime travels as its
        // float value.
        FValues[i] = QByteArray::number(value.AsFloat(), 'g', 17);
        FTypes[i] = Float8Oid;
        break;
    case TFieldType::Blob:
        // Uses the hex bytea input form, \x followed by two hex digits per byte.
        FValues[i] = "\\x" + value.AsBlob().toHex();
        FTypes[i] = ByteaOid;
        break;
    default:
        // Other values keep type 0, leaving the server to infer their type.
        FValues[i] = value.AsString().toUtf8();
        break;
    }
}

void TPgCursor::Reset()
{
    PQclear(FResult);
    FResult = nullptr;
    FRan = false;
    // Clears the bind state but keeps FValues; the null flags mask the old values until they are
    // bound again.
    FNulls.fill(true);
    FTypes.fill(0);
}

void TPgCursor::Run()
{
    PQclear(FResult);
    FResult = nullptr;
    // A failed statement leaves the transaction it ran in as it was, as on SQLite.
    const bool guarded = FConnection.InTransaction() && !IsTransactionControl(FText.Sql);
    if (guarded)
        FConnection.ExecScript(u"SAVEPOINT kivo_statement"_s);
    try {
        FResult = FConnection.Run(FSql, FValues, FNulls, FTypes);
    } catch (const TDbError&) {
        // On failure the transaction is rolled back to before this statement, so it can go on, and
        // the error is rethrown.
        if (guarded)
            FConnection.ExecScript(
                u"ROLLBACK TO SAVEPOINT kivo_statement; RELEASE SAVEPOINT kivo_statement"_s);
        throw;
    }
    if (guarded)
        FConnection.ExecScript(u"RELEASE SAVEPOINT kivo_statement"_s);
    FRan = true;
    // -1 means before the first row; the first Step moves to row 0.
    FRow = -1;
    FRows = PQntuples(FResult);
    const QByteArray status(PQcmdStatus(FResult));
    // Only commands that change data carry a row count: for "INSERT 0 3" PQcmdTuples gives 3. Any
    // other command sets the cursor's count to 0 and leaves the connection's count unchanged.
    if (status.startsWith("INSERT") || status.startsWith("UPDATE") || status.startsWith("DELETE") ||
        status.startsWith("MERGE")) {
        FChanges = std::atoll(PQcmdTuples(FResult));
        FConnection.SetChanges(FChanges);
    } else {
        FChanges = 0;
    }
    Describe();
}

void TPgCursor::Describe()
{
    FStorage.clear();
    for (int i = 0; i < PQnfields(FResult); ++i) {
        // The class comes only from the result type oid. Domain columns arrive with their base
        // type, so a BIT column, based on smallint, reads as Integer.
        switch (PQftype(FResult, i)) {
        case BoolOid:
        case 20: // int8
        case 21: // int2
        case 23: // int4
        case 26: // oid
            FStorage.append(TCellStorage::Integer);
            break;
        case 700:  // float4
        case 701:  // float8
        case 1700: // numeric
            FStorage.append(TCellStorage::Float);
            break;
        case ByteaOid:
            FStorage.append(TCellStorage::Blob);
            break;
        default:
            FStorage.append(TCellStorage::Text);
            break;
        }
    }
}

bool TPgCursor::Step()
{
    if (!FRan)
        Run();
    // FRow stops at FRows, so later Steps keep returning false. With 2 rows, the Steps return true
    // (row 0), true (row 1), then false.
    if (FRow < FRows)
        ++FRow;
    return FRow < FRows;
}

bool TPgCursor::Writes() const
{
    static const QRegularExpression first(u"^\\s*(\\w+)"_s);
    const QString word = first.match(FText.Sql).captured(1).toUpper();
    // Any statement that does not start with a read-only keyword or a transaction command counts
    // as writing, including one that starts with WITH.
    return !(IsTransactionControl(FText.Sql) || word == u"SELECT" || word == u"VALUES" ||
             word == u"SHOW" || word == u"EXPLAIN" || word == u"TABLE");
}

int TPgCursor::ColumnCount() const
{
    // Column queries may run the statement before any Step; const_cast lets these const accessors
    // do so.
    if (!FRan)
        const_cast<TPgCursor*>(this)->Run();
    return PQnfields(FResult);
}

QString TPgCursor::ColumnName(int index) const
{
    if (!FRan)
        const_cast<TPgCursor*>(this)->Run();
    const QString name = QString::fromUtf8(PQfname(FResult, index));
    // PostgreSQL lowers unquoted names, so a name with upper-case letters was quoted in the
    // statement and is kept.
    if (name != name.toLower())
        return name; // quoted
    // Looks first at the statement's own spelling, then at the schema spelling for the source
    // table, then uses PostgreSQL's name. With SELECT UserId the server reports userid, and the
    // statement's spelling gives UserId back.
    if (const auto written = FText.Identifiers.find(name); written != FText.Identifiers.end())
        return *written;
    const QString schemaName = FConnection.SchemaName(PQftable(FResult, index), name);
    return schemaName.isEmpty() ? name : schemaName;
}

QString TPgCursor::DeclaredType(int index) const
{
    if (!FRan)
        const_cast<TPgCursor*>(this)->Run();
    const Oid table = PQftable(FResult, index);
    // A computed column has no source table, so its type is taken from a table column of the same
    // name with a matching base type.
    if (table == InvalidOid)
        return FConnection.DeclaredTypeByName(QString::fromUtf8(PQfname(FResult, index)),
                                              PQftype(FResult, index));
    return FConnection.DeclaredType(table, PQftablecol(FResult, index));
}

TCellStorage TPgCursor::Storage(int index) const
{
    // Null before the first Step, after the last row, and for a null cell.
    if (FRow < 0 || FRow >= FRows || PQgetisnull(FResult, FRow, index))
        return TCellStorage::Null;
    return FStorage[index];
}

qint64 TPgCursor::Int(int index) const
{
    if (Storage(index) == TCellStorage::Null)
        return 0;
    const char* text = PQgetvalue(FResult, FRow, index);
    // A bool arrives as t or f text. Integer storage parses directly; other storage parses as a
    // double and is truncated.
    if (PQftype(FResult, index) == BoolOid)
        return text[0] == 't' ? 1 : 0;
    if (FStorage[index] == TCellStorage::Integer)
        return std::strtoll(text, nullptr, 10);
    return static_cast<qint64>(std::strtod(text, nullptr));
}

double TPgCursor::Float(int index) const
{
    if (Storage(index) == TCellStorage::Null)
        return 0.0;
    const char* text = PQgetvalue(FResult, FRow, index);
    if (PQftype(FResult, index) == BoolOid)
        return text[0] == 't' ? 1.0 : 0.0;
    return std::strtod(text, nullptr);
}

QByteArrayView TPgCursor::Utf8(int index) const
{
    if (FRow < 0 || FRow >= FRows)
        return {};
    // Gives the cell's raw text, which PQgetvalue returns as an empty string for a null cell.
    return {PQgetvalue(FResult, FRow, index), PQgetlength(FResult, FRow, index)};
}

QByteArray TPgCursor::Blob(int index) const
{
    if (Storage(index) == TCellStorage::Null)
        return {};
    // Cells that are not bytea give their text bytes.
    if (FStorage[index] != TCellStorage::Blob)
        return Utf8(index).toByteArray();
    size_t length = 0;
    // Text-format bytea arrives escaped, so it is unescaped into a libpq buffer, copied into the
    // QByteArray, and the buffer freed.
    unsigned char* bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(FResult, FRow, index)), &length);
    QByteArray blob(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
    PQfreemem(bytes);
    return blob;
}
