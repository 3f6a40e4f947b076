/*
 * Splits "MODULE.KEY=VALUE" texts, writes the values into a project tree held in memory, and
 * searches such a tree for numbers that are not finite. The tree is the shared state: a parameter
 * is an item whose label reads "Key=Value", so a change is a new label. ApplyOverrides passes each
 * change to Apply, which finds the items, tests the value and sets the label, and then lets
 * AddToSeeds move the seeds. NonFiniteValueLine changes nothing and sees overridden values only
 * when it runs after ApplyOverrides. Refusals travel back as text, and an empty text means
 * success.
 */
#include "cli/overrides.h"

#include "project/memory_tree.h"
#include "project/module_types.h"
#include "render/value_readers.h"

#include <wx/arrstr.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace texmill
{

namespace
{

std::string Utf8(const wxString& text)
{
  // The buffer is read as a C string, so the copy ends at the first NUL.
  return std::string(text.utf8_str().data());
}

wxString Wx(const std::string& text)
{
  // Bytes that are not valid UTF-8 give an empty wxString.
  return wxString::FromUTF8(text.c_str());
}

// The text before the first "=", or the whole label.
wxString KeyOf(const wxString& label)
{
  return label.BeforeFirst('=');
}

struct ModuleItem
{
  // Not IsOk() when no module matched; the index then stays 0 and means nothing.
  TreeItem item;
  std::size_t index = 0;
};

// The module item the text names: its index from 0, or the first item
// with that label.
ModuleItem FindModuleItem(ProjectTree& tree, const std::string& wanted, wxArrayString& labelsAbove)
{
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  // Text made only of digits is taken as an index, so a module whose label is all digits can be
  // reached only by its position.
  const bool isIndex = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
  std::size_t index = 0;
  labelsAbove.Clear();
  for (TreeItem item = tree.GetFirstChild(section); item.IsOk(); item = tree.GetNextSibling(item), ++index) {
    const wxString label = tree.GetLabel(item);
    // The index is compared as text, so no conversion can overflow and leading zeros do not match:
    // "2" is the third item, "02" is none.
    if (isIndex ? std::to_string(index) == wanted : Utf8(label) == wanted) {
      return ModuleItem{item, index};
    }
    // Only items before the match are collected, so a match at index 2 leaves two labels. The
    // reader of a Source parameter needs them together with the index.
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
  // Null stands for an unknown module type as well as an unknown key.
  return nullptr;
}

bool IsDigit(char c)
{
  // Compared directly, so the locale has no say and a char with a negative value is harmless,
  // which std::isdigit does not promise.
  return c >= '0' && c <= '9';
}

// Whether the text is one decimal number: a sign, digits with '.' or ','
// before the fraction, an exponent; no blanks, no hexadecimal, no words.
bool IsPlainNumber(const std::string& text)
{
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    ++at;
  }
  // Counts the digits on both sides of the separator together, so "5." and ".5" pass while "." and
  // "-" fail.
  std::size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) {
    ++at;
    ++digits;
  }
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    while (at < text.size() && IsDigit(text[at])) {
      ++at;
      ++digits;
    }
  }
  if (digits == 0) {
    return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      ++at;
    }
    const std::size_t exponent = at;
    while (at < text.size() && IsDigit(text[at])) {
      ++at;
    }
    // An exponent mark needs at least one digit after it: "1e5" passes, "1e" and "1e+" do not.
    if (at == exponent) {
      return false;
    }
  }
  // Anything left over refuses the text: in "1.2.3" the scan stops at the second point.
  return at == text.size();
}

// A plain number with a finite value; its reason otherwise.
std::string FiniteNumberRefusal(const std::string& text)
{
  double value = 0.0;
  // The order matters: the spelling test turns away words and blanks first, and value means
  // something only once ConvertNumber has succeeded. "1e999" is spelled correctly but is too large
  // for a double, so it falls to the later tests.
  if (!IsPlainNumber(text) || !ConvertNumber(Wx(text), value) || !std::isfinite(value)) {
    return "\"" + text + "\" is not a finite number.";
  }
  return std::string();
}

// Whether a value read as a number is one that is not finite.
bool IsNonFiniteNumber(const wxString& text)
{
  double value = 0.0;
  // Text that does not convert gives false, so names and other words are not reported.
  return ConvertNumber(text, value) && !std::isfinite(value);
}

// The pieces of a list of points as the list reader cuts them: at ";"
// when the value holds one (decimal commas), at "," otherwise.
std::vector<wxString> ListPieces(const wxString& value)
{
  // "0,5;1" gives "0,5" and "1", while "0.5,1" gives "0.5" and "1". Without a ";" a lone "0,5" is
  // cut into "0" and "5".
  const wxUniChar separator = value.Find(';') != wxNOT_FOUND ? wxUniChar(';') : wxUniChar(',');
  std::vector<wxString> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t cut = value.find(separator, start);
    // There is always at least one piece: an empty value gives one empty piece, and a separator at
    // the end gives an empty last piece.
    pieces.push_back(value.substr(start, cut == wxString::npos ? wxString::npos : cut - start));
    if (cut == wxString::npos) {
      return pieces;
    }
    start = cut + 1;
  }
}

// A reader's line, as the reason after "refused:".
std::string ReaderLine(const MemoryStatus& status)
{
  return Utf8(status.GetStatusLine().message);
}

// The label is set as the last step, so a refused change leaves the tree as it was.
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
  // A parameter without a known spec skips both tests, and its label is set as given.
  if (const ParamSpec* param = FindParam(typeName, key)) {
    // Runs before the parameter's reader because that reader may accept more than an override is
    // allowed to hold.
    const std::string strict = StrictValueRefusal(*param, change.value);
    if (!strict.empty()) {
      return "Error: --set " + name + "=" + change.value + " refused: " + strict;
    }
    // A new status for each value, so the line quoted in the refusal belongs to this value.
    MemoryStatus status;
    ValueReaders readers(status);
    if (!ReaderTakes(*param, label, labelsAbove, module.index, readers)) {
      return "Error: --set " + name + "=" + change.value + " refused: " + ReaderLine(status);
    }
  }
  tree.SetLabel(parameter, label);
  return std::string();
}

// Seeds are moved one by one as they are found, so those before a refused seed keep their new
// values.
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
      // Widened before the addition so that a sum beyond int can be seen and refused: seed
      // 2147483647 with offset 1 becomes 2147483648.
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

std::string StrictValueRefusal(const ParamSpec& param, const std::string& value)
{
  switch (param.kind) {
  case ParamKind::Real:
  case ParamKind::UpperBound:
    return FiniteNumberRefusal(value);
  case ParamKind::Int: {
    bool whole = !value.empty();
    for (std::size_t k = 0; k < value.size(); ++k) {
      // A sign counts only in first place with something after it: "+7" passes, "-" and "7-" do
      // not.
      whole = whole && (IsDigit(value[k]) || (k == 0 && value.size() > 1 && (value[k] == '-' || value[k] == '+')));
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good value. On overflow it returns the nearest limit of long long, which the bounds
    // alone might not reveal.
    errno = 0;
    const long long n = whole ? std::strtoll(value.c_str(), nullptr, 10) : 0;
    if (!whole || errno == ERANGE || n < param.lower || n > param.upper) {
      return "\"" + value + "\" is not a whole number from " + std::to_string(param.lower) + " to " +
             std::to_string(param.upper) + ".";
    }
    return std::string();
  }
  case ParamKind::CurvePoints:
  case ParamKind::TerracePoints:
    // Each piece must be a number with no blanks around it, so "0, 1" is refused for " 1", and an
    // empty value or a trailing separator for its empty piece.
    for (const wxString& piece : ListPieces(Wx(value))) {
      const std::string refused = FiniteNumberRefusal(Utf8(piece));
      if (!refused.empty()) {
        return refused;
      }
    }
    return std::string();
  case ParamKind::Source:
  case ParamKind::Quality:
  case ParamKind::Bool:
    break;
  }
  return std::string();
}

std::string NonFiniteValueLine(ProjectTree& tree, const ColourListView& colours)
{
  const TreeItem root = tree.GetRoot();
  // The sections (modules, renderer), their items, and the items below
  // those (a module's parameters, a surface's bounds).
  for (TreeItem section = tree.GetFirstChild(root); section.IsOk(); section = tree.GetNextSibling(section)) {
    // Each item is stored just before its children, so the line returned names the first hit in
    // tree order.
    std::vector<TreeItem> items;
    for (TreeItem item = tree.GetFirstChild(section); item.IsOk(); item = tree.GetNextSibling(item)) {
      items.push_back(item);
      for (TreeItem inner = tree.GetFirstChild(item); inner.IsOk(); inner = tree.GetNextSibling(inner)) {
        items.push_back(inner);
      }
    }
    for (const TreeItem& item : items) {
      const wxString label = tree.GetLabel(item);
      if (label.Find('=') == wxNOT_FOUND) {
        continue;
      }
      // Values of every kind are cut and tested alike; this works because pieces that are not
      // numbers are passed over.
      for (const wxString& piece : ListPieces(ValueReaders::ValueOf(label))) {
        if (IsNonFiniteNumber(piece)) {
          return "Error: --strict: " + Utf8(label) + " is not a finite number. Render stopped.";
        }
      }
    }
  }
  for (unsigned n = 0; n < colours.GetCount(); ++n) {
    const wxString entry = colours.GetString(n);
    // Only the text before the first "=" is the position; the rest of the entry is not tested.
    if (IsNonFiniteNumber(entry.BeforeFirst('='))) {
      return "Error: --strict: the colour entry " + Utf8(entry) + " has no finite position. Render stopped.";
    }
  }
  return std::string();
}

bool ReadParamOverride(const std::string& text, ParamOverride& out)
{
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    return false;
  }
  // The search starts at the "=" and goes backwards, so points in the value do not count.
  // "Base.v2.Gain=0.5" gives module "Base.v2", key "Gain" and value "0.5".
  const std::size_t dot = text.rfind('.', equals);
  // The module and the key must not be empty, but the value may be: "A.B=" is read with an empty
  // value. On false, out is untouched.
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
  // The offset comes after the overrides and so adds to an overridden seed: Seed=10 with offset 5
  // ends as 15. With offset 0 the seeds are not even read, so an unreadable one is not reported
  // here.
  return seedOffset != 0 ? AddToSeeds(tree, seedOffset) : std::string();
}

} // namespace texmill
