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

    // The clock of the request this thread works on; null outside one.
    static TStatementClock* Current();
    // The time left, as a store's own statement timeout (PostgreSQL): at least 1.
    int RemainingMilliseconds() const;
    // The store stopped a statement at the timeout it was given.
    void NoteTimeout();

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
    TStatementClock* FOuter;
};
