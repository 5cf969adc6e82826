/*
 * Fills the test server's database with the users, groups, memberships and rights the security
 * tests share, and opens client connections to that server. Rows is handed to the server's
 * Prepare, so it runs before the server starts; LogOn, LogOnAdmin and StoredRight need a started
 * server. LogOn gives a connection only when the server confirmed the logon; StoredRight reads one
 * stored right back as Admin through the server method SecurityDM.SecurityPermissions.
 */
#include "tests/client/security/SecurityFixture.h"

#include "client/data/DBConnection.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "tests/fixtures/FixtureRows.h"
#include "tests/fixtures/TestServer.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace FixtureRows;

namespace SecurityFixture {

namespace {

void AddUser(TDatabase& db, const QString& user)
{
    // Every fixture user gets the one shared Password.
    FixtureRows::AddUser(db, user, Password);
}

// How long LogOn waits for the logon answer, in milliseconds.
constexpr int LoginWaitMs = 10000;

} // namespace

void Rows(TDatabase& db)
{
    // Eight users, each with Password.
    for (const QString& user : {u"Carol"_s, u"Dave"_s, u"Paula"_s, u"Quinn"_s, u"Sam"_s, u"PwOk"_s,
                                u"PwWrongOld"_s, u"PwMismatch"_s})
        AddUser(db, user);
    for (const QString& group : {u"Sales"_s, u"Pickers"_s, u"Packers"_s, u"Loaders"_s})
        AddGroup(db, group);
    // The account dialogs cannot type an apostrophe, but the table can hold one.
    AddGroup(db, u"O'Brien's Crew"_s);
    AddMember(db, u"Carol"_s, u"Sales"_s);
    AddMember(db, u"Dave"_s, u"Sales"_s);
    AddMember(db, u"Dave"_s, u"O'Brien's Crew"_s);
    // Paula: her own rights on 2 and 6 win over her groups; the rest is the groups' union.
    AddMember(db, u"Paula"_s, u"Pickers"_s);
    AddMember(db, u"Paula"_s, u"Packers"_s);
    AddRight(db, u"Pickers"_s, 1, 1);
    AddRight(db, u"Packers"_s, 1, 4);
    AddRight(db, u"Pickers"_s, 2, 15);
    AddRight(db, u"Paula"_s, 2, 0);
    AddRight(db, u"Packers"_s, 3, 8);
    AddRight(db, u"Pickers"_s, 5, -1);
    AddRight(db, u"Packers"_s, 5, 2);
    AddRight(db, u"Paula"_s, 6, 3);
    // Carol: her own rights only.
    AddRight(db, u"Carol"_s, 5, 1);
    AddRight(db, u"Carol"_s, 9, -1);
}

std::unique_ptr<TDBConnection> LogOn(const TTestServer& server, const QString& user,
                                     const QString& password)
{
    auto connection = std::make_unique<TDBConnection>();
    connection->SetHost(u"127.0.0.1"_s);
    connection->SetPort(server.Port());
    connection->SetUserName(user);
    connection->SetPassword(password);
    // The spy exists before Activate so a result emitted at once is caught.
    QSignalSpy verified(connection.get(), &TDBConnection::LoginResult);
    connection->Activate();
    // An already-emitted result skips the wait; otherwise up to LoginWaitMs; a timeout or a false
    // first argument gives null.
    if ((verified.isEmpty() && !verified.wait(LoginWaitMs)) || !verified.at(0).at(0).toBool())
        return nullptr;
    return connection;
}

std::unique_ptr<TDBConnection> LogOnAdmin(const TTestServer& server)
{
    return LogOn(server, u"Admin"_s, server.Options().AdminPassword);
}

std::optional<int> StoredRight(TTestServer& server, const QString& name, int itemId)
{
    // Asks as Admin, passing the name as parameter "0"; each returned row holds an ItemID and its
    // Permission.
    const TResultSet rights = server.ConnectAdmin()->CallMethod(
        u"SecurityDM.SecurityPermissions"_s, {TParam{u"0"_s, TValue::Text(name)}});
    // The first row with the matching ItemID gives the answer; no match gives nullopt.
    for (int row = 0; row < rights.Rows.size(); ++row) {
        if (rights.Value(row, u"ItemID"_s).AsInteger() == itemId)
            return static_cast<int>(rights.Value(row, u"Permission"_s).AsInteger());
    }
    return std::nullopt;
}

} // namespace SecurityFixture
