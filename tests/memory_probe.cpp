// memory_probe.cpp - counting global operator new/delete and the resident
// set size read from /proc. Allocation goes straight to malloc, so counting
// costs one relaxed atomic add.
#include "memory_probe.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Only ever raised, since no delete lowers it, so the difference between two readings is the
// number of allocations made in between. Constant initialization makes it usable by static
// constructors that allocate before main.
std::atomic<int64_t> g_allocations{0};

// The count goes up before malloc runs, so a failed request is counted too. A size of 0 becomes 1
// because malloc(0) may return null, which would be taken for exhaustion.
void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    // posix_memalign rejects alignments below the size of a pointer: on a 64-bit system a request
    // for 4 is raised to 8.
    const std::size_t a = std::max(sizeof(void*), static_cast<std::size_t>(align));
    if (posix_memalign(&p, a, size ? size : 1) == 0) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace bf_probe {

int64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

int64_t ResidentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long size = 0, resident = 0;
    // The second field of statm is the resident size in pages, so 2560 pages of 4096 bytes give
    // 10485760.
    const int read = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * int64_t(sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace bf_probe

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// An exception leaving a noexcept function would terminate the program, so bad_alloc becomes null
// here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }

// Plain free suits every form, because malloc and posix_memalign memory are both released by it,
// and it ignores null.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
