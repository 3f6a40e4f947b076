#include "cli/overrides.h"

#include "project/memory_tree.h"
#include "project/module_types.h"
#include "render/value_readers.h"

#include <wx/arrstr.h>

#include <climits>

namespace texmill
{

namespace
{

std::string Utf8(const wxString& text)
{
  return std::string(text.utf8_str().data());
}

wxString Wx(const std::string& text)
{
  return wxString::FromUTF8(text.c_str());
}

// The text before the first "=", or the whole label.
wxString KeyOf(const wxString& label)
{
  return label.BeforeFirst('=');
}

struct ModuleItem
{
  TreeItem item;
  std::size_t index = 0;
};

// The module item the text names: its index from 0, or the first item
// with that label.
ModuleItem FindModuleItem(ProjectTree& tree, const std::string& wanted, wxArrayString& labelsAbove)
{
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  const bool isIndex = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
  std::size_t index = 0;
  labelsAbove.Clear();
  for (TreeItem item = tree.GetFirstChild(section); item.IsOk(); item = tree.GetNextSibling(item), ++index) {
    const wxString label = tree.GetLabel(item);
    if (isIndex ? std::to_string(index) == wanted : Utf8(label) == wanted) {
      return ModuleItem{item, index};
    }
    labelsAbove.Add(label);
  }
  return ModuleItem{};
}

// Whether the parameter's own reader takes the label; its line goes to
// status otherwise.
bool ReaderTakes(const ParamSpec& param, const wxString& label, const wxArrayString& labelsAbove, std::size_t index,
                 ValueReaders& readers)
{
  switch (param.kind) {
  case ParamKind::Source:
    return readers.ParseSourceModule(label, labelsAbove, static_cast<int>(index)).ok;
  case ParamKind::Real:
  case ParamKind::UpperBound:
    return readers.ParseDouble(label).ok;
  case ParamKind::Int:
    return readers.ParseBoundedInt(label, param.lower, param.upper).ok;
  case ParamKind::Quality:
    return readers.ParseQuality(label).ok;
  case ParamKind::Bool:
    return readers.ParseBool(label).ok;
  case ParamKind::CurvePoints:
  case ParamKind::TerracePoints:
    return readers.ParseControlPoints(label, param.lower).ok;
  }
  return false;
}

// The type's parameter with this key, or null.
const ParamSpec* FindParam(const wxString& typeName, const wxString& key)
{
  const ModuleType* type = FindModuleType(typeName);
  if (type == nullptr) {
    return nullptr;
  }
  for (std::size_t k = 0; k < type->paramCount; ++k) {
    if (key == type->params[k].key) {
      return &type->params[k];
    }
  }
  return nullptr;
}

// A reader's line, as the reason after "refused:".
std::string ReaderLine(const MemoryStatus& status)
{
  return Utf8(status.GetStatusLine().message);
}

std::string Apply(ProjectTree& tree, const ParamOverride& change)
{
  const std::string name = change.module + "." + change.key;
  wxArrayString labelsAbove;
  const ModuleItem module = FindModuleItem(tree, change.module, labelsAbove);
  if (!module.item.IsOk()) {
    return "Error: --set " + name + ": the project has no module item " + change.module + ".";
  }
  const wxString key = Wx(change.key);
  TreeItem parameter;
  for (TreeItem item = tree.GetFirstChild(module.item); item.IsOk(); item = tree.GetNextSibling(item)) {
    if (KeyOf(tree.GetLabel(item)) == key) {
      parameter = item;
      break;
    }
  }
  const wxString typeName = tree.GetLabel(module.item);
  if (!parameter.IsOk()) {
    return "Error: --set " + name + ": module item " + change.module + " (" + Utf8(typeName) + ") has no parameter " +
           change.key + ".";
  }
  const wxString label = key + "=" + Wx(change.value);
  if (const ParamSpec* param = FindParam(typeName, key)) {
    MemoryStatus status;
    ValueReaders readers(status);
    if (!ReaderTakes(*param, label, labelsAbove, module.index, readers)) {
      return "Error: --set " + name + "=" + change.value + " refused: " + ReaderLine(status);
    }
  }
  tree.SetLabel(parameter, label);
  return std::string();
}

std::string AddToSeeds(ProjectTree& tree, long long offset)
{
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  std::size_t index = 0;
  for (TreeItem module = tree.GetFirstChild(section); module.IsOk(); module = tree.GetNextSibling(module), ++index) {
    for (TreeItem item = tree.GetFirstChild(module); item.IsOk(); item = tree.GetNextSibling(item)) {
      const wxString label = tree.GetLabel(item);
      if (KeyOf(label) != "Seed") {
        continue;
      }
      MemoryStatus status;
      ValueReaders readers(status);
      const Reading<int> seed = readers.ParseBoundedInt(label, 0, INT_MAX);
      const std::string where = "module item " + std::to_string(index) + " (" + Utf8(tree.GetLabel(module)) + ")";
      if (!seed.ok) {
        return "Error: --seed-offset: the seed of " + where + " cannot be read: " + ReaderLine(status);
      }
      const long long moved = static_cast<long long>(seed.value) + offset;
      if (moved < 0 || moved > INT_MAX) {
        return "Error: --seed-offset: the seed " + std::to_string(seed.value) + " of " + where + " becomes " +
               std::to_string(moved) + ", outside 0 to " + std::to_string(INT_MAX) + ".";
      }
      tree.SetLabel(item, "Seed=" + wxString::Format("%lld", moved));
    }
  }
  return std::string();
}

} // namespace

bool ReadParamOverride(const std::string& text, ParamOverride& out)
{
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    return false;
  }
  const std::size_t dot = text.rfind('.', equals);
  if (dot == std::string::npos || dot == 0 || dot + 1 == equals) {
    return false;
  }
  out.module = text.substr(0, dot);
  out.key = text.substr(dot + 1, equals - dot - 1);
  out.value = text.substr(equals + 1);
  return true;
}

std::string ApplyOverrides(ProjectTree& tree, const std::vector<ParamOverride>& overrides, long long seedOffset)
{
  for (const ParamOverride& change : overrides) {
    const std::string refused = Apply(tree, change);
    if (!refused.empty()) {
      return refused;
    }
  }
  return seedOffset != 0 ? AddToSeeds(tree, seedOffset) : std::string();
}

} // namespace texmill
