#pragma once

#include "protocol/ResultSet.h"
#include "server/core/SessionRights.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <atomic>

// The clients' reads on worker threads, each with a connection of its own (WAL lets them read
// while the server's connection writes), so that a long read holds no other session. A read
// sees what was committed when it started.
class TReadPool {
public:
    // What a read gives: the whole "result" frame, or the message of its error.
    struct TOutcome {
        QByteArray Frame;
        QString Error;
        bool Interrupted = false; // by the time limit or the server's stop
    };

    // threads 0: no pool, every statement stays on the server's thread.
    TReadPool(QString databaseFile, int threads, int limitSeconds);
    // Waits for the reads still running.
    ~TReadPool();
    TReadPool(const TReadPool&) = delete;
    TReadPool& operator=(const TReadPool&) = delete;

    bool Enabled() const { return FThreads > 0; }
    // Runs the client's statement (it must be a select) under the session's rights, answered
    // as request id; the outcome is ready when the future is.
    QFuture<TOutcome> Run(const QString& jetSql, const TParamList& params, qint64 id,
                          const TSessionRights& rights);
    // Every worker opens its connection afresh before its next read (the server reopened
    // the database).
    void Reopen() { ++FGeneration; }

private:
    QString FDatabaseFile;
    int FThreads;
    int FLimitSeconds;
    std::atomic<int> FGeneration = 0;
    QThreadPool FPool;
};
