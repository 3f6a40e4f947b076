// A render's set-up before anything is sampled: the project read into a
// plan, and one more module graph for each further thread (libnoise's
// modules keep state, so no two threads share one). Projects: the window's
// "Default", the largest example (terrain) and a chain of 1,000 modules;
// 1, 2 and 8 threads each. BM_RenderSetUp starts from the project tree (a
// snapshot of it is taken first), BM_RenderSetUpFromProject from the
// document, copied once into the snapshot the threads share.

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/project.h"
#include "project/settings_file.h"
#include "render/colour_list.h"
#include "render/render_plan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{

using namespace texmill;

struct BenchProject
{
  MemoryTree tree;
  MemoryColourList colours;
  RenderSurface surface = RenderSurface::Plane;
};

void LoadDefault(BenchProject& project)
{
  FillDefaultProject(project.tree, false);
  ResetColourList(project.colours, false);
}

void LoadExample(BenchProject& project, const char* name)
{
  SeamlessSetting seamless;
  std::optional<RenderSurface> surface;
  const wxString file = wxString(TEXMILL_EXAMPLES_DIR) + "/" + name;
  if (LoadSettingsFile(
        file, [](const wxString&) { return true; }, project.tree, project.colours, seamless, &surface) !=
      LoadSettingsResult::Loaded) {
    std::fprintf(stderr, "could not read %s\n", static_cast<const char*>(file.utf8_str()));
    std::exit(1);
  }
  project.surface = surface.value_or(RenderSurface::Plane);
}

// A Perlin and modules - 1 others after it, each reading the one before.
void LoadChain(BenchProject& project, int modules)
{
  LoadDefault(project);
  const TreeItem section = project.tree.GetFirstChild(project.tree.GetRoot());
  while (project.tree.GetFirstChild(section).IsOk()) {
    project.tree.Delete(project.tree.GetFirstChild(section));
  }
  const TreeItem perlin = project.tree.AppendItem(section, "Perlin");
  for (const char* line : {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                           "Quality=QUALITY_STD", "Seed=0"}) {
    project.tree.AppendItem(perlin, line);
  }
  wxString previous = "0 Perlin";
  for (int i = 1; i < modules; ++i) {
    const TreeItem scale = project.tree.AppendItem(section, "ScaleBias");
    project.tree.AppendItem(scale, "SourceModule=" + previous);
    project.tree.AppendItem(scale, "Bias=0.0");
    project.tree.AppendItem(scale, "Scale=0.999");
    previous = wxString::Format("%d ScaleBias", i);
  }
}

void Load(BenchProject& project, int which)
{
  switch (which) {
  case 0:
    LoadDefault(project);
    break;
  case 1:
    LoadExample(project, "terrain.xml");
    break;
  default:
    LoadChain(project, 1000);
    break;
  }
}

const char* const kProjectNames[] = {"Default", "terrain", "chain1000"};

// What a render does before it builds its map: the read step, then the
// graphs of the further threads.
void SetUpRender(BenchProject& project, int threads, RenderPlan& plan)
{
  MemoryStatus status;
  ValueReaders readers(status);
  PlanRequest request;
  request.surface = project.surface;
  wxArrayString names;
  if (ReadRenderPlan(project.tree, project.colours, readers, request, names, plan) != PlanResult::Ready) {
    std::fprintf(stderr, "the project did not read\n");
    std::exit(1);
  }
  AddWorkerGraphs(plan, threads);
}

void BM_RenderSetUp(benchmark::State& state)
{
  BenchProject project;
  Load(project, static_cast<int>(state.range(0)));
  const int threads = static_cast<int>(state.range(1));
  state.SetLabel(kProjectNames[state.range(0)]);
  for (auto _ : state) {
    RenderPlan plan;
    SetUpRender(project, threads, plan);
    benchmark::DoNotOptimize(plan.workerGraphs.data());
  }
}
BENCHMARK(BM_RenderSetUp)
  ->ArgNames({"project", "threads"})
  ->ArgsProduct({{0, 1, 2}, {1, 2, 8}})
  ->Unit(benchmark::kMicrosecond);

void BM_RenderSetUpFromProject(benchmark::State& state)
{
  BenchProject source;
  Load(source, static_cast<int>(state.range(0)));
  const Project document = SnapshotOfTree(source.tree, source.colours, source.surface, false);
  const int threads = static_cast<int>(state.range(1));
  state.SetLabel(kProjectNames[state.range(0)]);
  for (auto _ : state) {
    MemoryStatus status;
    ValueReaders readers(status);
    PlanRequest request;
    request.surface = source.surface;
    wxArrayString names;
    RenderPlan plan;
    if (ReadRenderPlan(std::make_shared<const Project>(document), readers, request, names, plan) !=
        PlanResult::Ready) {
      std::fprintf(stderr, "the project did not read\n");
      std::exit(1);
    }
    AddWorkerGraphs(plan, threads);
    benchmark::DoNotOptimize(plan.workerGraphs.data());
  }
}
BENCHMARK(BM_RenderSetUpFromProject)
  ->ArgNames({"project", "threads"})
  ->ArgsProduct({{0, 1, 2}, {1, 2, 8}})
  ->Unit(benchmark::kMicrosecond);

} // namespace
