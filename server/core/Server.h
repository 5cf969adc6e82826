#pragma once

#include "server/core/LogonThrottle.h"
#include "server/core/LogonTurns.h"
#include "server/core/ModuleRegistry.h"
#include "server/core/ReadPool.h"
#include "server/core/ServerConfig.h"
#include "server/db/Database.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTcpServer;
class TClientSession;

// A session logged on through one of the servers of the database.
struct TActiveSession {
    QString UserName;
    double LogonDate = 0; // day number
    QString Peer;
};

// kivo-server: accepts connections on one event loop, owns the database, the sessions
// and the table of server methods and coded-message handlers.
class TServer : public QObject {
    Q_OBJECT
public:
    explicit TServer(TServerConfig config, QObject* parent = nullptr);
    ~TServer() override;

    // Opens the database (creating the schema, the administrator and, with Demo, the demo
    // data when new). Throws TDbError with the reason.
    void PrepareDatabase();
    // PrepareDatabase, then starts listening.
    void Start();
    quint16 Port() const;
    // The administrator password made for a new database when none was given; else empty.
    const QString& GeneratedAdminPassword() const { return FGeneratedAdminPassword; }

    TDatabase& Db() { return FDb; }
    TModuleRegistry& Registry() { return FRegistry; }
    const TServerConfig& Config() const { return FConfig; }
    const QList<TClientSession*>& Sessions() const { return FSessions; }
    TLogonThrottle& Throttle() { return FThrottle; }
    TLogonTurns& LogonTurns() { return FLogonTurns; }
    TReadPool& Reads() { return FReads; }

    // Checks a login against the stored password hash.
    bool VerifyPassword(const QString& user, const QString& password);
    // The user's stored password hash; none for an unknown user.
    std::optional<QString> StoredPassword(const QString& user);
    bool UserInGroup(const QString& user, const QString& group);

    // Sends a text to every verified session, other servers' on the same database too; how
    // many of this server's got it.
    int Broadcast(const QString& text);
    // Orders every session of the user to close, other servers' too; how many of this
    // server's got it.
    int Terminate(const QString& user, const QString& text);
    // Ends every session of the user but the one given (told why, as Terminate does, then
    // closed by the server, so a client that ignores the order is cut off too); how many.
    // Servers sharing the database end that user's sessions too unless everywhere is false.
    int EndSessionsOf(const QString& user, const QString& text, const TClientSession* except,
                      bool everywhere = true);
    // Closes every session and reopens the database once the current request is answered.
    void ScheduleRestart();

    // Writes the session's row of the sessions table as it stands now: there while it is
    // verified and logged on, gone otherwise.
    void RecordSession(const TClientSession& session);
    // The sessions logged on through every server of the database, oldest log-on first.
    QList<TActiveSession> ActiveSessions();
    // A number for a new session of this server.
    int NextSessionId() { return ++FLastSessionId; }
    // A setting the whole office shares, told to the other servers of the database, which
    // emit OfficeNotice with it.
    void TellOffice(const QString& subject, const QJsonValue& value);

signals:
    // Emitted after a restart has reopened the database.
    void Restarted();
    // Another server told the office a setting.
    void OfficeNotice(const QString& subject, const QJsonValue& value);

private:
    void OpenDatabase();
    // Removes this server's rows of the sessions table, and those of servers that are gone.
    void ForgetStaleSessions(bool own);
    // Servers sharing a PostgreSQL database pass broadcasts and terminate orders on.
    void ListenToOtherServers();
    void TellOtherServers(const QString& channel, QJsonObject notice);
    void OnNotices();
    int DeliverBroadcast(const QString& text);
    int DeliverTerminate(const QString& user, const QString& text);
    // Loads the certificate and key into a TLS listener; throws TDbError with the reason.
    void ConfigureTls();
    void OnNewConnection();
    void OnSessionFinished(TClientSession* session);
    void Restart();

    TServerConfig FConfig;
    TDatabase FDb;
    TModuleRegistry FRegistry;
    QTcpServer* FListener = nullptr;
    QList<TClientSession*> FSessions;
    TLogonThrottle FThrottle;
    TLogonTurns FLogonTurns;
    TReadPool FReads;
    QString FGeneratedAdminPassword;
    // The connection the notices of other servers arrive on, and this server's name in them.
    std::unique_ptr<TDatabase> FNotices;
    QSocketNotifier* FNoticeReader = nullptr;
    QString FInstanceId;
    int FLastSessionId = 0;
    bool FRestartPending = false;
};
