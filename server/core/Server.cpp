/*
 * Runs the server. It opens and migrates the database, creates the first administrator and demo
 * data when asked, sets up TLS and listens. It owns one TClientSession per accepted socket until
 * that session reports Finished. Logged-on sessions are listed in ServerSessions under this run's
 * random instance id, which lets ActiveSessions show who is on across servers. On a non-SQLite
 * database, a second connection listens on three notice channels and holds a name while it lives.
 * This lets servers sharing the database pass broadcasts, terminations and office notices to each
 * other, and spot servers that are gone.
 */
#include "server/core/Server.h"

#include "protocol/DateNumber.h"
#include "server/core/ClientSession.h"
#include "server/core/CustomerVisibility.h"
#include "server/core/ServerLog.h"
#include "server/db/DbError.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "server/jet/JetTranslator.h"
#include "server/schema/DemoData.h"
#include "server/schema/Schema.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

TServer::TServer(TServerConfig config, QObject* parent)
    : QObject(parent)
    , FConfig(std::move(config))
    , FThrottle(FConfig.LogonDelaysMs)
    , FReads(FConfig.DatabaseFile, FConfig.ReadThreads, FConfig.StatementTimeLimitSeconds)
{
    // The TLS library is loaded only when the server is asked to speak TLS.
    FListener = FConfig.TlsCertificate.isEmpty() ? new QTcpServer(this) : new QSslServer(this);
    // A TLS connection is pending only once its handshake is done, so newConnection would come
    // too early.
    connect(FListener, &QTcpServer::pendingConnectionAvailable, this, &TServer::OnNewConnection);
    // A fresh id per run, so that ServerSessions rows written by earlier runs or by other servers
    // can be told apart from this run's rows.
    FInstanceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TServer::~TServer()
{
    // Sessions are disconnected from the server first, so no signal of theirs reaches this
    // server's slots while they are being deleted.
    for (auto* session : FSessions)
        session->disconnect(this);
    qDeleteAll(FSessions);
    // A server that ends in order takes its sessions off the list at once; after a crash the
    // others see it gone.
    if (FDb.IsOpen() && !FDb.InTransaction()) {
        // Errors are swallowed here: the destructor does not throw, and rows left behind are
        // removed as stale when the server next opens the database.
        try {
            ForgetStaleSessions(true);
        } catch (const TDbError&) {
        }
    }
}

void TServer::OpenDatabase()
{
    FDb.Open(FConfig.DatabaseFile);
    if (FDb.IsSqlite())
        RegisterJetFunctions(FDb.Handle());
    // The version is read before Migrate so that a change can be logged as from and to.
    const int found = Schema::Version(FDb);
    Schema::Migrate(FDb);
    if (found != Schema::CurrentVersion())
        ServerLog::Info(
            u"Database %1 brought from schema version %2 to %3"_s.arg(FConfig.DatabaseFile)
                .arg(found)
                .arg(Schema::CurrentVersion()));
    // On SQLite the customer-visibility objects are installed on this connection; on other
    // databases the notice connection is opened instead.
    if (FDb.IsSqlite())
        CustomerVisibility::Install(FDb);
    else
        ListenToOtherServers();
    // Runs after Migrate, so ServerSessions exists; own = true also clears any rows under this
    // instance id.
    ForgetStaleSessions(true);
}

namespace {
const QString BroadcastChannel = u"kivo_broadcast"_s;
const QString TerminateChannel = u"kivo_terminate"_s;
const QString OfficeChannel = u"kivo_office"_s;

// The name a live server holds on its notice connection; free once the server is gone.
QString LiveServerName(const QString& instanceId)
{
    return u"kivo-server "_s + instanceId;
}
} // namespace

void TServer::ForgetStaleSessions(bool own)
{
    if (FDb.IsSqlite()) {
        // One server per file: every row another run left is stale.
        TStatement forget(FDb, u"delete from ServerSessions where InstanceId <> ?"_s);
        forget.Bind(1, TValue::Text(FInstanceId));
        forget.Execute();
    } else {
        QStringList gone;
        TStatement others(FDb, u"select distinct InstanceId from ServerSessions"_s);
        while (others.Step()) {
            const QString instance = others.Text(0);
            // A server's rows count as gone only when no connection holds its live name; this
            // server's own rows are never collected here.
            if (instance != FInstanceId && !FDb.Store().Held(LiveServerName(instance)))
                gone.append(instance);
        }
        for (const QString& instance : std::as_const(gone)) {
            TStatement forget(FDb, u"delete from ServerSessions where InstanceId = ?"_s);
            forget.Bind(1, TValue::Text(instance));
            // Logged only when the delete actually removed rows.
            if (forget.Execute() > 0)
                ServerLog::Info(
                    u"Sessions of the server %1, which is gone, taken off the list"_s.arg(
                        instance));
        }
    }
    // With own false, as from ActiveSessions, this server's current rows are kept.
    if (own) {
        TStatement forget(FDb, u"delete from ServerSessions where InstanceId = ?"_s);
        forget.Bind(1, TValue::Text(FInstanceId));
        forget.Execute();
    }
}

void TServer::RecordSession(const TClientSession& session)
{
    // Only a verified, logged-on session is listed; any other state deletes its row, so the same
    // call both adds and removes.
    const bool listed = session.State() == TClientSession::TState::Verified && session.LoggedOn();
    const int id = session.Id();
    // The values are captured now, because the deferred write may run after the session has
    // changed or been deleted.
    const TActiveSession row{session.UserName(), DateNumber::FromDateTime(session.LogonDate()),
                             session.Peer()};
    const auto write = [this, listed, id, row] {
        if (!FDb.IsOpen())
            return;
        try {
            if (listed) {
                TStatement record(
                    FDb,
                    u"insert into ServerSessions (InstanceId, SessionId, UserName, LogonDate,"
                    " Peer) values (?, ?, ?, ?, ?) on conflict (InstanceId, SessionId) do update"
                    " set UserName = excluded.UserName, LogonDate = excluded.LogonDate,"
                    " Peer = excluded.Peer"_s);
                record.Bind(1, TValue::Text(FInstanceId));
                record.Bind(2, TValue::Int(id));
                record.Bind(3, TValue::Text(row.UserName));
                record.Bind(4, TValue::DateTime(row.LogonDate));
                record.Bind(5, TValue::Text(row.Peer));
                record.Execute();
            } else {
                TStatement forget(
                    FDb, u"delete from ServerSessions where InstanceId = ? and SessionId = ?"_s);
                forget.Bind(1, TValue::Text(FInstanceId));
                forget.Bind(2, TValue::Int(id));
                forget.Execute();
            }
        } catch (const TDbError& error) {
            // The list of who is on is no reason to refuse or keep a session.
            ServerLog::Warning(u"The session of %1 (%2) could not be listed: %3"_s.arg(
                row.UserName, row.Peer, error.Message()));
        }
    };
    // Not inside a request's transaction, which may yet be rolled back.
    if (FDb.IsOpen() && FDb.InTransaction())
        QTimer::singleShot(0, this, write);
    else
        write();
}

QList<TActiveSession> TServer::ActiveSessions()
{
    // Stale rows of other servers are cleared first, so the list holds only sessions of live
    // servers.
    ForgetStaleSessions(false);
    QList<TActiveSession> sessions;
    TStatement list(FDb, u"select UserName, LogonDate, Peer from ServerSessions"
                         " order by LogonDate, InstanceId, SessionId"_s);
    // LogonDate is read back as the date number it was written as, a float.
    while (list.Step())
        sessions.append({list.Text(0), list.Float(1), list.Text(2)});
    return sessions;
}

void TServer::TellOffice(const QString& subject, const QJsonValue& value)
{
    TellOtherServers(OfficeChannel, {{u"subject"_s, subject}, {u"value"_s, value}});
}

void TServer::ListenToOtherServers()
{
    // When called again, for example by OpenDatabase after a restart, it keeps the existing notice
    // connection.
    if (FNotices)
        return;
    FNotices = std::make_unique<TDatabase>();
    FNotices->Open(FConfig.DatabaseFile);
    // Held while this connection lives, which tells the others this server's sessions are live.
    if (!FNotices->Store().TryHold(LiveServerName(FInstanceId)))
        throw TDbError(u"Another server already runs as %1"_s.arg(FInstanceId));
    FNotices->Store().Listen(BroadcastChannel);
    FNotices->Store().Listen(TerminateChannel);
    FNotices->Store().Listen(OfficeChannel);
    // The notifier fires when the notice socket has data, which drives OnNotices from the event
    // loop.
    FNoticeReader =
        new QSocketNotifier(FNotices->Store().NoticeSocket(), QSocketNotifier::Read, this);
    connect(FNoticeReader, &QSocketNotifier::activated, this, &TServer::OnNotices);
}

// Sent on the listening connection, which is never inside a transaction, so the notice goes
// at once whatever the sender's session has open.
void TServer::TellOtherServers(const QString& channel, QJsonObject notice)
{
    // On SQLite there is no notice connection, so nothing is sent.
    if (!FNotices)
        return;
    // Every notice carries the sender's id, so the sender skips its own notice when it comes back.
    notice.insert(u"from"_s, FInstanceId);
    FNotices->Store().Notify(
        channel, QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact)));
}

void TServer::OnNotices()
{
    QList<TStoreNotice> notices;
    try {
        notices = FNotices->Store().TakeNotices();
    } catch (const TDbError& error) {
        // The database went away: no more notices until the server is restarted.
        ServerLog::Warning(u"Notices of other servers stopped: %1"_s.arg(error.Message()));
        FNoticeReader->setEnabled(false);
        return;
    }
    for (const TStoreNotice& notice : notices) {
        // A payload that is no JSON object gives an empty object, whose missing fields read as
        // empty text and false.
        const QJsonObject body = QJsonDocument::fromJson(notice.Payload.toUtf8()).object();
        if (body.value(u"from"_s).toString() == FInstanceId)
            continue;
        const QString text = body.value(u"text"_s).toString();
        // Received notices are only delivered locally: the Deliver functions, and EndSessionsOf
        // with everywhere false, send nothing back out, so notices do not bounce between servers.
        if (notice.Channel == BroadcastChannel)
            DeliverBroadcast(text);
        else if (notice.Channel == TerminateChannel && body.value(u"close"_s).toBool())
            EndSessionsOf(body.value(u"user"_s).toString(), text, nullptr, false);
        else if (notice.Channel == TerminateChannel)
            DeliverTerminate(body.value(u"user"_s).toString(), text);
        else if (notice.Channel == OfficeChannel)
            emit OfficeNotice(body.value(u"subject"_s).toString(), body.value(u"value"_s));
    }
}

void TServer::PrepareDatabase()
{
    OpenDatabase();
    if (Schema::HasNoUsers(FDb)) {
        QString password = FConfig.AdminPassword;
        // An empty configured password means a random one, kept in FGeneratedAdminPassword.
        if (password.isEmpty()) {
            password = PasswordHash::RandomPassword();
            FGeneratedAdminPassword = password;
        }
        Schema::CreateAdministrator(FDb, password);
        ServerLog::Info(u"New database %1 with the user Admin"_s.arg(FConfig.DatabaseFile));
    }
    if (FConfig.Demo) {
        TStatement count(FDb, u"select count(*) from Customer"_s);
        count.Step();
        // Demo data is written only into a database whose Customer table is empty, so starting
        // again with --demo writes nothing a second time.
        if (count.Int(0) == 0) {
            if (FConfig.DemoPassword.isEmpty())
                throw TDbError(u"--demo needs the demo users' password (--demo-password or "
                               "KIVO_DEMO_PASSWORD)"_s);
            DemoData::Fill(FDb, QDate::currentDate(), FConfig.DemoPassword);
            ServerLog::Info(u"Demo data written to %1"_s.arg(FConfig.DatabaseFile));
        }
    }
}

namespace {
QByteArray ReadTlsFile(const QString& fileName, const QString& what)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TDbError(u"Cannot read the TLS %1 %2: %3"_s.arg(what, fileName, file.errorString()));
    return file.readAll();
}
} // namespace

void TServer::ConfigureTls()
{
    auto* listener = qobject_cast<QSslServer*>(FListener);
    // A plain TCP listener, chosen when no certificate is configured, skips TLS setup.
    if (!listener)
        return;
    // The file may hold the chain: the server's certificate first, its issuers after it.
    const auto chain =
        QSslCertificate::fromData(ReadTlsFile(FConfig.TlsCertificate, u"certificate"_s), QSsl::Pem);
    if (chain.isEmpty())
        throw TDbError(u"%1 holds no PEM certificate"_s.arg(FConfig.TlsCertificate));
    const QByteArray keyBytes = ReadTlsFile(FConfig.TlsKey, u"key"_s);
    // The key is tried as RSA, then as EC; no passphrase is given, so an encrypted key fails both.
    QSslKey key(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        throw TDbError(u"%1 holds no unencrypted PEM key (RSA or EC)"_s.arg(FConfig.TlsKey));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // The server asks clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    listener->setSslConfiguration(configuration);
}

void TServer::Start()
{
    // The database is prepared and TLS configured before listen, so the first client finds both
    // ready.
    PrepareDatabase();
    ConfigureTls();
    if (!FListener->listen(FConfig.ListenAddress, FConfig.Port))
        throw TDbError(u"Cannot listen on %1:%2: %3"_s.arg(FConfig.ListenAddress.toString())
                           .arg(FConfig.Port)
                           .arg(FListener->errorString()));
    ServerLog::Info(u"Listening on %1:%2%3"_s.arg(FConfig.ListenAddress.toString())
                        .arg(Port())
                        .arg(qobject_cast<QSslServer*>(FListener) ? u" (TLS)"_s : QString()));
}

quint16 TServer::Port() const
{
    return FListener->serverPort();
}

void TServer::OnNewConnection()
{
    // Every pending connection is taken in one call, since one signal may stand for several
    // sockets.
    while (QTcpSocket* socket = FListener->nextPendingConnection()) {
        auto* session = new TClientSession(*this, socket, FConfig.MaxFrameSize);
        connect(session, &TClientSession::Finished, this, &TServer::OnSessionFinished);
        FSessions.append(session);
    }
}

void TServer::OnSessionFinished(TClientSession* session)
{
    FSessions.removeOne(session);
    // deleteLater defers the deletion to the event loop, so a session that emits Finished from its
    // own code is not deleted under it.
    session->deleteLater();
}

bool TServer::VerifyPassword(const QString& user, const QString& password)
{
    const std::optional<QString> stored = StoredPassword(user);
    // An unknown user has no stored hash and fails like a wrong password.
    return stored && PasswordHash::Verify(password, *stored);
}

std::optional<QString> TServer::StoredPassword(const QString& user)
{
    TStatement find(FDb, u"select Password from SysUserList where UserName=?"_s);
    find.Bind(1, TValue::Text(user));
    if (!find.Step())
        return std::nullopt;
    return find.Text(0);
}

bool TServer::UserInGroup(const QString& user, const QString& group)
{
    TStatement find(FDb, u"select 1 from sysusergroup where username=? and groupname=?"_s);
    find.Bind(1, TValue::Text(user));
    find.Bind(2, TValue::Text(group));
    return find.Step();
}

int TServer::Broadcast(const QString& text)
{
    TellOtherServers(BroadcastChannel, {{u"text"_s, text}});
    // The other servers are told first; the count returned covers only this server's verified
    // sessions.
    return DeliverBroadcast(text);
}

int TServer::DeliverBroadcast(const QString& text)
{
    int sent = 0;
    for (auto* session : FSessions) {
        if (session->State() == TClientSession::TState::Verified) {
            session->SendBroadcast(text);
            ++sent;
        }
    }
    return sent;
}

int TServer::Terminate(const QString& user, const QString& text)
{
    TellOtherServers(TerminateChannel, {{u"user"_s, user}, {u"text"_s, text}});
    return DeliverTerminate(user, text);
}

int TServer::DeliverTerminate(const QString& user, const QString& text)
{
    int sent = 0;
    for (auto* session : FSessions) {
        // User names match without regard to case.
        if (session->State() == TClientSession::TState::Verified &&
            session->UserName().compare(user, Qt::CaseInsensitive) == 0) {
            session->SendTerminate(text);
            ++sent;
        }
    }
    return sent;
}

int TServer::EndSessionsOf(const QString& user, const QString& text, const TClientSession* except,
                           bool everywhere)
{
    if (everywhere)
        TellOtherServers(TerminateChannel,
                         {{u"user"_s, user}, {u"text"_s, text}, {u"close"_s, true}});
    int ended = 0;
    // Iterates a copy, because Close may end a session and change FSessions during the loop.
    const auto sessions = FSessions;
    for (auto* session : sessions) {
        // except lets the caller keep one session open, such as the one that asked.
        if (session == except || session->State() != TClientSession::TState::Verified ||
            session->UserName().compare(user, Qt::CaseInsensitive) != 0)
            continue;
        session->SendTerminate(text);
        session->Close();
        ++ended;
    }
    if (ended > 0)
        ServerLog::Info(u"Ended %1 session(s) of %2"_s.arg(ended).arg(user));
    return ended;
}

void TServer::ScheduleRestart()
{
    // Repeated calls before the restart runs collapse into one.
    if (FRestartPending)
        return;
    FRestartPending = true;
    // The zero timer runs Restart from the event loop, after the current call has returned.
    QTimer::singleShot(0, this, &TServer::Restart);
}

void TServer::Restart()
{
    FRestartPending = false;
    ServerLog::Info(
        u"Restarting: closing %1 session(s) and reopening the database"_s.arg(FSessions.size()));
    // A copy again, since closing sessions may change FSessions.
    const auto sessions = FSessions;
    for (auto* session : sessions)
        session->Close();
    // The server's own connection is closed and reopened first; the read workers are then told to
    // open theirs afresh before their next read.
    FDb.Close();
    OpenDatabase();
    FReads.Reopen();
    emit Restarted();
}
