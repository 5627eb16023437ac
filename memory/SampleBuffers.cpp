#include "memory/SampleBuffers.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14 and later
#endif
#endif

namespace {

// A write to every page of the array, whatever the page size (4 KiB is the smallest there is):
// the portable way to make pages present, one fault each.
void touchEveryPage(char* array, size_t bytes) {
  constexpr size_t kSmallestPage = 4096;
  for (size_t at = 0; at < bytes; at += kSmallestPage) array[at] = 0;
  if (bytes > 0) array[bytes - 1] = 0;
}

#if defined(__linux__)
// Writes `filled` bytes from `source` to the start of the array and zeroes the rest, leaving every
// page present. The pages wholly behind the filled part are handed back to the kernel (they read as
// zero afterwards, so they need no writing), and then all the array's pages are made present in
// one call, which costs a fraction of faulting them in one at a time. Only the partial pages at the
// ends are zeroed by hand; when the kernel cannot populate in bulk, writing every byte does it.
void fillAndPopulate(char* array, size_t bytes, const char* source, size_t filled) {
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto alignUp = [](const char* p) {
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1));
  };
  const auto alignDown = [](const char* p) {
    return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(p) & ~(page - 1));
  };
  char* const end = array + bytes;
  char* const pagesBegin = alignUp(array);
  char* const pagesEnd = alignDown(end);
  char* const dropBegin = std::max(alignUp(array + filled), pagesBegin);
  bool dropped = false, populated = false;
  if (pagesBegin < pagesEnd) {
    // The array is private anonymous memory of this process (the heap): a dropped page is
    // simply a zero page the next time it is touched.
    // No request for large pages: while the kernel has free ones they make an instance a few ms
    // faster, but once they are used up it compacts memory to make each one, and the fourth 43 MB
    // instance of a process took 60-70 ms instead of 8-12 with ordinary pages. Where the system
    // hands out large pages by itself (without compacting for them), the buffers still get them.
    dropped = dropBegin < pagesEnd && madvise(dropBegin, static_cast<size_t>(pagesEnd - dropBegin), MADV_DONTNEED) == 0;
    populated = madvise(pagesBegin, static_cast<size_t>(pagesEnd - pagesBegin), MADV_POPULATE_WRITE) == 0;
  }
  if (filled > 0) std::memcpy(array, source, filled);
  if (dropped && populated) {
    std::memset(array + filled, 0, static_cast<size_t>(dropBegin - (array + filled)));
    std::memset(pagesEnd, 0, static_cast<size_t>(end - pagesEnd));
  } else {
    std::memset(array + filled, 0, bytes - filled);
  }
}

// Makes every page of the array present without caring what it holds: one call where the kernel
// can do it in bulk, else a write to each page. The pages at the ends may hold other data of the
// heap too; populating leaves what they hold as it is.
void makePresent(char* array, size_t bytes) {
  if (bytes == 0) return;
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(array) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(array) + bytes + page - 1) & ~(page - 1);
  if (madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) != 0) touchEveryPage(array, bytes);
}
#else
// Elsewhere (the Windows DLL) writing every page is what makes it present: the C library takes
// large blocks straight from VirtualAlloc (committed, but each page is only backed when first
// touched), so this is one pass over fresh pages, at construction and off the audio thread.
// Windows has no bulk way open to a plug-in inside its host's process: VirtualLock makes a range
// present in one call, but only within the process's minimum working set, which the host would
// have to have raised; large pages need a privilege ordinary users do not hold; and
// PrefetchVirtualMemory brings in pages from disk, not fresh ones.
void fillAndPopulate(char* array, size_t bytes, const char* source, size_t filled) {
  if (filled > 0) std::memcpy(array, source, filled);
  std::memset(array + filled, 0, bytes - filled);
}

void makePresent(char* array, size_t bytes) { touchEveryPage(array, bytes); }
#endif

}  // namespace

float* newZeroedSamples(uint32_t count) { return newSamplesFrom(nullptr, 0, count); }

float* newSamplesFrom(const float* source, uint32_t filled, uint32_t count) {
  float* samples = new (std::nothrow) float[count];  // not value-initialised: written just below
  if (!samples) return nullptr;
  filled = source ? std::min(filled, count) : 0;
  fillAndPopulate(reinterpret_cast<char*>(samples), sizeof(float) * size_t{count},
                  reinterpret_cast<const char*>(source), sizeof(float) * size_t{filled});
  return samples;
}

float* newUnsetSamples(uint32_t count) {
  float* samples = new (std::nothrow) float[count];
  if (samples) makePresent(reinterpret_cast<char*>(samples), sizeof(float) * size_t{count});
  return samples;
}

void refillSamples(float* samples, const float* source, uint32_t filled, uint32_t dirtyEnd) {
  if (filled > 0) std::memcpy(samples, source, sizeof(float) * size_t{filled});
  if (dirtyEnd > filled) std::memset(samples + filled, 0, sizeof(float) * size_t{dirtyEnd - filled});
}
