// Counts heap allocations (malloc, calloc, realloc, the aligned forms, and
// operator new, which comes down to malloc) of every thread while counting is
// on, and tells who asked: the innermost caller outside the C and C++ runtimes,
// found by walking the stack. Linked into one benchmark binary only; it frees
// and allocates through glibc unchanged and never allocates itself.
#pragma once

#include <cstdio>

struct AllocationTally {
    long m_total;        // every allocation while counting was on
    long m_inExecutable; // asked for by code linked into this binary (ours)
    long m_unresolved;   // stack walk found no caller outside the runtimes
};

// Loads what the stack walk needs, so that its own first-use allocations are
// never counted. Call once before the first StartCountingAllocations.
void PrepareAllocationCounting();
void StartCountingAllocations();
AllocationTally StopCountingAllocations();

// The callers behind the last tally: for this binary each code address (with
// the nearest exported symbol), for shared objects one line per file.
void PrintAllocationCallers(std::FILE* out);
