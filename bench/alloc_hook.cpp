// Allocation counting by interposition: this binary's malloc family forwards to
// glibc's own entry points and, while counting, walks each caller's stack past
// libc, libstdc++, libgcc and the loader. Frees are not counted.
#include "alloc_hook.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

extern "C" {
// glibc exports these names but declares them in no header. The wrappers below forward to them
// because calling malloc itself would re-enter the hook.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
// The linker marks the bounds of the section that holds the hook's own code, so
// the stack walk can step over it whatever the compiler inlined.
extern char __start_umbracast_alloc_hook[];
extern char __stop_umbracast_alloc_hook[];
}

// The linker makes __start_ and __stop_ symbols only for a section whose name is a valid C
// identifier, so this name can hold no dot. A new wrapper needs this mark too, or its own frame
// would be taken for the caller.
#define HOOK_CODE __attribute__((section("umbracast_alloc_hook"), noinline))

namespace {

const int kMaxFrames = 48;
const int kMaxCallers = 64;

struct Caller {
    const void* m_key; // code address in this binary, or a shared object's base
    const char* m_file;
    long m_count;
};

std::atomic<bool> g_counting{false};
std::atomic<long> g_total{0};
std::atomic<long> g_inExecutable{0};
std::atomic<long> g_unresolved{0};
std::atomic_flag g_callersLock = ATOMIC_FLAG_INIT;
Caller g_callers[kMaxCallers];
int g_callerCount = 0;
long g_callersDropped = 0;
const void* g_executableBase = nullptr;
// Set while Record runs on this thread, so that an allocation made by backtrace or dladdr passes
// straight through instead of recursing without end.
thread_local bool t_insideHook = false;

bool IsRuntimeFile(const char* path)
{
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    static const char* const kRuntimes[] = {"libc.so", "libstdc++.so", "libgcc_s.so", "libm.so", "ld-linux"};
    for (const char* runtime : kRuntimes)
        if (std::strncmp(name, runtime, std::strlen(runtime)) == 0)
            return true;
    return false;
}

// Finds the key by linear search under a spin lock and adds it if new. With 64 keys stored, a 65th
// distinct one raises only g_callersDropped, while known keys go on counting.
HOOK_CODE void NoteCaller(const void* key, const char* file)
{
    while (g_callersLock.test_and_set(std::memory_order_acquire)) {
    }
    int i = 0;
    while (i < g_callerCount && g_callers[i].m_key != key)
        ++i;
    if (i < g_callerCount) {
        ++g_callers[i].m_count;
    } else if (g_callerCount < kMaxCallers) {
        g_callers[g_callerCount++] = Caller{key, file, 1};
    } else {
        ++g_callersDropped;
    }
    g_callersLock.clear(std::memory_order_release);
}

// Walks outward from the innermost frame and stops at the first one that is neither the hook nor a
// runtime. For a new in this binary the frames run hook, operator new in libstdc++, then our code,
// which is charged. If the 48 frames hold no such caller, the allocation counts as unresolved.
HOOK_CODE void Record()
{
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    g_total.fetch_add(1, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        const char* at = static_cast<const char*>(frames[i]);
        if (at >= __start_umbracast_alloc_hook && at < __stop_umbracast_alloc_hook)
            continue;
        // A return address points past its call; step back into the call itself.
        Dl_info info;
        if (!dladdr(at - 1, &info) || !info.dli_fname)
            continue;
        if (info.dli_fbase == g_executableBase) {
            g_inExecutable.fetch_add(1, std::memory_order_relaxed);
            NoteCaller(at - 1, info.dli_fname);
            return;
        }
        if (IsRuntimeFile(info.dli_fname))
            continue;
        NoteCaller(info.dli_fbase, info.dli_fname);
        return;
    }
    g_unresolved.fetch_add(1, std::memory_order_relaxed);
}

HOOK_CODE void Note()
{
    if (!g_counting.load(std::memory_order_relaxed) || t_insideHook)
        return;
    t_insideHook = true;
    Record();
    t_insideHook = false;
}

} // namespace

extern "C" {

HOOK_CODE void* malloc(std::size_t size) noexcept
{
    Note();
    return __libc_malloc(size);
}

HOOK_CODE void* calloc(std::size_t count, std::size_t size) noexcept
{
    Note();
    return __libc_calloc(count, size);
}

HOOK_CODE void* realloc(void* block, std::size_t size) noexcept
{
    Note();
    return __libc_realloc(block, size);
}

HOOK_CODE void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    Note();
    return __libc_memalign(alignment, size);
}

HOOK_CODE void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    Note();
    return __libc_memalign(alignment, size);
}

HOOK_CODE void* valloc(std::size_t size) noexcept
{
    Note();
    return __libc_valloc(size);
}

HOOK_CODE int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
{
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16, so
    // 24 is refused. Zero would pass that test and is caught by the size comparison. A refused
    // call is not counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    Note();
    void* block = __libc_memalign(alignment, size);
    if (!block)
        return ENOMEM;
    *result = block;
    return 0;
}

} // extern "C"

void PrepareAllocationCounting()
{
    void* frames[4];
    backtrace(frames, 4);
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&PrepareAllocationCounting), &info))
        g_executableBase = info.dli_fbase;
}

// Resets the caller list without taking g_callersLock, so no other thread may still be inside
// Record. Counting goes on last, once the figures are zero.
void StartCountingAllocations()
{
    g_total = 0;
    g_inExecutable = 0;
    g_unresolved = 0;
    g_callerCount = 0;
    g_callersDropped = 0;
    g_counting.store(true, std::memory_order_seq_cst);
}

AllocationTally StopCountingAllocations()
{
    g_counting.store(false, std::memory_order_seq_cst);
    return AllocationTally{g_total.load(), g_inExecutable.load(), g_unresolved.load()};
}

void PrintAllocationCallers(std::FILE* out)
{
    for (int i = 0; i < g_callerCount; ++i) {
        const Caller& caller = g_callers[i];
        Dl_info info;
        const bool known = dladdr(caller.m_key, &info) != 0;
        if (known && info.dli_fbase == g_executableBase && caller.m_key != g_executableBase) {
            // The offset does not change with the load address: base 0x555555554000 and key
            // 0x555555556a3f print as +0x2a3f.
            const std::uintptr_t offset =
                reinterpret_cast<std::uintptr_t>(caller.m_key) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            std::fprintf(out, "  %6ld  this binary +0x%lx  %s\n", caller.m_count, static_cast<unsigned long>(offset),
                         info.dli_sname ? info.dli_sname : "?");
        } else {
            std::fprintf(out, "  %6ld  %s\n", caller.m_count, caller.m_file);
        }
    }
    if (g_callersDropped)
        std::fprintf(out, "  %6ld  (callers beyond the first %d not listed)\n", g_callersDropped, kMaxCallers);
}
