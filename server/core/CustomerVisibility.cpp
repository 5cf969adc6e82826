/*
 * Gives each connection four temporary views over the customer tables that keep only rows whose
 * CustomerID belongs to a group of the user held in that connection's slot. The SQL function
 * kivo_session_user reads the slot at each call, and TVisibleScope sets it and later puts back the
 * previous user. Install must run on a connection before its views are read. Sources lets callers
 * swap a table name for its view, and Visible checks one customer directly for a given user
 * without using the slot.
 */
#include "server/core/CustomerVisibility.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"

#include <QMap>
#include <QMutex>
#include <QStringList>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace CustomerVisibility {

namespace {

const QStringList& CustomerTables()
{
    static const QStringList tables = {u"Customer"_s, u"DispatchesToday"_s, u"DispatchesOld"_s,
                                       u"InvoicesCustomer"_s};
    return tables;
}

QString ViewName(const QString& table)
{
    return u"Visible"_s + table;
}

// The user whose customers the views show, per connection; empty shows none. Connections
// live on several threads; each slot is used only by its own connection's thread, and a
// slot stays where it is while others are added.
QString& UserSlot(sqlite3* db)
{
    static QMutex guard;
    static QMap<sqlite3*, QString> users;
    const QMutexLocker lock(&guard);
    // The first request for a connection creates an empty slot, so its views show no customers
    // until a scope sets a user.
    return users[db];
}

void SessionUser(sqlite3_context* context, int, sqlite3_value**)
{
    // The user data is the slot's address given at Install, so a scope's change is seen by the
    // next statement without registering the function again. SQLITE_TRANSIENT makes SQLite copy
    // the bytes because the QByteArray dies on return.
    const QByteArray user = static_cast<QString*>(sqlite3_user_data(context))->toUtf8();
    sqlite3_result_text(context, user.constData(), static_cast<int>(user.size()), SQLITE_TRANSIENT);
}

// The main. prefix makes the subquery read the real tables even though it runs inside a temp view.
const QString VisibleIds = u"select cu.CustomerID from main.CustomerUser cu"
                           " join main.sysusergroup ug on cu.UserGroup = ug.groupname"
                           " where ug.username = kivo_session_user()"_s;

} // namespace

void Install(TDatabase& db)
{
    QString& user = UserSlot(db.Handle());
    // On failure this throws with SQLite's message and extended code before any view is created.
    if (sqlite3_create_function_v2(db.Handle(), "kivo_session_user", 0, SQLITE_UTF8, &user,
                                   &SessionUser, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw TDbError(QString::fromUtf8(sqlite3_errmsg(db.Handle())),
                       sqlite3_extended_errcode(db.Handle()));
    // "if not exists" lets Install run again on the same connection; for example, Customer becomes
    // the temp view VisibleCustomer over main.Customer.
    for (const QString& table : CustomerTables())
        db.ExecScript(u"create temp view if not exists %1 as select * from main.%2 where "
                      "CustomerID in (%3)"_s.arg(ViewName(table), table, VisibleIds));
}

const QHash<QString, QString>& Sources()
{
    static const QHash<QString, QString> sources = [] {
        QHash<QString, QString> map;
        for (const QString& table : CustomerTables())
            map.insert(table.toLower(), ViewName(table));
        return map;
    }();
    return sources;
}

bool IsCustomerTable(const QString& table)
{
    return CustomerTables().contains(table, Qt::CaseInsensitive);
}

bool IsView(const QString& name)
{
    for (const QString& table : CustomerTables())
        if (name.compare(ViewName(table), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Visible(TDatabase& db, const QString& user, const QString& customerId)
{
    TStatement find(db,
                    u"select 1 from CustomerUser cu join sysusergroup ug on "
                    "cu.UserGroup = ug.groupname where ug.username = ? and cu.CustomerID = ?"_s);
    find.Bind(1, TValue::Text(user));
    find.Bind(2, TValue::Text(customerId));
    // True when at least one row matches; the user comes from the argument, not from the slot.
    return find.Step();
}

} // namespace CustomerVisibility

// The old user is kept so that nested scopes, destroyed in reverse order, give back the outer
// user.
TVisibleScope::TVisibleScope(TDatabase& db, const QString& user)
    : FSlot(&CustomerVisibility::UserSlot(db.Handle()))
    , FPrevious(*FSlot)
{
    *FSlot = user;
}

TVisibleScope::~TVisibleScope()
{
    *FSlot = FPrevious;
}
