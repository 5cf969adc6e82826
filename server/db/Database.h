#pragma once

#include "server/db/Store.h"

#include <QString>
#include <memory>

struct sqlite3;
class TStatement;

// One connection to the server's store: an SQLite file (WAL, foreign keys, a busy timeout)
// or a PostgreSQL database. Not copyable; closes on destruction.
class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // A file name or a "postgresql://" address. Throws TDbError when it cannot be opened.
    void Open(const QString& address);
    void Close();
    bool IsOpen() const { return FStore != nullptr; }
    TStoreKind Kind() const { return FStore ? FStore->Kind() : TStoreKind::Sqlite; }
    bool IsSqlite() const { return Kind() == TStoreKind::Sqlite; }
    // The file name, or the address without a password.
    const QString& FileName() const { return FFileName; }
    // The SQLite connection; null on another store.
    sqlite3* Handle() const { return FSqlite; }
    TStoreConnection& Store() const { return *FStore; }

    // Runs statements that take no parameters and return no rows (DDL, pragmas).
    void ExecScript(const QString& sql);
    // Schema statements written for SQLite, in the store's own terms.
    void ExecSchema(const QString& sql);
    int SchemaVersion();
    void SetSchemaVersion(int version);
    qint64 Changes() const;
    bool InTransaction() const;

private:
    std::unique_ptr<TStoreConnection> FStore;
    sqlite3* FSqlite = nullptr;
    QString FFileName;
};

// Begins a transaction and rolls it back unless Commit is called.
class TTransaction {
public:
    explicit TTransaction(TDatabase& db);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit();

private:
    TDatabase& FDb;
    bool FDone = false;
};
