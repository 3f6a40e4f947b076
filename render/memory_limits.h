// memory_limits.h: how much memory a render may still take, from every
// limit the system and a scheduler can set on this process; how freed
// render buffers are kept.

#ifndef TEXMILL_RENDER_MEMORY_LIMITS_H
#define TEXMILL_RENDER_MEMORY_LIMITS_H

#include <cstdint>
#include <string>

namespace texmill
{

/// Where the limits are read; the defaults are this process's. Tests point
/// them at a folder of their own.
struct MemorySources
{
  std::string meminfo = "/proc/meminfo";
  /// The process's own cgroup lines ("0::/path", "4:memory:/path").
  std::string cgroupList = "/proc/self/cgroup";
  /// Where the cgroup file systems are mounted: cgroup v2 at the root (or
  /// under "unified" beside the v1 hierarchies), v1's memory under
  /// "memory".
  std::string cgroupRoot = "/sys/fs/cgroup";
  /// The process's VmSize and VmData, which count against its
  /// RLIMIT_AS and RLIMIT_DATA.
  std::string status = "/proc/self/status";
  /// Whether the process's own resource limits count.
  bool resourceLimits = true;
};

/// The smallest of: the machine's MemAvailable; RLIMIT_AS less the
/// process's address space and RLIMIT_DATA less its data; for every cgroup
/// v2 level from the process's own up to the root, memory.max less
/// memory.current; and likewise cgroup v1's memory.limit_in_bytes less
/// memory.usage_in_bytes. 0 when none of them is known.
std::uint64_t AvailableMemory(const MemorySources& sources);

/// For a process that renders again and again (the window: Auto Render
/// follows every edit): buffers of up to 64 MB that a render frees are kept
/// for the next one instead of going back to the system, whose fresh pages
/// each cost a fault when first written; at most 128 MB are kept unused.
/// Sets the C library's allocator for the whole process, so called once
/// at its start.
void KeepFreedRenderBuffers();

} // namespace texmill

#endif
