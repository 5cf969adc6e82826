/*
 * Declares the SQLite side of the store interface: a connection that owns one database handle, and
 * cursors that each own one compiled statement while borrowing that handle.
 */
#pragma once

#include "server/db/Store.h"

struct sqlite3;
struct sqlite3_stmt;

// Opens the file on construction and closes it on destruction; it throws TDbError when the file
// cannot be opened or set up.
class TSqliteConnection final : public TStoreConnection {
public:
    explicit TSqliteConnection(const QString& fileName);
    ~TSqliteConnection() override;

    // The raw handle stays owned by the connection.
    sqlite3* Handle() const { return FDb; }

    TStoreKind Kind() const override { return TStoreKind::Sqlite; }
    QString Name() const override { return FFileName; }
    std::unique_ptr<TStoreCursor> Prepare(const QString& sql) override;
    void ExecScript(const QString& sql) override;
    // SQLite needs nothing special for schema statements, so they run as an ordinary script.
    void ExecSchema(const QString& sql) override { ExecScript(sql); }
    QList<TStoreColumn> Columns(const QString& table) override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    qint64 Changes() const override;
    bool InTransaction() const override;
    void Begin() override;
    // A write transaction holds the file's one write lock already.
    void Serialize(const QString&) override {}

private:
    sqlite3* FDb = nullptr;
    QString FFileName;
};

// Holds one compiled statement, which is finalised on destruction.
class TSqliteCursor final : public TStoreCursor {
public:
    TSqliteCursor(sqlite3* db, const QString& sql);
    ~TSqliteCursor() override;

    sqlite3_stmt* Handle() const { return FStmt; }

    int ParameterCount() const override;
    QString ParameterName(int index) const override;
    int ParameterIndex(const QString& name) const override;
    void Bind(int index, const TValue& value) override;
    void Reset() override;
    bool Step() override;
    qint64 Changes() const override;
    bool Writes() const override;
    int ColumnCount() const override;
    QString ColumnName(int index) const override;
    QString DeclaredType(int index) const override;
    TCellStorage Storage(int index) const override;
    qint64 Int(int index) const override;
    double Float(int index) const override;
    QByteArrayView Utf8(int index) const override;
    QByteArray Blob(int index) const override;

private:
    [[noreturn]] void Fail() const;

    // Borrowed from the connection; used for error messages and the change count.
    sqlite3* FDb;
    sqlite3_stmt* FStmt = nullptr;
};
