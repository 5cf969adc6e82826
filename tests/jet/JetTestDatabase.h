#pragma once

#include "protocol/ResultSet.h"
#include "server/db/Database.h"
#include "tests/fixtures/TestStores.h"

#include <QString>
#include <memory>

// A database with the schema, the Jet functions and a small set of rows:
// customers ACME, OBRIEN ("O'Brien & Sons") and OLD (inactive, no jobs), drivers 9 and 10,
// today's jobs 5 to 11 in every dispatch state, archived and invoiced jobs, search
// definitions. Statements run as the server runs them: translated, bound by name, columns
// named as Jet names them. On SQLite an in-memory database of its own; on PostgreSQL one
// database for the test process, each object's changes rolled back when it goes.
class TJetTestDatabase {
public:
    static constexpr double Today = 38077; // 31 March 2004

    // An address of a PostgreSQL database (scratch, filled once), or empty for SQLite.
    explicit TJetTestDatabase(const QString& postgres = {});
    ~TJetTestDatabase();

    // The test process's PostgreSQL database; empty when there is no cluster.
    static QString PostgresAddress();

    TDatabase& Database() { return FDb; }
    // Runs Jet text; throws TDbError or TJetError. RowsAffected is set for writes.
    TResultSet Run(const QString& jetSql, const TParamList& params = {});

private:
    TDatabase FDb;
    std::unique_ptr<TTransaction> FChanges;
};

// Declares db on the store of the test's "store" row ("sqlite" or "postgres"), skipping the
// row (or failing it when PostgreSQL is required) when there is no cluster.
#define KIVO_JET_DATABASE(db)                                                                      \
    QFETCH(QString, store);                                                                        \
    const QString db##Address =                                                                    \
        store == QLatin1String("postgres") ? TJetTestDatabase::PostgresAddress() : QString();      \
    if (store == QLatin1String("postgres"))                                                        \
        KIVO_NEED_CLUSTER(db##Address)                                                             \
    TJetTestDatabase db(db##Address)

// Whether a result cell holds the expected value: an invalid QVariant means Null, a string
// compares as text, anything else as a number (True is -1).
bool SameValue(const TValue& actual, const QVariant& expected);
QString Describe(const TValue& value);
