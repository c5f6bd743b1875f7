#include "support/test.support.allocations.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The smallest request refused on this thread; SIZE_MAX refuses none.
thread_local std::size_t gRefusedFrom = SIZE_MAX;
// Where this thread's requests are counted; none while null.
thread_local int* gCounted = nullptr;

}  // namespace

#ifndef _WIN32

namespace {

// The one answer of every replaced new.
void* Served(std::size_t size) noexcept {
  if (size >= gRefusedFrom) {
    return nullptr;
  }
  if (gCounted != nullptr) {
    ++*gCounted;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

bool AllocationsWatched() {
  return true;
}

// The sanitizer build, where the tests run, watches too: the memory still comes from the
// sanitizer's malloc and free, checked as ever; only a new freed with free() (or the reverse) goes
// unnoticed in the program that links this file. Every plain form is replaced, so that every
// delete meets memory of its own kind.
void* operator new(std::size_t size) {
  if (void* p = Served(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Served(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

#else

bool AllocationsWatched() {
  return false;
}

#endif

TRefusedAllocations::TRefusedAllocations(std::size_t bytes) : _before(gRefusedFrom) {
  gRefusedFrom = bytes;
}

TRefusedAllocations::~TRefusedAllocations() {
  gRefusedFrom = _before;
}

TCountedAllocations::TCountedAllocations() : _before(gCounted) {
  gCounted = &_count;
}

TCountedAllocations::~TCountedAllocations() {
  gCounted = _before;
}
