#include "server/core/ReadPool.h"

#include "server/core/CustomerVisibility.h"
#include "server/core/SqlRunner.h"
#include "server/core/StatementClock.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/jet/JetFunctions.h"

#include <QtConcurrent/QtConcurrentRun>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The connection of the worker thread it belongs to.
struct TReader {
    TDatabase Db;
    QString File;
    int Generation = -1;
};

TDatabase& ReaderFor(const QString& file, int generation)
{
    thread_local std::unique_ptr<TReader> reader;
    if (!reader || reader->File != file || reader->Generation != generation) {
        reader.reset();
        auto fresh = std::make_unique<TReader>();
        fresh->Db.Open(file);
        // On PostgreSQL the functions live in the database, the session's role limits the
        // rows, and only statements the translator found to be selects come here.
        if (fresh->Db.IsSqlite()) {
            RegisterJetFunctions(fresh->Db.Handle());
            CustomerVisibility::Install(fresh->Db);
            // Whatever reaches this connection, it writes nothing.
            fresh->Db.ExecScript(u"PRAGMA query_only = 1"_s);
        }
        fresh->File = file;
        fresh->Generation = generation;
        reader = std::move(fresh);
    }
    return reader->Db;
}

} // namespace

TReadPool::TReadPool(QString databaseFile, int threads, int limitSeconds)
    : FDatabaseFile(std::move(databaseFile))
    , FThreads(threads)
    , FLimitSeconds(limitSeconds)
{
    FPool.setMaxThreadCount(qMax(1, threads));
    // A thread keeps its connection for as long as the server runs.
    FPool.setExpiryTimeout(-1);
}

TReadPool::~TReadPool()
{
    FPool.waitForDone();
}

QFuture<TReadPool::TOutcome> TReadPool::Run(const QString& jetSql, const TParamList& params,
                                            qint64 id, const TSessionRights& rights)
{
    return QtConcurrent::run(&FPool, [file = FDatabaseFile, generation = FGeneration.load(),
                                      limit = FLimitSeconds, jetSql, params, id, rights] {
        TOutcome outcome;
        try {
            TDatabase& db = ReaderFor(file, generation);
            TStatementClock clock(db, limit);
            try {
                outcome.Frame = TSqlRunner(db, rights).RunFrame(jetSql, params, id);
            } catch (const TDbError& error) {
                outcome.Interrupted = !clock.Message().isEmpty();
                outcome.Error = outcome.Interrupted ? clock.Message() : error.Message();
            }
        } catch (const std::exception& error) {
            outcome.Error = QString::fromUtf8(error.what());
        }
        return outcome;
    });
}
