#pragma once

// Keeps memory freed after a large result for the next one instead of handing it back to the
// system at once: without this every big answer faults its pages in afresh.
void KeepFreedMemory();
