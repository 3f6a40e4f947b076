// texmill-render of the default project at 512 x 512, as a whole process,
// against the bare work: the same sampling and texture in one loop, with no
// process start. Process start is measured on its own (--version), so that
// the goal "whole process within 1.15 x the bare work plus process start"
// can be read off one run. And a set of tiles made in one run against the
// whole render, and how soon a 30000 x 30000 render ends after SIGTERM.

#include "noisemap/noiseutils.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"
#include "render/colour_list.h"
#include "render/picture_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const int kSize = 512;

// A folder holding the default project, for the whole run.
struct Fixture
{
  Fixture()
  {
    char pattern[] = "/tmp/texmill_bench_XXXXXX";
    folder = ::mkdtemp(pattern);
    texmill::MemoryTree tree;
    texmill::FillDefaultProject(tree, false);
    texmill::MemoryColourList colours;
    texmill::ResetColourList(colours, false);
    project = folder + "/default.xml";
    texmill::SaveSettingsFile(project, tree, colours, texmill::RenderSurface::Plane);
    // Quick to sample, so that the steps after the build are soon reached.
    texmill::TreeItem module = tree.AppendItem(tree.GetFirstChild(tree.GetRoot()), "Checkerboard");
    tree.SetBold(module);
    checkerboard = folder + "/checkerboard.xml";
    texmill::SaveSettingsFile(checkerboard, tree, colours, texmill::RenderSurface::Plane);
  }
  ~Fixture() { std::system(("rm -rf '" + folder + "'").c_str()); }

  std::string folder;
  std::string project;
  std::string checkerboard;
};

Fixture& Files()
{
  static Fixture fixture;
  return fixture;
}

// The program measured: the one built beside, or another build of it
// named by TEXMILL_RENDER (to set two builds side by side).
const char* Program()
{
  const char* other = std::getenv("TEXMILL_RENDER");
  return other != nullptr && *other != '\0' ? other : TEXMILL_RENDER_PROGRAM;
}

// Starts the program with standard error into errFile (or nowhere).
pid_t StartProgram(const std::vector<std::string>& arguments, const std::string& errFile = std::string())
{
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    if (errFile.empty()) {
      ::dup2(null, 2);
    } else {
      const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
    }
    std::vector<char*> argv = {const_cast<char*>(Program())};
    for (const std::string& a : arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(Program(), argv.data());
    ::_exit(127);
  }
  return child;
}

void RunProgram(const std::vector<std::string>& arguments)
{
  const pid_t child = StartProgram(arguments);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::abort();
  }
}

void BM_ProcessStart(benchmark::State& state)
{
  for (auto _ : state) {
    RunProgram({"--version"});
  }
}
BENCHMARK(BM_ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeProcessPng(benchmark::State& state)
{
  const std::string output = Files().folder + "/out.png";
  for (auto _ : state) {
    RunProgram({"--quiet", Files().project, output});
  }
}
BENCHMARK(BM_WholeProcessPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The default project's module, gradient and light, sampled and lit.
void BareWork(noise::utils::NoiseMap& map, noise::utils::ColorImage& image)
{
  noise::module::Perlin perlin;
  perlin.SetFrequency(1.0);
  perlin.SetLacunarity(2.0);
  perlin.SetOctaveCount(6);
  perlin.SetPersistence(0.5);
  perlin.SetNoiseQuality(noise::QUALITY_BEST);
  perlin.SetSeed(0);
  noise::utils::NoiseMapBuilderPlane builder;
  builder.SetArea(-1.0, 1.0, -1.0, 1.0);
  builder.SetTargetSize(kSize, kSize);
  builder.SetSource(perlin);
  builder.SetTarget(map);
  noise::utils::NullProgress progress;
  builder.BuildMap(progress);

  noise::utils::TextureRenderer renderer;
  renderer.ClearColorPoints();
  renderer.AddColorPoint(-1.0, noise::utils::Color(255, 255, 255, 255));
  renderer.AddColorPoint(1.0, noise::utils::Color(0, 0, 0, 255));
  renderer.SetLightEnabled(true);
  renderer.SetLightColor(noise::utils::Color(255, 255, 255, 0));
  renderer.SetSource(map);
  renderer.SetTarget(image);
  renderer.Render(progress);
}

void BM_BareWork(benchmark::State& state)
{
  for (auto _ : state) {
    noise::utils::NoiseMap map;
    noise::utils::ColorImage image;
    BareWork(map, image);
    benchmark::DoNotOptimize(image.Row(0));
  }
}
BENCHMARK(BM_BareWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare work and the PNG file: what the process adds beyond start and
// file is the reading of the project and the copies between the steps.
void BM_BareWorkAndPng(benchmark::State& state)
{
  const std::string output = Files().folder + "/bare.png";
  for (auto _ : state) {
    noise::utils::NoiseMap map;
    noise::utils::ColorImage image;
    BareWork(map, image);
    texmill::PictureBuffer picture;
    picture.Reset(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
      const noise::utils::Color* row = image.Row(y);
      for (int x = 0; x < kSize; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * kSize + x;
        picture.rgb[at * 3] = row[x].red;
        picture.rgb[at * 3 + 1] = row[x].green;
        picture.rgb[at * 3 + 2] = row[x].blue;
        picture.alpha[at] = row[x].alpha;
      }
    }
    texmill::WritePictureFile(output, texmill::PictureType::Png, picture);
  }
}
BENCHMARK(BM_BareWorkAndPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// --tile all of a 4 x 4 split against the whole render, 4096 x 4096 each,
// on every core. Each iteration runs both, one after the other, so that the
// machine's load falls on both alike; "ratio" is the tiles' time over the
// whole render's (the goal: at most 1.05).
void BM_TileAllAgainstWhole(benchmark::State& state)
{
  const std::string whole = Files().folder + "/whole.png";
  const std::string tiles = Files().folder + "/tile_{x}_{y}.png";
  double wholeSeconds = 0.0;
  double tileSeconds = 0.0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    RunProgram({"--quiet", "--size", "4096x4096", Files().project, whole});
    const Clock::time_point between = Clock::now();
    RunProgram({"--quiet", "--size", "4096x4096", "--tiles", "4,4", "--tile", "all", Files().project, tiles});
    const Clock::time_point end = Clock::now();
    wholeSeconds += std::chrono::duration<double>(between - start).count();
    tileSeconds += std::chrono::duration<double>(end - between).count();
  }
  state.counters["whole_s"] = wholeSeconds / static_cast<double>(state.iterations());
  state.counters["tiles_s"] = tileSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = tileSeconds / wholeSeconds;
}
BENCHMARK(BM_TileAllAgainstWhole)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

std::string ReadText(const std::string& name)
{
  std::ifstream file(name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> FilesIn(const std::string& folder)
{
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether the process has a file of the folder open: its output's
// temporary file, which has no name until it is whole.
bool WritesInto(pid_t process, const std::string& folder)
{
  const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
  for (const std::string& fd : FilesIn(descriptors)) {
    char target[4096];
    const ssize_t length = ::readlink((descriptors + "/" + fd).c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target, static_cast<std::size_t>(length)).rfind(folder + "/", 0) == 0) {
      return true;
    }
  }
  return false;
}

// SIGTERM to a 30000 x 30000 picture render at one moment of it, and the
// time until the process has ended (reaped), in exit_ms: its worst over
// the runs in exit_ms_max. The moments: 0 while the map is built (the
// default project), 1 a second into the build of a quick map (its
// statistics), 2 while the picture is made, 3 while its file is written
// (its temporary file is open). A run that does not end with the cancel's
// code 130 and the folder as it was stops the benchmark with an error.
void BM_CancelAt30000(benchmark::State& state)
{
  const int moment = static_cast<int>(state.range(0));
  const std::string folder = Files().folder + "/cancel";
  if (std::system(("rm -rf '" + folder + "' && mkdir '" + folder + "'").c_str()) != 0) {
    state.SkipWithError("no folder for the output");
    return;
  }
  const std::string errFile = Files().folder + "/cancel.err";
  const std::string output = folder + "/big.png";
  const std::string& project = moment == 0 ? Files().project : Files().checkerboard;
  std::vector<std::string> arguments = {"--size", "30000x30000", project, output};
  if (moment != 0) {
    arguments.insert(arguments.begin(), {"--module", "Checkerboard"});
  }
  double totalMs = 0.0;
  double worstMs = 0.0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const pid_t child = StartProgram(arguments, errFile);
    // Polled every 5 ms, for at most ten minutes.
    const auto reached = [&]() {
      switch (moment) {
      case 0:
      case 1:
        return ReadText(errFile).find("Building") != std::string::npos;
      case 2:
        return ReadText(errFile).find("Rendering Vedodir...") != std::string::npos;
      default:
        return WritesInto(child, folder);
      }
    };
    bool there = false;
    for (int i = 0; i < 120000 && !there; ++i) {
      there = reached();
      if (!there) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(moment == 1 ? 1000 : moment == 3 ? 20 : 300));
    const Clock::time_point sent = Clock::now();
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    totalMs += ms;
    worstMs = std::max(worstMs, ms);
    if (!there || !WIFEXITED(status) || WEXITSTATUS(status) != 130 || !FilesIn(folder).empty()) {
      state.SkipWithError("the render did not end as cancelled, or left a file");
      break;
    }
  }
  state.counters["exit_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
  state.counters["exit_ms_max"] = worstMs;
}
BENCHMARK(BM_CancelAt30000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
