// Sees the sizes that code linked into a test program asks malloc for, so a
// test can catch an oversized allocation itself, not only what became of it,
// and the blocks it forgot to free. Needs the program linked with
// -Wl,--wrap=malloc,--wrap=free; calloc and realloc are not seen.
#pragma once

#include <cstddef>

void StartRecordingAllocations();
// The largest size asked for since the start, 0 when nothing was asked.
std::size_t StopRecordingAllocations();
// While recording, the `nth` request (1 for the first) and every one after it
// get null, as from a heap that has run out; 0, the default, refuses none.
// Recording starts afresh with none refused, so set it after
// StartRecordingAllocations.
void RefuseAllocation(std::size_t nth);
// How many blocks allocated while recording have not been freed since (freeing
// may come after the recording stopped). SIZE_MAX when there were too many to follow.
std::size_t RecordedBlocksStillLive();
