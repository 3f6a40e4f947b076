// texmill-render of the default project at 512 x 512, as a whole process,
// against the bare work: the same sampling and texture in one loop, with no
// process start. Process start is measured on its own (--version), so that
// the goal "whole process within 1.15 x the bare work plus process start"
// can be read off one run. And a set of tiles made in one run against the
// whole render.

#include "noisemap/noiseutils.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"
#include "render/colour_list.h"
#include "render/picture_files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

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
  }
  ~Fixture() { std::system(("rm -rf '" + folder + "'").c_str()); }

  std::string folder;
  std::string project;
};

Fixture& Files()
{
  static Fixture fixture;
  return fixture;
}

void RunProgram(const std::vector<std::string>& arguments)
{
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(TEXMILL_RENDER_PROGRAM)};
    for (const std::string& a : arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(TEXMILL_RENDER_PROGRAM, argv.data());
    ::_exit(127);
  }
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

} // namespace
