// settings_file: the bytes are a settings file. It is loaded into the
// default project as the window loads it (read, project-label check,
// apply); a refused file must leave the project exactly as it was.

#include "fuzz/fuzz_support.h"

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"
#include "render/colour_list.h"
#include "render/value_readers.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace texmill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  MemoryTree tree;
  FillDefaultProject(tree, false);
  MemoryColourList colours;
  ResetColourList(colours, false);
  colours.SetSelection(1);
  tree.SelectItem(tree.GetChild(tree.GetFirstChild(tree.GetRoot()), 0));
  const std::string before = fuzz::Snapshot(tree, colours);

  MemoryStatus status;
  ValueReaders readers(status);
  const auto acceptLabel = [&](const wxString& label) {
    return readers.ParseProjectLabel(label).has_value();
  };
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  std::optional<RenderSurface> surface;
  const LoadSettingsResult result = LoadSettingsText(bytes, acceptLabel, tree, colours, seamless, &surface);

  if (result != LoadSettingsResult::Loaded) {
    fuzz::Check(fuzz::Snapshot(tree, colours) == before, "a refused file changed the project");
    fuzz::Check(seamless == SeamlessSetting::Unchanged, "a refused file set the Seamless check box");
    fuzz::Check(!surface, "a refused file set the surface");
    return 0;
  }
  // A loaded file gives a bold, blue, expanded root with the file's label,
  // and reading the same bytes again gives the same description.
  const TreeItem root = tree.GetRoot();
  fuzz::Check(root.IsOk() && tree.IsBold(root) && tree.IsBlue(root) && tree.IsExpanded(root),
              "the loaded root is not bold, blue and expanded");
  SettingsDescription again;
  fuzz::Check(ReadSettingsText(bytes, again), "a loaded file reads differently the second time");
  fuzz::Check(tree.GetLabel(root) == again.projectLabel, "the root label is not the file's");
  fuzz::Check(tree.GetCount() == again.items.size() + 1, "the tree does not hold every item of the file");
  fuzz::Check(colours.GetCount() == again.colours.size(), "the colour list does not hold every entry");
  return 0;
}
