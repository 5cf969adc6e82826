/*
 * Keeps the live job table moving: it marks ready jobs as dispatched and moves finished or stale
 * cancelled jobs into the archive table. Each public entry opens its own transaction and then
 * takes a named serialization lock on the store before it touches rows, so servers sharing one
 * database take turns. Archiving copies only the columns both tables share, then deletes by the
 * same condition, and compares the two counts before it commits.
 */
#include "server/modules/JobDispatch.h"

#include "protocol/JobStatus.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {
// The insert and the delete of ArchiveJobs both use this text as it stands, so they select the
// same rows. :today must be bound each time it runs.
const QString ArchiveCondition =
    u"(Cancelled = 0 and DriverID is not null and JobAcknowledged <> 0 and TimeIn is not null"
    " and TimeOut is not null and TimeDelivered is not null)"
    " or (Cancelled <> 0 and DateIn < :today)"_s;

// The columns both tables have, in the order of the live table, each in double quotes.
QString SharedColumnList(TDatabase& db)
{
    // The archive's column names are gathered first. The live table's columns are then kept only
    // when the archive has them, compared without case, so a live column the archive lacks is left
    // out of the copy.
    QStringList archived;
    for (const TStoreColumn& column : db.Store().Columns(u"DispatchesOld"_s))
        archived.append(column.Stored);
    QStringList shared;
    for (const TStoreColumn& column : db.Store().Columns(u"DispatchesToday"_s))
        if (archived.contains(column.Stored, Qt::CaseInsensitive))
            shared.append(u'"' + column.Stored + u'"');
    return shared.join(u", "_s);
}

// Both dispatch entries serialize on this one name, so a call that waits and a call that only
// tries exclude each other.
const QString DispatchName = u"dispatch"_s;

qint64 MarkReadyJobsDispatched(TDatabase& db)
{
    // Only pending jobs change, so a second run at once marks nothing. A DriverID of blanks counts
    // as no driver.
    TStatement dispatch(db, u"update DispatchesToday set Status = :dispatched"
                            " where Status = :pending and Cancelled = 0 and DriverID is not null"
                            " and trim(DriverID) <> '' and TimeOut is not null"_s);
    dispatch.Bind(u"dispatched"_s, TValue::Int(static_cast<int>(TJobStatus::Dispatched)));
    dispatch.Bind(u"pending"_s, TValue::Int(static_cast<int>(TJobStatus::Pending)));
    return dispatch.Execute();
}

qint64 RunWithToday(TDatabase& db, const QString& sql, double today)
{
    TStatement statement(db, sql);
    statement.Bind(u"today"_s, TValue::Float(today));
    return statement.Execute();
}
} // namespace

namespace JobDispatch {

qint64 DispatchReadyJobs(TDatabase& db)
{
    TTransaction transaction(db);
    db.Store().Serialize(DispatchName);
    const qint64 dispatched = MarkReadyJobsDispatched(db);
    transaction.Commit();
    return dispatched;
}

std::optional<qint64> DispatchReadyJobsIfFree(TDatabase& db)
{
    TTransaction transaction(db);
    // When another connection holds the lock, this returns before the update and without Commit.
    if (!db.Store().TrySerialize(DispatchName))
        return std::nullopt;
    const qint64 dispatched = MarkReadyJobsDispatched(db);
    transaction.Commit();
    return dispatched;
}

qint64 ArchiveJobs(TDatabase& db, double today)
{
    TTransaction transaction(db);
    db.Store().Serialize(u"archive"_s);
    const QString columns = SharedColumnList(db);
    // One column list fills both the insert list and the select list, so values line up column by
    // column.
    const qint64 copied = RunWithToday(
        db,
        u"insert into DispatchesOld (%1) select %1 from DispatchesToday where %2"_s.arg(
            columns, ArchiveCondition),
        today);
    const qint64 removed =
        RunWithToday(db, u"delete from DispatchesToday where "_s + ArchiveCondition, today);
    // Throwing here skips Commit, so neither the copy nor the delete is kept. For example, 5
    // copied and 4 removed stops the run.
    if (removed != copied)
        throw TDbError(u"Archiving stopped: %1 jobs were copied but %2 removed; nothing was moved"_s
                           .arg(copied)
                           .arg(removed));
    transaction.Commit();
    return copied;
}

} // namespace JobDispatch
