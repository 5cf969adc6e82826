/*
 * Wraps the protocol client as one connection with login state, an optional server list,
 * keep-alive pings and signal delivery. Activate stops any session, switches the client to the
 * connect timeout, tries the single host or each listed server in turn, then restores the request
 * timeout. Outcomes are emitted through queued calls, so listeners see them only after Activate
 * returns. FLoggedIn is the shared flag: Login sets it; StopSession, a lost socket or a failed
 * ping clear it; Active, Ping and the keep-alive timer depend on it. Requests go through Client,
 * which throws when not active, and unasked frames become Broadcast, CodedMessage or Terminate
 * signals.
 */
#include "client/data/DBConnection.h"

#include "client/data/DBQueryError.h"
#include "protocol/CborNumber.h"
#include "protocol/Messages.h"
#include "protocol/ProtocolClient.h"
#include "protocol/ProtocolError.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString NotConnected = u"No Socket! or Socket Not Active"_s;
// A ping waits no longer than this: the user interface is blocked meanwhile.
constexpr int PingTimeoutMs = 15000;

struct TSocketErrorCode {
    QAbstractSocket::SocketError Error;
    int Code;
};
// Any socket error not listed here maps to ErrorOther in SocketErrorCode.
constexpr TSocketErrorCode SocketErrorCodes[] = {
    {QAbstractSocket::ConnectionRefusedError, TDBConnection::ErrorConnectionRefused},
    {QAbstractSocket::RemoteHostClosedError, TDBConnection::ErrorConnectionReset},
    {QAbstractSocket::SocketTimeoutError, TDBConnection::ErrorTimedOut},
    {QAbstractSocket::HostNotFoundError, TDBConnection::ErrorHostNotFound},
};
} // namespace

TDBConnection::TDBConnection(QObject* parent)
    : QObject(parent)
    , FClient(std::make_unique<TProtocolClient>())
{
    // The client starts with the request timeout; Activate switches it to the connect timeout only
    // while it is connecting.
    FClient->SetTimeout(FRequestTimeoutMs);
    FKeepAlive.setInterval(FKeepAliveMs);
    connect(&FKeepAlive, &QTimer::timeout, this, &TDBConnection::Ping);
    // Queued: unasked frames are always delivered from the event loop, never inside a
    // request or inside Activate.
    connect(FClient.get(), &TProtocolClient::UnsolicitedReceived, this,
            &TDBConnection::DeliverUnsolicited, Qt::QueuedConnection);
    // This is a direct connection; OnClientDisconnected queues its own signal.
    connect(FClient.get(), &TProtocolClient::Disconnected, this,
            &TDBConnection::OnClientDisconnected);
}

TDBConnection::~TDBConnection()
{
    // The client's signals are disconnected before it is closed, so closing it during destruction
    // cannot call back into this object.
    FKeepAlive.stop();
    FClient->disconnect(this);
    FClient->Disconnect();
}

int TDBConnection::SocketErrorCode(QAbstractSocket::SocketError error)
{
    for (const auto& entry : SocketErrorCodes)
        if (entry.Error == error)
            return entry.Code;
    return ErrorOther;
}

void TDBConnection::FastAdd(TParamList& list, const TValue& value)
{
    // The name comes from the list's current size, so a list holding two entries gets FastAdd2;
    // each parameter is an input.
    list.append(TParam{u"FastAdd%1"_s.arg(list.size()), value, TParamDir::In});
}

void TDBConnection::SetKeepAliveMs(int ms)
{
    // Negative values become 0, which leaves the timer stopped; a positive interval starts it only
    // when already logged in, and otherwise Login starts it.
    FKeepAliveMs = qMax(0, ms);
    FKeepAlive.stop();
    if (FKeepAliveMs > 0) {
        FKeepAlive.setInterval(FKeepAliveMs);
        if (FLoggedIn)
            FKeepAlive.start();
    }
}

void TDBConnection::SetRequestTimeoutMs(int ms)
{
    FRequestTimeoutMs = ms;
    // While Activate runs, the client keeps the connect timeout, and Activate applies
    // FRequestTimeoutMs when it finishes.
    if (!FActivating)
        FClient->SetTimeout(ms);
}

bool TDBConnection::Active() const
{
    return FLoggedIn && FClient->IsConnected();
}

void TDBConnection::EmitQueued(std::function<void()> emitter)
{
    QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
}

void TDBConnection::Activate()
{
    // FActivating blocks re-entry while the connect and login are under way.
    if (Active() || FActivating)
        return;
    FActivating = true;
    // Stopping first leaves no socket or keep-alive timer from an earlier session.
    StopSession();
    FClient->SetTimeout(FConnectTimeoutMs);
    if (FServers.isEmpty()) {
        if (Connect(true))
            Login(true);
    } else {
        // A server that answers the login, even with a rejection, ends the search.
        for (qsizetype i = 0; i < FServers.size(); ++i) {
            // Only the last server reports its failure; with three servers, refusals from the
            // first two give no signal, and a refusal from the third gives SocketError then
            // Disconnected.
            const bool last = i == FServers.size() - 1;
            UseServer(FServers.at(i));
            if (Connect(last) && Login(last))
                break;
        }
    }
    FClient->SetTimeout(FRequestTimeoutMs);
    FActivating = false;
}

void TDBConnection::SetHost(const QString& host)
{
    FServers.clear();
    FHost = host;
}

void TDBConnection::SetPort(quint16 port)
{
    FServers.clear();
    FPort = port;
}

void TDBConnection::SetTls(const TProtocolClient::TTls& tls)
{
    FServers.clear();
    FClient->SetTls(tls);
}

void TDBConnection::SetServers(const QList<TServer>& servers)
{
    FServers = servers;
    if (!FServers.isEmpty())
        UseServer(FServers.first());
}

void TDBConnection::UseServer(const TServer& server)
{
    FHost = server.Host;
    FPort = server.Port;
    FClient->SetTls(server.Tls);
}

const TProtocolClient::TTls& TDBConnection::Tls() const
{
    return FClient->Tls();
}

bool TDBConnection::Connect(bool report)
{
    if (FClient->ConnectToHost(FHost, FPort))
        return true;
    if (report)
        ReportSocketError(FClient->CertificateRefused()
                              ? ErrorCertificate
                              : SocketErrorCode(FClient->LastSocketError()),
                          FClient->LastSocketErrorString());
    return false;
}

bool TDBConnection::Login(bool report)
{
    TProtocolClient::TLoginResult result;
    try {
        // A protocol error here, such as a timeout, counts as an unreachable server: the socket is
        // closed and false lets Activate try the next one.
        result = FClient->Login(FUserName, FPassword, FAppName, FAppVersion);
    } catch (const TProtocolError& error) {
        const bool timedOut = error.Kind() == TProtocolError::TKind::Timeout;
        FClient->Disconnect();
        if (report)
            ReportSocketError(timedOut ? ErrorTimedOut
                                       : SocketErrorCode(FClient->LastSocketError()),
                              error.Message());
        return false;
    }
    FLoginMessage = result.Message;
    // FLoggedIn is set before LoginResult is queued, so a listener already finds Active true.
    FLoggedIn = result.Verified;
    if (FLoggedIn) {
        if (FKeepAliveMs > 0)
            FKeepAlive.start(FKeepAliveMs);
    } else {
        // The next Activate connects afresh, perhaps elsewhere.
        FClient->Disconnect();
    }
    const bool verified = result.Verified;
    // True means the server answered, whatever its verdict, which is what ends Activate's search.
    EmitQueued([this, verified] { emit LoginResult(verified); });
    return true;
}

void TDBConnection::ReportSocketError(int code, const QString& text)
{
    // SocketError and Disconnected are emitted from one queued call, always in that order.
    EmitQueued([this, code, text] {
        emit SocketError(code, text);
        emit Disconnected();
    });
}

void TDBConnection::StopSession()
{
    FKeepAlive.stop();
    // FLoggedIn is cleared before the socket closes, so OnClientDisconnected sees no working
    // connection and emits nothing.
    FLoggedIn = false;
    FClient->Disconnect();
}

void TDBConnection::Deactivate()
{
    StopSession();
}

void TDBConnection::OnClientDisconnected()
{
    // Only the loss of a working connection is news; closing one on purpose is not.
    if (!FLoggedIn)
        return;
    FKeepAlive.stop();
    FLoggedIn = false;
    EmitQueued([this] { emit Disconnected(); });
}

void TDBConnection::Ping()
{
    if (!FLoggedIn)
        return;
    // A ping waits the shorter of the request timeout and 15000 ms; a 60000 ms request timeout
    // gives 15000.
    FClient->SetTimeout(qMin(FRequestTimeoutMs, PingTimeoutMs));
    try {
        FClient->Ping();
        emit PingAnswered();
    } catch (const TProtocolError&) {
        // No answer means the connection is gone, whatever the socket still says.
        if (FLoggedIn) {
            // StopSession clears FLoggedIn first, so the socket closing does not queue a second
            // Disconnected.
            StopSession();
            EmitQueued([this] { emit Disconnected(); });
        }
    }
    // The request timeout is restored whether the ping succeeded or threw.
    FClient->SetTimeout(FRequestTimeoutMs);
}

TProtocolClient& TDBConnection::Client()
{
    // Active needs both a verified login and a connected socket.
    if (!Active())
        throw TDBError(NotConnected);
    return *FClient;
}

namespace {
// Returns whatever the request returns; only TProtocolError is turned into TDBError, and other
// exceptions pass through unchanged.
template <typename F>
auto Translated(F&& request)
{
    try {
        return request();
    } catch (const TProtocolError& error) {
        throw TDBError(error.Message());
    }
}
} // namespace

void TDBConnection::SendCodedMessage(int code, const QString& text)
{
    Translated([&] { Client().SendCoded(code, text); });
}

void TDBConnection::SendCodedParamList(int code, const TParamList& params)
{
    Translated([&] { Client().SendCoded(code, params); });
}

TParamList TDBConnection::SendCodedParamListWithReply(int code, const TParamList& params)
{
    return Translated([&] { return Client().RequestCoded(code, params, true).OutParams; });
}

qint64 TDBConnection::ExecBatch(const QList<TProtocolClient::TStep>& steps)
{
    return Translated([&] { return Client().Batch(steps).RowsAffected; });
}

TResultSet TDBConnection::RequestCodedRows(int code, const TParamList& params)
{
    return Translated([&] { return Client().RequestCoded(code, params, false); });
}

void TDBConnection::DeliverUnsolicited()
{
    // A slot may destroy this object while a signal is emitted; the QPointer detects that, and
    // delivery stops.
    QPointer<TDBConnection> self(this);
    // All pending frames are taken at once, so frames after one that closes the connection are
    // dropped along with the batch.
    const QList<QCborMap> frames = FClient->TakeUnsolicited();
    for (const auto& frame : frames)
        if (!Deliver(frame) || !self)
            return;
}

bool TDBConnection::Deliver(const QCborMap& frame)
{
    const QString type = frame.value(Msg::Type).toString();
    const QString text = frame.value(Msg::Text).toString();
    if (type == Msg::Broadcast) {
        emit Broadcast(text);
    } else if (type == Msg::Coded) {
        emit CodedMessage(static_cast<int>(CborInteger(frame.value(Msg::Code))), text);
    } else if (type == Msg::Terminate) {
        QPointer<TDBConnection> self(this);
        // handled stays false unless a slot sets it through the pointer.
        bool handled = false;
        emit Terminate(text, &handled);
        // If a slot destroyed the connection, false stops delivery; if a slot handled the order,
        // true goes on to the next frame.
        if (!self || handled)
            return static_cast<bool>(self);
        // Disconnected is emitted directly here, not queued, and only when a session was working;
        // false then stops the rest of the batch.
        const bool wasActive = FLoggedIn;
        StopSession();
        if (wasActive)
            emit Disconnected();
        return false;
    }
    return true;
}
