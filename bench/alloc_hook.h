// Counts heap allocations of every thread while counting is on (malloc family;
// operator new ends in malloc) and names who asked: the innermost caller outside
// the runtimes. For one benchmark binary only; it never allocates itself.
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
