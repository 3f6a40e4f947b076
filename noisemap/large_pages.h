// large_pages.h: large buffers backed by the processor's large pages where
// the system gives them on request.

#ifndef TEXMILL_NOISEMAP_LARGE_PAGES_H
#define TEXMILL_NOISEMAP_LARGE_PAGES_H

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace noise
{
namespace utils
{

/// Asks for large pages under the buffer (its whole 2 MiB blocks), which
/// the grids and pictures of a render take by the gigabyte. The kernel
/// frees a process's 4 KiB pages at about a second for each few gigabytes
/// on a loaded machine, and a cancelled render would wait for that before
/// it could end; large pages are freed some ten times faster, and fault in
/// with as many fewer page faults. Only a hint: the buffer works the same
/// without them.
inline void AdviseLargePages(void* buffer, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const std::uintptr_t block = std::uintptr_t{2} << 20;
  if (buffer == nullptr || bytes < 2 * block) {
    return;
  }
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(buffer) + block - 1) & ~(block - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(buffer) + bytes) & ~(block - 1);
  if (end > start) {
    // A refusal (large pages turned off) leaves the buffer as it was.
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
#else
  (void)buffer;
  (void)bytes;
#endif
}

} // namespace utils
} // namespace noise

#endif
