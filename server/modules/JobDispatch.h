#pragma once

#include <QtGlobal>

class TDatabase;

// The server's share of the job status on the dispatch board.
namespace JobDispatch {

// Marks dispatched (Status 1) every live job that has a driver and a TimeOut, is not
// cancelled and is still pending. Returns how many jobs changed.
qint64 DispatchReadyJobs(TDatabase& db);

// Moves to DispatchesOld, in one transaction, the completed jobs (exactly those the
// board's Completed list shows: not cancelled, with a driver, acknowledged, and with TimeIn,
// TimeOut and TimeDelivered) and the jobs a dispatcher cancelled on an earlier day
// (Cancelled set, DateIn before today). Today's cancelled jobs stay, so they can still be
// restored; a customer's cancellation alone does not count. Returns how many jobs moved;
// throws TDbError and moves nothing when any row cannot be written.
qint64 ArchiveJobs(TDatabase& db, double today);

} // namespace JobDispatch
