// Cost of the noise-map layer against the work it wraps.
//
// BareLoop and BuildMapPlane sample the same 512 x 512 points of a default
// Perlin module (area -1..1 both ways, coordinates by repeated addition,
// values stored as floats); the builder adds only its checks and the
// per-cell progress calls, so its time should stay within 1.05x of the bare
// loop. The two renderers report their time per cell, to be compared with
// the Perlin build per cell (goal: under 5 % of it); the texture
// renderer's once more through its cell-by-cell code (TextureRenderLit-
// CellByCell), against which its vector cells are measured. MapStatistics sums up
// the same map; its time should stay within 3 % of BuildMapPlane's.
//
// BM_ParallelMap512/threads: the default project's Perlin module over the
// same plane, built by the parallel builder on 1 or 2 threads (each with
// its own module). BM_TwoThreadsOverOne512 builds it on 1 and on 2 threads
// in turn, so that both meet the same load; speedup is the one-thread time
// over the two-thread time (goal: at least 1.8 on two cores).

#include "noisemap/noiseutils.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{

const int kSide = 512;
const double kCells = static_cast<double>(kSide) * kSide;

void SetPerCell(benchmark::State& state)
{
  state.counters["per_cell"] =
      benchmark::Counter(kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BareLoop(benchmark::State& state)
{
  noise::module::Perlin perlin;
  std::vector<float> values(static_cast<std::size_t>(kSide) * kSide);
  const double step = 2.0 / kSide;
  for (auto _ : state) {
    float* out = values.data();
    double z = -1.0;
    for (int r = 0; r < kSide; ++r) {
      double x = -1.0;
      for (int c = 0; c < kSide; ++c) {
        *out++ = static_cast<float>(perlin.GetValue(x, 0.0, z));
        x += step;
      }
      z += step;
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  SetPerCell(state);
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

void BM_BuildMapPlane(benchmark::State& state)
{
  noise::module::Perlin perlin;
  noise::utils::NoiseMap map;
  noise::utils::NullProgress progress;
  noise::utils::NoiseMapBuilderPlane builder;
  builder.SetArea(-1.0, 1.0, -1.0, 1.0);
  builder.SetTargetSize(kSide, kSide);
  builder.SetTarget(map);
  builder.SetSource(perlin);
  for (auto _ : state) {
    builder.BuildMap(progress);
    benchmark::DoNotOptimize(map.Row(0));
    benchmark::ClobberMemory();
  }
  SetPerCell(state);
}
BENCHMARK(BM_BuildMapPlane)->Unit(benchmark::kMillisecond);

/// A Perlin map to render, built once.
const noise::utils::NoiseMap& PerlinMap()
{
  static noise::utils::NoiseMap map;
  if (map.GetWidth() == 0) {
    noise::module::Perlin perlin;
    noise::utils::NullProgress progress;
    noise::utils::NoiseMapBuilderPlane builder;
    builder.SetArea(-1.0, 1.0, -1.0, 1.0);
    builder.SetTargetSize(kSide, kSide);
    builder.SetTarget(map);
    builder.SetSource(perlin);
    builder.BuildMap(progress);
  }
  return map;
}

void BM_TextureRenderLit(benchmark::State& state)
{
  const noise::utils::NoiseMap& map = PerlinMap();
  noise::utils::ColorImage image;
  noise::utils::NullProgress progress;
  noise::utils::TextureRenderer renderer; // the two-point grayscale gradient
  renderer.EnableLight(true);
  renderer.SetSource(map);
  renderer.SetTarget(image);
  for (auto _ : state) {
    renderer.Render(progress);
    benchmark::DoNotOptimize(image.Row(0));
    benchmark::ClobberMemory();
  }
  SetPerCell(state);
}
BENCHMARK(BM_TextureRenderLit)->Unit(benchmark::kMicrosecond);

// The same over a background image of transparent white, which gives the
// same picture through the cell-by-cell code that any background takes:
// the gain of the vector cells.
void BM_TextureRenderLitCellByCell(benchmark::State& state)
{
  const noise::utils::NoiseMap& map = PerlinMap();
  noise::utils::ColorImage white;
  white.Resize(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      white.SetValue(x, y, noise::utils::Color(255, 255, 255, 0));
    }
  }
  noise::utils::ColorImage image;
  noise::utils::NullProgress progress;
  noise::utils::TextureRenderer renderer;
  renderer.EnableLight(true);
  renderer.SetSource(map);
  renderer.SetTarget(image);
  renderer.SetBackgroundImage(white);
  for (auto _ : state) {
    renderer.Render(progress);
    benchmark::DoNotOptimize(image.Row(0));
    benchmark::ClobberMemory();
  }
  SetPerCell(state);
}
BENCHMARK(BM_TextureRenderLitCellByCell)->Unit(benchmark::kMicrosecond);

void BM_NormalMapRender(benchmark::State& state)
{
  const noise::utils::NoiseMap& map = PerlinMap();
  noise::utils::ColorImage image;
  image.Resize(kSide, kSide);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(kSide) * kSide * 3);
  noise::utils::RgbPicture picture;
  picture.data = pixels.data();
  picture.width = kSide;
  picture.height = kSide;
  noise::utils::NullProgress progress;
  noise::utils::NormalMapRenderer renderer;
  renderer.SetSource(map);
  renderer.SetTarget(image);
  renderer.SetBumpHeight(4.0);
  for (auto _ : state) {
    renderer.Render(progress, picture);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::DoNotOptimize(image.Row(0));
    benchmark::ClobberMemory();
  }
  SetPerCell(state);
}
BENCHMARK(BM_NormalMapRender)->Unit(benchmark::kMicrosecond);

/// The default project's module: Perlin as its settings give it.
std::unique_ptr<noise::module::Perlin> DefaultProjectModule()
{
  auto perlin = std::make_unique<noise::module::Perlin>();
  perlin->SetFrequency(1.0);
  perlin->SetLacunarity(2.0);
  perlin->SetOctaveCount(6);
  perlin->SetPersistence(0.5);
  perlin->SetNoiseQuality(noise::QUALITY_BEST);
  perlin->SetSeed(0);
  return perlin;
}

/// The parallel build of the default project's map, one module per thread.
class ParallelMap
{
public:
  explicit ParallelMap(int threads)
  {
    for (int i = 0; i < threads; ++i) {
      m_modules.push_back(DefaultProjectModule());
      m_sources.push_back(m_modules.back().get());
    }
    m_builder.SetArea(-1.0, 1.0, -1.0, 1.0);
    m_builder.SetTargetSize(kSide, kSide);
    m_builder.SetTarget(m_map);
  }

  void Run()
  {
    m_work.Reset();
    m_builder.BuildMap(m_sources, m_work);
    benchmark::DoNotOptimize(m_map.Row(0));
    benchmark::ClobberMemory();
  }

private:
  std::vector<std::unique_ptr<noise::module::Perlin>> m_modules;
  noise::utils::NoiseMapBuilder::Sources m_sources;
  noise::utils::NoiseMap m_map;
  noise::utils::NoiseMapBuilderPlane m_builder;
  noise::utils::WorkControl m_work;
};

void BM_ParallelMap512(benchmark::State& state)
{
  ParallelMap build(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    build.Run();
  }
  SetPerCell(state);
}
BENCHMARK(BM_ParallelMap512)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoThreadsOverOne512(benchmark::State& state)
{
  using Clock = std::chrono::steady_clock;
  ParallelMap one(1);
  ParallelMap two(2);
  Clock::duration oneTime(0);
  Clock::duration twoTime(0);
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    one.Run();
    const Clock::time_point t1 = Clock::now();
    two.Run();
    const Clock::time_point t2 = Clock::now();
    oneTime += t1 - t0;
    twoTime += t2 - t1;
  }
  const double oneMs = std::chrono::duration<double, std::milli>(oneTime).count();
  const double twoMs = std::chrono::duration<double, std::milli>(twoTime).count();
  state.counters["one_ms"] = benchmark::Counter(oneMs, benchmark::Counter::kAvgIterations);
  state.counters["two_ms"] = benchmark::Counter(twoMs, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = twoMs > 0.0 ? oneMs / twoMs : 0.0;
}
BENCHMARK(BM_TwoThreadsOverOne512)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_MapStatistics(benchmark::State& state)
{
  const noise::utils::NoiseMap& map = PerlinMap();
  for (auto _ : state) {
    noise::utils::MapStatistics stats = noise::utils::ComputeMapStatistics(map);
    benchmark::DoNotOptimize(stats);
  }
  SetPerCell(state);
}
BENCHMARK(BM_MapStatistics)->Unit(benchmark::kMicrosecond);

// The same figures on two threads, as a render sums its map up.
void BM_MapStatisticsTwoThreads(benchmark::State& state)
{
  const noise::utils::NoiseMap& map = PerlinMap();
  noise::utils::WorkControl work;
  for (auto _ : state) {
    noise::utils::MapStatistics stats =
        noise::utils::ComputeMapStatistics(map, noise::utils::MapArea::Whole(map), work, 2);
    benchmark::DoNotOptimize(stats);
  }
  SetPerCell(state);
}
BENCHMARK(BM_MapStatisticsTwoThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
