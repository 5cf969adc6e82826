#include "server/core/StatementClock.h"

#include "server/db/Database.h"
#include "server/db/PgStore.h"

#include <algorithm>
#include <csignal>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {
volatile std::sig_atomic_t StopFlag = 0;
// Virtual machine steps between two looks at the clock: often enough to stop within
// milliseconds, rare enough to cost nothing measurable.
constexpr int ProgressSteps = 1000;
thread_local TStatementClock* CurrentClock = nullptr;
} // namespace

TStatementClock::TStatementClock(TDatabase& db, int limitSeconds)
    : FDb(db)
    , FLimitSeconds(limitSeconds)
    , FDeadline(std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds))
    , FOuter(CurrentClock)
{
    CurrentClock = this;
    if (FDb.Handle())
        sqlite3_progress_handler(FDb.Handle(), ProgressSteps, &TStatementClock::OnProgress, this);
}

TStatementClock::~TStatementClock()
{
    CurrentClock = FOuter;
    if (FDb.Handle())
        sqlite3_progress_handler(FDb.Handle(), 0, nullptr, nullptr);
}

int TStatementClock::OnProgress(void* data)
{
    auto* clock = static_cast<TStatementClock*>(data);
    if (StopFlag != 0) {
        clock->FStopped = true;
        return 1;
    }
    if (std::chrono::steady_clock::now() >= clock->FDeadline) {
        clock->FExpired = true;
        return 1;
    }
    return 0;
}

QString TStatementClock::Message() const
{
    if (FStopped)
        return u"The statement was stopped because the server is shutting down."_s;
    if (FExpired)
        return FLimitSeconds == 1
                   ? u"The statement was stopped after 1 second, the server's time limit."_s
                   : u"The statement was stopped after %1 seconds, the server's time limit."_s.arg(
                         FLimitSeconds);
    return {};
}

TStatementClock* TStatementClock::Current()
{
    return CurrentClock;
}

int TStatementClock::RemainingMilliseconds() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        FDeadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<qint64>(1, left.count()));
}

void TStatementClock::NoteTimeout()
{
    if (StopFlag != 0)
        FStopped = true;
    else
        FExpired = true;
}

void TStatementClock::RequestStop() noexcept
{
    StopFlag = 1;
    CancelPostgresStatements();
}

bool TStatementClock::StopRequested() noexcept
{
    return StopFlag != 0;
}
