#include "app/parameter_values.h"

#include "project/renderer_section.h"
#include "render/value_readers.h"

#include <wx/intl.h>

#include <charconv>
#include <cmath>

namespace texmill
{

namespace
{

/// Keeps the reader's line instead of showing it: the panel says it beside
/// the row.
class LineKeeper : public StatusSink
{
public:
  void SetStatusText(const wxString& text) override { m_text = text; }
  wxString GetStatusText() const override { return m_text; }

private:
  wxString m_text;
};

TreeItem ModulesSection(const ProjectTree& tree) { return tree.GetChild(tree.GetRoot(), kModulesPosition); }

/// The module names as the graph builder lists them, up to the module.
wxArrayString ModuleNames(const ProjectTree& tree)
{
  wxArrayString names;
  for (TreeItem m = tree.GetFirstChild(ModulesSection(tree)); m.IsOk(); m = tree.GetNextSibling(m)) {
    names.Add(tree.GetLabel(m));
  }
  return names;
}

/// Reads text (a whole label) as the row's kind; the line when it fails.
bool ReadAs(ParameterRow& row, const wxString& label, const wxArrayString& names, int builtCount, wxString& why)
{
  LineKeeper lines;
  ValueReaders readers(lines);
  bool ok = false;
  switch (row.param->kind) {
  case ParamKind::Source: {
    const Reading<int> r = readers.ParseSourceModule(label, names, builtCount);
    row.integer = r.value;
    ok = r.ok;
    break;
  }
  case ParamKind::Real:
  case ParamKind::UpperBound: {
    const Reading<double> r = readers.ParseDouble(label);
    row.real = r.value;
    ok = r.ok;
    break;
  }
  case ParamKind::Int: {
    const Reading<int> r = readers.ParseBoundedInt(label, row.param->lower, row.param->upper);
    row.integer = r.value;
    ok = r.ok;
    break;
  }
  case ParamKind::Quality: {
    const Reading<int> r = readers.ParseQuality(label);
    row.integer = r.value;
    ok = r.ok;
    break;
  }
  case ParamKind::Bool: {
    const Reading<bool> r = readers.ParseBool(label);
    row.boolean = r.value;
    ok = r.ok;
    break;
  }
  case ParamKind::CurvePoints:
  case ParamKind::TerracePoints:
    ok = readers.ParseControlPoints(label, row.param->lower).ok;
    break;
  }
  why = ok ? wxString() : lines.GetStatusText();
  return ok;
}

} // namespace

TreeItem ModuleOf(const ProjectTree& tree, TreeItem item)
{
  const TreeItem modules = ModulesSection(tree);
  if (!item.IsOk() || !modules.IsOk()) {
    return TreeItem();
  }
  const TreeItem parent = tree.GetParent(item);
  if (parent == modules) {
    return item;
  }
  if (parent.IsOk() && tree.GetParent(parent) == modules) {
    return parent;
  }
  return TreeItem();
}

ModuleParameters ReadModuleParameters(const ProjectTree& tree, TreeItem item)
{
  ModuleParameters read;
  const TreeItem module = ModuleOf(tree, item);
  const ModuleType* type = module.IsOk() ? FindModuleType(tree.GetLabel(module)) : nullptr;
  if (type == nullptr) {
    return read;
  }
  read.module = module;
  read.type = type;
  const wxArrayString names = ModuleNames(tree);
  for (TreeItem m = tree.GetFirstChild(ModulesSection(tree)); m.IsOk() && m != module; m = tree.GetNextSibling(m)) {
    read.sourceChoices.Add(wxString::Format("%d ", read.index) + tree.GetLabel(m));
    ++read.index;
  }
  std::size_t n = 0;
  for (TreeItem p = tree.GetFirstChild(module); p.IsOk() && n < type->paramCount; p = tree.GetNextSibling(p), ++n) {
    ParameterRow row;
    row.item = p;
    row.param = &type->params[n];
    const wxString label = tree.GetLabel(p);
    const int equals = label.Find('=');
    row.key = equals != wxNOT_FOUND ? label.Left(static_cast<size_t>(equals)) : wxString(row.param->key);
    row.value = ValueReaders::ValueOf(label);
    row.readable = ReadAs(row, label, names, read.index, row.problem);
    if (row.param->kind == ParamKind::UpperBound && !read.rows.empty() && read.rows.back().readable) {
      row.hasLowerLimit = true;
      row.lowerLimit = read.rows.back().real;
    }
    read.rows.push_back(row);
  }
  return read;
}

wxArrayString QualityNames()
{
  wxArrayString names;
  names.Add("QUALITY_FAST");
  names.Add("QUALITY_STD");
  names.Add("QUALITY_BEST");
  return names;
}

wxString FormatReal(double value, bool decimalComma)
{
  // The shortest text that reads back as the same number, whatever the
  // locale.
  char buffer[64];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  wxString text = wxString::FromAscii(buffer, static_cast<size_t>(end.ptr - buffer));
  if (std::isfinite(value) && text.find_first_of(".e") == wxString::npos) {
    text += ".0";
  }
  if (decimalComma) {
    text.Replace(".", ",");
  }
  return text;
}

bool CheckNumber(const ParameterRow& row, double value, wxString& why)
{
  if (row.param->kind == ParamKind::Int && (value < row.param->lower || value > row.param->upper)) {
    why = wxString::Format(_("The value must lie between %d and %d."), row.param->lower, row.param->upper);
    return false;
  }
  if (row.param->kind == ParamKind::UpperBound && row.hasLowerLimit && !(value > row.lowerLimit)) {
    why = wxString::Format(_("The value must lie above %s."), FormatReal(row.lowerLimit, false));
    return false;
  }
  return true;
}

wxString ParameterLabel(const ParameterRow& row, const wxString& value) { return row.key + "=" + value; }

bool CheckTypedValue(const ParameterRow& row, const wxArrayString& sourceChoices, const wxString& text, wxString& why)
{
  // The source names of the modules above, as the graph builder sees them.
  wxArrayString names;
  for (const wxString& choice : sourceChoices) {
    names.Add(choice.AfterFirst(' '));
  }
  ParameterRow read = row;
  if (!ReadAs(read, ParameterLabel(row, text), names, static_cast<int>(names.size()), why)) {
    return false;
  }
  switch (row.param->kind) {
  case ParamKind::Int:
    return CheckNumber(row, read.integer, why);
  case ParamKind::Real:
  case ParamKind::UpperBound:
    return CheckNumber(row, read.real, why);
  default:
    return true;
  }
}

} // namespace texmill
