/*
 * Registers the handlers for coded requests 1004, 1007, 1009 and 9999, and owns the timer that
 * drives automatic dispatching. Three sources switch that timer: the 1009 request, which also
 * tells the other servers of the office; an office notice from another server, which is applied
 * without being passed on, so no notice echoes back; and a restart, which stops it. Each timer
 * tick calls AutoDispatch, which logs database failures and drops them, so the next tick tries
 * again. The request handlers let database failures reach the caller.
 */
#include "server/modules/CodedMessages.h"

#include "protocol/DateNumber.h"
#include "server/core/CallContext.h"
#include "server/core/ClientSession.h"
#include "server/core/Server.h"
#include "server/core/ServerLog.h"
#include "server/db/DbError.h"
#include "server/modules/JobDispatch.h"

#include <QJsonValue>
#include <QTimer>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {
// The user name and peer address that log lines name the caller by.
QString Caller(TCallContext& context)
{
    return u"%1 (%2)"_s.arg(context.Session().UserName(), context.Session().Peer());
}

// 1004: the dispatch board's "Archive Jobs".
void ArchiveJobs(TCallContext& context, const TCodedRequest&)
{
    // A failure is logged with the caller and then rethrown, so the request is still answered with
    // the error.
    try {
        const qint64 moved =
            JobDispatch::ArchiveJobs(context.Db(), DateNumber::FromDate(QDate::currentDate()));
        ServerLog::Info(u"%1 archived %2 job(s)"_s.arg(Caller(context)).arg(moved));
        // The number of jobs moved becomes the request's count of affected rows.
        context.Result().RowsAffected = moved;
    } catch (const TDbError& failure) {
        ServerLog::Warning(
            u"Archiving jobs for %1 failed: %2"_s.arg(Caller(context), failure.Message()));
        throw;
    }
}

// 1007: follows every dispatch or cancellation on the board.
void DispatchJobs(TCallContext& context, const TCodedRequest&)
{
    // There is no local catch: a TDbError reaches the caller unlogged.
    context.Result().RowsAffected = JobDispatch::DispatchReadyJobs(context.Db());
}

// A tick of automatic dispatching; a failure waits for the next tick. Of the servers sharing
// a database, the one that finds the dispatching free does the work.
void AutoDispatch(TServer& server)
{
    // A tick is skipped while the database is closed or a transaction is open, so its work never
    // joins a transaction that other code has open.
    if (!server.Db().IsOpen() || server.Db().InTransaction())
        return;
    try {
        // An empty or zero result writes no log line, so quiet ticks leave the log alone.
        const std::optional<qint64> dispatched = JobDispatch::DispatchReadyJobsIfFree(server.Db());
        if (dispatched && *dispatched > 0)
            ServerLog::Info(u"Automatic dispatching dispatched %1 job(s)"_s.arg(*dispatched));
    } catch (const TDbError& failure) {
        ServerLog::Warning(u"Automatic dispatching failed: %1"_s.arg(failure.Message()));
    }
}

// TellOffice and the notice filter both use this subject, so the two must match.
const QString AutoDispatchSubject = u"auto-dispatch"_s;

// Starts the timer only when it is stopped, because start() on a running QTimer would restart its
// interval.
void SetAutoDispatch(QTimer& timer, bool on)
{
    if (!on)
        timer.stop();
    else if (!timer.isActive())
        timer.start();
}

// 1009: the board's "Auto Dispatch" box, "TRUE" or "FALSE". The switch is the office's: the
// other servers of the database follow it.
void SwitchAutoDispatch(QTimer& timer, TCallContext& context, const TCodedRequest& request)
{
    // Trimmed and compared without regard to case: " true " switches on; "yes" throws, leaving the
    // timer alone and telling the office nothing.
    const QString text = request.Text.trimmed();
    if (text.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0)
        SetAutoDispatch(timer, true);
    else if (text.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0)
        SetAutoDispatch(timer, false);
    else
        throw TDbError(
            u"Automatic dispatching is switched with TRUE or FALSE, not '%1'"_s.arg(request.Text));
    // Sends the timer's resulting state, so TRUE sent while it already runs still tells the others
    // true.
    context.Server().TellOffice(AutoDispatchSubject, timer.isActive());
    ServerLog::Info(u"%1 switched automatic dispatching %2"_s.arg(
        Caller(context), timer.isActive() ? u"on"_s : u"off"_s));
}

// 9999: the main window's "Restart Server". The typed text is never logged.
void RestartServer(TCallContext& context, const TCodedRequest& request)
{
    const QString& password = context.Server().Config().RestartPassword;
    // With no restart password set, every request is refused, so restarting stays off until one is
    // configured.
    if (password.isEmpty() || request.Text != password) {
        ServerLog::Warning(u"Restart refused for %1: %2"_s.arg(
            Caller(context), password.isEmpty() ? u"no restart password is set"_s
                                                : u"the password is not correct"_s));
        // The client gets one message for both reasons; only the log tells them apart.
        throw TDbError(u"Restart refused: the password is not correct"_s);
    }
    ServerLog::Info(u"Restart requested by %1"_s.arg(Caller(context)));
    context.Server().ScheduleRestart();
}
} // namespace

void RegisterCodedMessages(TServer& server)
{
    // The timer is a child of the server and is not started here, so automatic dispatching begins
    // off.
    auto* autoDispatch = new QTimer(&server);
    autoDispatch->setObjectName(u"AutoDispatchTimer"_s);
    autoDispatch->setInterval(server.Config().AutoDispatchIntervalMs);
    // Capturing the server by reference holds because the timer and the connection both end with
    // the server.
    QObject::connect(autoDispatch, &QTimer::timeout, &server, [&server] { AutoDispatch(server); });
    // A restarted server starts with automatic dispatching off, as a new one does.
    QObject::connect(&server, &TServer::Restarted, autoDispatch, &QTimer::stop);
    QObject::connect(&server, &TServer::OfficeNotice, autoDispatch,
                     [autoDispatch](const QString& subject, const QJsonValue& value) {
                         // Notices on other subjects are meant for other listeners.
                         if (subject != AutoDispatchSubject)
                             return;
                         // Uses SetAutoDispatch and not TellOffice, so a notice never goes back to
                         // the office.
                         SetAutoDispatch(*autoDispatch, value.toBool());
                         ServerLog::Info(
                             u"Automatic dispatching switched %1 by another server"_s.arg(
                                 autoDispatch->isActive() ? u"on"_s : u"off"_s));
                     });

    auto& registry = server.Registry();
    registry.AddCoded(1004, ArchiveJobs);
    registry.AddCoded(1007, DispatchJobs);
    // The lambda captures the timer pointer, so each 1009 request switches the same timer.
    registry.AddCoded(1009, [autoDispatch](TCallContext& context, const TCodedRequest& request) {
        SwitchAutoDispatch(*autoDispatch, context, request);
    });
    registry.AddCoded(9999, RestartServer);
}
