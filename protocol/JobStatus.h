#pragma once

// Where a job stands in dispatching, as the Status column of the job tables holds it. The
// server's dispatching moves jobs from Pending to Dispatched; the drivers' acknowledgement and
// delivery move them on. The call logging screen shows Pending and Dispatched alike as ready.
enum class TJobStatus : int {
    Pending = 0,      // booked, not yet sent to a driver
    Dispatched = 1,   // sent to its driver
    Acknowledged = 2, // the driver has taken it
    Delivered = 3,    // done
};
