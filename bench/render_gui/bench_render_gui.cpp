// Renders through the main window against the bare work they stand on, and
// how quickly the window answers while a large render runs.
//
// BM_WindowRender512: the default project, 512 x 512, "Default" mode, from
//   RenderSelectedNode to the refreshed preview, gauge and event loop
//   included; process_cpu_ms is the processor time of all its threads.
// BM_BareWork512: the same Perlin sampled over the same points into a noise
//   map, then the same texture renderer, without progress or window.
// BM_WindowOverBare512: both of the above in turn, under the same load;
//   ratio is the window's time over the bare time, cpu_ratio the same for
//   the processor time of all threads.
// BM_AnswerDuringRender2048: a 2048 x 2048 render while another thread posts
//   an event every 10 ms; worst_ms is the longest wait from posting to
//   handling, late the events that waited over 100 ms, loop_runs the
//   event-loop passes the gauge allowed.

#include "app/texmill_frame.h"
#include "noisemap/noiseutils.h"
#include "project/default_project.h"
#include "render/memory_limits.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <thread>
#include <time.h>

class BenchApp : public wxApp
{
public:
  // As the program's own application object sets it.
  bool OnInit() override
  {
    texmill::KeepFreedRenderBuffers();
    return true;
  }
};

namespace
{

using Clock = std::chrono::steady_clock;

// One window for every benchmark, as a user has it: shown, timer stopped so
// that no automatic render interferes.
TexmillFrame* TheFrame()
{
  static TexmillFrame* frame = [] {
    auto* f = new TexmillFrame(nullptr);
    f->GetRenderController().GetAutoRenderTimer().Stop();
    f->Show();
    for (int i = 0; i < 50 && !f->IsShownOnScreen(); ++i) {
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
    return f;
  }();
  return frame;
}

void SetRootLabel(TexmillFrame* frame, const wxString& label)
{
  texmill::ProjectTree& project = frame->GetProject();
  project.SetLabel(project.GetRoot(), label);
}

// CPU time of every thread of the process so far.
double ProcessCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_WindowRender512(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  SetRootLabel(frame, texmill::kDefaultProjectLabel);
  texmill::GaugeProgress& progress = frame->GetPreviewPanel().GetGaugeProgress();
  const auto loopTimeBefore = progress.GetLoopTime();
  const unsigned long runsBefore = progress.GetLoopRuns();
  const double cpuBefore = ProcessCpuMs();
  for (auto _ : state) {
    frame->RenderSelectedNode(texmill::RenderMode::Texture);
  }
  state.counters["process_cpu_ms"] =
    benchmark::Counter(ProcessCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
  state.counters["loop_ms"] = benchmark::Counter(
    std::chrono::duration<double, std::milli>(progress.GetLoopTime() - loopTimeBefore).count(),
    benchmark::Counter::kAvgIterations);
  state.counters["loop_runs"] =
    benchmark::Counter(static_cast<double>(progress.GetLoopRuns() - runsBefore), benchmark::Counter::kAvgIterations);
  if (frame->GetStatus().GetStatusText() != "Done." || frame->GetPreviewPanel().GetImage().GetWidth() != 512) {
    state.SkipWithError("the render did not finish");
  }
}

// The noise work of a 512 x 512 render of the default project, without
// progress or window: its Perlin sampled over the plane's points into a
// noise map, and the texture renderer with its light and colours.
class BareWork
{
public:
  BareWork()
  {
    m_perlin.SetFrequency(1.0);
    m_perlin.SetLacunarity(2.0);
    m_perlin.SetOctaveCount(6);
    m_perlin.SetPersistence(0.5);
    m_perlin.SetNoiseQuality(noise::QUALITY_BEST);
    m_perlin.SetSeed(0);
    m_renderer.ClearColorPoints();
    m_renderer.AddColorPoint(-1.0, noise::utils::Color(255, 255, 255, 255));
    m_renderer.AddColorPoint(1.0, noise::utils::Color(0, 0, 0, 255));
    m_renderer.SetLightEnabled(true);
    m_renderer.SetLightAzimuth(45.0);
    m_renderer.SetLightBrightness(1.0);
    m_renderer.SetLightColor(noise::utils::Color(255, 255, 255, 0));
    m_renderer.SetLightContrast(1.0);
    m_renderer.SetLightElevation(45.0);
    m_renderer.SetLightIntensity(1.0);
    m_renderer.SetSource(m_map);
    m_renderer.SetTarget(m_image);
  }

  void Run()
  {
    // The plane's points from -1 to 1, advanced by addition as the map
    // builder does.
    m_map.Resize(kSide, kSide);
    const double step = 2.0 / kSide;
    double z = -1.0;
    for (int r = 0; r < kSide; ++r) {
      float* cell = m_map.Row(r);
      double x = -1.0;
      for (int c = 0; c < kSide; ++c) {
        cell[c] = static_cast<float>(m_perlin.GetValue(x, 0.0, z));
        x += step;
      }
      z += step;
    }
    m_renderer.Render(m_none);
    benchmark::DoNotOptimize(m_image.Row(0));
  }

private:
  static const int kSide = 512;
  noise::module::Perlin m_perlin;
  noise::utils::NoiseMap m_map;
  noise::utils::ColorImage m_image;
  noise::utils::TextureRenderer m_renderer;
  noise::utils::NullProgress m_none;
};

void BM_BareWork512(benchmark::State& state)
{
  BareWork work;
  for (auto _ : state) {
    work.Run();
  }
}

// Both in turn, so that both meet the same load on a shared machine; ratio
// is the window's time over the bare time.
void BM_WindowOverBare512(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  SetRootLabel(frame, texmill::kDefaultProjectLabel);
  BareWork work;
  Clock::duration window(0);
  Clock::duration bare(0);
  double windowCpuMs = 0.0;
  double bareCpuMs = 0.0;
  for (auto _ : state) {
    const double c0 = ProcessCpuMs();
    const Clock::time_point t0 = Clock::now();
    frame->RenderSelectedNode(texmill::RenderMode::Texture);
    const Clock::time_point t1 = Clock::now();
    const double c1 = ProcessCpuMs();
    work.Run();
    const Clock::time_point t2 = Clock::now();
    const double c2 = ProcessCpuMs();
    window += t1 - t0;
    bare += t2 - t1;
    windowCpuMs += c1 - c0;
    bareCpuMs += c2 - c1;
  }
  const double windowMs = std::chrono::duration<double, std::milli>(window).count();
  const double bareMs = std::chrono::duration<double, std::milli>(bare).count();
  state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
  state.counters["bare_ms"] = benchmark::Counter(bareMs, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = bareMs > 0.0 ? windowMs / bareMs : 0.0;
  // The processor time of every thread: on a machine busy with other work
  // the wall-clock ratio says more about the load than about the window;
  // this one does not, and on two free cores the wall-clock ratio can come
  // down to about half of it.
  state.counters["window_cpu_ms"] = benchmark::Counter(windowCpuMs, benchmark::Counter::kAvgIterations);
  state.counters["bare_cpu_ms"] = benchmark::Counter(bareCpuMs, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ratio"] = bareCpuMs > 0.0 ? windowCpuMs / bareCpuMs : 0.0;
}

void BM_AnswerDuringRender2048(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  SetRootLabel(frame, "Project Default 2048x2048");
  frame->GetRenderController().SetSizeWarning(false);
  texmill::GaugeProgress* progress = &frame->GetPreviewPanel().GetGaugeProgress();

  double worstMs = 0.0;
  long handled = 0;
  long posted = 0;
  long late = 0;
  unsigned long loopRuns = 0;
  for (auto _ : state) {
    std::atomic<bool> rendering(true);
    std::atomic<long> postedNow(0);
    long handledNow = 0;
    const unsigned long runsBefore = progress != nullptr ? progress->GetLoopRuns() : 0;
    std::thread poster([&] {
      while (rendering.load()) {
        const Clock::time_point sent = Clock::now();
        frame->CallAfter([&worstMs, &handledNow, &late, sent] {
          const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
          worstMs = std::max(worstMs, ms);
          if (ms > 100.0) {
            ++late;
          }
          ++handledNow;
        });
        ++postedNow;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    frame->RenderSelectedNode(texmill::RenderMode::Texture);
    rendering = false;
    poster.join();
    // Whatever was posted during the render's last stretch is answered now.
    while (handledNow < postedNow.load()) {
      wxTheApp->Yield(true);
    }
    handled += handledNow;
    posted += postedNow.load();
    if (progress != nullptr) {
      loopRuns += progress->GetLoopRuns() - runsBefore;
    }
  }
  if (frame->GetStatus().GetStatusText() != "Done." || frame->GetPreviewPanel().GetImage().GetWidth() != 2048) {
    state.SkipWithError("the render did not finish");
  }
  state.counters["worst_ms"] = worstMs;
  state.counters["late"] = static_cast<double>(late);
  state.counters["events"] = benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kAvgIterations);
  state.counters["loop_runs"] = benchmark::Counter(static_cast<double>(loopRuns), benchmark::Counter::kAvgIterations);
  SetRootLabel(frame, texmill::kDefaultProjectLabel);
}


BENCHMARK(BM_WindowRender512)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_BareWork512)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_WindowOverBare512)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(6.0);
BENCHMARK(BM_AnswerDuringRender2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  int result = 1;
  if (wxTheApp->CallOnInit()) {
    wxInitAllImageHandlers();
    // The built-in project is written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheFrame()->Destroy();
    wxTheApp->Yield(true);
    wxTheApp->OnExit();
    result = 0;
  }
  wxEntryCleanup();
  return result;
}
