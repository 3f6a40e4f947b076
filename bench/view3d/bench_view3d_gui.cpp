// The 3D view: frames a second while the camera circles a plane map, and
// the time from a finished render to a view ready to draw it.
//
// BM_OrbitFrames/N/M: an N x N plane map (Perlin, its picture a gradient)
//   in the 3D view's window at its default size (width and height, in
//   pixels, are among the figures); each iteration turns the camera 2
//   degrees and draws, shows and finishes one frame. M = 1: as the mouse
//   turns it, with the coarser mesh of a moving camera; M = 0: the mesh of
//   a camera at rest every frame. fps is frames a second, triangles those
//   of one frame.
// BM_UploadAfterRender/N: what the view does when a render of an N x N map
//   ends: uploads its heights and picture, until OpenGL is done.
// BM_SampleForView/N: what the render job adds to every picture render for
//   the view: the map and picture sampled onto the grid (no OpenGL).

#include "app/view3d/terrain_view_window.h"
#include "noisemap/noiseutils.h"
#include "render/terrain_map.h"

#include <benchmark/benchmark.h>

#include <libnoise/noise.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <map>
#include <time.h>

class BenchApp : public wxApp
{
public:
  bool OnInit() override { return true; }
};

namespace
{

struct Rendered
{
  texmill::RenderPlan plan;
  texmill::RenderMap map;
  texmill::PictureBuffer picture;
};

// A render's map and picture without the render job: Perlin over the plane
// and a blue-to-white gradient by value.
const Rendered& RenderedMap(int side)
{
  static std::map<int, Rendered> made;
  auto found = made.find(side);
  if (found != made.end()) {
    return found->second;
  }
  Rendered& r = made[side];
  r.plan.surface = texmill::RenderSurface::Plane;
  r.plan.width = r.plan.height = static_cast<unsigned>(side);
  r.plan.area = texmill::RenderArea{-1.0, 1.0, -1.0, 1.0};
  noise::module::Perlin perlin;
  noise::utils::NullProgress progress;
  noise::utils::NoiseMapBuilderPlane builder;
  builder.SetSource(perlin);
  builder.SetTarget(r.map.map);
  builder.SetTargetSize(side, side);
  builder.SetArea(-1.0, 1.0, -1.0, 1.0);
  builder.BuildMap(progress);
  r.map.width = r.map.height = side;
  r.picture.Reset(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float v = r.map.map.Row(y)[x];
      const int level = static_cast<int>(std::max(0.0f, std::min(1.0f, 0.5f + 0.5f * v)) * 255.0f);
      const std::size_t p = static_cast<std::size_t>(y) * side + x;
      r.picture.rgb[p * 3] = static_cast<unsigned char>(level);
      r.picture.rgb[p * 3 + 1] = static_cast<unsigned char>(level);
      r.picture.rgb[p * 3 + 2] = 255;
    }
  }
  return r;
}

// Processor time of all the process's threads (OpenGL's rasterising
// threads included), in milliseconds: a figure the other work on a shared
// machine changes less than the time on the clock.
double ProcessCpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

texmill::TerrainViewWindow* TheView()
{
  static texmill::TerrainViewWindow* view = [] {
    auto* v = new texmill::TerrainViewWindow(nullptr);
    v->Show();
    for (int i = 0; i < 200 && !(v->GetCanvas() != nullptr && v->GetCanvas()->IsShownOnScreen()); ++i) {
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
    wxTheApp->Yield(true);
    return v;
  }();
  return view;
}

void BM_OrbitFrames(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  const Rendered& r = RenderedMap(side);
  texmill::TerrainViewWindow* view = TheView();
  view->ShowTerrain(texmill::MakeTerrainMap(r.plan, r.map, r.picture));
  if (!view->DrawFrameNow()) {
    state.SkipWithError(view->GetUnavailableText().utf8_str());
    return;
  }
  const bool moving = state.range(1) != 0;
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    view->GetCamera().Orbit(2.0 / 0.573, 0.0);
    if (moving) {
      view->CameraMoved();
    } else {
      view->CameraSettled();
    }
    view->DrawFrameNow();
  }
  const wxSize size = view->GetCanvas()->GetClientSize();
  state.counters["triangles"] = view->GetDrawnTriangles();
  state.counters["process_cpu_ms"] = (ProcessCpuMs() - cpuStart) / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["width"] = size.x;
  state.counters["height"] = size.y;
}
BENCHMARK(BM_OrbitFrames)->Args({512, 1})->Args({1024, 1})->Args({512, 0})->Args({1024, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_UploadAfterRender(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  const Rendered& r = RenderedMap(side);
  texmill::TerrainViewWindow* view = TheView();
  // The grid's index buffer is made when its size changes: a first render
  // of this size makes it, the following ones only upload their vertices.
  view->ShowTerrain(texmill::MakeTerrainMap(r.plan, r.map, r.picture));
  if (!view->DrawFrameNow()) {
    state.SkipWithError(view->GetUnavailableText().utf8_str());
    return;
  }
  double cpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each render hands the view a new terrain.
    auto terrain = texmill::MakeTerrainMap(r.plan, r.map, r.picture);
    state.ResumeTiming();
    const double start = ProcessCpuMs();
    view->ShowTerrain(std::move(terrain));
    view->FinishOpenGL();
    cpu += ProcessCpuMs() - start;
  }
  state.counters["process_cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UploadAfterRender)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SampleForView(benchmark::State& state)
{
  const int side = static_cast<int>(state.range(0));
  const Rendered& r = RenderedMap(side);
  for (auto _ : state) {
    benchmark::DoNotOptimize(texmill::MakeTerrainMap(r.plan, r.map, r.picture));
  }
}
BENCHMARK(BM_SampleForView)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  int result = 1;
  if (wxTheApp->CallOnInit()) {
    benchmark::RunSpecifiedBenchmarks();
    result = 0;
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return result;
}
