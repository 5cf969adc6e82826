#pragma once

#include "protocol/Frame.h"
#include "protocol/ResultSet.h"

#include <QAbstractSocket>
#include <QCborMap>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

class QTcpSocket;

// A blocking request/response client of kivo-server. A request waits on the socket itself,
// without entering the event loop; frames the server sends unasked (broadcast, terminate,
// coded) are queued and announced from the event loop afterwards.
class TProtocolClient : public QObject {
    Q_OBJECT
public:
    struct TLoginResult {
        bool Verified = false;
        QString Message;
    };

    explicit TProtocolClient(QObject* parent = nullptr);
    ~TProtocolClient() override;

    void SetTimeout(int ms) { FTimeoutMs = ms; }
    int Timeout() const { return FTimeoutMs; }

    // How the next ConnectToHost speaks: plain TCP, or TLS checking the server's certificate
    // against the system's authorities and those of CaFile.
    struct TTls {
        bool Enabled = false;
        QString CaFile;
    };
    void SetTls(const TTls& tls) { FTls = tls; }
    const TTls& Tls() const { return FTls; }

    // False when no connection could be made; SocketError tells why. Over TLS a certificate
    // that cannot be verified refuses the connection (CertificateRefused).
    bool ConnectToHost(const QString& host, quint16 port);
    void Disconnect();
    bool IsConnected() const;
    QAbstractSocket::SocketError LastSocketError() const;
    QString LastSocketErrorString() const;
    // Whether the last ConnectToHost failed on the server's certificate (or the CA file).
    bool CertificateRefused() const { return !FTlsFailure.isEmpty(); }

    TLoginResult Login(const QString& user, const QString& password,
                       const QString& app = QStringLiteral("Kivo"),
                       const QString& appVersion = QStringLiteral("1.0"));

    // Sends the message with a fresh id and waits for its answer. An error answer throws
    // TProtocolError (Server) with the server's message.
    QCborMap Request(QCborMap message);
    // Sends the message and does not wait; its answer is dropped when it comes.
    void Send(QCborMap message);

    TResultSet Query(const QStringList& sql, const TParamList& params = {});
    TResultSet Exec(const QStringList& sql, const TParamList& params = {});
    // Statements written in one transaction: all of them, or none when one fails (its error
    // thrown). The answer carries the rows written in all.
    struct TStep {
        QStringList Sql;
        TParamList Params;
    };
    TResultSet Batch(const QList<TStep>& steps);
    TResultSet CallMethod(const QString& method, const TParamList& params = {});
    TResultSet Meta(const QString& what = QStringLiteral("Database"));
    // One posted row. keyValues are the old key values (update, delete); values the
    // columns written (insert, update); oldValues what those columns held when the row was
    // read (update), so the server refuses the change when another user changed them.
    TResultSet Post(const QString& table, const QStringList& keyFields, const QString& op,
                    const TParamList& keyValues, const TParamList& values,
                    const TParamList& oldValues = {});
    // Coded messages: with a text, or with a FastAdd list; the reply list when awaited.
    void SendCoded(int code, const QString& text);
    void SendCoded(int code, const TParamList& params);
    TResultSet RequestCoded(int code, const QString& text);
    TResultSet RequestCoded(int code, const TParamList& params, bool reply);
    void Ping();
    // How many sessions received the text (members of Admin only).
    int Broadcast(const QString& text);
    // How many sessions of the user were told to close (members of Admin only).
    int Terminate(const QString& user, const QString& text);
    // Copies the database into a new file on the server's machine (Admin only); the pages
    // copied.
    int Backup(const QString& file);

    // Unasked frames received so far, oldest first.
    QList<QCborMap> TakeUnsolicited();
    bool HasUnsolicited() const { return !FUnsolicited.isEmpty(); }

signals:
    // Emitted when unasked frames have been queued (see TakeUnsolicited).
    void UnsolicitedReceived();
    // Emitted when the connection to the server is lost or closed by the server.
    void Disconnected();

private:
    void Drain();
    void Dispatch(const QByteArray& body);
    void AnnounceUnsolicited();
    // The bytes of the answer to a new request; an error answer throws.
    QByteArray RequestBody(QCborMap message);
    TResultSet RequestResult(QCborMap message);
    qint64 Write(QCborMap& message);
    QCborMap CodedMessage(int code) const;
    // A plain or TLS socket, as FTls asks, in place of the one there is.
    void MakeSocket();
    bool StartTls(const QString& host, quint16 port);

    QTcpSocket* FSocket = nullptr;
    TTls FTls;
    QString FTlsFailure;
    TFrameReader FReader;
    int FTimeoutMs = 60000;
    qint64 FNextId = 1;
    int FInRequest = 0;
    bool FAnnouncePending = false;
    QHash<qint64, QByteArray> FAnswers; // answers by request id, unparsed
    QSet<qint64> FIgnored;
    QList<QCborMap> FUnsolicited;
};
