#pragma once

#include <QString>
#include <chrono>

class TDatabase;

// Keeps one client request from holding the single-threaded server: while it lives, SQLite's
// progress handler interrupts the running statement once the time limit has passed or the
// server has been told to stop.
class TStatementClock {
public:
    TStatementClock(TDatabase& db, int limitSeconds);
    ~TStatementClock();
    TStatementClock(const TStatementClock&) = delete;
    TStatementClock& operator=(const TStatementClock&) = delete;

    // Why the statement was interrupted, for its sender; empty when it was not.
    QString Message() const;

    // Safe to call from a signal handler: every running and later statement is interrupted.
    static void RequestStop() noexcept;
    static bool StopRequested() noexcept;

private:
    static int OnProgress(void* clock);

    TDatabase& FDb;
    int FLimitSeconds;
    std::chrono::steady_clock::time_point FDeadline;
    bool FExpired = false;
    bool FStopped = false;
};
