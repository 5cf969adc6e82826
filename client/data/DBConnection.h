#pragma once

#include "protocol/ProtocolClient.h"
#include "protocol/ResultSet.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// The client's one connection to kivo-server. Activate connects and logs in; the outcome
// arrives as signals from the event loop, as the rest of the program expects of a
// non-blocking connection. Requests themselves block until their answer comes.
class TDBConnection : public QObject {
    Q_OBJECT
public:
    // Socket error codes as the program reports them (Windows socket numbers).
    static constexpr int ErrorConnectionRefused = 10061;
    static constexpr int ErrorConnectionReset = 10054;
    static constexpr int ErrorTimedOut = 10060;
    static constexpr int ErrorHostNotFound = 11001;
    static constexpr int ErrorOther = 10000;
    // Not a socket number: the server's certificate (TLS) could not be verified.
    static constexpr int ErrorCertificate = 10900;

    // One server of a connection that several servers share.
    struct TServer {
        QString Host;
        quint16 Port = 0;
        TProtocolClient::TTls Tls;
    };

    explicit TDBConnection(QObject* parent = nullptr);
    ~TDBConnection() override;

    // The server of the last connection tried (or the one set): the one reached while active.
    QString Host() const { return FHost; }
    quint16 Port() const { return FPort; }
    const TProtocolClient::TTls& Tls() const;
    // Host, port and TLS name the one server to use and drop the list of SetServers.
    void SetHost(const QString& host);
    void SetPort(quint16 port);
    // TLS or plain TCP from the next connection on.
    void SetTls(const TProtocolClient::TTls& tls);
    // Servers that serve one database, tried in this order by every Activate (the logon and
    // each reconnect): one that cannot be reached is passed over; only the last one's failure
    // is signalled. Host, port and TLS are the first's until Activate has tried them.
    void SetServers(const QList<TServer>& servers);
    // The list of SetServers; empty when one server was set by host and port.
    const QList<TServer>& Servers() const { return FServers; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString& name) { FUserName = name; }
    void SetPassword(const QString& password) { FPassword = password; }
    QString AppName() const { return FAppName; }
    QString AppVersion() const { return FAppVersion; }
    // Keep-alive ping interval; 0 switches it off.
    void SetKeepAliveMs(int ms);
    int KeepAliveMs() const { return FKeepAliveMs; }
    // How long Activate waits for the connection and for the login answer.
    void SetConnectTimeoutMs(int ms) { FConnectTimeoutMs = ms; }
    // How long a request waits for its answer.
    void SetRequestTimeoutMs(int ms);
    // The server's reason for the last rejected login; empty after a verified one.
    QString LoginMessage() const { return FLoginMessage; }

    // The program's code for a socket failure (ErrorConnectionRefused ...).
    static int SocketErrorCode(QAbstractSocket::SocketError error);
    // Appends a coded-message parameter named by its position: FastAdd0, FastAdd1, ...
    static void FastAdd(TParamList& list, const TValue& value);

    // Connects and logs in, blocking for at most the connect timeout each (for each server
    // of a list until one answers the login). A failed connect emits SocketError then
    // Disconnected; a login answer emits LoginResult (a
    // rejected login also closes the socket: the next Activate connects afresh). Every
    // outcome is signalled from the event loop, after Activate has returned. Does nothing
    // while already active, so a retry never disturbs a working connection.
    void Activate();
    // Closes the connection on purpose: no Disconnected follows.
    void Deactivate();
    // Logged in and connected.
    bool Active() const;

    // Coded messages: with a text or a FastAdd list and no reply awaited, or with a list
    // and its reply list (empty when there is none). Throw TDBError when not connected.
    void SendCodedMessage(int code, const QString& text);
    void SendCodedParamList(int code, const TParamList& params);
    TParamList SendCodedParamListWithReply(int code, const TParamList& params);
    // Statements written in one transaction on the server: all of them, or none (TDBError
    // with the server's message). The rows written in all.
    qint64 ExecBatch(const QList<TProtocolClient::TStep>& steps);
    // A coded message with a list whose answer carries rows (the merge data of a report).
    TResultSet RequestCodedRows(int code, const TParamList& params);

    // The request channel, for datasets. Throws TDBError "No Socket! or Socket Not Active"
    // when the connection is not up.
    TProtocolClient& Client();

signals:
    // Emitted when the server has answered a login.
    void LoginResult(bool verified);
    // Emitted (queued) when a working connection is lost (server gone, failed keep-alive
    // ping) or closed by an unhandled terminate order, once per loss; also after a failed
    // Activate, following SocketError.
    void Disconnected();
    // Emitted (queued) when connecting or logging in fails at the socket (code as above).
    void SocketError(int code, const QString& text);
    // Broadcast, Terminate and CodedMessage come from the event loop, never inside a
    // request or Activate, in the order the server sent them.
    // Emitted for a text the server broadcasts to every client.
    void Broadcast(const QString& text);
    // Emitted when the server orders this client to close; a slot that handles the order
    // sets *handled, otherwise the connection closes after the signal and Disconnected
    // follows.
    void Terminate(const QString& text, bool* handled);
    // Emitted for a coded message from the server.
    void CodedMessage(int code, const QString& text);
    // Emitted when the server has answered a keep-alive ping.
    void PingAnswered();

private:
    void DeliverUnsolicited();
    // False when the frame closed the connection and the rest must not be delivered.
    bool Deliver(const QCborMap& frame);
    void OnClientDisconnected();
    void Ping();
    void UseServer(const TServer& server);
    // Each false when the server could not be reached; the failure is signalled only when
    // `report` is set.
    bool Connect(bool report);
    bool Login(bool report);
    void ReportSocketError(int code, const QString& text);
    void StopSession();
    void EmitQueued(std::function<void()> emitter);

    std::unique_ptr<TProtocolClient> FClient;
    QString FHost = QStringLiteral("127.0.0.1");
    quint16 FPort = 9000;
    QList<TServer> FServers;
    QString FUserName;
    QString FPassword;
    QString FAppName = QStringLiteral("Kivo");
    QString FAppVersion = QStringLiteral("1.0");
    QTimer FKeepAlive;
    int FKeepAliveMs = 60000;
    int FConnectTimeoutMs = 10000;
    int FRequestTimeoutMs = 60000;
    QString FLoginMessage;
    bool FLoggedIn = false;
    bool FActivating = false;
};
