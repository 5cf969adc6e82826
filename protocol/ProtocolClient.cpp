/*
 * Client side of the protocol: it sends request frames over a TCP or TLS socket and waits
 * synchronously for the answer with the same id. Write stamps each message with the next id.
 * RequestBody flushes the socket and loops on Drain, which feeds socket bytes to the TFrameReader
 * and hands each body to Dispatch. Dispatch files answers by id in FAnswers, drops answers to ids
 * in FIgnored (those sent by Send), and queues every other frame as unsolicited; the announcement
 * of unsolicited frames is postponed while a request is in progress. Request and RequestResult
 * parse the waiting body, and the typed methods only build messages for them.
 */
#include "protocol/ProtocolClient.h"

#include "protocol/CborNumber.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolError.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString NotConnected = u"No Socket! or Socket Not Active"_s;

// Only these frame types are matched to requests by id; anything else the server sends counts as
// unsolicited.
bool IsAnswer(const QString& type)
{
    return type == Msg::Result || type == Msg::Error || type == Msg::LoginResult ||
           type == Msg::Pong;
}
} // namespace

TProtocolClient::TProtocolClient(QObject* parent)
    : QObject(parent)
{
    MakeSocket();
}

TProtocolClient::~TProtocolClient() = default;

void TProtocolClient::MakeSocket()
{
    // The socket is kept when its kind already matches FTls.Enabled. Otherwise the old socket is
    // replaced.
    const bool tls = qobject_cast<QSslSocket*>(FSocket) != nullptr;
    if (FSocket && tls == FTls.Enabled)
        return;
    if (FSocket) {
        // Its signals are cut before abort, so the abort does not run Disconnected or Drain on
        // this client. Deletion is left to the event loop.
        FSocket->disconnect(this);
        FSocket->abort();
        FSocket->deleteLater();
    }
    // The TLS library is loaded only by those who ask for TLS.
    FSocket = FTls.Enabled ? new QSslSocket(this) : new QTcpSocket(this);
    // Drain also runs whenever bytes arrive while the event loop runs, not only inside a request.
    connect(FSocket, &QTcpSocket::readyRead, this, &TProtocolClient::Drain);
    connect(FSocket, &QTcpSocket::disconnected, this, &TProtocolClient::Disconnected);
}

bool TProtocolClient::ConnectToHost(const QString& host, quint16 port)
{
    Disconnect();
    MakeSocket();
    // A fresh reader drops any stream error and leftover bytes from the previous connection. Stale
    // answers, ignored ids and an old TLS reason are cleared with it.
    FReader = TFrameReader();
    FAnswers.clear();
    FIgnored.clear();
    FTlsFailure.clear();
    if (FTls.Enabled)
        return StartTls(host, port);
    FSocket->connectToHost(host, port);
    if (FSocket->waitForConnected(FTimeoutMs)) {
        // The low-delay option turns off Nagle's algorithm so that small request frames leave at
        // once.
        FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    FSocket->abort();
    return false;
}

bool TProtocolClient::StartTls(const QString& host, quint16 port)
{
    auto* socket = static_cast<QSslSocket*>(FSocket);
    // The peer's certificate is always verified. A CA file adds authorities to the default
    // configuration's list and does not replace them.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FTls.CaFile.isEmpty()) {
        const auto authorities = QSslCertificate::fromPath(FTls.CaFile, QSsl::Pem);
        if (authorities.isEmpty()) {
            // The call returns before any connection attempt, and LastSocketErrorString reports
            // this reason.
            FTlsFailure = u"The certificate authority file %1 holds no readable certificate"_s.arg(
                FTls.CaFile);
            return false;
        }
        configuration.addCaCertificates(authorities);
    }
    socket->setSslConfiguration(configuration);
    socket->connectToHostEncrypted(host, port);
    if (socket->waitForEncrypted(FTimeoutMs)) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    // Handshake errors give the most specific reason. Without them, a failed handshake is
    // described by the socket's error; otherwise FTlsFailure stays empty and the plain socket
    // error is reported.
    QStringList reasons;
    for (const QSslError& error : socket->sslHandshakeErrors())
        reasons.append(error.errorString());
    if (!reasons.isEmpty())
        FTlsFailure =
            u"The certificate of %1 cannot be trusted: %2"_s.arg(host, reasons.join(u"; "_s));
    else if (socket->error() == QAbstractSocket::SslHandshakeFailedError)
        FTlsFailure = u"No TLS session with %1: %2"_s.arg(host, socket->errorString());
    socket->abort();
    return false;
}

void TProtocolClient::Disconnect()
{
    // Nothing is done when the socket is already unconnected. Otherwise a graceful close is tried
    // for up to one second, and then the socket is aborted.
    if (FSocket->state() == QAbstractSocket::UnconnectedState)
        return;
    FSocket->disconnectFromHost();
    if (FSocket->state() != QAbstractSocket::UnconnectedState)
        FSocket->waitForDisconnected(1000);
    FSocket->abort();
}

bool TProtocolClient::IsConnected() const
{
    return FSocket->state() == QAbstractSocket::ConnectedState;
}

QAbstractSocket::SocketError TProtocolClient::LastSocketError() const
{
    return FSocket->error();
}

QString TProtocolClient::LastSocketErrorString() const
{
    // A TLS reason recorded by StartTls is reported in place of the socket's own error string.
    if (!FTlsFailure.isEmpty())
        return FTlsFailure;
    return FSocket->errorString();
}

TProtocolClient::TLoginResult TProtocolClient::Login(const QString& user, const QString& password,
                                                     const QString& app, const QString& appVersion)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Login);
    message.insert(Msg::User, user);
    message.insert(Msg::Password, password);
    message.insert(Msg::App, app);
    message.insert(Msg::AppVersion, appVersion);
    message.insert(Msg::Protocol, Msg::ProtocolVersion);
    TLoginResult result;
    // An error answer from the server becomes a returned result carrying the server's message.
    // Connection, protocol and timeout errors still propagate to the caller.
    try {
        const QCborMap answer = Request(message);
        result.Verified = answer.value(Msg::Verified).toBool();
        result.Message = answer.value(Msg::Message).toString();
    } catch (const TProtocolError& error) {
        if (error.Kind() != TProtocolError::TKind::Server)
            throw;
        result.Message = error.Message();
    }
    return result;
}

qint64 TProtocolClient::Write(QCborMap& message)
{
    if (!IsConnected())
        throw TProtocolError(TProtocolError::TKind::Connection, NotConnected);
    // Ids grow by one for each message, so no two requests on one client share an id.
    const qint64 id = FNextId++;
    message.insert(Msg::Id, id);
    FSocket->write(Frame::Encode(message));
    return id;
}

void TProtocolClient::Send(QCborMap message)
{
    // The id is recorded as ignored so that Dispatch drops its answer when it arrives, instead of
    // leaving it in FAnswers.
    FIgnored.insert(Write(message));
    FSocket->flush();
}

QByteArray TProtocolClient::RequestBody(QCborMap message)
{
    ++FInRequest;
    // The guard runs on both return and throw. When the last request in progress ends with
    // unsolicited frames waiting, the announcement is queued to run later from the event loop.
    auto leave = qScopeGuard([this] {
        --FInRequest;
        if (FInRequest == 0 && FAnnouncePending)
            QMetaObject::invokeMethod(this, &TProtocolClient::AnnounceUnsolicited,
                                      Qt::QueuedConnection);
    });
    const qint64 id = Write(message);
    FSocket->flush();
    QDeadlineTimer deadline(FTimeoutMs);
    for (;;) {
        Drain();
        const auto it = FAnswers.constFind(id);
        if (it != FAnswers.constEnd()) {
            const QByteArray body = *it;
            FAnswers.erase(it);
            // Only the type is peeked first. An error answer is then parsed just for its message
            // and thrown as a server error; if parsing fails, the message is empty.
            if (Frame::PeekHead(body).Type == Msg::Error) {
                QCborMap error;
                QString reason;
                Frame::Parse(body, &error, &reason);
                throw TProtocolError(TProtocolError::TKind::Server,
                                     error.value(Msg::Message).toString());
            }
            return body;
        }
        // A reader failure has already aborted the socket in Drain. Checking it before IsConnected
        // reports the stream's reason instead of a lost connection.
        if (FReader.Failed())
            throw TProtocolError(TProtocolError::TKind::Protocol, FReader.Error());
        if (!IsConnected())
            throw TProtocolError(TProtocolError::TKind::Connection, NotConnected);
        // The seconds in the message are whole seconds, so a timeout of 2500 ms reads as 2
        // seconds.
        if (deadline.hasExpired())
            throw TProtocolError(
                TProtocolError::TKind::Timeout,
                u"The server did not answer within %1 seconds"_s.arg(FTimeoutMs / 1000));
        // The wait is at least 1 ms, because remainingTime can be 0 just before expiry; the next
        // turn of the loop checks the deadline.
        FSocket->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QCborMap TProtocolClient::Request(QCborMap message)
{
    QCborMap answer;
    QString reason;
    if (!Frame::Parse(RequestBody(std::move(message)), &answer, &reason))
        throw TProtocolError(TProtocolError::TKind::Protocol, reason);
    return answer;
}

TResultSet TProtocolClient::RequestResult(QCborMap message)
{
    TResultSet result;
    if (!TResultSet::Decode(RequestBody(std::move(message)), &result))
        throw TProtocolError(TProtocolError::TKind::Protocol,
                             u"malformed result from the server"_s);
    return result;
}

void TProtocolClient::Drain()
{
    // Everything available is read, then every complete frame is dispatched; a frame split across
    // reads waits in the reader.
    if (FSocket->bytesAvailable() > 0)
        FReader.Append(FSocket->readAll());
    while (auto body = FReader.NextBody())
        Dispatch(*body);
    // A broken stream cannot be resynchronised, so the connection is dropped.
    if (FReader.Failed())
        FSocket->abort();
}

void TProtocolClient::Dispatch(const QByteArray& body)
{
    const Frame::THead head = Frame::PeekHead(body);
    // Answers are stored as raw bodies and are parsed only by the request that waits for them.
    if (IsAnswer(head.Type) && head.Id >= 0) {
        // remove is true for an id sent by Send; its answer is dropped and the id freed.
        if (!FIgnored.remove(head.Id))
            FAnswers.insert(head.Id, body);
        return;
    }
    QCborMap frame;
    QString reason;
    if (!Frame::Parse(body, &frame, &reason)) {
        qWarning("Dropped a frame from the server: %s", qPrintable(reason));
        return;
    }
    // Frames wait in FUnsolicited until TakeUnsolicited. During a request, the signal is postponed
    // through FAnnouncePending.
    FUnsolicited.append(frame);
    if (FInRequest > 0)
        FAnnouncePending = true;
    else
        emit UnsolicitedReceived();
}

void TProtocolClient::AnnounceUnsolicited()
{
    // The signal is emitted only if frames are still queued, because TakeUnsolicited may have
    // emptied the queue before this queued call ran.
    FAnnouncePending = false;
    if (!FUnsolicited.isEmpty())
        emit UnsolicitedReceived();
}

QList<QCborMap> TProtocolClient::TakeUnsolicited()
{
    QList<QCborMap> frames;
    // Swapping hands the queue to the caller and leaves FUnsolicited empty.
    frames.swap(FUnsolicited);
    return frames;
}

namespace {
// The SQL lines are joined with newlines, and the params key is left out when there are no
// parameters.
QCborMap SqlMessage(const QString& type, const QStringList& sql, const TParamList& params)
{
    QCborMap message;
    message.insert(Msg::Type, type);
    message.insert(Msg::Sql, sql.join(u'\n'));
    if (!params.isEmpty())
        message.insert(Msg::Params, ParamsToCbor(params));
    return message;
}
} // namespace

TResultSet TProtocolClient::Query(const QStringList& sql, const TParamList& params)
{
    return RequestResult(SqlMessage(Msg::Query, sql, params));
}

TResultSet TProtocolClient::Exec(const QStringList& sql, const TParamList& params)
{
    return RequestResult(SqlMessage(Msg::Exec, sql, params));
}

TResultSet TProtocolClient::Batch(const QList<TStep>& steps)
{
    QCborArray encoded;
    // Each step is a nested exec message without an id; only the outer batch frame gets one from
    // Write.
    for (const TStep& step : steps)
        encoded.append(SqlMessage(Msg::Exec, step.Sql, step.Params));
    QCborMap message;
    message.insert(Msg::Type, Msg::Batch);
    message.insert(Msg::Steps, encoded);
    return RequestResult(message);
}

TResultSet TProtocolClient::CallMethod(const QString& method, const TParamList& params)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Method);
    message.insert(Msg::Name, method);
    message.insert(Msg::Params, ParamsToCbor(params));
    return RequestResult(message);
}

TResultSet TProtocolClient::Meta(const QString& what)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Meta);
    message.insert(Msg::What, what);
    return RequestResult(message);
}

TResultSet TProtocolClient::Post(const QString& table, const QStringList& keyFields,
                                 const QString& op, const TParamList& keyValues,
                                 const TParamList& values, const TParamList& oldValues)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Post);
    message.insert(Msg::Table, table);
    message.insert(Msg::Keys, QCborArray::fromStringList(keyFields));
    message.insert(Msg::Op, op);
    message.insert(Msg::OldKey, ParamsToCbor(keyValues));
    message.insert(Msg::Values, ParamsToCbor(values));
    if (!oldValues.isEmpty())
        message.insert(Msg::OldValues, ParamsToCbor(oldValues));
    return RequestResult(message);
}

QCborMap TProtocolClient::CodedMessage(int code) const
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Coded);
    message.insert(Msg::Code, code);
    return message;
}

void TProtocolClient::SendCoded(int code, const QString& text)
{
    QCborMap message = CodedMessage(code);
    message.insert(Msg::Text, text);
    Send(message);
}

void TProtocolClient::SendCoded(int code, const TParamList& params)
{
    QCborMap message = CodedMessage(code);
    message.insert(Msg::Params, ParamsToCbor(params));
    Send(message);
}

TResultSet TProtocolClient::RequestCoded(int code, const QString& text)
{
    QCborMap message = CodedMessage(code);
    message.insert(Msg::Text, text);
    return RequestResult(message);
}

TResultSet TProtocolClient::RequestCoded(int code, const TParamList& params, bool reply)
{
    QCborMap message = CodedMessage(code);
    message.insert(Msg::Params, ParamsToCbor(params));
    message.insert(Msg::Reply, reply);
    return RequestResult(message);
}

void TProtocolClient::Ping()
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Ping);
    // The pong's content is unused. Request only makes sure an answer arrives, and it throws
    // otherwise.
    Request(message);
}

int TProtocolClient::Broadcast(const QString& text)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Broadcast);
    message.insert(Msg::Text, text);
    // CborInteger gives 0 for a missing key and clamps a double, and the result is then narrowed
    // to int.
    return static_cast<int>(CborInteger(Request(message).value(Msg::Affected)));
}

int TProtocolClient::Backup(const QString& file)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Backup);
    message.insert(Msg::File, file);
    return static_cast<int>(CborInteger(Request(message).value(Msg::Affected)));
}

int TProtocolClient::Terminate(const QString& user, const QString& text)
{
    QCborMap message;
    message.insert(Msg::Type, Msg::Terminate);
    message.insert(Msg::User, user);
    message.insert(Msg::Text, text);
    return static_cast<int>(CborInteger(Request(message).value(Msg::Affected)));
}
