/*
 * Flattens the module-type table into a list, each type's own entry directly followed by its
 * parameters', and finds the entry for a tree selection. The search relies on that grouping: it
 * finds the type's entry first, then scans on until that type's run ends.
 */
#include "project/module_reference.h"

#include "project/default_project.h"
#include "project/module_help.h"
#include "project/module_types.h"

namespace texmill
{

std::vector<ReferenceEntry> ModuleReferenceEntries(bool decimalComma)
{
  std::vector<ReferenceEntry> entries;
  for (std::size_t n = 0; n < ModuleTypeCount(); ++n) {
    const ModuleType& type = GetModuleType(n);
    const wxString name = wxString::FromUTF8(type.name);
    entries.push_back({name, wxString(), 0, ModuleTypeHelp(name), wxString()});
    for (std::size_t p = 0; p < type.paramCount; ++p) {
      const ParamSpec& param = type.params[p];
      const wxString value = param.defaultValue != nullptr ? DefaultText(param.defaultValue, decimalComma) : wxString();
      entries.push_back({name, wxString::FromUTF8(param.key), p, ParameterHelp(type, param), value});
    }
  }
  return entries;
}

std::size_t ReferenceEntryFor(const std::vector<ReferenceEntry>& entries, const ProjectTree& tree,
                              TreeItem selection)
{
  const TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  if (!selection.IsOk() || !modules.IsOk()) {
    return entries.size();
  }
  TreeItem module = selection;
  TreeItem parameter;
  // Modules are the children of the root's first child; a selection elsewhere must lie exactly one
  // level below a module to count as a parameter.
  if (tree.GetParent(selection) != modules) {
    parameter = selection;
    module = tree.GetParent(selection);
    if (tree.GetParent(module) != modules) {
      return entries.size();
    }
  }
  const wxString typeName = tree.GetLabel(module);
  std::size_t typeEntry = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].typeName == typeName && entries[i].key.empty()) {
      typeEntry = i;
      break;
    }
  }
  if (typeEntry == entries.size() || !parameter.IsOk()) {
    return typeEntry;
  }
  std::size_t place = 0;
  for (TreeItem item = tree.GetFirstChild(module); item.IsOk() && item != parameter; item = tree.GetNextSibling(item)) {
    ++place;
  }
  // The label has the form key=value; without a "=" the whole label is the key.
  const wxString key = tree.GetLabel(parameter).BeforeFirst('=');
  std::size_t byKey = typeEntry;
  for (std::size_t i = typeEntry + 1; i < entries.size() && entries[i].typeName == typeName && !entries[i].key.empty();
       ++i) {
    if (entries[i].key != key) {
      continue;
    }
    // Key and place must both agree, as keys repeat: the second SourceModule of an Add module has
    // place 1 and so gets the second source's entry.
    if (entries[i].param == place) {
      return i;
    }
    // Remembers the first entry with the key, for a parameter that stands at another place than
    // the table gives it.
    if (byKey == typeEntry) {
      byKey = i;
    }
  }
  return byKey;
}

} // namespace texmill
