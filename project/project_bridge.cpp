/*
 * Carries a project between a tree and a Project value. Reading copies labels and bold marks into
 * untyped items, which Project::FromItems then reads together with the colours and surface
 * settings. Writing empties the tree and appends the project's items in tree order. The default
 * project takes the reading path too, from a tree held in memory.
 */
#include "project/project_bridge.h"

#include "project/default_project.h"
#include "project/memory_tree.h"

#include <utility>

namespace texmill
{

namespace
{

// Copies an item and, by recursion, its children in sibling order. Kind and value keep their
// defaults here.
ProjectItem ItemOf(const ProjectTree& tree, TreeItem item)
{
  ProjectItem read;
  read.text = tree.GetLabel(item);
  read.bold = tree.IsBold(item);
  for (TreeItem child = tree.GetFirstChild(item); child.IsOk(); child = tree.GetNextSibling(child)) {
    read.children.push_back(ItemOf(tree, child));
  }
  return read;
}

// Depth first without recursion: a project may be deep where a file made
// it so.
void AppendItems(ProjectTree& tree, TreeItem parent, const std::vector<ProjectItem>& items)
{
  // One list being walked: the next item to append and the tree item that takes it. The pointer
  // owns nothing, so the lists must outlive the walk.
  struct Level
  {
    const std::vector<ProjectItem>* items;
    std::size_t next;
    TreeItem parent;
  };
  std::vector<Level> levels{{&items, 0, parent}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.items->size()) {
      levels.pop_back();
      continue;
    }
    // Advancing next before the push lets the walk resume at the following sibling. The push may
    // move the stack and so end the level reference; item points into the project's lists and
    // stays valid.
    const ProjectItem& item = (*level.items)[level.next++];
    const TreeItem added = tree.AppendItem(level.parent, item.text);
    if (item.bold) {
      tree.SetBold(added);
    }
    if (!item.children.empty()) {
      levels.push_back({&item.children, 0, added});
    }
  }
}

} // namespace

std::vector<ProjectItem> ItemsOfTree(const ProjectTree& tree)
{
  std::vector<ProjectItem> items;
  const TreeItem root = tree.GetRoot();
  for (TreeItem child = tree.GetFirstChild(root); child.IsOk(); child = tree.GetNextSibling(child)) {
    items.push_back(ItemOf(tree, child));
  }
  return items;
}

Project ProjectFromTree(const ProjectTree& tree, const ColourListView& colours, const SurfaceSettings& surface)
{
  std::vector<wxString> entries;
  entries.reserve(colours.GetCount());
  for (unsigned i = 0; i < colours.GetCount(); ++i) {
    entries.push_back(colours.GetString(i));
  }
  const TreeItem root = tree.GetRoot();
  return Project::FromItems(root.IsOk() ? tree.GetLabel(root) : wxString(), ItemsOfTree(tree), std::move(entries),
                            surface.GetSurface(), surface.IsSeamless());
}

void FillTree(const Project& project, ProjectTree& tree)
{
  tree.DeleteAllItems();
  const TreeItem root = tree.AddRoot(project.GetLabel());
  tree.SetBold(root);
  tree.SetBlue(root);
  // The list Items() returns is a temporary that lives until AppendItems returns.
  AppendItems(tree, root, project.Items());
}

void ApplyProject(const Project& project, ProjectTree& tree, ColourListView& colours, SurfaceSettings& surface)
{
  FillTree(project, tree);
  colours.Clear();
  for (const wxString& colour : project.GetColours()) {
    colours.Append(colour);
  }
  surface.SetSurface(project.GetSurface());
  surface.SetSeamless(project.IsSeamless());
}

Project DefaultProject(NumberFormat format)
{
  // Written once, by the tree's filler, so that both start alike.
  MemoryTree tree;
  FillDefaultProject(tree, format.IsComma());
  MemoryColourList colours;
  MemorySurfaceSettings surface;
  return ProjectFromTree(tree, colours, surface);
}

} // namespace texmill
