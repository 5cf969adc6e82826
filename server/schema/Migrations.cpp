#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/jet/JetFunctions.h"
#include "server/schema/Schema.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace Schema {

namespace {
struct TMigrationStep {
    int Version;
    std::function<void(TDatabase&)> Apply;
};

// Append a step for every schema change; never edit one that has shipped. Step 1 is the
// schema as it stood before versions were kept: its statements create only what is missing,
// so a database made by an earlier server (version 0 with tables) keeps its rows.
const QList<TMigrationStep>& Steps()
{
    static const QList<TMigrationStep> steps = {
        {1, [](TDatabase& db) { db.ExecSchema(QString::fromUtf8(Ddl())); }},
        // The structures a report's filters were loaded with (coded message 5002).
        {2,
         [](TDatabase& db) {
             db.ExecSchema(u"CREATE TABLE IF NOT EXISTS rbItemStructure ("
                           " ItemId INTEGER NOT NULL PRIMARY KEY,"
                           " MasterStructure MEMO TEXT,"
                           " FilterStructure MEMO TEXT,"
                           " Modified DATETIME)"_s);
         }},
        // Prefix searches of the find dialog (like 'abc%') on customer, reference and
        // address; the columns compare without regard to case, and so do these indexes.
        {3,
         [](TDatabase& db) {
             for (const QString& table : {u"DispatchesToday"_s, u"DispatchesOld"_s})
                 db.ExecSchema(u"CREATE INDEX IF NOT EXISTS %1CustomerRef ON %1 (CustomerRef);"
                               " CREATE INDEX IF NOT EXISTS %1OriginAddress ON %1 (OriginAddress);"
                               " CREATE INDEX IF NOT EXISTS %1DestinationAddress ON %1"
                               " (DestinationAddress);"_s.arg(table));
             db.ExecSchema(u"CREATE INDEX IF NOT EXISTS CustomerCustomerName ON Customer"
                           " (CustomerName);"_s);
         }},
        // The quick search and the find by job number over the archive.
        {4,
         [](TDatabase& db) {
             db.ExecSchema(u"CREATE INDEX IF NOT EXISTS DispatchesOldJobRef ON DispatchesOld"
                           " (JobRef);"_s);
         }},
        // Jet's functions for client statements: SQLite's are registered on each connection,
        // PostgreSQL's live in the database.
        {5,
         [](TDatabase& db) {
             if (!db.IsSqlite())
                 db.ExecScript(QString::fromUtf8(JetPostgresFunctions()));
         }},
        // Who is logged on through which server, so that every server of one database can
        // list them all.
        {6,
         [](TDatabase& db) {
             db.ExecSchema(u"CREATE TABLE IF NOT EXISTS ServerSessions ("
                           " InstanceId TEXT(40) NOT NULL,"
                           " SessionId INTEGER NOT NULL,"
                           " UserName TEXT(20) COLLATE NOCASE NOT NULL,"
                           " LogonDate DATETIME,"
                           " Peer TEXT(100),"
                           " PRIMARY KEY (InstanceId, SessionId))"_s);
         }},
        // PostgreSQL: client statements run under roles holding the session's rights; the
        // customers' rows are limited by policies: every row for the members of
        // kivo_all_customers, else those of the customers tied to the user's groups. The
        // role is the cluster's, so another database may have made it already.
        {7,
         [](TDatabase& db) {
             if (db.IsSqlite())
                 return;
             db.ExecScript(
                 u"DO $$ BEGIN CREATE ROLE kivo_all_customers NOLOGIN;"
                 " EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$;"
                 " CREATE FUNCTION kivo_visible_customers() RETURNS SETOF citext"
                 " LANGUAGE sql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $$"
                 " SELECT cu.CustomerID FROM CustomerUser cu JOIN sysusergroup ug"
                 " ON cu.UserGroup = ug.groupname"
                 " WHERE ug.username = current_setting('kivo.username', true) $$;"_s);
             for (const QString& table :
                  {u"Customer"_s, u"DispatchesToday"_s, u"DispatchesOld"_s, u"InvoicesCustomer"_s})
                 db.ExecScript(
                     u"ALTER TABLE %1 ENABLE ROW LEVEL SECURITY;"
                     " CREATE POLICY kivo_all_customers ON %1 TO kivo_all_customers USING (true);"
                     " CREATE POLICY kivo_own_customers ON %1"
                     " USING (CustomerID IN (SELECT kivo_visible_customers()));"_s.arg(table));
         }},
    };
    return steps;
}
} // namespace

int CurrentVersion()
{
    return Steps().last().Version;
}

int Version(TDatabase& db)
{
    return db.SchemaVersion();
}

void Migrate(TDatabase& db, int targetVersion)
{
    const int target = targetVersion < 0 ? CurrentVersion() : targetVersion;
    const int found = Version(db);
    if (found > CurrentVersion())
        throw TDbError(
            u"The database %1 has schema version %2, newer than this server knows "
            "(version %3). Run the kivo-server that wrote it, or a newer one."_s.arg(db.FileName())
                .arg(found)
                .arg(CurrentVersion()));
    for (const TMigrationStep& step : Steps()) {
        if (step.Version <= found || step.Version > target)
            continue;
        TTransaction transaction(db);
        step.Apply(db);
        db.SetSchemaVersion(step.Version);
        transaction.Commit();
    }
}

} // namespace Schema
