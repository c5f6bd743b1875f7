#pragma once
// Watching and refusing a program's memory requests, for a test program that links
// test.support.allocations.cpp as one of its sources: that file replaces the program's operator
// new. On the thread that asked for it, requests are counted (drawing a frame again must ask for
// none) or refused with std::bad_alloc from a given size on, as a full machine's are. The Windows
// build keeps its own operator new (its compiler takes the replacement for a mismatched new and
// free): there AllocationsWatched() is false and nothing is counted or refused.

#include <cstddef>

// True where the replacement is in force.
bool AllocationsWatched();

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

// While it lives, counts the requests operator new serves on the thread that made it.
class TCountedAllocations {
 public:
  TCountedAllocations();
  ~TCountedAllocations();
  TCountedAllocations(const TCountedAllocations&) = delete;
  TCountedAllocations& operator=(const TCountedAllocations&) = delete;
  [[nodiscard]] int Count() const { return _count; }

 private:
  int _count = 0;
  int* _before;
};
