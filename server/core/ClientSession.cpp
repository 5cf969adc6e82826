/*
 * Serves one client connection: frames are read from the socket, dispatched by type to a handler,
 * and each handler answers with a frame carrying the request's id. Handle runs each request under
 * a statement clock, turns thrown errors into error frames and rolls back a transaction left open.
 * Log-on, reads sent to the read pool and backups finish later on timers or worker threads; while
 * one is pending, FLoginPending, FReadPending or FBackupPending stops OnReadyRead from taking
 * further frames, and Resume restarts reading after the answer, so answers keep request order.
 * FState becomes Verified on a good log-on, AwaitingLogin on a failed one and Closed on
 * disconnect, after which nothing more is sent.
 */
#include "server/core/ClientSession.h"

#include "protocol/CborNumber.h"
#include "protocol/Messages.h"
#include "server/core/BackupRun.h"
#include "server/core/CallContext.h"
#include "server/core/LogonThrottle.h"
#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/core/SqlRunner.h"
#include "server/core/StatementClock.h"
#include "server/core/TableRights.h"
#include "server/db/DbError.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "server/jet/JetError.h"
#include "server/jet/JetTranslator.h"
#include "server/schema/Schema.h"

#include <QCborArray>
#include <QFutureWatcher>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

TClientSession::TClientSession(TServer& server, QTcpSocket* socket, qsizetype maxFrameSize)
    : QObject(&server)
    , FServer(server)
    , FId(server.NextSessionId())
    , FSocket(socket)
    , FReader(maxFrameSize)
{
    // The session becomes the socket's parent, so the socket is deleted with the session.
    FSocket->setParent(this);
    // Turns off Nagle's batching so small answer frames go out at once.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(FSocket, &QTcpSocket::readyRead, this, &TClientSession::OnReadyRead);
    connect(FSocket, &QTcpSocket::disconnected, this, &TClientSession::OnDisconnected);
    ServerLog::Info(u"Connection from %1"_s.arg(Peer()));
}

TClientSession::~TClientSession() = default;

QString TClientSession::Peer() const
{
    return u"%1:%2"_s.arg(FSocket->peerAddress().toString()).arg(FSocket->peerPort());
}

void TClientSession::SetLoggedOn(bool loggedOn)
{
    FLoggedOn = loggedOn;
    if (loggedOn)
        FLogonDate = QDateTime::currentDateTime();
    FServer.RecordSession(*this);
}

void TClientSession::Close()
{
    if (FState == TState::Closed)
        return;
    // When the socket is already unconnected no signal will follow, so OnDisconnected is called
    // here; its Closed check keeps it to one run.
    FSocket->disconnectFromHost();
    if (FSocket->state() == QAbstractSocket::UnconnectedState)
        OnDisconnected();
}

void TClientSession::OnDisconnected()
{
    // Reached from the disconnected signal, Close and the abort paths; the check makes Finished
    // fire once.
    if (FState == TState::Closed)
        return;
    ServerLog::Info(u"%1 (%2) disconnected"_s.arg(Peer(), FUserName));
    FState = TState::Closed;
    FServer.RecordSession(*this);
    emit Finished(this);
}

void TClientSession::OnReadyRead()
{
    // Bytes are always buffered, even while an answer is pending; Resume's later call parses them.
    FReader.Append(FSocket->readAll());
    // A session the server is closing serves nothing more.
    while (FState != TState::Closed && !FLoginPending && !FBackupPending && !FReadPending &&
           FSocket->state() == QAbstractSocket::ConnectedState) {
        // Next gives nothing until a whole frame is buffered; a partial frame waits for more
        // bytes.
        const auto frame = FReader.Next();
        if (!frame)
            break;
        Handle(*frame);
    }
    // A reader failure aborts the socket and closes the session at once, without an error frame.
    if (FReader.Failed() && FState != TState::Closed) {
        ServerLog::Warning(u"Closing %1: %2"_s.arg(Peer(), FReader.Error()));
        FSocket->abort();
        OnDisconnected();
    }
}

const QHash<QString, TClientSession::THandler>& TClientSession::Handlers()
{
    // Exec shares Query's handler, so both go through the same path, including the read pool.
    static const QHash<QString, THandler> handlers = {
        {Msg::Login, &TClientSession::Login},         {Msg::Ping, &TClientSession::Ping},
        {Msg::Query, &TClientSession::Query},         {Msg::Exec, &TClientSession::Query},
        {Msg::Batch, &TClientSession::Batch},         {Msg::Method, &TClientSession::Method},
        {Msg::Post, &TClientSession::Post},           {Msg::Meta, &TClientSession::Meta},
        {Msg::Coded, &TClientSession::Coded},         {Msg::Broadcast, &TClientSession::Broadcast},
        {Msg::Terminate, &TClientSession::Terminate}, {Msg::Backup, &TClientSession::Backup},
    };
    return handlers;
}

void TClientSession::Handle(const QCborMap& request)
{
    const QString type = request.value(Msg::Type).toString();
    const QCborValue idValue = request.value(Msg::Id);
    // Without an integer id no answer could be matched to the request, so the connection is
    // dropped instead of answered.
    if (!idValue.isInteger()) {
        ServerLog::Warning(u"Closing %1: request without an id"_s.arg(Peer()));
        FSocket->abort();
        OnDisconnected();
        return;
    }
    const qint64 id = idValue.toInteger();
    const auto handler = Handlers().value(type);
    if (!handler) {
        SendError(id, u"Unknown request type '%1'"_s.arg(type));
        return;
    }
    // Before log-on only login and ping are served; an unknown type is refused first, logged on or
    // not.
    if (FState != TState::Verified && type != Msg::Login && type != Msg::Ping) {
        SendError(id, u"Not logged in: log in before sending requests"_s);
        return;
    }
    {
        // The clock lives for one handler call, so its limit covers one request and ends before
        // the rollback below.
        TStatementClock clock(FServer.Db(), FServer.Config().StatementTimeLimitSeconds);
        try {
            (this->*handler)(id, request);
        } catch (const TDbError& error) {
            // When the clock stopped the statement, its message replaces the error the
            // interruption caused.
            SendError(id, Interrupted(clock, type).value_or(error.Message()));
        } catch (const std::exception& error) {
            SendError(id, Interrupted(clock, type).value_or(QString::fromUtf8(error.what())));
        }
    }
    // A handler that failed halfway must not leave its transaction open for the next one.
    if (FServer.Db().IsOpen() && FServer.Db().InTransaction()) {
        ServerLog::Warning(u"Rolling back a transaction left open by a '%1' request"_s.arg(type));
        FServer.Db().ExecScript(u"ROLLBACK"_s);
    }
}

std::optional<QString> TClientSession::Interrupted(const TStatementClock& clock,
                                                   const QString& type) const
{
    const QString message = clock.Message();
    if (message.isEmpty())
        return std::nullopt;
    ServerLog::Warning(
        u"A '%1' request of %2 (%3) was interrupted: %4"_s.arg(type, FUserName, Peer(), message));
    return message;
}

void TClientSession::Send(const QCborMap& frame)
{
    if (FState == TState::Closed)
        return;
    FSocket->write(Frame::Encode(frame));
}

void TClientSession::SendResult(qint64 id, const TResultSet& result)
{
    // The result frame is written directly, not through Send's map, with the same Closed check.
    if (FState != TState::Closed)
        FSocket->write(result.EncodeFrame(id));
}

void TClientSession::SendError(qint64 id, const QString& message)
{
    QCborMap frame;
    frame.insert(Msg::Type, Msg::Error);
    frame.insert(Msg::Id, id);
    frame.insert(Msg::Message, message);
    Send(frame);
}

void TClientSession::SendBroadcast(const QString& text)
{
    QCborMap frame;
    frame.insert(Msg::Type, Msg::Broadcast);
    frame.insert(Msg::Text, text);
    Send(frame);
}

void TClientSession::SendTerminate(const QString& text)
{
    QCborMap frame;
    frame.insert(Msg::Type, Msg::Terminate);
    frame.insert(Msg::Text, text);
    Send(frame);
}

void TClientSession::SendCoded(int code, const QString& text)
{
    QCborMap frame;
    frame.insert(Msg::Type, Msg::Coded);
    frame.insert(Msg::Code, code);
    frame.insert(Msg::Text, text);
    Send(frame);
}

void TClientSession::Login(qint64 id, const QCborMap& request)
{
    const qint64 version = CborInteger(request.value(Msg::Protocol));
    const QString user = request.value(Msg::User).toString();
    // A version mismatch is answered at once, not delayed like a wrong password, and leaves the
    // session unverified.
    if (version != Msg::ProtocolVersion) {
        AnswerLogin(id, user, false,
                    u"This client speaks protocol %1 and the server protocol %2; install the "
                    "client that matches the server"_s.arg(version)
                        .arg(Msg::ProtocolVersion));
        return;
    }
    // Further requests of this connection wait for the answer, however long it is delayed.
    FLoginPending = true;
    CheckLogin(id, user, request.value(Msg::Password).toString());
}

void TClientSession::CheckLogin(qint64 id, const QString& user, const QString& password)
{
    // Reached again after each throttle wait, by which time the session may have closed.
    if (FState == TState::Closed)
        return;
    // The check runs when LogonTurns hands this session its turn; turn is copied into the finished
    // slot so it stays held there.
    FServer.LogonTurns().Take(this, [this, id, user, password](auto turn) {
        if (FState == TState::Closed)
            return;
        const QString address = FSocket->peerAddress().toString();
        // Wait out earlier failures without blocking the other sessions.
        if (const qint64 wait = FServer.Throttle().WaitMs(user, address); wait > 0) {
            // The retry starts over and takes a new turn; wait is the throttle's delay in
            // milliseconds for this user and address.
            QTimer::singleShot(wait, this,
                               [this, id, user, password] { CheckLogin(id, user, password); });
            return;
        }
        // Only the stored hash and the password cross to the worker thread; the turn is held
        // until the outcome is counted.
        const std::optional<QString> stored = FServer.StoredPassword(user);
        auto* check = new QFutureWatcher<bool>(this);
        connect(check, &QFutureWatcher<bool>::finished, this,
                [this, check, id, user, address, turn] {
                    check->deleteLater();
                    // A session closed while the hash was checked gets no answer.
                    if (FState != TState::Closed)
                        PasswordChecked(id, user, address, check->result());
                });
        check->setFuture(QtConcurrent::run(
            [password, stored] { return stored && PasswordHash::Verify(password, *stored); }));
    });
}

void TClientSession::PasswordChecked(qint64 id, const QString& user, const QString& address,
                                     bool verified)
{
    TLogonThrottle& throttle = FServer.Throttle();
    if (verified) {
        throttle.RecordSuccess(user);
        AnswerLogin(id, user, true, {});
        return;
    }
    // RecordFailure counts the failure and returns the delay in milliseconds before the refusal is
    // sent.
    const qint64 delay = throttle.RecordFailure(user, address);
    ServerLog::Warning(u"Failed log-on %1 for '%2' from %3; answered after %4 ms"_s
                           .arg(throttle.Failures(user, address))
                           .arg(user, Peer())
                           .arg(delay));
    // FLoginPending stays set during the delay, so the client's later requests wait behind the
    // refusal.
    QTimer::singleShot(delay, this, [this, id, user] {
        AnswerLogin(id, user, false, u"Invalid user name or password"_s);
    });
}

void TClientSession::AnswerLogin(qint64 id, const QString& user, bool verified,
                                 const QString& message)
{
    QCborMap answer;
    answer.insert(Msg::Type, Msg::LoginResult);
    answer.insert(Msg::Id, id);
    if (!message.isEmpty())
        answer.insert(Msg::Message, message);
    answer.insert(Msg::Verified, verified);
    ServerLog::Info(
        u"Login of '%1' from %2 %3"_s.arg(user, Peer(), verified ? u"accepted"_s : u"rejected"_s));
    // Rights are loaded from the database here and kept with the session for its requests.
    if (verified) {
        FRights = TSessionRights::Load(FServer.Db(), user);
        FState = TState::Verified;
        FUserName = user;
        SetLoggedOn(true);
    } else {
        // A failed log-on also drops a previous user, so a verified session that logs in again
        // with a wrong password loses its rights.
        FState = TState::AwaitingLogin;
        FUserName.clear();
        FRights = TSessionRights();
        SetLoggedOn(false);
    }
    Send(answer);
    // Only an answer to a pending log-on resumes reading; a version refusal was never pending.
    if (FLoginPending) {
        FLoginPending = false;
        Resume();
    }
}

void TClientSession::Resume()
{
    // Requests that came while the answer waited.
    QTimer::singleShot(0, this, &TClientSession::OnReadyRead);
}

void TClientSession::Ping(qint64 id, const QCborMap&)
{
    QCborMap answer;
    answer.insert(Msg::Type, Msg::Pong);
    answer.insert(Msg::Id, id);
    Send(answer);
}

namespace {
TParamList ReadParams(const QCborMap& request, const QString& key = Msg::Params)
{
    TParamList params;
    // One malformed entry refuses the whole request with this message.
    if (!ParamsFromCbor(request.value(key), &params))
        throw TDbError(u"Malformed parameter list"_s);
    return params;
}
} // namespace

void TClientSession::Query(qint64 id, const QCborMap& request)
{
    const QString sql = request.value(Msg::Sql).toString();
    if (sql.trimmed().isEmpty())
        throw TDbError(u"No SQL statement was given"_s);
    const TParamList params = ReadParams(request);
    // A select the pool takes is answered later from its finished slot; anything else runs here on
    // the server's connection.
    if (ReadInPool(id, sql, params))
        return;
    TSqlRunner runner(FServer.Db(), FRights);
    const QByteArray frame = runner.RunFrame(sql, params, id);
    if (FState != TState::Closed)
        FSocket->write(frame);
}

// A select goes to the read pool unless a transaction is open on the server's connection,
// whose rows it must see; the session's later requests wait for its answer.
bool TClientSession::ReadInPool(qint64 id, const QString& sql, const TParamList& params)
{
    TReadPool& reads = FServer.Reads();
    // A disabled pool or an open transaction keeps the select on the server's connection.
    if (!reads.Enabled() || FServer.Db().InTransaction())
        return false;
    try {
        // Only statements the translator classes as a select go to the pool; writes stay on the
        // server's connection.
        if (TranslateJet(sql).Kind != TJetStatement::TKind::Select)
            return false;
    } catch (const TJetError&) {
        return false; // answered on this thread, with the same error as ever
    }
    // Set before the worker starts, so OnReadyRead takes no further frame until the finished slot
    // clears it.
    FReadPending = true;
    auto* read = new QFutureWatcher<TReadPool::TOutcome>(this);
    connect(read, &QFutureWatcher<TReadPool::TOutcome>::finished, this, [this, read, id] {
        read->deleteLater();
        FReadPending = false;
        const TReadPool::TOutcome outcome = read->result();
        // The pooled run reports its own interruption, logged here in the words Handle uses.
        if (outcome.Interrupted)
            ServerLog::Warning(u"A 'query' request of %1 (%2) was interrupted: %3"_s.arg(
                FUserName, Peer(), outcome.Error));
        if (!outcome.Error.isEmpty())
            SendError(id, outcome.Error);
        else if (FState != TState::Closed)
            FSocket->write(outcome.Frame);
        Resume();
    });
    read->setFuture(reads.Run(sql, params, id, FRights));
    return true;
}

void TClientSession::Batch(qint64 id, const QCborMap& request)
{
    const QCborArray steps = request.value(Msg::Steps).toArray();
    // An empty batch, or any step without SQL, is refused before any statement runs.
    if (steps.isEmpty())
        throw TDbError(u"No SQL statement was given"_s);
    QList<std::pair<QString, TParamList>> statements;
    for (const QCborValue& step : steps) {
        const QString sql = step.toMap().value(Msg::Sql).toString();
        if (sql.trimmed().isEmpty())
            throw TDbError(u"No SQL statement was given"_s);
        statements.append({sql, ReadParams(step.toMap())});
    }
    TSqlRunner runner(FServer.Db(), FRights);
    TResultSet result;
    // The answer carries only RowsAffected from RunBatch, no columns or rows.
    result.RowsAffected = runner.RunBatch(statements);
    SendResult(id, result);
}

void TClientSession::Method(qint64 id, const QCborMap& request)
{
    const QString name = request.value(Msg::Name).toString();
    const TMethodHandler* handler = FServer.Registry().FindMethod(name);
    if (!handler)
        throw TDbError(u"Unknown server method %1"_s.arg(name));
    const TParamList params = ReadParams(request);
    // context keeps a reference to params, which lives until the handler has returned.
    TCallContext context(FServer, *this, params);
    (*handler)(context);
    SendResult(id, context.Result());
}

void TClientSession::Post(qint64 id, const QCborMap& request)
{
    TPostRequest post;
    post.Table = request.value(Msg::Table).toString();
    for (const auto& key : request.value(Msg::Keys).toArray())
        post.KeyFields.append(key.toString());
    post.Op = request.value(Msg::Op).toString();
    // Each of the three lists must be well-formed, or the whole post is refused.
    post.OldKey = ReadParams(request, Msg::OldKey);
    post.Values = ReadParams(request, Msg::Values);
    post.OldValues = ReadParams(request, Msg::OldValues);
    TSqlRunner runner(FServer.Db(), FRights);
    SendResult(id, runner.Post(post));
}

void TClientSession::Meta(qint64 id, const QCborMap& request)
{
    // What defaults to Database when absent; no other metadata is served.
    const QString what = request.value(Msg::What).toString(u"Database"_s);
    if (what.compare(u"Database"_s, Qt::CaseInsensitive) != 0)
        throw TDbError(u"Unknown metadata request %1"_s.arg(what));
    TResultSet result;
    result.Columns.append(TColumn{u"Database"_s, TFieldType::Text, 50});
    // Names the store and its version: SQLite with the library's version, or PostgreSQL with the
    // server's server_version.
    QString store = u"SQLite "_s + QString::fromUtf8(sqlite3_libversion());
    if (!FServer.Db().IsSqlite()) {
        TStatement version(FServer.Db(), u"select current_setting('server_version')"_s);
        version.Step();
        store = u"PostgreSQL "_s + version.Text(0);
    }
    result.Rows.append(TRow{TValue::Text(store)});
    SendResult(id, result);
}

void TClientSession::Coded(qint64 id, const QCborMap& request)
{
    TCodedRequest coded;
    coded.Code = static_cast<int>(CborInteger(request.value(Msg::Code)));
    coded.Text = request.value(Msg::Text).toString();
    // HasParams tells an empty list apart from none sent, which ReadParams alone does not.
    coded.HasParams = request.contains(Msg::Params);
    coded.Params = ReadParams(request);
    coded.Reply = request.value(Msg::Reply).toBool();
    // Rights are checked before the handler is looked up, so a refused code is refused even when
    // no handler exists.
    if (const QString refusal = TableRights::CodedRefusal(FRights, coded.Code); !refusal.isEmpty())
        throw TDbError(refusal);
    const TCodedHandler* handler = FServer.Registry().FindCoded(coded.Code);
    if (!handler) {
        ServerLog::Warning(
            u"Coded message %1 from %2 has no handler"_s.arg(coded.Code).arg(FUserName));
        throw TDbError(u"The server does not handle coded message %1."_s.arg(coded.Code));
    }
    TCallContext context(FServer, *this, coded.Params);
    (*handler)(context, coded);
    SendResult(id, context.Result());
}

void TClientSession::RequireAdmin() const
{
    // Group membership is asked of the server at each call, not taken from the rights loaded at
    // log-on.
    if (!FServer.UserInGroup(FUserName, Schema::AdminName))
        throw TDbError(u"Only members of the group Admin may do this"_s);
}

void TClientSession::Broadcast(qint64 id, const QCborMap& request)
{
    RequireAdmin();
    TResultSet result;
    // The answer's RowsAffected is the count FServer.Broadcast returns.
    result.RowsAffected = FServer.Broadcast(request.value(Msg::Text).toString());
    SendResult(id, result);
}

void TClientSession::Terminate(qint64 id, const QCborMap& request)
{
    RequireAdmin();
    TResultSet result;
    result.RowsAffected =
        FServer.Terminate(request.value(Msg::User).toString(), request.value(Msg::Text).toString());
    SendResult(id, result);
}

void TClientSession::Backup(qint64 id, const QCborMap& request)
{
    // Checked here rather than through RequireAdmin so the refusal names the backup.
    if (!FServer.UserInGroup(FUserName, Schema::AdminName))
        throw TDbError(u"Only members of the group Admin may back up the database"_s);
    const QString file = request.value(Msg::File).toString();
    ServerLog::Info(u"Backup to %1 requested by %2"_s.arg(file, FUserName));
    // The run belongs to the session: a client that goes away ends it, and the part written
    // is removed.
    auto* run = new TBackupRun(
        FServer, file,
        [this, id](const QString& failure, int pages) {
            // Cleared before the answer, so Resume can read the requests that waited.
            FBackupPending = false;
            if (FState != TState::Closed) {
                if (failure.isEmpty()) {
                    TResultSet result;
                    // On success the answer's RowsAffected is the number of pages copied.
                    result.RowsAffected = pages;
                    SendResult(id, result);
                } else {
                    SendError(id, u"The backup failed: %1"_s.arg(failure));
                }
            }
            Resume();
        },
        this);
    // Later requests of this client wait for the answer, so they come in order.
    FBackupPending = true;
    // Start only schedules the first slice; this handler returns at once and the answer comes from
    // the callback.
    run->Start();
}
