#include "project/default_project.h"

#include "project/module_types.h"
#include "project/renderer_section.h"
#include "project/values.h"

namespace texmill
{

const char* const kDefaultProjectLabel = "Project Default 512x512";

wxString DefaultText(const char* text, bool decimalComma)
{
  return NumberFormat::FromComma(decimalComma).Default(text);
}

namespace
{

TreeItem AppendSection(ProjectTree& tree, TreeItem parent, const char* label)
{
  TreeItem item = tree.AppendItem(parent, label);
  tree.SetBold(item);
  return item;
}

} // namespace

void FillDefaultProject(ProjectTree& tree, bool decimalComma)
{
  TreeItem root = tree.AddRoot(kDefaultProjectLabel);
  tree.SetBlue(root);
  tree.SetBold(root);

  TreeItem modules = AppendSection(tree, root, "Modules");
  TreeItem perlin = AppendSection(tree, modules, "Perlin");
  for (const wxString& line : DefaultModuleLines(*FindModuleType("Perlin"), decimalComma)) {
    tree.AppendItem(perlin, line);
  }

  TreeItem renderer = AppendSection(tree, root, kRendererName);
  for (const RendererItem& item : kLightItems) {
    tree.AppendItem(renderer, DefaultItemLabel(item, decimalComma));
  }
  for (const SurfaceSection& surface : kSurfaceSections) {
    TreeItem section = AppendSection(tree, renderer, surface.name);
    if (surface.seamlessFirst) {
      tree.AppendItem(section, SeamlessLabel(false));
    }
    for (const BoundItem& bound : surface.bounds) {
      tree.AppendItem(section, DefaultItemLabel(bound, decimalComma));
    }
  }
}

void ExpandRootAndSections(ProjectTree& tree)
{
  tree.CollapseAll();
  const TreeItem root = tree.GetRoot();
  tree.Expand(root);
  tree.Expand(tree.GetChild(root, kModulesPosition));
  tree.Expand(tree.GetChild(root, kRendererPosition));
}

} // namespace texmill
