#include "server/db/Database.h"

#include "server/db/DbError.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

TDatabase::~TDatabase()
{
    Close();
}

void TDatabase::Open(const QString& fileName)
{
    Close();
    const QByteArray name = fileName.toUtf8();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw TDbError(u"Cannot open database %1: %2"_s.arg(fileName, message));
    }
    FDb = db;
    FFileName = fileName;
    sqlite3_busy_timeout(FDb, 5000);
    sqlite3_extended_result_codes(FDb, 1);
    // No statement may load code into the server, whatever the library's build default, nor
    // write the schema table directly.
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(FDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // WAL keeps every committed transaction across a crash of the process; NORMAL
    // synchronisation is enough for that and spares an fsync per commit.
    ExecScript(u"PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"_s);
}

void TDatabase::Close()
{
    if (FDb) {
        sqlite3_close_v2(FDb);
        FDb = nullptr;
    }
}

void TDatabase::ExecScript(const QString& sql)
{
    char* error = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(FDb, text.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw TDbError(message);
    }
}

qint64 TDatabase::Changes() const
{
    return sqlite3_changes64(FDb);
}

QString TDatabase::LastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(FDb));
}

int TDatabase::LastErrorCode() const
{
    return sqlite3_extended_errcode(FDb);
}

bool TDatabase::InTransaction() const
{
    return FDb && sqlite3_get_autocommit(FDb) == 0;
}

TTransaction::TTransaction(TDatabase& db)
    : FDb(db)
{
    FDb.ExecScript(u"BEGIN IMMEDIATE"_s);
}

TTransaction::~TTransaction()
{
    if (!FDone) {
        try {
            FDb.ExecScript(u"ROLLBACK"_s);
        } catch (const TDbError&) {
            // The failed statement may already have ended the transaction.
        }
    }
}

void TTransaction::Commit()
{
    FDb.ExecScript(u"COMMIT"_s);
    FDone = true;
}
