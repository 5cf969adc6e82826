#pragma once

#include <QtGlobal>

#include <optional>

class TDatabase;

// The server's share of the job status on the dispatch board.
namespace JobDispatch {

// Marks dispatched (Status 1) every live job that has a driver and a TimeOut, is not
// cancelled and is still pending. Returns how many jobs changed.
// Waits while another connection, of this server or another, dispatches.
qint64 DispatchReadyJobs(TDatabase& db);
// The same as a tick of automatic dispatching: nothing (nullopt) when another connection
// is dispatching at the moment, so that of the servers sharing a database one at a time
// does the work.
std::optional<qint64> DispatchReadyJobsIfFree(TDatabase& db);

// Moves to DispatchesOld, in one transaction, the completed jobs (exactly those the
// board's Completed list shows: not cancelled, with a driver, acknowledged, and with TimeIn,
// TimeOut and TimeDelivered) and the jobs a dispatcher cancelled on an earlier day
// (Cancelled set, DateIn before today). Today's cancelled jobs stay, so they can still be
// restored; a customer's cancellation alone does not count. Returns how many jobs moved;
// throws TDbError and moves nothing when any row cannot be written.
qint64 ArchiveJobs(TDatabase& db, double today);

} // namespace JobDispatch
