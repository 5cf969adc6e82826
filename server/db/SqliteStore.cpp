/*
 * Implements the store interface on SQLite. A connection opens one database file with fixed
 * settings and hands out cursors. Each cursor compiles one statement on the connection's handle,
 * binds TValue parameters by their field type, steps through rows and reads cells straight from
 * the statement. A cursor borrows the handle but does not own it. Every library failure becomes a
 * TDbError carrying the extended result code, which the connection turns on right after opening.
 */
#include "server/db/SqliteStore.h"

#include "server/db/DbError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Reads the message and extended code of the handle's most recent failure, so it must run before
// any other call on that handle can overwrite them.
[[noreturn]] void FailOn(sqlite3* db)
{
    throw TDbError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}
} // namespace

TSqliteConnection::TSqliteConnection(const QString& fileName)
    : FFileName(fileName)
{
    const QByteArray name = fileName.toUtf8();
    // READWRITE with CREATE makes the file when it does not exist. On failure the library may
    // still return a handle, which holds the message and must be closed.
    const int rc = sqlite3_open_v2(name.constData(), &FDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // With no handle, the message can only come from the result code.
        const QString message =
            FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(FDb);
        FDb = nullptr;
        throw TDbError(u"Cannot open database %1: %2"_s.arg(fileName, message));
    }
    // A locked database is retried for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(FDb, 5000);
    // Extended codes give TDbError a finer code, e.g. SQLITE_CONSTRAINT_UNIQUE rather than
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(FDb, 1);
    // No statement may load code into the server, whatever the library's build default, nor
    // write the schema table directly.
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // WAL keeps every committed transaction across a crash of the process; NORMAL
    // synchronisation is enough for that and spares an fsync per commit.
    try {
        ExecScript(
            u"PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"_s);
    } catch (...) {
        sqlite3_close_v2(FDb);
        throw;
    }
}

TSqliteConnection::~TSqliteConnection()
{
    sqlite3_close_v2(FDb);
}

std::unique_ptr<TStoreCursor> TSqliteConnection::Prepare(const QString& sql)
{
    return std::make_unique<TSqliteCursor>(FDb, sql);
}

// sqlite3_exec runs the statements of the text in order and stops at the first failure; the
// statements before it stay applied.
void TSqliteConnection::ExecScript(const QString& sql)
{
    char* error = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(FDb, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The library allocates the error text, and it must be released with sqlite3_free; a null
        // pointer means no message.
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw TDbError(message, sqlite3_extended_errcode(FDb));
    }
}

QList<TStoreColumn> TSqliteConnection::Columns(const QString& table)
{
    TSqliteCursor info(FDb, u"select name, type, pk, \"notnull\", dflt_value"
                            " from pragma_table_info(?) order by cid"_s);
    info.Bind(1, TValue::Text(table));
    QList<TStoreColumn> columns;
    while (info.Step()) {
        const QString name = QString::fromUtf8(info.Utf8(0));
        columns.append({name, name, QString::fromUtf8(info.Utf8(1)), info.Int(2) > 0,
                        info.Int(3) != 0, QString::fromUtf8(info.Utf8(4))});
    }
    return columns;
}

int TSqliteConnection::SchemaVersion()
{
    TSqliteCursor version(FDb, u"PRAGMA user_version"_s);
    version.Step();
    return static_cast<int>(version.Int(0));
}

void TSqliteConnection::SetSchemaVersion(int version)
{
    ExecScript(u"PRAGMA user_version = %1"_s.arg(version));
}

// Counts the rows of the connection's most recent completed INSERT, UPDATE or DELETE, whichever
// cursor ran it.
qint64 TSqliteConnection::Changes() const
{
    return sqlite3_changes64(FDb);
}

bool TSqliteConnection::InTransaction() const
{
    return sqlite3_get_autocommit(FDb) == 0;
}

// IMMEDIATE takes the write lock at once, so a busy database fails here, after the busy timeout,
// and not at the transaction's first write.
void TSqliteConnection::Begin()
{
    ExecScript(u"BEGIN IMMEDIATE"_s);
}

// prepare_v2 compiles only the first statement; tail points just past it inside text.
TSqliteCursor::TSqliteCursor(sqlite3* db, const QString& sql)
    : FDb(db)
{
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &FStmt, &tail) !=
        SQLITE_OK) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        FailOn(db);
    }
    // Text holding only whitespace or comments compiles to a null statement with SQLITE_OK.
    if (!FStmt)
        throw TDbError(u"The statement is empty"_s);
    const QByteArray rest = QByteArray(tail).trimmed();
    // Only whitespace or a lone semicolon may follow. "select 1; select 2" is refused.
    if (!rest.isEmpty() && rest != ";") {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        throw TDbError(u"Characters found after end of SQL statement."_s);
    }
}

TSqliteCursor::~TSqliteCursor()
{
    sqlite3_finalize(FStmt);
}

void TSqliteCursor::Fail() const
{
    FailOn(FDb);
}

int TSqliteCursor::ParameterCount() const
{
    return sqlite3_bind_parameter_count(FStmt);
}

// SQLite names keep their prefix character, so skipping it turns ":id" into "id"; an anonymous '?'
// has no name and gives empty.
QString TSqliteCursor::ParameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(FStmt, index);
    if (!name)
        return {};
    return QString::fromUtf8(name + 1);
}

// Looks up only the ':' form and returns 0 when no parameter has that name.
int TSqliteCursor::ParameterIndex(const QString& name) const
{
    const QByteArray key = (u':' + name).toUtf8();
    return sqlite3_bind_parameter_index(FStmt, key.constData());
}

void TSqliteCursor::Bind(int index, const TValue& value)
{
    int rc = SQLITE_OK;
    // A null value binds NULL whatever its field type.
    if (value.IsNull()) {
        rc = sqlite3_bind_null(FStmt, index);
    } else {
        switch (value.Type()) {
        case TFieldType::Text:
        case TFieldType::Memo: {
            const QByteArray text = value.AsString().toUtf8();
            // SQLITE_TRANSIENT makes the library copy the bytes, because the QByteArray ends with
            // this case.
            rc = sqlite3_bind_text(FStmt, index, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case TFieldType::Small:
        case TFieldType::Int:
        case TFieldType::Bool: // AsInteger gives Jet's -1 for True
            rc = sqlite3_bind_int64(FStmt, index, value.AsInteger());
            break;
        case TFieldType::Float:
        case TFieldType::DateTime:
            rc = sqlite3_bind_double(FStmt, index, value.AsFloat());
            break;
        case TFieldType::Blob: {
            const QByteArray bytes = value.AsBlob();
            rc = sqlite3_bind_blob64(FStmt, index, bytes.constData(),
                                     static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case TFieldType::Null:
            rc = sqlite3_bind_null(FStmt, index);
            break;
        }
    }
    if (rc != SQLITE_OK)
        Fail();
}

// Resetting rewinds the statement so it can run again. Clearing the bindings sets every parameter
// back to NULL, so no value carries over into the next run.
void TSqliteCursor::Reset()
{
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

bool TSqliteCursor::Step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code, such as SQLITE_BUSY after the timeout or a constraint violation, throws.
    Fail();
}

qint64 TSqliteCursor::Changes() const
{
    return sqlite3_changes64(FDb);
}

bool TSqliteCursor::Writes() const
{
    return !sqlite3_stmt_readonly(FStmt);
}

int TSqliteCursor::ColumnCount() const
{
    return sqlite3_column_count(FStmt);
}

QString TSqliteCursor::ColumnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(FStmt, index));
}

QString TSqliteCursor::DeclaredType(int index) const
{
    const char* decl = sqlite3_column_decltype(FStmt, index);
    return decl ? QString::fromUtf8(decl) : QString();
}

// Gives the current row's cell type, which SQLite decides per value and not per column.
TCellStorage TSqliteCursor::Storage(int index) const
{
    switch (sqlite3_column_type(FStmt, index)) {
    case SQLITE_INTEGER:
        return TCellStorage::Integer;
    case SQLITE_FLOAT:
        return TCellStorage::Float;
    case SQLITE_TEXT:
        return TCellStorage::Text;
    case SQLITE_BLOB:
        return TCellStorage::Blob;
    default:
        return TCellStorage::Null;
    }
}

qint64 TSqliteCursor::Int(int index) const
{
    return sqlite3_column_int64(FStmt, index);
}

double TSqliteCursor::Float(int index) const
{
    return sqlite3_column_double(FStmt, index);
}

// sqlite3_column_text runs before sqlite3_column_bytes because a braced list is evaluated left to
// right, so the count is of the UTF-8 form. The view points into the statement's buffer and lasts
// only until the next Step or Reset.
QByteArrayView TSqliteCursor::Utf8(int index) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, index));
    return {text, sqlite3_column_bytes(FStmt, index)};
}

// Unlike Utf8, the bytes are copied, so the result outlives the row.
QByteArray TSqliteCursor::Blob(int index) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, index));
    return QByteArray(data, sqlite3_column_bytes(FStmt, index));
}
