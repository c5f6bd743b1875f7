#pragma once
// A machine short of memory, for a test program that links test.support.shortmemory.cpp as one of
// its sources: that file replaces the program's operator new, which then throws std::bad_alloc for
// every request of at least a given size on a thread that asked for it, as a full machine's does.
// The Windows build keeps its own operator new (its compiler takes the replacement for a
// mismatched new and free): there CanRefuseAllocations() is false and nothing is refused.

#include <cstddef>

// True where the replacement is in force.
bool CanRefuseAllocations();

// While it lives, operator new on the thread that made it refuses every request of `bytes` or
// more (the nothrow forms give nullptr); other threads are served as ever.
class TRefusedAllocations {
 public:
  explicit TRefusedAllocations(std::size_t bytes);
  ~TRefusedAllocations();
  TRefusedAllocations(const TRefusedAllocations&) = delete;
  TRefusedAllocations& operator=(const TRefusedAllocations&) = delete;

 private:
  std::size_t _before;
};
