// Short reads on demand: the readv calls of code linked into a test program
// give at most a set number of bytes each, as a read interrupted by a signal
// or served by network storage may. Needs the program linked with
// -Wl,--wrap=readv; POSIX systems only. One thread only.
#pragma once

#include <cstddef>

// Each readv from now on fills at most `most` bytes; 0, the default, lets
// every call read all it is asked for.
void LimitReadv(std::size_t most);
// How many readv calls were made since the last LimitReadv.
std::size_t ReadvCalls();
