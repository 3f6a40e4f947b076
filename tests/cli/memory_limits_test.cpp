// The memory a render may take: every limit of the machine, the process
// and its cgroups, read from a fake tree and from a child process under a
// real resource limit; texmill-render refuses a render over it at once.

#include "render/memory_limits.h"
#include "cli_test_util.h"

#include <sys/resource.h>

using namespace cli_test;

namespace
{

#if defined(__SANITIZE_ADDRESS__)
const bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kAddressSanitizer = true;
#else
const bool kAddressSanitizer = false;
#endif
#else
const bool kAddressSanitizer = false;
#endif

void Write(const std::string& path, const std::string& text)
{
  std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
  std::ofstream file(path);
  file << text;
}

class MemoryLimits : public ::testing::Test
{
public:
  Folder folder;
  texmill::MemorySources sources;

  MemoryLimits()
  {
    sources.meminfo = folder / "meminfo";
    sources.cgroupList = folder / "cgroup";
    sources.cgroupRoot = folder / "fs";
    sources.status = folder / "status";
    sources.resourceLimits = false;
    // 8 GiB available on the machine.
    Write(sources.meminfo, "MemTotal:       16777216 kB\nMemAvailable:    8388608 kB\n");
  }
};

TEST_F(MemoryLimits, TheLeastOfEveryLevelAndEveryHierarchyCounts)
{
  const std::string root = folder / "fs";
  const struct
  {
    const char* name;
    const char* cgroupList;
    std::vector<std::pair<std::string, std::string>> files;
    std::uint64_t expected;
  } cases[] = {
    {"no cgroup limit", "0::/user.slice\n", {{"/cgroup.controllers", "memory\n"}}, 8ull << 30},
    // A job's step below its job: the job's limit is the one that holds.
    {"cgroup v2, a level above the process's own",
     "0::/slurm/job_7/step_0\n",
     {{"/cgroup.controllers", "memory\n"},
      {"/slurm/job_7/step_0/memory.max", "max\n"},
      {"/slurm/job_7/step_0/memory.current", "1000\n"},
      {"/slurm/job_7/memory.max", "3000000000\n"},
      {"/slurm/job_7/memory.current", "1000000000\n"},
      {"/slurm/memory.max", "max\n"},
      {"/slurm/memory.current", "5\n"}},
     2000000000ull},
    {"cgroup v2 beside v1 (hybrid)",
     "1:cpu:/\n0::/job\n",
     {{"/unified/job/memory.max", "1000\n"}, {"/unified/job/memory.current", "1500\n"}},
     0},
    {"cgroup v1 memory, its own level",
     "5:cpuacct,cpu:/\n4:memory:/batch/job\n0::/\n",
     {{"/memory/memory.limit_in_bytes", "9223372036854771712\n"},
      {"/memory/memory.usage_in_bytes", "2415632384\n"},
      {"/memory/batch/job/memory.limit_in_bytes", "4294967296\n"},
      {"/memory/batch/job/memory.usage_in_bytes", "1073741824\n"}},
     3ull << 30},
    {"cgroup v1 memory among other controllers",
     "4:blkio,memory:/job\n",
     {{"/memory/memory.limit_in_bytes", "500000\n"}, {"/memory/memory.usage_in_bytes", "100000\n"}},
     400000},
    {"a group folder the container does not show",
     "0::/hidden/job\n",
     {{"/cgroup.controllers", "memory\n"}, {"/memory.max", "6000\n"}, {"/memory.current", "1000\n"}},
     5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::system(("rm -rf '" + root + "'").c_str());
    Write(sources.cgroupList, c.cgroupList);
    for (const auto& file : c.files) {
      Write(root + file.first, file.second);
    }
    EXPECT_EQ(texmill::AvailableMemory(sources), c.expected);
  }
}

TEST_F(MemoryLimits, NothingKnownIsZero)
{
  sources.meminfo = folder / "none";
  sources.cgroupList = folder / "none";
  EXPECT_EQ(texmill::AvailableMemory(sources), 0u);
  // The machine's figure alone.
  sources.meminfo = folder / "meminfo";
  EXPECT_EQ(texmill::AvailableMemory(sources), 8ull << 30);
}

// The address-space limit of a child process (what `ulimit -v` sets)
// leaves the limit less what the child already takes.
TEST_F(MemoryLimits, AResourceLimitOfTheProcessCounts)
{
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    texmill::MemorySources own;
    own.meminfo = sources.meminfo;
    own.cgroupList = folder / "none";
    own.resourceLimits = true;
    std::uint64_t used = 0;
    {
      std::ifstream status("/proc/self/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
          used = std::stoull(line.substr(7)) * 1024;
        }
      }
    }
    struct rlimit limit;
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = used + (256ull << 20);
    const int set = ::setrlimit(RLIMIT_AS, &limit);
    const std::uint64_t available = set == 0 ? texmill::AvailableMemory(own) : ~0ull;
    if (::write(pipeEnds[1], &available, sizeof available) != static_cast<ssize_t>(sizeof available)) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::uint64_t available = 0;
  ASSERT_EQ(::read(pipeEnds[0], &available, sizeof available), static_cast<ssize_t>(sizeof available));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // What the child took between reading its size and the check is small.
  EXPECT_LE(available, 256ull << 20);
  EXPECT_GT(available, 200ull << 20);
}

// Under `ulimit -v`, a render larger than the limit leaves stops before
// it starts, with the figures.
TEST(MemoryProgram, ARenderOverTheAddressSpaceLimitIsRefusedAtOnce)
{
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the address sanitizer's shadow memory does not start under ulimit -v";
  }
  Folder folder;
  Project project;
  const std::string file = project.Save(folder / "p.xml");
  const RunResult run =
    RunRender({"-c", "ulimit -v 3000000 && exec \"$0\" --size 20000x20000 \"$1\" \"$2\"", TEXMILL_RENDER_PROGRAM, file,
               folder / "big.png"},
              folder.Path(), "/bin/bash");
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("Error: An image of 20000x20000 pixels needs about "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" is available. Render stopped."), std::string::npos) << run.err;
  EXPECT_FALSE(Exists(folder / "big.png"));
}

} // namespace
