#pragma once

#include "server/db/PgDialect.h"
#include "server/db/Store.h"

#include <QHash>
#include <QStringList>

struct pg_conn;
struct pg_result;
struct pg_cancel;

// Asks the database to cancel what every open connection is running; safe in a signal
// handler (the server stopping).
void CancelPostgresStatements() noexcept;

// A connection to a PostgreSQL database: "postgresql://USER@HOST:PORT/NAME", the password
// from PGPASSWORD or a password file (PGPASSFILE), never from the address.
class TPgConnection final : public TStoreConnection {
public:
    explicit TPgConnection(const QString& address);
    ~TPgConnection() override;

    pg_conn* Handle() const { return FConn; }

    TStoreKind Kind() const override { return TStoreKind::Postgres; }
    QString Name() const override { return FName; }
    std::unique_ptr<TStoreCursor> Prepare(const QString& sql) override;
    void ExecScript(const QString& sql) override;
    void ExecSchema(const QString& sql) override;
    QList<TStoreColumn> Columns(const QString& table) override;
    int SchemaVersion() override;
    void SetSchemaVersion(int version) override;
    qint64 Changes() const override { return FChanges; }
    bool InTransaction() const override;
    void Begin() override;
    void Serialize(const QString& name) override;
    bool TrySerialize(const QString& name) override;
    bool TryHold(const QString& name) override;
    bool Held(const QString& name) override;
    void Listen(const QString& channel) override;
    void Notify(const QString& channel, const QString& payload) override;
    int NoticeSocket() const override;
    QList<TStoreNotice> TakeNotices() override;

    // Runs a statement with text parameters; the result is the caller's. Throws TDbError.
    pg_result* Run(const QByteArray& sql, const QList<QByteArray>& values,
                   const QList<bool>& nulls = {}, const QList<unsigned>& types = {});
    void SetChanges(qint64 changes) { FChanges = changes; }
    // The declared type of a table's column (1-based), as PgDialect names it.
    QString DeclaredType(unsigned table, int column);
    // The declared type of a result column no table gives (a UNION's): the one every table
    // declares for a column of that name and type, as SQLite takes the first select's.
    QString DeclaredTypeByName(const QString& lowerName, unsigned type);
    // The name the schema statements gave a column PostgreSQL names in lower case: of the
    // table (0: of any table); empty when unknown.
    QString SchemaName(unsigned table, const QString& lowerName);

private:
    struct TTable {
        QString Name; // lower case
        QStringList Types;
    };
    const TTable& Table(unsigned oid, int column);
    struct TNamedType {
        QString Declared; // empty when tables declare the name differently
        unsigned Type = 0;
    };
    QHash<QString, TNamedType> FNamedTypes; // by lower-case name; loaded on first use
    bool FNamedTypesLoaded = false;
    void LoadNames();
    void AddName(const QString& table, const QString& column);

    pg_conn* FConn = nullptr;
    pg_cancel* FCancel = nullptr;
    QString FName;
    qint64 FChanges = 0;
    QHash<unsigned, TTable> FTables;
    // By the table's lower-case name, then the column's; "" holds every table's.
    QHash<QString, QHash<QString, QString>> FNames;
};

class TPgCursor final : public TStoreCursor {
public:
    TPgCursor(TPgConnection& connection, const QString& sql);
    ~TPgCursor() override;

    int ParameterCount() const override { return static_cast<int>(FText.ParameterNames.size()); }
    QString ParameterName(int index) const override;
    int ParameterIndex(const QString& name) const override;
    void Bind(int index, const TValue& value) override;
    void Reset() override;
    bool Step() override;
    qint64 Changes() const override { return FChanges; }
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
    void Run();
    void Describe();

    TPgConnection& FConnection;
    TPgStatementText FText;
    QByteArray FSql;
    QList<QByteArray> FValues;
    QList<bool> FNulls;
    QList<unsigned> FTypes;
    pg_result* FResult = nullptr;
    bool FRan = false;
    int FRow = -1;
    int FRows = 0;
    qint64 FChanges = 0;
    // Described before the first run from a prepared description, then from the result.
    QList<TCellStorage> FStorage;
};
