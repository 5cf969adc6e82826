/*
 * Runs a simulated multi-desk load test against a shared database. Each TLoadClient owns its own
 * TMainData connection and waits in TLoadShared::ArriveAndWait until every desk has logged on. It
 * then works as the office, a dispatch board or a call taker until the shared deadline.
 * TLoadShared::Prepare must succeed first, because it fills the customer, driver, area and
 * job-find lists that desks pick from at random. Every request goes through Timed, which files
 * milliseconds per kind into the desk's TLoadStats and keeps server failures apart from requests
 * cut by a lost connection. CheckBookings compares the bookings the call takers saw acknowledged
 * with the rows stored under this run's RunTag.
 */
#include "bench/LoadClient.h"

#include "client/analysis/AnalysisData.h"
#include "client/data/MainData.h"
#include "client/data/SqlQuote.h"
#include "client/data/user/UserPrompts.h"
#include "client/jobs/Job.h"
#include "protocol/DateNumber.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Account of the office desk, and of the separate sessions opened by Prepare and CheckBookings.
const QString OfficeUser = u"accounts"_s;
// Periods at pace 1; callers divide them by Options.Pace, so pace 2 runs a board tick every 10 s.
constexpr double BoardSeconds = 20;
constexpr double BookingSeconds = 30;
constexpr double OfficeSeconds = 30;
// Coded messages of the dispatch board and the invoice screen.
constexpr int DispatchJobsMessage = 1007;
// Coded message that asks the server for a customer invoice run; its end is announced by a
// broadcast starting with InvoiceRunDone.
constexpr int CustomerInvoiceRun = 1001;
// Matched with startsWith in Run's Broadcast handler, so any text after this prefix is ignored.
const QString InvoiceRunDone = u"Customer invoice generation has been completed"_s;

// Current time of day as a DateNumber, the form the statements' time parameters and the job's
// TimeIn take.
double TimeNow()
{
    return DateNumber::FromTime(QTime::currentTime());
}

// Wraps a calendar day as a DateTime value for the invoice run's parameter list.
TValue DateValue(const QDate& day)
{
    return TValue::DateTime(DateNumber::FromDate(day));
}

} // namespace

// Keeps what the records would show the user; an error box counts as a failure.
class TQuietPrompts : public IUserPrompts {
public:
    // Timed compares the size of this list before and after a step, so any error box shown during
    // the step marks it failed, even when the work returned true.
    void Error(const QString& text) override { Errors << text; }
    void Warning(const QString&) override {}
    void Information(const QString& text) override { Notes << text; }
    // Answers yes at once, so no step ever stops on a question.
    bool ConfirmYesNo(const QString&) override { return true; }
    void BeginBusy() override {}
    void EndBusy() override {}
    QStringList Errors;
    QStringList Notes;
};

// ------------------------------------------------------------------------------------------

TLoadMix TLoadMix::For(const TLoadOptions& options)
{
    // The office is always one desk; boards are DispatchShare of the rest, rounded, with at least
    // one whenever there are others. For example, 10 clients at 0.2 gives others 9, 9*0.2+0.5 =
    // 2.3, so 2 boards and 7 call takers. With 1 or 0 clients, boards and call takers are both 0.
    TLoadMix mix;
    mix.Office = 1;
    const int others = options.Clients - 1;
    mix.Boards =
        others <= 0 ? 0 : std::max(1, static_cast<int>(others * options.DispatchShare + 0.5));
    mix.CallTakers = std::max(0, others - mix.Boards);
    return mix;
}

// Clients are numbered in the order office, boards, call takers. With Office 1 and Boards 2,
// client 0 is the office, 1 and 2 are boards, and 3 onward are call takers.
TLoadRole TLoadMix::RoleOf(int client) const
{
    if (client < Office)
        return TLoadRole::Office;
    return client < Office + Boards ? TLoadRole::Board : TLoadRole::CallTaker;
}

// Position within the role: with Office 1 and Boards 2, client 2 is board 1 and client 5 is call
// taker 2.
int TLoadMix::IndexOf(int client) const
{
    if (client < Office)
        return client;
    return client < Office + Boards ? client - Office : client - Office - Boards;
}

// Every sample's time is kept, failed ones too. Messages holds at most 20 entries across all
// kinds, so later failures are still counted but not listed.
void TLoadStats::Add(const QString& kind, double ms, bool ok, const QString& message)
{
    Times[kind].append(ms);
    if (!ok) {
        ++Errors[kind];
        if (Messages.size() < 20)
            Messages << u"%1: %2"_s.arg(kind, message);
    }
}

// Times are concatenated and counts summed per kind. The 20-message cap also holds for the merged
// list, so the receiver's own messages come first.
void TLoadStats::Merge(const TLoadStats& other)
{
    for (auto it = other.Times.cbegin(); it != other.Times.cend(); ++it)
        Times[it.key()].append(it.value());
    for (auto it = other.Errors.cbegin(); it != other.Errors.cend(); ++it)
        Errors[it.key()] += it.value();
    for (auto it = other.Cut.cbegin(); it != other.Cut.cend(); ++it)
        Cut[it.key()] += it.value();
    for (const QString& message : other.Messages)
        if (Messages.size() < 20)
            Messages << message;
}

// Failed samples are included, since Add appends a time for each one; Cut requests have no time
// and are not counted here.
qint64 TLoadStats::Count() const
{
    qint64 count = 0;
    for (const QList<double>& times : Times)
        count += times.size();
    return count;
}

int TLoadStats::ErrorCount() const
{
    int count = 0;
    for (int errors : Errors)
        count += errors;
    return count;
}

int TLoadStats::CutCount() const
{
    int count = 0;
    for (int cut : Cut)
        count += cut;
    return count;
}

// Rotates the list so it begins at index first modulo its size. For servers A, B, C and first 4, 4
// % 3 = 1 gives B, C, A. An empty list leaves the connection with no servers.
void UseServers(TDBConnection& connection, const QList<TLoadServer>& servers, int first)
{
    QList<TDBConnection::TServer> list;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const TLoadServer& server = servers.at((first + i) % servers.size());
        list.append({server.Host, server.Port, {}});
    }
    connection.SetServers(list);
}

// ------------------------------------------------------------------------------------------

TLoadShared::TLoadShared(const TLoadOptions& options)
    : Options(options)
    , RunTag(u"kivo-load %1"_s.arg(QDateTime::currentDateTime().toString(u"HHmmsszzz"_s)))
    , Today(QDate::currentDate())
{}

// Uses the office account and the list in its plain order. On any failure it sets Failure and
// returns false, so the run should not start.
bool TLoadShared::Prepare()
{
    TQuietPrompts prompts;
    TMainData data(prompts);
    UseServers(data.DBConnection, Options.Servers, 0);
    data.DBConnection.SetUserName(OfficeUser);
    data.DBConnection.SetPassword(Options.Password);
    data.DBConnection.SetKeepAliveMs(0);
    data.DBConnection.Activate();
    if (!data.DBConnection.Active()) {
        QStringList names;
        for (const TLoadServer& server : Options.Servers)
            names << server.Name();
        Failure = u"%1 could not log on to %2 %3"_s.arg(OfficeUser, names.join(u", "_s),
                                                        data.DBConnection.LoginMessage());
        return false;
    }
    try {
        // Columns 0 and 1 of the active-customer query are taken by position as Id and Name.
        data.tbActiveCustomer.Open();
        for (int row = 0; row < data.tbActiveCustomer.RecordCount(); ++row)
            Customers.append({data.tbActiveCustomer.Row(row).value(0).AsString(),
                              data.tbActiveCustomer.Row(row).value(1).AsString()});
        data.tbActiveDriver.Open();
        const int driverId = data.tbActiveDriver.FieldIndex(u"DriverID"_s);
        for (int row = 0; row < data.tbActiveDriver.RecordCount(); ++row)
            Drivers << data.tbActiveDriver.Row(row).value(driverId).AsString();
        data.tbArea.Open();
        const int area = data.tbArea.FieldIndex(u"Area"_s);
        for (int row = 0; row < data.tbArea.RecordCount(); ++row)
            Areas << data.tbArea.Row(row).value(area).AsString();
        // The shared generic query is reused here for the job find definition, which Find later
        // passes to FindStatement::Build.
        TDBQuery& find = data.tbGeneric;
        find.SetSql({u"select * from SysFindDefinition where FindIndex = 1"_s});
        find.Open();
        // Thrown so the catch below turns the message into Failure like any other read error.
        if (find.IsEmpty())
            throw std::runtime_error("the jobs find definition (1) is missing");
        JobFind.TableName = find.FieldByName(u"TableName"_s).AsString();
        JobFind.DisplayFieldList =
            find.FieldByName(u"DisplayFields"_s).AsString().split(u',', Qt::SkipEmptyParts);
        JobFind.HiddenFields = find.FieldByName(u"HiddenFields"_s).AsString();
        JobFind.SortFields = find.FieldByName(u"SortFields"_s).AsString();
        find.Close();
    } catch (const std::exception& failure) {
        Failure = QString::fromUtf8(failure.what());
        return false;
    }
    // Desks pick from these lists with at(Random(size)), so each list must hold at least one
    // entry.
    if (Customers.isEmpty() || Drivers.isEmpty() || Areas.isEmpty()) {
        Failure = u"the database has no active customers, drivers or areas"_s;
        return false;
    }
    data.DBConnection.Deactivate();
    return true;
}

void TLoadShared::ArriveAndWait()
{
    // The counter and both window times are written under the mutex. The desk that completes the
    // count sets them before notifying, so every waiter sees the same start and deadline.
    std::unique_lock lock(FMutex);
    if (++FLoggedOn == Options.Clients) {
        FWindowStart = TClock::now();
        // Duration is converted to whole milliseconds, so 90.5 s gives a deadline 90500 ms after
        // the start.
        FDeadline = FWindowStart +
                    std::chrono::milliseconds(static_cast<qint64>(Options.DurationSeconds * 1000));
        // Told at once, so that whoever drives the run can act within the window.
        std::printf("window open: %d desks logged on\n", Options.Clients);
        std::fflush(stdout);
        FArrived.notify_all();
        return;
    }
    // Every one of Options.Clients desks must call this exactly once, or the waiters never wake.
    FArrived.wait(lock, [this] { return FLoggedOn == Options.Clients; });
}

double TLoadShared::WindowSeconds() const
{
    // Only meaningful after the window has opened; before that FWindowStart is a default time
    // point.
    return std::chrono::duration<double>(TClock::now() - FWindowStart).count();
}

TBookingCheck TLoadShared::CheckBookings(const QList<TBooking>& bookings,
                                         const QStringList& inFlight) const
{
    // Opens its own office-account session, so it does not depend on any desk's connection still
    // being up.
    TBookingCheck check;
    TQuietPrompts prompts;
    TMainData data(prompts);
    UseServers(data.DBConnection, Options.Servers, 0);
    data.DBConnection.SetUserName(OfficeUser);
    data.DBConnection.SetPassword(Options.Password);
    data.DBConnection.SetKeepAliveMs(0);
    data.DBConnection.Activate();
    if (!data.DBConnection.Active()) {
        check.Failure = u"cannot log on"_s;
        return check;
    }
    QMap<QString, QList<int>> stored; // job references by note
    QSet<int> refs;
    try {
        TDBQuery& rows = data.tbGeneric;
        // Selects every row whose note begins with RunTag and a space, which is how Book writes
        // each booking's note.
        rows.SetSql({u"select Notes, JobRef from DispatchesToday"_s,
                     u"where Notes like %1"_s.arg(QuotedSql(RunTag + u" %"_s))});
        rows.Open();
        for (int row = 0; row < rows.RecordCount(); ++row) {
            const int jobRef = static_cast<int>(rows.Row(row).value(1).AsInteger());
            stored[rows.Row(row).value(0).AsString()].append(jobRef);
            refs.insert(jobRef);
        }
        check.StoredRows = rows.RecordCount();
        check.DistinctRefs = static_cast<int>(refs.size());
    } catch (const std::exception& failure) {
        check.Failure = QString::fromUtf8(failure.what());
        return check;
    }
    for (const TBooking& booking : bookings) {
        // take removes the note, so after this loop stored holds only notes that no acknowledged
        // booking claimed.
        const QList<int> jobRefs = stored.take(booking.Note);
        if (jobRefs.isEmpty())
            ++check.Missing;
        else if (jobRefs.size() == 1)
            ++check.Once;
        else
            ++check.Doubled;
        // Only the first stored reference is compared; a doubled note counts as Doubled and, if
        // its first row differs, as WrongRef as well.
        if (!jobRefs.isEmpty() && jobRefs.first() != booking.JobRef)
            ++check.WrongRef;
    }
    // Leftover notes are split between bookings whose answer was cut (InFlight) and ones stored
    // although the desk never saw them succeed. A leftover stored more than once also adds to
    // Doubled. DistinctRefs below StoredRows means some job reference sits on more than one row.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (inFlight.contains(it.key()))
            ++check.InFlightStored;
        else
            ++check.Unacknowledged;
        if (it.value().size() > 1)
            ++check.Doubled;
    }
    data.DBConnection.Deactivate();
    return check;
}

// ------------------------------------------------------------------------------------------

TLoadClient::TLoadClient(TLoadShared& shared, int number, TLoadRole role, int index)
    : FShared(shared)
    , FNumber(number)
    , FRole(role)
    , FIndex(index)
    , FSeed(static_cast<quint32>(4711 + 7919 * static_cast<int>(role) + index))
{}

QString TLoadClient::UserName() const
{
    // All desks of a role share one account; only the office uses OfficeUser.
    switch (FRole) {
    case TLoadRole::Office:
        return OfficeUser;
    case TLoadRole::Board:
        return u"dispatcher"_s;
    case TLoadRole::CallTaker:
        break;
    }
    return u"calltaker"_s;
}

QString TLoadClient::Name() const
{
    switch (FRole) {
    case TLoadRole::Office:
        return u"desk %1 (office)"_s.arg(FNumber);
    case TLoadRole::Board:
        return u"desk %1 (board %2)"_s.arg(FNumber).arg(FIndex);
    case TLoadRole::CallTaker:
        break;
    }
    return u"desk %1 (call taker %2)"_s.arg(FNumber).arg(FIndex);
}

// Linear congruential step modulo 2^32, seeded from role and index in the constructor, so a given
// desk makes the same choices in every run. The low 8 bits are dropped and the result lies in [0,
// below). When below is 0 or 1 the result is 0, but the seed still advances.
int TLoadClient::Random(int below)
{
    FSeed = FSeed * 1664525u + 1013904223u;
    return below <= 1 ? 0 : static_cast<int>((FSeed >> 8) % static_cast<quint32>(below));
}

template <typename F>
bool TLoadClient::Timed(const QString& kind, F&& work)
{
    // After a lost connection the rest of the step is left; the next one waits for the
    // reconnect.
    if (kind != LogOnKind && !FData->DBConnection.Active())
        return false;
    // Error boxes already shown belong to earlier steps; only ones added during this step count
    // against it.
    const qsizetype shownBefore = FPrompts->Errors.size();
    QString message;
    bool ok = false;
    QElapsedTimer clock;
    clock.start();
    try {
        ok = work();
        // Work that returns false without an error box is recorded as refused.
        if (!ok)
            message = u"refused"_s;
    } catch (const std::exception& failure) {
        message = QString::fromUtf8(failure.what());
    }
    // Measured with nanosecond resolution and reported in milliseconds as a fraction.
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (FPrompts->Errors.size() > shownBefore) {
        ok = false;
        message = FPrompts->Errors.mid(shownBefore).join(u" / "_s);
    }
    // A failure while the connection is down goes to Cut with no time, so lost connections do not
    // inflate the server's error counts. Log-on failures are never cut and always count as errors.
    if (!ok && kind != LogOnKind && !FData->DBConnection.Active()) {
        ++Stats.Cut[kind];
        return false;
    }
    Stats.Add(kind, ms, ok, message);
    return ok;
}

void TLoadClient::WaitUntil(TLoadShared::TClock::time_point when)
{
    while (true) {
        const auto now = TLoadShared::TClock::now();
        if (now >= when)
            return;
        // Events are processed between sleeps so the connection's signals and the reconnect timer
        // run on this thread. The office's 20 ms slice keeps the delay before handling the invoice
        // broadcast, which it times, short.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - now);
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            left, std::chrono::milliseconds(FRole == TLoadRole::Office ? 20 : 200)));
    }
}

void TLoadClient::Run()
{
    // Prompts and data live on Run's stack; FPrompts and FData point at them only while Run lasts
    // and are cleared at its end.
    TQuietPrompts prompts;
    TMainData data(prompts);
    FPrompts = &prompts;
    FData = &data;
    // Passing the desk number spreads desks over the servers: desk i starts at server i modulo
    // their count.
    UseServers(data.DBConnection, FShared.Options.Servers, FNumber);
    data.DBConnection.SetUserName(UserName());
    data.DBConnection.SetPassword(FShared.Options.Password);
    data.DBConnection.SetKeepAliveMs(0);
    // Gives a connect attempt up to 2 minutes before it fails.
    data.DBConnection.SetConnectTimeoutMs(120000);
    // A lost connection is taken back by the client's own reconnect timer (TMainData), which
    // passes over a server that is gone.
    // A failed reconnect signals Disconnected too; only the loss of a working connection counts.
    QObject::connect(&data.DBConnection, &TDBConnection::Disconnected, &data, [this] {
        // FConnected is set only by a verified log-on, so a failed reconnect's Disconnected adds
        // no second loss.
        if (!FConnected)
            return;
        FConnected = false;
        ++Losses;
        FLostAt = TLoadShared::TClock::now();
    });
    QObject::connect(&data.DBConnection, &TDBConnection::LoginResult, &data, [this](bool verified) {
        if (!verified)
            return;
        LastServer =
            FData->DBConnection.Host() + u':' + QString::number(FData->DBConnection.Port());
        FConnected = true;
        // The first verified log-on is the start-up one and only records the server. Each later
        // one is a reconnect, timed from the loss that FLostAt recorded.
        if (FLogOns++ == 0) {
            FirstServer = LastServer;
            return;
        }
        ++Reconnects;
        Stats.Add(
            ReconnectKind,
            std::chrono::duration<double, std::milli>(TLoadShared::TClock::now() - FLostAt).count(),
            true, {});
    });
    // Log-ons come all at once at the start; they are reported apart from the window.
    const bool loggedOn = Timed(LogOnKind, [&] {
        // A failed log-on is thrown so Timed records the server's login message as the error.
        data.DBConnection.Activate();
        if (!data.DBConnection.Active())
            throw std::runtime_error(data.DBConnection.LoginMessage().toStdString());
        return true;
    });
    // Connected after the log-on, so only broadcasts during the run are seen. The whole invoice
    // run is timed from FInvoiceStart, which StartInvoiceRun sets.
    QObject::connect(&data.DBConnection, &TDBConnection::Broadcast, &data,
                     [this](const QString& text) {
                         if (!text.startsWith(InvoiceRunDone))
                             return;
                         FInvoiceDone = true;
                         Stats.Add(u"invoice run 1001, whole"_s,
                                   std::chrono::duration<double, std::milli>(
                                       TLoadShared::TClock::now() - FInvoiceStart)
                                       .count(),
                                   true, {});
                     });
    // Called even when the log-on failed, so the count still reaches Clients and the window opens
    // for the others; such a desk then does no work.
    FShared.ArriveAndWait();
    if (loggedOn) {
        switch (FRole) {
        case TLoadRole::Office:
            RunOffice();
            break;
        case TLoadRole::Board:
            RunEvery(BoardSeconds, &TLoadClient::BoardTick);
            break;
        case TLoadRole::CallTaker:
            RunEvery(BookingSeconds, &TLoadClient::Book);
            break;
        }
    }
    // Closes the session before the stack objects that FData and FPrompts point at go away.
    data.DBConnection.Deactivate();
    FData = nullptr;
    FPrompts = nullptr;
}

bool TLoadClient::Connected()
{
    // When the connection is up, no waiting is needed and nothing is recorded.
    if (FData->DBConnection.Active())
        return true;
    const auto giveUp = TLoadShared::TClock::now() + std::chrono::seconds(30);
    // Polls every 50 ms for up to 30 s while WaitUntil processes events, letting the client's
    // reconnect timer log on again. At the deadline it gives up without recording anything.
    while (!FData->DBConnection.Active() && TLoadShared::TClock::now() < giveUp) {
        if (TLoadShared::TClock::now() >= FShared.Deadline())
            return false;
        WaitUntil(TLoadShared::TClock::now() + std::chrono::milliseconds(50));
    }
    if (FData->DBConnection.Active())
        return true;
    // A desk that is still down after 30 s records one failed reconnect sample of 30000 ms.
    Stats.Add(ReconnectKind, 30000, false, u"%1: no server took it back in 30 s"_s.arg(Name()));
    return false;
}

// The desk's work every `seconds` (at the run's pace), from a random start within the first
// period, each period a little longer or shorter, until the run's deadline.
void TLoadClient::RunEvery(double seconds, void (TLoadClient::*work)())
{
    // BoardSeconds 20 at pace 2 gives a 10 s period. The first tick falls at a random point in [0,
    // period), in steps of a thousandth of the period.
    const auto period = std::chrono::duration<double>(seconds / FShared.Options.Pace);
    auto next = FShared.WindowStart() + std::chrono::duration_cast<TLoadShared::TClock::duration>(
                                            period * (Random(1000) / 1000.0));
    while (true) {
        // Clamped so the desk wakes at the deadline instead of sleeping past it.
        WaitUntil(std::min(next, FShared.Deadline()));
        if (TLoadShared::TClock::now() >= FShared.Deadline())
            return;
        // A tick skipped for a lost connection still advances next, so the desk does not burst to
        // catch up.
        if (Connected())
            (this->*work)();
        // Each gap is 0.9 to 1.099 of the period, added to the planned time rather than the actual
        // one. A step that overran therefore leaves a shorter wait, or none.
        next += std::chrono::duration_cast<TLoadShared::TClock::duration>(
            period * (0.9 + Random(200) / 1000.0));
    }
}

// ------------------------------------------------------------------------------------------
// A dispatch board: the timer's stamp and refresh, and one job moved on each tick.

void TLoadClient::BoardTick()
{
    StampTimes();
    // Lists are refreshed before moving so MoveJob scans current rows. FMove persists across
    // ticks: after allocating at FMove 3, the next tick starts with move 1 (acknowledge). A tick
    // with nothing to allocate goes on to acknowledge, then deliver.
    RefreshAll();
    // Allocate, acknowledge, deliver in turn; a move without a job tries the next.
    for (int tries = 0; tries < 3; ++tries)
        if (MoveJob(FMove++ % 3))
            break;
}

void TLoadClient::StampTimes()
{
    // Updates every row today that has a driver but no TimeOut, not only this board's share.
    TDBQuery& statement = FData->tbGeneric;
    Timed(u"stamp dispatch times"_s, [&] {
        statement.Close();
        statement.SetSql({u"update DispatchesToday set TimeOut =:SetTime"_s,
                          u"where DriverID <> '' and TimeOut Is Null"_s});
        statement.ParamByName(u"SetTime"_s).SetAsDateTime(TimeNow());
        statement.ExecSql();
        return true;
    });
}

void TLoadClient::RefreshAll()
{
    // Each list is reopened and timed under its own kind, so a slow list shows up apart from the
    // others.
    const QList<std::pair<QString, TDBQuery*>> lists = {
        {u"list pending"_s, &FData->tbDispatchPending},
        {u"list dispatched"_s, &FData->tbDispatchAllocated},
        {u"list in progress"_s, &FData->tbInProgress},
        {u"list cancelled"_s, &FData->tbDispatchCancelled},
        {u"list completed"_s, &FData->tbCompletedJobs},
    };
    for (const auto& [kind, list] : lists)
        Timed(kind, [list] {
            list->Close();
            list->Open();
            return true;
        });
}

// This board's share of the jobs (by reference), so two boards never move the same job.
bool TLoadClient::MoveJob(int move)
{
    // Recomputed from the same options on every board, so all boards agree on the split. For
    // example, with 3 boards, board 1 takes references 1, 4, 7 and so on.
    const int boards = TLoadMix::For(FShared.Options).Boards;
    TDBQuery& list = move == 0   ? FData->tbDispatchPending
                     : move == 1 ? FData->tbDispatchAllocated
                                 : FData->tbInProgress;
    // A list whose refresh failed is not open; the move then reports nothing found and BoardTick
    // tries the next.
    if (!list.Active())
        return false;
    const int jobRefColumn = list.FieldIndex(u"JobRef"_s);
    const int customerColumn = list.FieldIndex(u"CustomerID"_s);
    const int driverColumn = list.FieldIndex(u"DriverID"_s);
    int found = -1;
    for (int row = 0; row < list.RecordCount() && found < 0; ++row) {
        const TRow& values = list.Row(row);
        const int jobRef = static_cast<int>(values.value(jobRefColumn).AsInteger());
        // Rows without a positive reference are skipped, along with rows that belong to another
        // board.
        if (jobRef <= 0 || jobRef % boards != FIndex)
            continue;
        // Pending rows that already have a driver are left alone, so a job is not allocated a
        // second time.
        if (move == 0 && !values.value(driverColumn).AsString().isEmpty())
            continue;
        found = row;
    }
    if (found < 0)
        return false;
    const QString customerId = list.Row(found).value(customerColumn).AsString();
    const int jobRef = static_cast<int>(list.Row(found).value(jobRefColumn).AsInteger());
    if (move == 0) {
        // The driver chosen in the pending list is posted at once; then the board's
        // Dispatch button: stamp the times and ask the server to dispatch.
        Timed(u"allocate driver (post)"_s, [&] {
            // The list's cursor is moved to the found row and edited in place, so the post goes
            // through the list's own update.
            list.MoveTo(found);
            list.Edit();
            list.FieldByName(u"DriverID"_s)
                .SetAsString(FShared.Drivers.at(Random(static_cast<int>(FShared.Drivers.size()))));
            list.Post();
            return true;
        });
        // Stamped after the post so the newly allocated job gets its TimeOut before the dispatch
        // message.
        StampTimes();
        // Not answered, so not timed; a failure to send still counts.
        if (!FData->DBConnection.Active())
            return true;
        try {
            FData->DBConnection.SendCodedMessage(DispatchJobsMessage, {});
        } catch (const std::exception& failure) {
            // A send failure with the connection still up is a real failure, recorded with 0 ms;
            // with it down, it counts as cut.
            if (FData->DBConnection.Active())
                Stats.Add(u"dispatch 1007 (sent)"_s, 0, false, QString::fromUtf8(failure.what()));
            else
                ++Stats.Cut[u"dispatch 1007 (sent)"_s];
        }
        // Returns true even when the post failed, so the tick counts the allocation as its move.
        return true;
    }
    // Acknowledging sets status 2 and delivering status 3, each with its own time column; the row
    // is chosen by customer and reference.
    const QString sql = move == 1 ? u"update DispatchesToday set JobAcknowledged = True, "
                                    "TimeAcknowledged =:TimeAck, Status = 2"_s
                                  : u"update DispatchesToday set JobDelivered = True, "
                                    "TimeDelivered =:TimeDelivered, Status = 3"_s;
    const QString timeParam = move == 1 ? u"TimeAck"_s : u"TimeDelivered"_s;
    TDBQuery& statement = FData->tbGeneric;
    Timed(move == 1 ? u"acknowledge job"_s : u"deliver job"_s, [&] {
        statement.Close();
        statement.SetSql(
            {sql,
             u"where CustomerID = %1 and JobRef = %2"_s.arg(QuotedSql(customerId)).arg(jobRef)});
        statement.ParamByName(timeParam).SetAsDateTime(TimeNow());
        statement.ExecSql();
        return true;
    });
    // Refreshed again so the next tick scans the changed lists; these refreshes are timed under
    // the same list kinds as the tick's first refresh.
    RefreshAll();
    return true;
}

// ------------------------------------------------------------------------------------------
// A call taker: one booking after another, as the call logging screen makes it.

// The main window's quick search, over today's and the archived jobs: a caller asking after
// a job by its number, or by the customer's name.
void TLoadClient::AskAfterJob()
{
    TDBQuery& found = FData->tbQuickSearch;
    // Half the searches use a reference from 1 to 1500, the rest the first word of a random
    // customer's name.
    const bool byRef = Random(2) == 0;
    const QString text =
        byRef ? QString::number(1 + Random(1500))
              : FShared.Customers.at(Random(static_cast<int>(FShared.Customers.size())))
                    .Name.section(u' ', 0, 0);
    Timed(byRef ? u"quick search, job ref"_s : u"quick search, job customer"_s, [&] {
        found.Close();
        found.ParamByName(u"SearchText"_s).SetAsString(text);
        found.ParamByName(u"FindType"_s).SetAsString(byRef ? u"JobRef"_s : u"JobCustomer"_s);
        found.ParamByName(u"UserName"_s).SetAsString({});
        found.Open();
        return true;
    });
    // Closed afterwards so the result rows are not kept between calls.
    found.Close();
}

void TLoadClient::Book()
{
    // Random(2) is drawn before JobSearch is tested, so turning the search off leaves all later
    // random choices unchanged.
    TMainData& data = *FData;
    // Every other call is someone asking after a job as well.
    if (Random(2) == 0 && FShared.Options.JobSearch)
        AskAfterJob();
    // The call logging screen's record, without a screen.
    TJob job(TRecordContext{*FPrompts, [] { return u"calltaker"_s; }}, data);
    job.SetConnection(&data.DBConnection);
    // Each failed step below returns at once and abandons the booking, so nothing is saved for it.
    // A reference that is not positive fails the step.
    if (!Timed(u"next job reference"_s, [&] {
            job.NewRecord();
            return job.JobRef > 0;
        }))
        return;

    // The customer by a word of the name, as typed into the customer box.
    const TLoadShared::TCustomer& customer =
        FShared.Customers.at(Random(static_cast<int>(FShared.Customers.size())));
    // True when any row's first column equals the chosen customer's id, ignoring case; the
    // matching row is not otherwise used.
    const auto search = [&](const QString& text) {
        TDBQuery& found = data.tbQuickSearch;
        found.Close();
        found.ParamByName(u"SearchText"_s).SetAsString(text);
        found.ParamByName(u"FindType"_s).SetAsString(u"ActiveCustomer"_s);
        found.ParamByName(u"UserName"_s).SetAsString({});
        found.Open();
        for (int row = 0; row < found.RecordCount(); ++row)
            if (found.Row(row).value(0).AsString().compare(customer.Id, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    bool picked = false;
    const QString word = customer.Name.section(u' ', 0, 0);
    // The search is timed as a success whether or not it found the customer; picked carries the
    // result.
    if (!Timed(u"quick search, customer"_s, [&] {
            picked = search(word);
            return true;
        }))
        return;
    // Too many matches for the list: the call taker types the customer's id instead.
    if (!picked && !Timed(u"quick search, customer"_s, [&] { return search(customer.Id); }))
        return;
    // Fills job.Customer, whose street, area and contact the booking uses below.
    if (!Timed(u"customer"_s, [&] { return job.Customer->LoadById(customer.Id); }))
        return;
    QList<std::pair<QString, QString>> addresses;
    QStringList references;
    if (!Timed(u"customer's lists"_s, [&] {
            data.tbCustomerReference.Close();
            data.tbCustomerReference.ParamByName(u"CustomerID"_s).SetAsString(customer.Id);
            data.tbCustomerReference.Open();
            const int reference = data.tbCustomerReference.FieldIndex(u"Reference"_s);
            for (int row = 0; row < data.tbCustomerReference.RecordCount(); ++row)
                references << data.tbCustomerReference.Row(row).value(reference).AsString();
            data.tbCustomerAddress.Close();
            data.tbCustomerAddress.ParamByName(u"CustomerID"_s).SetAsString(customer.Id);
            data.tbCustomerAddress.Open();
            const int address = data.tbCustomerAddress.FieldIndex(u"Address"_s);
            const int area = data.tbCustomerAddress.FieldIndex(u"Area"_s);
            for (int row = 0; row < data.tbCustomerAddress.RecordCount(); ++row)
                addresses.append({data.tbCustomerAddress.Row(row).value(address).AsString(),
                                  data.tbCustomerAddress.Row(row).value(area).AsString()});
            return true;
        }))
        return;

    // From the customer to a place it sends to, or now and then to a new one.
    const bool newPlace = addresses.isEmpty() || Random(100) < 30;
    // A new place is used when the customer has no addresses, or otherwise about 30% of the time.
    // For example, random 16 for a desk with index 2 gives "17 Load St 2" in a random area.
    const std::pair<QString, QString> place =
        newPlace ? std::pair{u"%1 Load St %2"_s.arg(1 + Random(400)).arg(FIndex),
                             FShared.Areas.at(Random(static_cast<int>(FShared.Areas.size())))}
                 : addresses.at(Random(static_cast<int>(addresses.size())));
    job.DateIn = DateNumber::FromDate(FShared.Today);
    job.TimeIn = TimeNow();
    // The job runs from the customer's street address to the chosen place.
    job.Orientation = TJobOrientation::From;
    job.OriginAddress = job.Customer->StreetAddress1;
    job.OriginArea = job.Customer->StreetArea;
    job.DestinationAddress = place.first;
    job.DestinationArea = place.second;
    job.CustomerContact = job.Customer->ContactName;
    job.CustomerRef = references.isEmpty()
                          ? u"Load"_s
                          : references.at(Random(static_cast<int>(references.size())));
    // RunTag, then role, index and a per-desk counter: "2-3-5" is call taker 3's fifth attempt.
    // The counter rises before saving, so every note stays unique even after failures, which
    // CheckBookings relies on.
    job.Notes = u"%1 %2-%3-%4"_s.arg(FShared.RunTag)
                    .arg(static_cast<int>(FRole))
                    .arg(FIndex)
                    .arg(++FBooked);
    // No zones counts as a failed step and abandons the booking.
    if (!Timed(u"zones"_s, [&] { return job.CalculateZones() > 0; }))
        return;
    if (!Timed(u"time frame"_s, [&] {
            job.TimeFrameID = job.ZoneTimeFrame();
            return true;
        }))
        return;
    if (!Timed(u"charge"_s, [&] {
            job.CalculateCharge();
            return true;
        }))
        return;
    // When the connection is lost during the save, the server may have stored the job anyway, so
    // its note is kept for CheckBookings.
    if (!Timed(u"post booking"_s, [&] { return job.Save(); })) {
        if (!data.DBConnection.Active())
            InFlight << job.Notes;
        return;
    }
    // Records the server that acknowledged the booking and whether the desk had reconnected at
    // least once before.
    Bookings.append({job.Notes, job.JobRef,
                     data.DBConnection.Host() + u':' + QString::number(data.DBConnection.Port()),
                     Reconnects > 0});
    // Only new places are remembered; a failure here does not undo the booking.
    if (newPlace)
        Timed(u"remember address"_s, [&] {
            job.SaveCustomerAddress(place.first, place.second);
            return true;
        });
}

// ------------------------------------------------------------------------------------------
// The office: a find over the archive and an analysis in turn, and one invoice run.

void TLoadClient::RunOffice()
{
    // OfficeSeconds 30 at pace 1 means one find or analysis every 30 s, with no jitter.
    const auto period = std::chrono::duration<double>(OfficeSeconds / FShared.Options.Pace);
    // The invoice run is due a quarter of the way into the window: 30 s into a 120 s window.
    const auto invoiceAt = FShared.WindowStart() + (FShared.Deadline() - FShared.WindowStart()) / 4;
    // The first find comes half a period after the window opens.
    auto next = FShared.WindowStart() +
                std::chrono::duration_cast<TLoadShared::TClock::duration>(period / 2);
    int turn = 0;
    while (true) {
        const auto until =
            FShared.Options.InvoiceRun && !FInvoiceAsked ? std::min(next, invoiceAt) : next;
        WaitUntil(std::min(until, FShared.Deadline()));
        if (TLoadShared::TClock::now() >= FShared.Deadline())
            break;
        // next is not advanced, so a step that fell due during the outage runs at once after the
        // reconnect.
        if (!Connected())
            continue;
        // Started once only; continue keeps the find and analysis rotation where it was.
        if (FShared.Options.InvoiceRun && !FInvoiceAsked &&
            TLoadShared::TClock::now() >= invoiceAt) {
            StartInvoiceRun();
            continue;
        }
        // Rotates through all jobs of a customer, this month's analysis, a dated find, then last
        // month's analysis.
        switch (turn++ % 4) {
        case 0:
            Find(false);
            break;
        case 1:
            Analyse(false);
            break;
        case 2:
            Find(true);
            break;
        default:
            Analyse(true);
            break;
        }
        next += std::chrono::duration_cast<TLoadShared::TClock::duration>(period);
    }
    // A run still going is waited for, so its time is known.
    // A run still going is waited for, so its time is known; its end is told on the
    // connection that asked, so a lost connection never hears it.
    if (FInvoiceAsked && !FInvoiceDone) {
        // One second passes first, so a completion broadcast already waiting is handled before the
        // loop checks.
        WaitUntil(TLoadShared::TClock::now() + std::chrono::seconds(1));
        const auto giveUp = TLoadShared::TClock::now() + std::chrono::minutes(5);
        // The wait ends at completion, at any new loss since the run was asked for, or after 5
        // minutes.
        while (!FInvoiceDone && FInvoiceLosses == Losses && TLoadShared::TClock::now() < giveUp)
            WaitUntil(TLoadShared::TClock::now() + std::chrono::milliseconds(100));
        // A completion during the wait has already been recorded by the Broadcast handler.
        if (FInvoiceDone)
            return;
        if (FInvoiceLosses != Losses)
            ++Stats.Cut[u"invoice run 1001, whole"_s];
        else
            Stats.Add(u"invoice run 1001, whole"_s, 0, false, u"no completion in 5 minutes"_s);
    }
}

void TLoadClient::Find(bool withDates)
{
    // Each find asks for one random customer's jobs.
    FindStatement::TCriteria criteria;
    criteria.Fields = {
        {u"CustomerID"_s,
         FShared.Customers.at(Random(static_cast<int>(FShared.Customers.size()))).Id}};
    if (withDates) {
        // The dated find covers the month that ended a year before today.
        criteria.DateFrom = FShared.Today.addYears(-1).addMonths(-1);
        criteria.DateTo = FShared.Today.addYears(-1);
    }
    TDBQuery& found = FData->tbGeneric;
    Timed(withDates ? u"find jobs, a month"_s : u"find jobs, all"_s, [&] {
        found.Close();
        found.SetSql(FindStatement::Build(FShared.JobFind, criteria, {}, true));
        found.Open();
        return true;
    });
    found.Close();
}

void TLoadClient::Analyse(bool lastMonth)
{
    // First day of the current month.
    const QDate first(FShared.Today.year(), FShared.Today.month(), 1);
    const QString filter = lastMonth
                               ? Analysis::Filter(first.addMonths(-1), first.addDays(-1), true)
                               : Analysis::Filter(first, FShared.Today, false);
    TDBQuery& rows = FData->tbGeneric;
    const QString span = lastMonth ? u"last month"_s : u"this month"_s;
    // Both analysis queries reuse the generic query one after the other and are timed under the
    // span's name.
    Timed(u"analysis customers, "_s + span, [&] {
        rows.Close();
        rows.SetSql(Analysis::CustomerSql(filter));
        rows.Open();
        return true;
    });
    Timed(u"analysis jobs, "_s + span, [&] {
        rows.Close();
        rows.SetSql(Analysis::JobSql(filter));
        rows.Open();
        return true;
    });
    rows.Close();
}

// Customer invoices for this month so far, all customers, as the invoice screen asks.
void TLoadClient::StartInvoiceRun()
{
    // Set before sending, so RunOffice never asks a second time, even when this request fails.
    FInvoiceAsked = true;
    const QDate first(FShared.Today.year(), FShared.Today.month(), 1);
    // The run covers the month so far up to yesterday.
    const QDate end = FShared.Today.addDays(-1);
    TParamList params;
    // Sent as FastAdd0 to FastAdd4: the first of the month, yesterday twice, the 20th of the month
    // after yesterday's, and an empty text.
    const QList<TValue> values = {DateValue(first), DateValue(end), DateValue(end),
                                  DateValue(QDate(end.year(), end.month(), 20).addMonths(1)),
                                  TValue::Text({})};
    for (int i = 0; i < values.size(); ++i)
        params << TParam{u"FastAdd%1"_s.arg(i), values.at(i)};
    // Start time and loss count are taken before sending, so the whole-run time includes
    // acceptance and a later loss can be told apart.
    FInvoiceStart = TLoadShared::TClock::now();
    FInvoiceLosses = Losses;
    // Times only the server's reply accepting the request; the run's end comes later as a
    // broadcast.
    Timed(u"invoice run 1001, accepted"_s, [&] {
        FData->DBConnection.SendCodedParamListWithReply(CustomerInvoiceRun, params);
        return true;
    });
}
