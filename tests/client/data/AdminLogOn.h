#pragma once

#include "client/data/DBConnection.h"
#include "tests/fixtures/TestServer.h"

#include <QSignalSpy>

// Points the connection at the test server and logs in as its administrator; true when the
// server accepted the login.
inline bool LogOnAdmin(TDBConnection& connection, const TTestServer& server)
{
    connection.SetHost(QStringLiteral("127.0.0.1"));
    connection.SetPort(server.Port());
    connection.SetUserName(QStringLiteral("Admin"));
    connection.SetPassword(server.Options().AdminPassword);
    QSignalSpy login(&connection, &TDBConnection::LoginResult);
    connection.Activate();
    return login.wait(30000) && login.constFirst().constFirst().toBool();
}
