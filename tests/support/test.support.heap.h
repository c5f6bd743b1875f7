#pragma once
// THeapMeter: the most heap bytes held at once while it lives, counted exactly through
// AddressSanitizer's allocation hooks (every allocation and release on every thread, whoever
// makes it: libpng, libxml2, FreeType as well as our own code). A reader whose memory must stay
// bounded is checked with it without timing anything. Without AddressSanitizer nothing is
// counted and Available() is false: the tests that need it skip, the fuzz replay checks no limit.
// Header only, so that the fuzz replay (which has no test library) shares it.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VORNIX_HEAP_METER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIX_HEAP_METER 1
#endif
#endif

#ifdef VORNIX_HEAP_METER
// Declared here: g++ ships the runtime but not clang's header for it.
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                  std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

class THeapMeter {
 public:
  static bool Available() {
#ifdef VORNIX_HEAP_METER
    // The hooks stay for the whole process; they count only while a meter runs.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
#else
    return false;
#endif
  }

  THeapMeter() {
    if (Available()) {
      Held().store(0);
      Most().store(0);
      Running().store(true);
    }
  }
  ~THeapMeter() {
    Running().store(false);
  }
  THeapMeter(const THeapMeter&) = delete;
  THeapMeter& operator=(const THeapMeter&) = delete;

  // Most bytes held at once above what was held when the meter started (blocks from before that
  // are released meanwhile lower the count a little: it never overstates).
  std::size_t Peak() const {
    return static_cast<std::size_t>(Most().load());
  }

 private:
  static std::atomic<long long>& Held() {
    static std::atomic<long long> held{0};
    return held;
  }
  static std::atomic<long long>& Most() {
    static std::atomic<long long> most{0};
    return most;
  }
  static std::atomic<bool>& Running() {
    static std::atomic<bool> running{false};
    return running;
  }
#ifdef VORNIX_HEAP_METER
  static void OnMalloc(const volatile void*, std::size_t size) {
    if (!Running().load(std::memory_order_relaxed)) {
      return;
    }
    const long long now =
        Held().fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long most = Most().load();
    while (now > most && !Most().compare_exchange_weak(most, now)) {
    }
  }
  // Called while the block is still allocated, so its size can be asked for.
  static void OnFree(const volatile void* block) {
    if (Running().load(std::memory_order_relaxed)) {
      Held().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)));
    }
  }
#endif
};
