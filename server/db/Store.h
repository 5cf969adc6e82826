#pragma once

#include "protocol/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

// Where the server keeps its data: an SQLite file, or a PostgreSQL database several servers
// may share.
enum class TStoreKind { Sqlite, Postgres };

// How a cell is held, whatever the column's declared type says.
enum class TCellStorage { Null, Integer, Float, Text, Blob };

// A column of a table.
struct TStoreColumn {
    QString Name;         // as the schema declares it
    QString Stored;       // as the store keeps it (PostgreSQL: in lower case)
    QString DeclaredType; // TEXT(10), BIT, ...
    bool Key = false;     // part of the primary key
    bool NotNull = false;
    QString Default; // the default's SQL text, as SQLite gives it ('text', 0); empty when none
};

// A notice another connection sent on a channel this one listens to.
struct TStoreNotice {
    QString Channel;
    QString Payload;
};

// One prepared statement of a store. Parameters are counted from 1, columns from 0.
class TStoreCursor {
public:
    virtual ~TStoreCursor() = default;

    virtual int ParameterCount() const = 0;
    // Without its leading ':'; empty for a positional '?'.
    virtual QString ParameterName(int index) const = 0;
    // 0 when the statement has no such parameter.
    virtual int ParameterIndex(const QString& name) const = 0;
    virtual void Bind(int index, const TValue& value) = 0;
    // Ends the run and forgets the bindings.
    virtual void Reset() = 0;

    // Advances to the next row; false when done. Throws TDbError on failure.
    virtual bool Step() = 0;
    // The rows the last run inserted, changed or deleted.
    virtual qint64 Changes() const = 0;
    // True when running the statement can change the database.
    virtual bool Writes() const = 0;

    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int index) const = 0;
    // The type the column was declared with in its table (TEXT(10), BIT ...); empty for a
    // computed column.
    virtual QString DeclaredType(int index) const = 0;
    virtual TCellStorage Storage(int index) const = 0;
    virtual qint64 Int(int index) const = 0;
    virtual double Float(int index) const = 0;
    // Valid until the next step.
    virtual QByteArrayView Utf8(int index) const = 0;
    virtual QByteArray Blob(int index) const = 0;
};

// One connection to a store. Not shared between threads.
class TStoreConnection {
public:
    virtual ~TStoreConnection() = default;

    virtual TStoreKind Kind() const = 0;
    // The file name, or the database address without a password.
    virtual QString Name() const = 0;
    virtual std::unique_ptr<TStoreCursor> Prepare(const QString& sql) = 0;
    // Statements that take no parameters and return no rows.
    virtual void ExecScript(const QString& sql) = 0;
    // Schema statements as written for SQLite (TEXT(10) COLLATE NOCASE, BIT, DATETIME ...),
    // in the store's own terms.
    virtual void ExecSchema(const QString& sql) = 0;
    // A table's columns in their order.
    virtual QList<TStoreColumn> Columns(const QString& table) = 0;
    virtual int SchemaVersion() = 0;
    virtual void SetSchemaVersion(int version) = 0;
    virtual qint64 Changes() const = 0;
    virtual bool InTransaction() const = 0;
    // Begins a transaction that writes.
    virtual void Begin() = 0;
    // Inside a transaction: waits until no other connection, of this server or another
    // serving the same database, is inside a transaction serialised by the same name, and
    // holds the name until this transaction ends.
    virtual void Serialize(const QString& name) = 0;
    // Serialize without waiting: false at once when another connection holds the name.
    virtual bool TrySerialize(const QString&) { return true; }
    // Holds a name for as long as this connection lives; false when another connection holds
    // it. Marks a live server for the others on one database; an SQLite file has one server.
    virtual bool TryHold(const QString&) { return true; }
    // Whether another connection holds the name (TryHold).
    virtual bool Held(const QString&) { return false; }

    // Notices between the servers of one database; an SQLite file has one server, and none.
    virtual void Listen(const QString&) {}
    // Sent at once, or when the open transaction commits.
    virtual void Notify(const QString&, const QString&) {}
    // The socket that becomes readable when notices arrive; -1 when there is none.
    virtual int NoticeSocket() const { return -1; }
    virtual QList<TStoreNotice> TakeNotices() { return {}; }
};

// Opens the store an address names: "postgresql://USER@HOST:PORT/NAME" or a file name.
// Throws TDbError when it cannot be opened.
std::unique_ptr<TStoreConnection> OpenStore(const QString& address);
bool IsPostgresAddress(const QString& address);
