// The wrapped readv of the image tests: the linker sends every call that our
// objects make to __wrap_readv, which hands the real one a shortened copy of
// the parts when a limit is set.
#include "read_probe.h"

#include <sys/types.h>
#include <sys/uio.h>

extern "C" ssize_t __real_readv(int descriptor, const iovec* parts, int count);

namespace {

std::size_t g_most = 0;
std::size_t g_calls = 0;
const int kMostParts = 16;

} // namespace

extern "C" ssize_t __wrap_readv(int descriptor, const iovec* parts, int count)
{
    ++g_calls;
    if (g_most == 0 || count > kMostParts)
        return __real_readv(descriptor, parts, count);
    iovec shortened[kMostParts];
    std::size_t left = g_most;
    int used = 0;
    for (; used < count && left > 0; ++used) {
        shortened[used] = parts[used];
        if (shortened[used].iov_len > left)
            shortened[used].iov_len = left;
        left -= shortened[used].iov_len;
    }
    return __real_readv(descriptor, shortened, used);
}

void LimitReadv(std::size_t most)
{
    g_most = most;
    g_calls = 0;
}

std::size_t ReadvCalls()
{
    return g_calls;
}
