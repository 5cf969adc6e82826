#pragma once

#include "protocol/Frame.h"
#include "protocol/ResultSet.h"
#include "server/core/SessionRights.h"

#include <QCborMap>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <optional>

class QTcpSocket;
class TServer;
class TStatementClock;

// One client connection and its login state.
class TClientSession : public QObject {
    Q_OBJECT
public:
    // Where a connection stands; requests other than login and ping wait for Verified.
    enum class TState {
        AwaitingLogin, // connected, no verified login yet
        Verified,      // logged in as UserName
        Closed,        // the socket is gone; the session is about to be deleted
    };

    TClientSession(TServer& server, QTcpSocket* socket, qsizetype maxFrameSize);
    ~TClientSession() override;

    TState State() const { return FState; }
    // Tells the sessions of one server apart.
    int Id() const { return FId; }
    const QString& UserName() const { return FUserName; }
    const QDateTime& LogonDate() const { return FLogonDate; }
    // What the user may do, read when he logged in.
    const TSessionRights& Rights() const { return FRights; }
    // Whether the client has said it is logged on (security module's LogonUser).
    bool LoggedOn() const { return FLoggedOn; }
    void SetLoggedOn(bool loggedOn);
    QString Peer() const;

    // Unasked frames to the client.
    void SendBroadcast(const QString& text);
    void SendTerminate(const QString& text);
    void SendCoded(int code, const QString& text);
    void Close();

signals:
    // Emitted when the connection has closed, before the session is deleted.
    void Finished(TClientSession* session);

private:
    using THandler = void (TClientSession::*)(qint64 id, const QCborMap& request);

    void OnReadyRead();
    void OnDisconnected();
    void Handle(const QCborMap& request);
    void Send(const QCborMap& frame);
    void SendResult(qint64 id, const TResultSet& result);
    void SendError(qint64 id, const QString& message);
    // The clock's message (logged) when it interrupted the request.
    std::optional<QString> Interrupted(const TStatementClock& clock, const QString& type) const;

    void Login(qint64 id, const QCborMap& request);
    // Checks the password once earlier failures are waited out; the answer to a wrong one
    // is delayed as well.
    void CheckLogin(qint64 id, const QString& user, const QString& password);
    bool ReadInPool(qint64 id, const QString& sql, const TParamList& params);
    void PasswordChecked(qint64 id, const QString& user, const QString& address, bool verified);
    void AnswerLogin(qint64 id, const QString& user, bool verified, const QString& message);
    void Ping(qint64 id, const QCborMap& request);
    void Query(qint64 id, const QCborMap& request);
    void Batch(qint64 id, const QCborMap& request);
    void Method(qint64 id, const QCborMap& request);
    void Post(qint64 id, const QCborMap& request);
    void Meta(qint64 id, const QCborMap& request);
    void Coded(qint64 id, const QCborMap& request);
    void Broadcast(qint64 id, const QCborMap& request);
    void Terminate(qint64 id, const QCborMap& request);
    void Backup(qint64 id, const QCborMap& request);
    // Serves the requests that waited for a delayed answer.
    void Resume();

    void RequireAdmin() const;
    static const QHash<QString, THandler>& Handlers();

    TServer& FServer;
    int FId;
    QTcpSocket* FSocket;
    TFrameReader FReader;
    TState FState = TState::AwaitingLogin;
    QString FUserName;
    TSessionRights FRights;
    QDateTime FLogonDate;
    bool FLoggedOn = false;
    bool FLoginPending = false;  // a log-on's answer is delayed; later frames wait for it
    bool FBackupPending = false; // likewise a backup's, answered when the copy is done
    bool FReadPending = false;   // likewise a read's, answered from the read pool
};
