// Long lists in the readers, the graph, the gradient and the project tree:
// the time must grow with the length, not with its square.

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "render/colour_list.h"
#include "render/module_graph.h"
#include "render/value_readers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace texmill;

wxString PointList(int count)
{
  std::string list = "ControlPoints=";
  for (int i = 0; i < count; ++i) {
    list += (i > 0 ? "," : "") + std::to_string(i);
  }
  return wxString(list);
}

void BM_ReadControlPoints(benchmark::State& state)
{
  const wxString label = PointList(static_cast<int>(state.range(0)));
  MemoryStatus status;
  ValueReaders readers(status);
  for (auto _ : state) {
    benchmark::DoNotOptimize(readers.ParseControlPoints(label, 2));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadControlPoints)->Arg(12500)->Arg(125000)->Unit(benchmark::kMillisecond)->Complexity();

// A Terrace with the longest list it takes, and one far over it (refused
// after reading).
void BM_BuildTerrace(benchmark::State& state)
{
  MemoryTree tree;
  FillDefaultProject(tree, false);
  const TreeItem terrace = tree.AppendItem(tree.GetFirstChild(tree.GetRoot()), "Terrace");
  tree.AppendItem(terrace, "SourceModule=0 Perlin");
  tree.AppendItem(terrace, PointList(static_cast<int>(state.range(0))));
  tree.AppendItem(terrace, "InvertTerraces=true");
  MemoryStatus status;
  ValueReaders readers(status);
  wxArrayString names;
  ModuleGraph graph;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildModuleGraph(tree, readers, names, graph));
  }
}
BENCHMARK(BM_BuildTerrace)->Arg(kMaxControlPoints)->Arg(125000)->Unit(benchmark::kMillisecond);

// Entries in descending order, the worst for a gradient kept sorted.
void BM_FillGradient(benchmark::State& state)
{
  MemoryColourList list;
  for (int i = static_cast<int>(state.range(0)); i > 0; --i) {
    list.Append(wxString::Format("%d=rgba(%d,0,0,255)", i, i % 256));
  }
  MemoryStatus status;
  ValueReaders readers(status);
  for (auto _ : state) {
    noise::utils::TextureRenderer renderer;
    wxString notes;
    benchmark::DoNotOptimize(FillGradient(list, renderer, readers, false, notes));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillGradient)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SiblingWalk(benchmark::State& state)
{
  MemoryTree tree;
  const TreeItem root = tree.AddRoot("root");
  for (int i = 0; i < state.range(0); ++i) {
    tree.AppendItem(root, "Perlin");
  }
  for (auto _ : state) {
    std::size_t n = 0;
    for (TreeItem item = tree.GetFirstChild(root); item.IsOk(); item = tree.GetNextSibling(item)) {
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SiblingWalk)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
