// Sees the sizes that code linked into a test program asks malloc for, so a
// test can catch an oversized allocation itself, not only what became of it.
// Needs the program linked with -Wl,--wrap=malloc; calloc and realloc are not seen.
#pragma once

#include <cstddef>

void StartRecordingAllocations();
// The largest size asked for since the start, 0 when nothing was asked.
std::size_t StopRecordingAllocations();
