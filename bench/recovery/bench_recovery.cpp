// Writing the recovery copy, which the window does on its own (event loop)
// thread a second after a change: the default project, and one with many modules
// and colour points, through the temporary file renamed into place. It
// must stay far below what a typist notices (tens of milliseconds).

#include "project/catalogue.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/recovery.h"

#include <wx/filename.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace
{

using namespace texmill;

// The default project with modules more Perlin items (seven lines each) and
// colour points more entries.
void MakeProject(MemoryTree& tree, MemoryColourList& colours, int modules, int points)
{
  FillDefaultProject(tree, false);
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  for (int i = 0; i < modules; ++i) {
    const TreeItem item = tree.AppendItem(section, "Perlin");
    tree.SetBold(item);
    for (const char* line : {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                             "Quality=QUALITY_BEST", "Seed=0"}) {
      tree.AppendItem(item, line);
    }
  }
  colours.Append("-1.0=rgba(255,255,255,255)");
  for (int i = 0; i < points; ++i) {
    colours.Append(wxString::Format("0.%03d=rgba(%d,128,0,255)", i, i % 256));
  }
  colours.Append("1.0=rgba(0,0,0,255)");
}

void BM_WriteRecoveryCopy(benchmark::State& state)
{
  char pattern[] = "/tmp/texmill_bench_recovery_XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  MemoryTree tree;
  MemoryColourList colours;
  MemorySurfaceSettings surface;
  MakeProject(tree, colours, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  RecoveryFile file(wxString(folder) + "/recovery", 1);
  for (auto _ : state) {
    if (!file.Write(tree, colours, surface, "/home/someone/project.xml")) {
      state.SkipWithError("write failed");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(wxFileName::GetSize(file.GetFileName()).GetValue());
  file.Remove();
  std::system(("rm -rf '" + folder + "'").c_str());
}

} // namespace

// The default project; a large one of 100 modules and 100 colour points.
BENCHMARK(BM_WriteRecoveryCopy)->Args({0, 0})->Args({100, 100})->Unit(benchmark::kMicrosecond);
