// A project of many modules in the main window: each pass over its modules
// must take time in proportion to their number, so that a project of
// 100,000 modules still opens, takes an edit, saves and writes its
// recovery copy in well under a second each.
//
// BM_OpenLargeProject/N: the window loads a file of N modules (a Perlin,
//   then Abs after Abs, each reading the one before), event loop included.
// BM_AddModuleToLargeProject/N: one more Abs after the last module (its
//   source list names every module).
// BM_SaveLargeProject/N: the settings file written.
// BM_RecoveryCopyOfLargeProject/N: the recovery copy written.

#include "app/texmill_frame.h"
#include "project/catalogue.h"
#include "project/default_project.h"
#include "render/memory_limits.h"
#include "project/memory_tree.h"
#include "project/module_types.h"
#include "project/settings_file.h"
#include "render/colour_list.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <unistd.h>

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

std::string g_folder;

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

// The settings file of a chain of modules, written once per size.
wxString ChainFile(int modules)
{
  static std::map<int, wxString> files;
  auto found = files.find(modules);
  if (found != files.end()) {
    return found->second;
  }
  texmill::MemoryTree tree;
  texmill::MemoryColourList colours;
  texmill::FillDefaultProject(tree, false);
  texmill::ResetColourList(colours, false);
  const texmill::TreeItem section = tree.GetFirstChild(tree.GetRoot());
  while (tree.GetFirstChild(section).IsOk()) {
    tree.Delete(tree.GetFirstChild(section));
  }
  const texmill::TreeItem perlin = tree.AppendItem(section, "Perlin");
  for (const char* line : {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                           "Quality=QUALITY_STD", "Seed=0"}) {
    tree.AppendItem(perlin, line);
  }
  wxString previous = "0 Perlin";
  for (int i = 1; i < modules; ++i) {
    const texmill::TreeItem abs = tree.AppendItem(section, "Abs");
    tree.AppendItem(abs, "SourceModule=" + previous);
    previous = wxString::Format("%d Abs", i);
  }
  const wxString name = wxString::FromUTF8((g_folder + "/chain" + std::to_string(modules) + ".xml").c_str());
  if (!texmill::SaveSettingsFile(name, tree, colours, texmill::RenderSurface::Plane)) {
    std::fprintf(stderr, "could not write %s\n", static_cast<const char*>(name.utf8_str()));
    std::exit(1);
  }
  files[modules] = name;
  return name;
}

void Settle()
{
  for (int i = 0; i < 3; ++i) {
    wxTheApp->Yield(true);
  }
}

bool Open(TexmillFrame* frame, int modules)
{
  const bool loaded = frame->LoadSettingsFile(ChainFile(modules));
  Settle();
  return loaded;
}

void BM_OpenLargeProject(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  const int modules = static_cast<int>(state.range(0));
  ChainFile(modules);
  for (auto _ : state) {
    if (!Open(frame, modules)) {
      state.SkipWithError("not loaded");
      break;
    }
  }
}

// The add-module command's dialogs answered: Abs, reading the module
// above it.
class AbsDialogs : public texmill::ModuleDialogs
{
public:
  int ChooseType(const wxString&, const wxString&, const wxArrayString& types) override
  {
    for (std::size_t i = 0; i < types.size(); ++i) {
      // "Modifier: Abs (1 source module required)"
      if (types[i].Contains(": Abs (")) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int ChooseSource(const wxString&, const wxString&, const wxArrayString& choices) override
  {
    return static_cast<int>(choices.size()) - 1;
  }
  bool ChooseSources(const wxString&, const wxString&, const wxArrayString&, std::size_t, const wxString&,
                     wxArrayInt&) override
  {
    return false;
  }
};

texmill::TreeItem LastModule(texmill::ProjectTree& project)
{
  const texmill::TreeItem section = project.GetFirstChild(project.GetRoot());
  const std::size_t count = project.GetChildCount(section);
  return project.GetChild(section, count - 1);
}

void BM_AddModuleToLargeProject(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  const int modules = static_cast<int>(state.range(0));
  if (!Open(frame, modules)) {
    state.SkipWithError("not loaded");
    return;
  }
  texmill::ProjectTree& project = frame->GetProject();
  AbsDialogs dialogs;
  for (auto _ : state) {
    project.SelectItem(LastModule(project));
    texmill::BranchChange change;
    if (texmill::AddModule(project, dialogs, false, &change) != texmill::AddModuleResult::Added) {
      state.SkipWithError("not added");
      break;
    }
    Settle();
  }
}

void BM_SaveLargeProject(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  const int modules = static_cast<int>(state.range(0));
  if (!Open(frame, modules)) {
    state.SkipWithError("not loaded");
    return;
  }
  const wxString name = wxString::FromUTF8((g_folder + "/saved.xml").c_str());
  for (auto _ : state) {
    frame->SaveSettingsFile(name);
  }
}

void BM_RecoveryCopyOfLargeProject(benchmark::State& state)
{
  TexmillFrame* frame = TheFrame();
  const int modules = static_cast<int>(state.range(0));
  if (!Open(frame, modules)) {
    state.SkipWithError("not loaded");
    return;
  }
  for (auto _ : state) {
    frame->GetDocument().SetModified(true);
    frame->UpdateRecoveryFile();
  }
  frame->GetDocument().SetModified(false);
  frame->UpdateRecoveryFile();
}

BENCHMARK(BM_OpenLargeProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AddModuleToLargeProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveLargeProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecoveryCopyOfLargeProject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
  char pattern[] = "/tmp/texmill_bench_large_XXXXXX";
  g_folder = ::mkdtemp(pattern);
  // The recovery copies go to a folder of the benchmark's own.
  ::setenv("XDG_STATE_HOME", g_folder.c_str(), 1);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  int result = 1;
  if (wxTheApp->CallOnInit()) {
    wxInitAllImageHandlers();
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
  std::system(("rm -rf '" + g_folder + "'").c_str());
  return result;
}
