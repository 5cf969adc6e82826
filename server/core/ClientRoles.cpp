/*
 * Makes PostgreSQL run a client's statement with the session's rights and no more. Catalogue reads
 * the current database's identity, schema and tables once per database file name; Grants turns the
 * session's rights into per-table privileges; Role names a role by a SHA-256 digest of that
 * profile and creates it through Make when it is new. TClientRoleScope puts the connection under
 * that role for its lifetime and resets it when destroyed, and Refusal rewords PostgreSQL
 * permission errors as the messages the session's rights would give. Guard protects both static
 * caches, the catalogues and the set of made roles.
 */
#include "server/core/ClientRoles.h"

#include "server/core/CustomerVisibility.h"
#include "server/core/SecurityTables.h"
#include "server/core/ServerLog.h"
#include "server/core/SessionRights.h"
#include "server/core/StatementClock.h"
#include "server/core/TableRights.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using TableRights::TWrite;

namespace {

QString Quoted(const QString& identifier)
{
    // Inner double quotes are doubled, so a"b becomes "a""b", and the name's case is kept.
    return u'"' + QString(identifier).replace(u'"', u"\"\""_s) + u'"';
}

// The database's tables as the roles see them, read once per database.
struct TCatalogue {
    // The database (by its oid: one made again under the same name is another) and the
    // schema; a role's grants hold there only.
    QString Identity;
    QString Schema;
    QString Database;
    QStringList Tables; // lower case, as PostgreSQL keeps them
};

// Not held while the database is queried, so two threads may build the same catalogue and the
// later insert replaces the earlier.
QMutex Guard;

TCatalogue Catalogue(TDatabase& db)
{
    static QHash<QString, TCatalogue> catalogues;
    {
        const QMutexLocker lock(&Guard);
        // Keyed by the database's file name and kept for the life of the process; the table list
        // is not read again.
        const auto found = catalogues.constFind(db.FileName());
        if (found != catalogues.constEnd())
            return found.value();
    }
    TCatalogue catalogue;
    TStatement where(db, u"select oid, current_schema(), datname from pg_database"
                         " where datname = current_database()"_s);
    where.Step();
    // The oid joined to the schema, such as "16384.public", so a database made again under the
    // same name gives other role names.
    catalogue.Identity = where.Text(0) + u'.' + where.Text(1);
    catalogue.Schema = where.Text(1);
    catalogue.Database = where.Text(2);
    TStatement tables(db, u"select tablename from pg_tables where schemaname = current_schema()"
                          " order by tablename"_s);
    while (tables.Step())
        catalogue.Tables.append(tables.Text(0));
    const QMutexLocker lock(&Guard);
    catalogues.insert(db.FileName(), catalogue);
    return catalogue;
}

// The server's own bookkeeping tables, never a client's.
bool IsServerTable(const QString& table)
{
    // A prefix test that ignores case.
    return table.startsWith(u"kivo_"_s, Qt::CaseInsensitive);
}

bool LimitsCustomers(const TSessionRights& rights, TClientRoleScope::TSource source)
{
    // Only the client's own text is kept from writing customer tables here; a posted row's
    // statement is not.
    return source == TClientRoleScope::TSource::Statement && !rights.SeesAllCustomers();
}

// Per table the privileges the rights give, in the order GRANT names them.
QList<std::pair<QString, QStringList>>
Grants(const TCatalogue& catalogue, const TSessionRights& rights, TClientRoleScope::TSource source)
{
    // Write privileges in the order GRANT lists them, so equal rights always give the same profile
    // text and the same digest.
    static const QList<std::pair<TWrite, QString>> writes = {{TWrite::Insert, u"INSERT"_s},
                                                             {TWrite::Update, u"UPDATE"_s},
                                                             {TWrite::Delete, u"DELETE"_s}};
    QList<std::pair<QString, QStringList>> grants;
    for (const QString& table : catalogue.Tables) {
        // Server and read-protected tables get no grant at all, so the role cannot even read them.
        if (IsServerTable(table) || SecurityTables::IsReadProtected(table))
            continue;
        QStringList privileges;
        if (TableRights::ReadRefusal(rights, table).isEmpty())
            privileges.append(u"SELECT"_s);
        // Write privileges need a table that is not write-protected and, for a client statement of
        // a user limited to some customers, not a customer table: such a user's own SQL gets no
        // INSERT, UPDATE or DELETE on customer tables.
        const bool writable =
            !SecurityTables::IsWriteProtected(table) &&
            !(LimitsCustomers(rights, source) && CustomerVisibility::IsCustomerTable(table));
        for (const auto& [write, privilege] : writes)
            if (writable && TableRights::WriteRefusal(rights, write, table).isEmpty())
                privileges.append(privilege);
        // Tables with no privilege are left out, and so are absent from the profile too.
        if (!privileges.isEmpty())
            grants.append({table, privileges});
    }
    return grants;
}

void Make(TDatabase& db, const QString& role, const TCatalogue& catalogue,
          const QList<std::pair<QString, QStringList>>& grants, bool allCustomers)
{
    db.Store().Serialize(u"client roles"_s);
    TStatement exists(db, u"select 1 from pg_roles where rolname = ?"_s);
    exists.Bind(1, TValue::Text(role));
    // An existing role is used as it is: its name is a digest of its grants, so the same name
    // means the same grants.
    if (exists.Step())
        return;
    const QString name = Quoted(role);
    // Said again for every new role: a database restored without its grants has them back.
    QString script = u"REVOKE CREATE ON SCHEMA %2 FROM PUBLIC;"
                     " REVOKE TEMPORARY ON DATABASE %3 FROM PUBLIC;"
                     " CREATE ROLE %1 NOLOGIN; GRANT %1 TO CURRENT_USER;"
                     " GRANT USAGE ON SCHEMA %2 TO %1;"_s.arg(name, Quoted(catalogue.Schema),
                                                              Quoted(catalogue.Database));
    for (const auto& [table, privileges] : grants)
        script +=
            u" GRANT %1 ON TABLE %2 TO %3;"_s.arg(privileges.join(u", "_s), Quoted(table), name);
    if (allCustomers)
        script += u" GRANT kivo_all_customers TO %1;"_s.arg(name);
    db.ExecScript(script);
    ServerLog::Info(u"Made the database role %1 for client statements"_s.arg(role));
}

// The table a PostgreSQL refusal names, as the statement wrote it when it did.
QString Written(const QString& stored, const QStringList& tables)
{
    // PostgreSQL reports the stored lower-case name; the statement's spelling is returned when it
    // has one, so "customers" in the error gives back "Customers" if the statement wrote that.
    for (const QString& table : tables)
        if (table.compare(stored, Qt::CaseInsensitive) == 0)
            return table;
    return stored;
}

} // namespace

namespace ClientRoles {

QString Role(TDatabase& db, const TSessionRights& rights, TClientRoleScope::TSource source)
{
    // Roles known to exist, added only after a committed creation.
    static QSet<QString> made;
    const TCatalogue catalogue = Catalogue(db);
    const auto grants = Grants(catalogue, rights, source);
    const bool allCustomers = rights.SeesAllCustomers();
    QString profile = catalogue.Identity;
    // The profile is the identity, then each table with its privileges, such as
    // "16384.public|orders:SELECT,INSERT|all customers"; the first 24 hex digits of its digest
    // name the role, so identical rights share one role.
    for (const auto& [table, privileges] : grants)
        profile += u'|' + table + u':' + privileges.join(u',');
    if (allCustomers)
        profile += u"|all customers"_s;
    const QString role =
        u"kivo_rights_"_s +
        QString::fromLatin1(QCryptographicHash::hash(profile.toUtf8(), QCryptographicHash::Sha256)
                                .toHex()
                                .left(24));
    {
        const QMutexLocker lock(&Guard);
        if (made.contains(role))
            return role;
    }
    // The open transaction is used rather than a nested one; the role is made but not added to
    // made.
    if (db.InTransaction()) {
        Make(db, role, catalogue, grants, allCustomers);
        return role;
    }
    TTransaction transaction(db);
    Make(db, role, catalogue, grants, allCustomers);
    transaction.Commit();
    const QMutexLocker lock(&Guard);
    made.insert(role);
    return role;
}

} // namespace ClientRoles

TClientRoleScope::TClientRoleScope(TDatabase& db, const TSessionRights& rights, TSource source)
    : FDb(db)
    , FRights(rights)
    , FSource(source)
{
    // On SQLite nothing is taken, so FActive stays false and the destructor does nothing.
    if (FDb.IsSqlite())
        return;
    const QString role = ClientRoles::Role(FDb, FRights, FSource);
    const TStatementClock* clock = TStatementClock::Current();
    // With false as the last argument the settings outlast the statement and hold for the session
    // until the destructor resets them.
    TStatement take(FDb,
                    u"select set_config('role', ?, false), set_config('kivo.username', ?, false),"
                    " set_config('statement_timeout', ?, false)"_s);
    take.Bind(1, TValue::Text(role));
    take.Bind(2, TValue::Text(FRights.UserName()));
    // The request's remaining time in milliseconds; with no clock running it is 0, which
    // PostgreSQL treats as no limit.
    take.Bind(3, TValue::Text(QString::number(clock ? clock->RemainingMilliseconds() : 0)));
    take.Step();
    FActive = true;
}

TClientRoleScope::~TClientRoleScope()
{
    // Only a scope that took the role gives it back.
    if (!FActive)
        return;
    static const QString reset = u"RESET ROLE; RESET statement_timeout; RESET kivo.username"_s;
    // Every failure is caught and logged, so the destructor never throws.
    try {
        FDb.ExecScript(reset);
    } catch (const TDbError& error) {
        // An aborted transaction refuses even a RESET; its rollback undoes the settings.
        ServerLog::Warning(
            u"Giving back a client statement's role failed: %1"_s.arg(error.Message()));
        try {
            // The rollback ends the failed transaction so the RESET can run.
            if (FDb.InTransaction())
                FDb.ExecScript(u"ROLLBACK"_s);
            FDb.ExecScript(reset);
        } catch (const TDbError& again) {
            // Only a lost connection fails twice; every later statement fails with it.
            ServerLog::Warning(
                u"The connection may keep a client's role: %1"_s.arg(again.Message()));
        }
    }
}

QString TClientRoleScope::Refusal(const TDbError& failure, const QStringList& tables,
                                  std::optional<TableRights::TWrite> write) const
{
    // Only failures coded SQLITE_AUTH are read as refusals, on PostgreSQL as well.
    if (FDb.IsSqlite() || failure.Code() != SQLITE_AUTH)
        return {};
    // Both patterns take the table name with or without the quotes around it.
    static const QRegularExpression deniedTable(u"^permission denied for table \"?([^\"]+)\"?$"_s);
    static const QRegularExpression rowPolicy(
        u"^new row violates row-level security policy for table \"?([^\"]+)\"?$"_s);
    // A row-policy violation means the new row belongs to a customer outside the user's groups.
    if (const auto policy = rowPolicy.match(failure.Message()); policy.hasMatch())
        return u"You may see only the customers of your groups, and this row of %1 belongs to "
               "another customer."_s.arg(Written(policy.captured(1), tables));
    const auto denied = deniedTable.match(failure.Message());
    if (!denied.hasMatch())
        return {};
    const QString table = Written(denied.captured(1), tables);
    // The table is the target only for a write, and only when it is the first table named, the one
    // written.
    const bool target =
        write && !tables.isEmpty() && tables.first().compare(table, Qt::CaseInsensitive) == 0;
    // Reasons are tried from the most specific down: protected tables, then write rights and the
    // customer limit on the target, then read rights, then server tables; an UPDATE of orders by a
    // user with read but no update right gives the WriteRefusal text.
    if (SecurityTables::IsReadProtected(table) ||
        (target && SecurityTables::IsWriteProtected(table)))
        return SecurityTables::RefusalMessage(table);
    if (target) {
        if (const QString refusal = TableRights::WriteRefusal(FRights, *write, table);
            !refusal.isEmpty())
            return refusal;
        if (LimitsCustomers(FRights, FSource) && CustomerVisibility::IsCustomerTable(table))
            return u"You may see only the customers of your groups, so rows of %1 are "
                   "changed through their screens, not by a statement."_s.arg(table);
    }
    if (const QString refusal = TableRights::ReadRefusal(FRights, table); !refusal.isEmpty())
        return refusal;
    if (IsServerTable(table))
        return u"Access to the table %1 is refused: it belongs to the server."_s.arg(table);
    // Empty when none of the session's rules explains the refusal.
    return {};
}
