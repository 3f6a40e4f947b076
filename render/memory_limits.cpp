#include "render/memory_limits.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include <sys/resource.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace texmill
{

namespace
{

const std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// The first number of a file; false for "max", a missing file or text.
bool ReadNumber(const std::string& path, std::uint64_t& value)
{
  std::ifstream file(path);
  return static_cast<bool>(file >> value);
}

// "Key:  N kB" of a /proc file, in bytes.
std::uint64_t ReadKilobytes(const std::string& path, const std::string& key)
{
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) == 0) {
      std::istringstream fields(line.substr(key.size()));
      std::uint64_t kib = 0;
      if (fields >> kib) {
        return kib * 1024;
      }
    }
  }
  return kUnknown;
}

// What is left under a limit with some of it used.
std::uint64_t Left(std::uint64_t limit, std::uint64_t used)
{
  return limit > used ? limit - used : 0;
}

// The folder and its parents up to the root, the folder first.
std::vector<std::string> Levels(const std::string& root, const std::string& path)
{
  std::vector<std::string> levels;
  std::string relative = path;
  while (!relative.empty() && relative.back() == '/') {
    relative.pop_back();
  }
  for (;;) {
    levels.push_back(root + relative);
    if (relative.empty()) {
      return levels;
    }
    relative = relative.substr(0, relative.rfind('/'));
  }
}

// The least left under one cgroup hierarchy's limits, from the process's
// own group up. A group folder missing (a container that shows only its
// own part of the tree) is skipped.
std::uint64_t LeftUnderGroups(const std::string& root, const std::string& path, const char* limitFile,
                              const char* usageFile)
{
  std::uint64_t least = kUnknown;
  for (const std::string& level : Levels(root, path)) {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
    if (ReadNumber(level + "/" + limitFile, limit) && ReadNumber(level + "/" + usageFile, used)) {
      least = std::min(least, Left(limit, used));
    }
  }
  return least;
}

bool FileExists(const std::string& path)
{
  std::ifstream file(path);
  return file.good();
}

} // namespace

std::uint64_t AvailableMemory(const MemorySources& sources)
{
  std::uint64_t least = ReadKilobytes(sources.meminfo, "MemAvailable:");

  if (sources.resourceLimits) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      const std::uint64_t used = ReadKilobytes(sources.status, "VmSize:");
      least = std::min(least, Left(limit.rlim_cur, used == kUnknown ? 0 : used));
    }
    if (::getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      const std::uint64_t used = ReadKilobytes(sources.status, "VmData:");
      least = std::min(least, Left(limit.rlim_cur, used == kUnknown ? 0 : used));
    }
  }

  // "0::/path" for cgroup v2; "N:a,memory,b:/path" for v1's memory.
  std::ifstream groups(sources.cgroupList);
  std::string line;
  while (std::getline(groups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) {
      continue;
    }
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && controllers == ",,") {
      const std::string root = FileExists(sources.cgroupRoot + "/cgroup.controllers")
                                 ? sources.cgroupRoot
                                 : sources.cgroupRoot + "/unified";
      least = std::min(least, LeftUnderGroups(root, path, "memory.max", "memory.current"));
    } else if (controllers.find(",memory,") != std::string::npos) {
      least = std::min(least, LeftUnderGroups(sources.cgroupRoot + "/memory", path, "memory.limit_in_bytes",
                                              "memory.usage_in_bytes"));
    }
  }
  return least == kUnknown ? 0 : least;
}

void KeepFreedRenderBuffers()
{
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
}

} // namespace texmill
