/*
 * Logs on synchronously for modes that have no dialog. It parses a HOST:PORT text, sets up the
 * connection with keep-alive pings off, then runs a local event loop until the queued login
 * result, socket error or disconnect arrives. It throws TDBError unless the login was verified.
 */
#include "client/data/CommandLogOn.h"

#include "client/data/DBConnection.h"
#include "client/data/DBQueryError.h"

#include <QEventLoop>

using namespace Qt::Literals::StringLiterals;

void CommandLogOn(TDBConnection& connection, const QString& connectionText,
                  const TProtocolClient::TTls& tls, const QString& user, const QString& password)
{
    QString host = connectionText.isEmpty() ? u"127.0.0.1:9000"_s : connectionText;
    bool ok = true;
    // The port is taken after the last colon, so "::1:9000" gives host "::1" and port 9000; a text
    // without a colon uses 9000, and a port that is not a number or lies outside 1 to 65535
    // throws.
    const int port = host.contains(u':') ? host.section(u':', -1).toInt(&ok) : 9000;
    if (!ok || port <= 0 || port > 65535)
        throw TDBError(u"--connection takes HOST:PORT, not \"%1\"."_s.arg(connectionText));
    host = host.contains(u':') ? host.section(u':', 0, -2) : host;
    connection.SetHost(host);
    connection.SetPort(static_cast<quint16>(port));
    connection.SetTls(tls);
    connection.SetUserName(user);
    connection.SetPassword(password);
    connection.SetKeepAliveMs(0);
    // Activate emits its outcome queued, after it has returned, so the handlers are connected
    // before Activate and the loop runs afterwards to receive them.
    QEventLoop loop;
    QString failure;
    bool verified = false;
    QObject::connect(&connection, &TDBConnection::LoginResult, &loop, [&](bool accepted) {
        verified = accepted;
        if (!accepted)
            failure =
                u"The server refused the logon of %1: %2"_s.arg(user, connection.LoginMessage());
        loop.quit();
    });
    QObject::connect(
        &connection, &TDBConnection::SocketError, &loop, [&](int code, const QString& text) {
            failure = u"Cannot connect to %1:%2 (%3): %4"_s.arg(host).arg(port).arg(code).arg(text);
            loop.quit();
        });
    QObject::connect(&connection, &TDBConnection::Disconnected, &loop, &QEventLoop::quit);
    connection.Activate();
    loop.exec();
    // When only Disconnected arrived, failure is still empty and the generic message is thrown
    // instead.
    if (!verified)
        throw TDBError(failure.isEmpty() ? u"Cannot connect to %1:%2."_s.arg(host).arg(port)
                                         : failure);
}
