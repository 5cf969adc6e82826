#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

// A small HTTP/1.1 server on 127.0.0.1 for the update check: answers GET requests for the
// paths it was given with 200 and the body (with Content-Length), anything else with 404,
// one request per connection.
class TTestHttpServer : public QObject {
    Q_OBJECT
public:
    explicit TTestHttpServer(QObject* parent = nullptr);

    // Listens on an ephemeral port.
    bool Listen();
    quint16 Port() const { return FServer.serverPort(); }
    // "http://127.0.0.1:<port><path>".
    QString Url(const QString& path) const;

    void Serve(const QString& path, const QByteArray& body);
    // The paths requested so far, in order.
    const QStringList& Requests() const { return FRequests; }

    // A loopback address where nothing listens.
    static QString UnreachableUrl();

private:
    void Accept();
    void Answer(QTcpSocket* socket);

    QTcpServer FServer;
    QHash<QString, QByteArray> FBodies;
    QStringList FRequests;
};
