#pragma once

#include "protocol/ResultSet.h"
#include "server/db/Database.h"

#include <QString>

// An in-memory database with the schema, the Jet functions and a small set of rows:
// customers ACME, OBRIEN ("O'Brien & Sons") and OLD (inactive, no jobs), drivers 9 and 10,
// today's jobs 5 to 11 in every dispatch state, archived and invoiced jobs, search
// definitions. Statements run as the server runs them: translated, bound by name, columns
// named as Jet names them.
class TJetTestDatabase {
public:
    static constexpr double Today = 38077; // 31 March 2004

    TJetTestDatabase();

    TDatabase& Database() { return FDb; }
    // Runs Jet text; throws TDbError or TJetError. RowsAffected is set for writes.
    TResultSet Run(const QString& jetSql, const TParamList& params = {});

private:
    TDatabase FDb;
};

// Whether a result cell holds the expected value: an invalid QVariant means Null, a string
// compares as text, anything else as a number (True is -1).
bool SameValue(const TValue& actual, const QVariant& expected);
QString Describe(const TValue& value);
