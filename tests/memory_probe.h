// memory_probe.h - what the program holds in memory, for the tests and
// benchmarks that keep frames free of allocations and memory flat: the
// number of heap allocations made through operator new since the start, and
// the resident set size. Linking memory_probe.cpp replaces the global
// operator new and delete of the binary with counting ones over malloc/free.
#pragma once

#include <cstdint>

namespace bf_probe {

// Every operator new (all forms) the program has made so far.
int64_t AllocationCount();
// Resident memory of the process in bytes (from /proc/self/statm); 0 if unknown.
int64_t ResidentBytes();

}  // namespace bf_probe
