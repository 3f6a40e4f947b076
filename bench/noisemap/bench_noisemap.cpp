// Cost of the noise-map layer against the work it wraps.
//
// BareLoop and BuildMapPlane sample the same 512 x 512 points of a default
// Perlin module (area -1..1 both ways, coordinates by repeated addition,
// values stored as floats); the builder adds only its checks and the
// per-cell progress calls, so its time should stay within 1.05x of the bare
// loop. The two renderers report their time per cell, to be compared with
// the Perlin build per cell (goal: under 5 % of it).

#include "noisemap/noiseutils.h"

#include <benchmark/benchmark.h>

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

void BM_VedodirRenderLit(benchmark::State& state)
{
  const noise::utils::NoiseMap& map = PerlinMap();
  noise::utils::ColorImage image;
  noise::utils::NullProgress progress;
  noise::utils::VedodirRenderer renderer; // the two-point grayscale gradient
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
BENCHMARK(BM_VedodirRenderLit)->Unit(benchmark::kMicrosecond);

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

} // namespace
