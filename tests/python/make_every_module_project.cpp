// Writes the project with a module of every type for the Python module's
// tests: the default project with one module of every type added after it
// by the add-module command with its default lines, each taking the
// modules above it as sources.
//   make_every_module_project OUTPUT.xml

#include "project/catalogue.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/module_types.h"
#include "project/settings_file.h"
#include "tests/support/scripted_dialogs.h"

#include <wx/init.h>

#include <iostream>

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: make_every_module_project OUTPUT.xml\n";
    return 1;
  }
  wxInitializer initializer;
  texmill::MemoryTree tree;
  texmill::MemoryColourList colours;
  texmill::FillDefaultProject(tree, false);
  tree.SetLabel(tree.GetRoot(), "Project Every 41x29");
  for (const char* entry : {"-1.0=rgba(0,0,128,255)", "0.0=rgba(0,200,255,200)", "0.5=rgba(40,160,40,255)",
                            "1.0=rgba(255,255,255,255)"}) {
    colours.Append(entry);
  }
  const texmill::TreeItem modules = tree.GetChild(tree.GetRoot(), 0);
  tree.SelectItem(tree.GetFirstChild(modules));
  for (std::size_t type = 0; type < texmill::ModuleTypeCount(); ++type) {
    texmill_test::ScriptedDialogs dialogs(type);
    if (texmill::AddModule(tree, dialogs, false) != texmill::AddModuleResult::Added) {
      std::cerr << "cannot add " << texmill::GetModuleType(type).name << "\n";
      return 1;
    }
  }
  if (!texmill::SaveSettingsFile(argv[1], tree, colours, texmill::RenderSurface::Plane)) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
