/*
 * Tunes glibc malloc through mallopt so that freed heap memory stays in the process.
 */
#include "protocol/MemoryTuning.h"

#include <malloc.h>

void KeepFreedMemory()
{
    constexpr int Keep = 256 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, Keep);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
}
