#pragma once

#include <QString>

struct sqlite3;
class TStatement;

// One SQLite connection: WAL, foreign keys, a busy timeout. Not copyable; closes on
// destruction.
class TDatabase {
public:
    TDatabase() = default;
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // Throws TDbError when the file cannot be opened.
    void Open(const QString& fileName);
    void Close();
    bool IsOpen() const { return FDb != nullptr; }
    const QString& FileName() const { return FFileName; }
    sqlite3* Handle() const { return FDb; }

    // Runs statements that take no parameters and return no rows (DDL, pragmas).
    void ExecScript(const QString& sql);
    qint64 Changes() const;
    QString LastError() const;
    int LastErrorCode() const;
    bool InTransaction() const;

private:
    sqlite3* FDb = nullptr;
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
