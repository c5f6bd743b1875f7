// A machine short of memory, for the end-to-end cases only: preloaded into the optimised program
// (LD_PRELOAD), it makes every heap request of at least VORNIX_ALLOC_LIMIT bytes fail as the C
// library does when memory runs out (NULL, errno ENOMEM); smaller ones are served as ever. So
// operator new throws std::bad_alloc for those, exactly where it would on a full machine, and
// nothing else changes: no address-space limit, whose first victim depends on thread stacks and
// the graphics driver's mappings, and the same requests fail on every run.
//
//   VORNIX_ALLOC_LIMIT=<bytes>           armed from the start
//   VORNIX_ALLOC_LIMIT_WHILE=<path>      with it: armed only while a file lies at <path>
//
// Without VORNIX_ALLOC_LIMIT it changes nothing. glibc only (it hands the rest to glibc's own
// allocator); a sanitizer program brings its own allocator and is not for it.

#define _GNU_SOURCE
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// glibc's allocator under its own names: forwarding to them needs no dlsym, which allocates.
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void* __libc_valloc(size_t size);
extern void* __libc_pvalloc(size_t size);

static size_t limit = SIZE_MAX;  // SIZE_MAX: unarmed
static char trigger[PATH_MAX];

// Read before main; a request made earlier (the loader's, the C library's own start) passes.
__attribute__((constructor)) static void ReadLimit(void) {
  const char* bytes = getenv("VORNIX_ALLOC_LIMIT");
  const char* path = getenv("VORNIX_ALLOC_LIMIT_WHILE");
  if (path != NULL) {
    if (*path == '\0' || strlen(path) >= sizeof trigger) {
      return;  // no file to wait for: never armed
    }
    memcpy(trigger, path, strlen(path) + 1);
  }
  if (bytes != NULL && *bytes != '\0') {
    char* end = NULL;
    const unsigned long long value = strtoull(bytes, &end, 10);
    if (*end == '\0' && value > 0 && value < SIZE_MAX) {
      limit = (size_t)value;
    }
  }
}

// True when a request of `size` bytes is to fail (errno is then set as the C library sets it).
static int Refused(size_t size) {
  if (limit == SIZE_MAX || size < limit) {
    return 0;
  }
  if (trigger[0] != '\0') {
    const int saved = errno;
    const int armed = access(trigger, F_OK) == 0;
    errno = saved;
    if (!armed) {
      return 0;
    }
  }
  errno = ENOMEM;
  return 1;
}

// The product of two counts, or SIZE_MAX when it does not fit (glibc refuses those itself).
static size_t Product(size_t count, size_t size) {
  return size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size;
}

void* malloc(size_t size) {
  return Refused(size) ? NULL : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  return Refused(Product(count, size)) ? NULL : __libc_calloc(count, size);
}

// A refused growth leaves the block as it was, as a failed realloc does.
void* realloc(void* block, size_t size) {
  return Refused(size) ? NULL : __libc_realloc(block, size);
}

void* reallocarray(void* block, size_t count, size_t size) {
  const size_t bytes = Product(count, size);
  if (bytes == SIZE_MAX) {
    errno = ENOMEM;
    return NULL;
  }
  return realloc(block, bytes);
}

void* memalign(size_t alignment, size_t size) {
  return Refused(size) ? NULL : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  return Refused(size) ? NULL : __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
    return EINVAL;
  }
  const int saved = errno;
  void* found = Refused(size) ? NULL : __libc_memalign(alignment, size);
  errno = saved;
  if (found == NULL) {
    return ENOMEM;
  }
  *block = found;
  return 0;
}

void* valloc(size_t size) {
  return Refused(size) ? NULL : __libc_valloc(size);
}

void* pvalloc(size_t size) {
  return Refused(size) ? NULL : __libc_pvalloc(size);
}
