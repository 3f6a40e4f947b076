#include "project/default_project.h"

#include "project/module_types.h"

namespace texmill
{

const char* const kDefaultProjectLabel = "Project Default 512x512";

wxString DefaultText(const char* text, bool decimalComma)
{
  wxString s = wxString::FromUTF8(text);
  if (decimalComma) {
    s.Replace(".", ",");
  }
  return s;
}

namespace
{

TreeItem AppendSection(ProjectTree& tree, TreeItem parent, const char* label)
{
  TreeItem item = tree.AppendItem(parent, label);
  tree.SetBold(item);
  return item;
}

void AppendParameters(ProjectTree& tree, TreeItem parent, std::initializer_list<const char*> labels,
                      bool decimalComma)
{
  for (const char* label : labels) {
    tree.AppendItem(parent, DefaultText(label, decimalComma));
  }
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

  TreeItem renderer = AppendSection(tree, root, "Renderer");
  AppendParameters(tree, renderer,
                   {"LightAzimuth=45.0", "LightBrightness=1.0", "LightColor=rgba(255,255,255,0)",
                    "LightContrast=1.0", "LightElev=45.0", "LightIntensity=1.0"},
                   decimalComma);

  TreeItem planar = AppendSection(tree, renderer, "PlanarVedodir");
  AppendParameters(tree, planar,
                   {"EnableSeamless=false", "LowerXBound=-1.0", "UpperXBound=1.0", "LowerZBound=-1.0",
                    "UpperZBound=1.0"},
                   decimalComma);
  TreeItem spherical = AppendSection(tree, renderer, "SphericalVedodir");
  AppendParameters(tree, spherical,
                   {"SouthLatBound=-90.0", "NorthLatBound=90.0", "WestLonBound=-180.0", "EastLonBound=180.0"},
                   decimalComma);
  TreeItem cylindrical = AppendSection(tree, renderer, "CylindricalVedodir");
  AppendParameters(tree, cylindrical,
                   {"LowerAngleBound=-180.0", "UpperAngleBound=180.0", "LowerHeightBound=-10.0",
                    "UpperHeightBound=10.0"},
                   decimalComma);
}

void ExpandRootAndSections(ProjectTree& tree)
{
  tree.CollapseAll();
  const TreeItem root = tree.GetRoot();
  tree.Expand(root);
  tree.Expand(tree.GetChild(root, 0));
  tree.Expand(tree.GetChild(root, 1));
}

} // namespace texmill
