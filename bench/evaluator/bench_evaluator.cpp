// 512 x 512 maps sampled by libnoise's modules and by the vector evaluator,
// one thread, in turn in each iteration so that both meet the same load:
// libnoise_ms and vector_ms are the processor times of one map (the
// thread's own, so that other work on a shared machine does not count),
// speedup their ratio.
// Each case runs once per instruction set the processor has, the
// evaluator forced to it (the name ends with the set).
//
//   Perlin        the default project's Perlin (best quality, 6 octaves)
//   Billow        libnoise's default Billow
//   RidgedMulti   libnoise's default RidgedMulti
//   VoronoiDistance  libnoise's default Voronoi with the distance on
//   EveryModule   the default project with a module of every type added by
//                 the add-module command (each reads the ones above it), a
//                 map of each module in turn: the times are the sums

#include "evaluator/kernels.h"
#include "evaluator/vector_evaluator.h"
#include "noisemap/noiseutils.h"
#include "project/catalogue.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "render/module_graph.h"
#include "render/value_readers.h"
#include "tests/support/scripted_dialogs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kSide = 512;

/// The modules to sample, one map each.
struct Case
{
  std::string name;
  std::function<std::vector<const noise::module::Module*>()> make;
};

noise::module::Perlin& DefaultPerlin()
{
  static noise::module::Perlin perlin = [] {
    noise::module::Perlin p;
    p.SetNoiseQuality(noise::QUALITY_BEST);
    return p;
  }();
  return perlin;
}

std::vector<const noise::module::Module*> EveryModuleGraph()
{
  static texmill::MemoryTree tree;
  static texmill::ModuleGraph graph;
  if (graph.GetTarget() == nullptr) {
    texmill::FillDefaultProject(tree, false);
    tree.SelectItem(tree.GetFirstChild(tree.GetChild(tree.GetRoot(), 0)));
    for (std::size_t type = 0; type < texmill::ModuleTypeCount(); ++type) {
      texmill_test::ScriptedDialogs dialogs(type);
      texmill::AddModule(tree, dialogs, false);
    }
    texmill::MemoryStatus status;
    texmill::ValueReaders readers(status);
    wxArrayString names;
    texmill::BuildModuleGraph(tree, readers, names, graph);
  }
  std::vector<const noise::module::Module*> modules;
  for (std::size_t i = 0; i < graph.GetModuleCount(); ++i) {
    if (graph.GetModule(i) != nullptr) {
      modules.push_back(graph.GetModule(i));
    }
  }
  return modules;
}

double ThreadCpuMs()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// The processor time the build takes on this thread (the one-thread
/// build works on the calling thread): other work on a shared machine
/// does not count.
double BuildMs(const std::function<void()>& build)
{
  const double start = ThreadCpuMs();
  build();
  return ThreadCpuMs() - start;
}

void BM_Map512(benchmark::State& state, const Case& c, std::int64_t target)
{
  texmill::evaluator::ForceTarget(target);
  const std::vector<const noise::module::Module*> modules = c.make();
  std::vector<std::unique_ptr<texmill::VectorEvaluator>> evaluators;
  int scalarModules = 0;
  for (const noise::module::Module* module : modules) {
    evaluators.push_back(std::make_unique<texmill::VectorEvaluator>(*module));
    scalarModules += evaluators.back()->GetScalarModuleCount();
  }
  noise::utils::NoiseMap map;
  noise::utils::NoiseMapBuilderPlane builder;
  builder.SetArea(-1.0, 1.0, -1.0, 1.0);
  builder.SetTargetSize(kSide, kSide);
  builder.SetTarget(map);
  double libnoiseMs = 0.0;
  double vectorMs = 0.0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < modules.size(); ++i) {
      noise::utils::WorkControl work;
      libnoiseMs += BuildMs([&] { builder.BuildMap(noise::utils::NoiseMapBuilder::Sources{modules[i]}, work); });
      vectorMs += BuildMs([&] {
        builder.BuildMap(noise::utils::NoiseMapBuilder::SpanSources{evaluators[i].get()}, work);
      });
      benchmark::DoNotOptimize(map.Row(0));
    }
  }
  state.counters["libnoise_ms"] = benchmark::Counter(libnoiseMs, benchmark::Counter::kAvgIterations);
  state.counters["vector_ms"] = benchmark::Counter(vectorMs, benchmark::Counter::kAvgIterations);
  state.counters["speedup"] = vectorMs > 0.0 ? libnoiseMs / vectorMs : 0.0;
  state.counters["scalar_modules"] = scalarModules;
  texmill::evaluator::ForceTarget(0);
}

} // namespace

int main(int argc, char** argv)
{
  static noise::module::Billow billow;
  static noise::module::RidgedMulti ridged;
  static noise::module::Voronoi voronoi;
  voronoi.EnableDistance(true);
  static const std::vector<Case> cases = {
    {"Perlin", [] { return std::vector<const noise::module::Module*>{&DefaultPerlin()}; }},
    {"Billow", [] { return std::vector<const noise::module::Module*>{&billow}; }},
    {"RidgedMulti", [] { return std::vector<const noise::module::Module*>{&ridged}; }},
    {"VoronoiDistance", [] { return std::vector<const noise::module::Module*>{&voronoi}; }},
    {"EveryModule", EveryModuleGraph},
  };
  const std::vector<std::int64_t> targets = texmill::evaluator::UsableTargets();
  for (const Case& c : cases) {
    for (std::int64_t target : targets) {
      benchmark::RegisterBenchmark(("BM_Map512/" + c.name + "/" + texmill::evaluator::TargetName(target)).c_str(),
                                   [&c, target](benchmark::State& state) { BM_Map512(state, c, target); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
