// Counts heap allocations, for the goals that a steady frame allocates nothing. Include it in
// exactly one .cpp of a benchmark program: it replaces the program's global allocation
// functions.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench_alloc {
inline std::atomic<std::uint64_t> count{0};
}  // namespace bench_alloc

// Every allocation made so far in the program.
inline std::uint64_t AllocationCount() {
  return bench_alloc::count.load(std::memory_order_relaxed);
}

// The replacements pair malloc with free, which the compiler cannot see through once it
// inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  bench_alloc::count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
