/*
 * Serves fixed bodies over HTTP on a local port that the system chooses. Serve maps a path to its
 * body, Accept wires up each new socket, and Answer replies once the request head has arrived,
 * recording each requested path. Unknown paths get 404, and every reply closes the connection.
 */
#include "tests/client/shell/TestHttpServer.h"

#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

TTestHttpServer::TTestHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&FServer, &QTcpServer::newConnection, this, &TTestHttpServer::Accept);
}

bool TTestHttpServer::Listen()
{
    // Port 0 lets the system choose a free port.
    return FServer.listen(QHostAddress::LocalHost, 0);
}

QString TTestHttpServer::Url(const QString& path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(Port()).arg(path);
}

void TTestHttpServer::Serve(const QString& path, const QByteArray& body)
{
    FBodies.insert(path, body);
}

QString TTestHttpServer::UnreachableUrl()
{
    // A port that was free a moment ago: connecting to it is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1/update.html"_s.arg(port);
}

void TTestHttpServer::Accept()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
    }
}

void TTestHttpServer::Answer(QTcpSocket* socket)
{
    // Wait for the whole head; GET requests have no body.
    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n"))
        return;
    const QByteArray head = socket->readAll();
    // The path is the second word of the request line; value(1) yields an empty path if that word
    // is missing.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = QString::fromLatin1(requestLine.value(1));
    FRequests.append(path);
    const auto found = FBodies.constFind(path);
    const bool served = found != FBodies.constEnd();
    const QByteArray body = served ? *found : QByteArrayLiteral("Not found");
    socket->write(served ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n");
    // The length and Connection: close tell the client where the body ends.
    socket->write(QByteArray("Content-Type: application/octet-stream\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"));
    socket->write(body);
    socket->disconnectFromHost();
}
