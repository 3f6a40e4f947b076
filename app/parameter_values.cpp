#include "app/parameter_values.h"

#include "project/catalogue.h"
#include "project/module_help.h"
#include "project/renderer_section.h"
#include "project/values.h"
#include "render/render_plan.h"
#include "render/value_readers.h"

#include <wx/intl.h>

#include <climits>
#include <cmath>
#include <optional>

namespace texmill
{

namespace
{

/// Keeps the colour reader's line instead of showing it: the panel says it
/// beside the row.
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

/// The source a value names among the first count modules: an index alone,
/// a label alone (the nearest with it), or "index label"; -1 when none,
/// with why.
int FindSource(const wxArrayString& names, int count, const wxString& typed, wxString& why)
{
  const wxString value = wxString(typed).Trim(true).Trim(false);
  if (count <= 0) {
    why = _("The first module has no module above it to take as a source.");
    return -1;
  }
  long index = -1;
  if (!value.empty() && value.find_first_not_of("0123456789") == wxString::npos) {
    if (value.ToLong(&index) && index >= 0 && index < count) {
      return static_cast<int>(index);
    }
    why = wxString::Format(_("No module above this one has the index %s: the sources are modules 0 to %d."), value,
                           count - 1);
    return -1;
  }
  for (int n = count - 1; n >= 0; --n) {
    if (names[static_cast<size_t>(n)] == value) {
      return n;
    }
  }
  const wxString indexText = value.BeforeFirst(' ');
  if (value.Find(' ') != wxNOT_FOUND && indexText.ToLong(&index) && index >= 0 && index < count) {
    why = wxString::Format(_("Module %ld is \"%s\", not \"%s\"."), index, names[static_cast<size_t>(index)],
                           value.AfterFirst(' '));
  } else {
    why = wxString::Format(_("No module above this one has the label \"%s\"."), value);
  }
  return -1;
}

RowKind RowKindOf(ParamKind kind)
{
  switch (kind) {
  case ParamKind::Source:
    return RowKind::Source;
  case ParamKind::Real:
  case ParamKind::UpperBound:
    return RowKind::Real;
  case ParamKind::Int:
    return RowKind::Int;
  case ParamKind::Quality:
    return RowKind::Quality;
  case ParamKind::Bool:
    return RowKind::Bool;
  case ParamKind::CurvePoints:
    return RowKind::CurvePoints;
  case ParamKind::TerracePoints:
    return RowKind::TerracePoints;
  }
  return RowKind::Real;
}

/// The line a reader shows last, as the status bar would show it.
template <class T>
wxString LineOf(const ValueRead<T>& read)
{
  return read.lines.empty() ? wxString() : read.Line().Text();
}

/// Takes what a reader read into field; its line into why when it failed.
template <class T, class U>
bool Take(const ValueRead<T>& read, U& field, wxString& why)
{
  field = static_cast<U>(read.value);
  why = read.ok ? wxString() : LineOf(read);
  return read.ok;
}

/// Reads text (a whole label) as the row's kind, with the project's
/// readers and control-point rules; the line when it fails.
bool ReadAs(ParameterRow& row, const wxString& label, const wxArrayString& names, int builtCount, wxString& why)
{
  why = wxString();
  switch (row.kind) {
  case RowKind::Source:
    if (!Take(ReadSourceIndex(label, names, builtCount), row.integer, why)) {
      // What the render would say, and what the value fails to match.
      wxString reason;
      FindSource(names, builtCount, ValueOfLabel(label), reason);
      why += reason.empty() ? wxString() : " " + reason;
      return false;
    }
    return true;
  case RowKind::Real:
    if (row.param == nullptr) {
      // The Renderer section's numbers are read by the render's own
      // reader, with its line.
      if (!ConvertNumber(ValueOfLabel(label), row.real)) {
        why = RendererNumberRefusedLine(ValueOfLabel(label));
        return false;
      }
      return true;
    }
    return Take(ReadReal(label), row.real, why);
  case RowKind::Int:
    return Take(ReadBoundedInt(label, row.param->lower, row.param->upper), row.integer, why);
  case RowKind::Quality:
    return Take(ReadQuality(label), row.integer, why);
  case RowKind::Bool:
    return Take(ReadBool(label), row.boolean, why);
  case RowKind::CurvePoints:
  case RowKind::TerracePoints: {
    // Read and ruled as the model and the render do: a list the module
    // refuses is no value of the row.
    const ValueRead<std::vector<double>> read = ReadControlPoints(label, row.param->lower);
    if (!read.ok) {
      why = LineOf(read);
      return false;
    }
    const std::optional<StatusLine> problem =
        row.kind == RowKind::CurvePoints ? CurvePointsProblem(read.value) : TerracePointsProblem(read.value);
    why = problem ? problem->Text() : wxString();
    return !problem;
  }
  case RowKind::ProjectName:
  case RowKind::ProjectSide: {
    // The whole root label, as the render reads it; the name must read back
    // as it was given.
    const ValueRead<std::optional<ProjectLabelValue>> read = ReadProjectLabelValue(label);
    const std::optional<ProjectLabelValue>& project = read.value;
    if (!project) {
      why = read.lines.empty() ? _("The project's label is not \"Project\", the name and the size (width x height).")
                               : LineOf(read);
      return false;
    }
    if (row.kind == RowKind::ProjectSide) {
      row.integer = static_cast<int>(row.key == "Width" ? project->width : project->height);
    } else if (project->name != row.value) {
      why = _("The label cannot hold this name.");
      return false;
    }
    return true;
  }
  case RowKind::Colour: {
    // The light's colour, read as the render reads it (the model keeps it
    // as its text).
    LineKeeper lines;
    ValueReaders readers(lines);
    row.colour = ReadRgbaColour(ValueOfLabel(label), readers, _("Error: Bad renderer parameter. "));
    why = row.colour.IsValid() ? wxString() : lines.GetStatusText();
    return row.colour.IsValid();
  }
  }
  return false;
}

/// The key of a label, or fallback when it has no "=".
wxString KeyOf(const wxString& label, const char* fallback)
{
  return label.Find('=') != wxNOT_FOUND ? KeyOfLabel(label) : wxString(fallback);
}

/// A row of the Renderer section, read; its limits are set by the caller.
ParameterRow ReadRendererRow(const ProjectTree& tree, TreeItem item, const char* key, bool colour, wxString help,
                             wxString about, wxString group)
{
  ParameterRow row;
  row.item = item;
  row.kind = colour ? RowKind::Colour : RowKind::Real;
  const wxString label = tree.GetLabel(item);
  row.key = KeyOf(label, key);
  row.name = row.key;
  row.value = ValueOfLabel(label);
  row.readable = ReadAs(row, label, wxArrayString(), 0, row.problem);
  row.help = std::move(help);
  row.about = std::move(about);
  row.group = std::move(group);
  return row;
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
  read.about = wxString(type->name) + ": " + ModuleTypeHelp(type->name);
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
    row.kind = RowKindOf(row.param->kind);
    const wxString label = tree.GetLabel(p);
    row.key = KeyOf(label, row.param->key);
    // Sources with parts of their own show them; the file keeps the key.
    row.name = row.param->role != nullptr ? wxString::FromUTF8(row.param->role) : row.key;
    row.value = ValueOfLabel(label);
    row.readable = ReadAs(row, label, names, read.index, row.problem);
    if (row.kind == RowKind::Source && IsUnlinkedSource(label)) {
      // Not an error of typing: the module it read was deleted.
      row.readable = true;
      row.integer = -1;
      row.problem = _("Unlinked: the module it read was deleted. Choose one of the modules above.");
    }
    row.help = ParameterHelp(*type, *row.param);
    row.about = read.about;
    if (row.param->kind == ParamKind::UpperBound && !read.rows.empty() && read.rows.back().readable) {
      row.hasLowerLimit = true;
      row.lowerLimit = read.rows.back().real;
    }
    read.rows.push_back(row);
  }
  return read;
}

TreeItem RendererSectionOf(const ProjectTree& tree, TreeItem item)
{
  const TreeItem root = tree.GetRoot();
  const TreeItem section = tree.GetChild(root, kRendererPosition);
  if (!section.IsOk()) {
    return TreeItem();
  }
  for (TreeItem up = item; up.IsOk() && up != root; up = tree.GetParent(up)) {
    if (up == section) {
      return section;
    }
  }
  return TreeItem();
}

ModuleParameters ReadRendererParameters(const ProjectTree& tree, TreeItem item)
{
  ModuleParameters read;
  read.renderer = RendererSectionOf(tree, item);
  if (!read.renderer.IsOk()) {
    return read;
  }
  read.about = wxString(kRendererName) + ": " + wxGetTranslation(kRendererHelp);
  // The light: the section's first items; one that is missing shows no row.
  for (std::size_t n = 0; n < kLightItemCount; ++n) {
    const TreeItem child = tree.GetChild(read.renderer, n);
    if (!child.IsOk()) {
      break;
    }
    const RendererItem& light = kLightItems[n];
    ParameterRow row = ReadRendererRow(tree, child, light.key, light.value == RendererValue::Colour,
                                       RendererItemHelp(light), read.about, wxString());
    if (light.value == RendererValue::AboveZero || light.value == RendererValue::NotNegative) {
      row.hasLowerLimit = true;
      row.lowerLimit = 0.0;
      row.lowerInclusive = light.value == RendererValue::NotNegative;
    }
    read.rows.push_back(row);
  }
  // Each surface's bounds, after its Seamless item.
  for (const SurfaceSection& surface : kSurfaceSections) {
    const TreeItem section = tree.GetChild(read.renderer, SurfaceSectionPosition(surface.surface));
    if (!section.IsOk()) {
      continue;
    }
    const wxString about = wxString(surface.name) + ": " + wxGetTranslation(surface.help);
    const std::size_t first = read.rows.size();
    for (std::size_t n = 0; n < 4; ++n) {
      const TreeItem child = tree.GetChild(section, n + (surface.seamlessFirst ? 1 : 0));
      if (!child.IsOk()) {
        break;
      }
      ParameterRow row = ReadRendererRow(tree, child, surface.bounds[n].key, false, BoundItemHelp(surface, n), about,
                                         surface.name);
      row.finiteOnly = true;
      read.rows.push_back(row);
    }
    // Each lower bound lies below its upper bound, as the render needs.
    for (std::size_t lower = first; lower + 1 < read.rows.size(); lower += 2) {
      ParameterRow& low = read.rows[lower];
      ParameterRow& high = read.rows[lower + 1];
      if (low.readable && high.readable && std::isfinite(low.real) && std::isfinite(high.real)) {
        low.hasUpperLimit = true;
        low.upperLimit = high.real;
        high.hasLowerLimit = true;
        high.lowerLimit = low.real;
      }
    }
  }
  // A value read that breaks its limits: the render would refuse it or use
  // its defaults instead. A pair out of order is said once, by its upper
  // bound.
  for (ParameterRow& row : read.rows) {
    ParameterRow alone = row;
    alone.hasUpperLimit = false;
    wxString why;
    if (row.readable && row.kind == RowKind::Real && !CheckNumber(alone, row.real, why)) {
      row.problem = why;
    }
  }
  return read;
}

ModuleParameters ReadProjectParameters(const ProjectTree& tree, TreeItem item)
{
  ModuleParameters read;
  const TreeItem root = tree.GetRoot();
  if (!item.IsOk() || item != root) {
    return read;
  }
  read.project = root;
  read.about = _("Project: its name, shown in the title, and the size of its picture in pixels.");
  const wxString label = tree.GetLabel(root);
  const std::optional<ProjectLabelValue> project = ReadProjectLabelValue(label).value;
  if (!project) {
    return read;
  }
  const wxString width = IntText(static_cast<int>(project->width));
  const wxString height = IntText(static_cast<int>(project->height));
  // Both sides as the label reader takes them, below what the size holds.
  static const ParamSpec kSide = {ParamKind::Int, "", nullptr, 0, INT_MAX - 1, ""};
  ParameterRow name;
  name.item = root;
  name.kind = RowKind::ProjectName;
  name.key = name.name = _("Name");
  name.value = project->name;
  name.labelBefore = "Project ";
  name.labelAfter = " " + width + "x" + height;
  name.help = _("The project's name, shown in the window's title.");
  ParameterRow side = name;
  side.kind = RowKind::ProjectSide;
  side.param = &kSide;
  side.key = side.name = "Width";
  side.name = _("Width");
  side.value = width;
  side.integer = static_cast<int>(project->width);
  side.labelBefore = "Project " + project->name + " ";
  side.labelAfter = "x" + height;
  side.help = wxString::Format(_("The picture's width in pixels, from 0 to %d."), INT_MAX - 1);
  ParameterRow other = side;
  other.key = "Height";
  other.name = _("Height");
  other.value = height;
  other.integer = static_cast<int>(project->height);
  other.labelBefore = "Project " + project->name + " " + width + "x";
  other.labelAfter = wxString();
  other.help = wxString::Format(_("The picture's height in pixels, from 0 to %d."), INT_MAX - 1);
  for (ParameterRow* row : {&name, &side, &other}) {
    row->readable = true;
    row->about = read.about;
    read.rows.push_back(*row);
  }
  return read;
}

ModuleParameters ReadParameters(const ProjectTree& tree, TreeItem item)
{
  ModuleParameters read = ReadModuleParameters(tree, item);
  if (read.module.IsOk()) {
    return read;
  }
  read = ReadRendererParameters(tree, item);
  return read.renderer.IsOk() ? read : ReadProjectParameters(tree, item);
}

wxArrayString QualityNames()
{
  wxArrayString names;
  for (Quality quality : {Quality::Fast, Quality::Standard, Quality::Best}) {
    names.Add(QualityText(quality));
  }
  return names;
}

wxString FormatReal(double value, bool decimalComma)
{
  return NumberFormat::FromComma(decimalComma).Real(value);
}

bool CheckNumber(const ParameterRow& row, double value, wxString& why)
{
  if ((row.kind == RowKind::Int || row.kind == RowKind::ProjectSide) &&
      (value < row.param->lower || value > row.param->upper)) {
    why = wxString::Format(_("The value must lie between %d and %d."), row.param->lower, row.param->upper);
    return false;
  }
  if (row.finiteOnly && !std::isfinite(value)) {
    why = _("The value must be a finite number.");
    return false;
  }
  if (row.hasLowerLimit && !(row.lowerInclusive ? value >= row.lowerLimit : value > row.lowerLimit)) {
    why = wxString::Format(row.lowerInclusive ? _("The value must not lie below %s.") : _("The value must lie above %s."),
                           NumberFormat::Point().Real(row.lowerLimit));
    return false;
  }
  if (row.hasUpperLimit && !(value < row.upperLimit)) {
    why = wxString::Format(_("The value must lie below %s."), NumberFormat::Point().Real(row.upperLimit));
    return false;
  }
  return true;
}

wxString ParameterLabel(const ParameterRow& row, const wxString& value)
{
  if (row.kind == RowKind::ProjectName || row.kind == RowKind::ProjectSide) {
    return row.labelBefore + value + row.labelAfter;
  }
  return KeyValueLabel(row.key, value);
}

bool CheckTypedValue(const ParameterRow& row, const wxArrayString& sourceChoices, const wxString& text, wxString& why)
{
  // The source names of the modules above, as the graph builder sees them.
  wxArrayString names;
  for (const wxString& choice : sourceChoices) {
    names.Add(choice.AfterFirst(' '));
  }
  ParameterRow read = row;
  if (row.kind == RowKind::ProjectName) {
    read.value = text;
  }
  if (row.kind == RowKind::Source && text == kUnlinkedSource) {
    // Left unlinked: refused by the render, with its own line.
    return true;
  }
  if (!ReadAs(read, ParameterLabel(row, text), names, static_cast<int>(names.size()), why)) {
    return false;
  }
  switch (row.kind) {
  case RowKind::Int:
  case RowKind::ProjectSide:
    return CheckNumber(row, read.integer, why);
  case RowKind::Real:
    return CheckNumber(row, read.real, why);
  default:
    return true;
  }
}

wxString FormatRgba(const RgbaValues& colour)
{
  return wxString::Format("rgba(%i,%i,%i,%i)", static_cast<int>(colour.red), static_cast<int>(colour.green),
                          static_cast<int>(colour.blue), static_cast<int>(colour.alpha));
}

wxString CompleteSourceLabel(const ProjectTree& tree, TreeItem item, const wxString& label, wxString* why)
{
  const TreeItem module = tree.GetParent(item);
  if (!item.IsOk() || ModuleOf(tree, item) != module) {
    return label;
  }
  const ModuleType* type = FindModuleType(tree.GetLabel(module));
  std::size_t position = 0;
  for (TreeItem p = tree.GetFirstChild(module); p.IsOk() && p != item; p = tree.GetNextSibling(p)) {
    ++position;
  }
  if (type == nullptr || position >= static_cast<std::size_t>(type->sourceCount)) {
    return label;
  }
  const wxArrayString names = ModuleNames(tree);
  int count = 0;
  for (TreeItem m = tree.GetFirstChild(ModulesSection(tree)); m.IsOk() && m != module; m = tree.GetNextSibling(m)) {
    ++count;
  }
  // The full form stands; a label alone may read (as module 0) yet mean
  // the nearest module with it.
  const wxString value = ValueOfLabel(label);
  if (value.Find(' ') != wxNOT_FOUND && ReadSourceIndex(label, names, count).ok) {
    return label;
  }
  wxString reason;
  const int found = FindSource(names, count, value, reason);
  if (found < 0) {
    if (why != nullptr) {
      *why = reason;
    }
    return label;
  }
  return KeyValueLabel(KeyOf(label, "SourceModule"), IntText(found) + " " + names[static_cast<size_t>(found)]);
}

std::vector<double> ReadPointValues(const wxString& value)
{
  const ValueRead<std::vector<double>> read = ReadControlPoints(KeyValueLabel("ControlPoints", value), 0);
  return read.ok ? read.value : std::vector<double>();
}

wxString FormatPoints(const std::vector<double>& values, bool decimalComma)
{
  return NumberFormat::FromComma(decimalComma).Points(values);
}

bool CheckPoints(RowKind kind, const std::vector<double>& values, wxString& why)
{
  // The module's rules, in the panel's words.
  const bool curve = kind == RowKind::CurvePoints;
  switch (ControlPointsFault(curve, values)) {
  case PointsFault::None:
    break;
  case PointsFault::OddCount:
    why = _("Each point of a curve needs an input and an output value.");
    return false;
  case PointsFault::TooFew:
    why = curve ? wxString::Format(_("A curve needs at least %d points."), kFewestCurvePoints)
                : wxString::Format(_("A terrace needs at least %d points."), kFewestTerracePoints);
    return false;
  case PointsFault::TooMany:
    why = curve ? wxString::Format(_("A curve takes at most %d points."), kMostControlPoints)
                : wxString::Format(_("A terrace takes at most %d points."), kMostControlPoints);
    return false;
  case PointsFault::NotANumber:
    why = _("Every point needs a number.");
    return false;
  case PointsFault::Repeated:
    why = curve ? _("Two points have the same input value: each input may appear once.")
                : _("Two terraces have the same value: each value may appear once.");
    return false;
  }
  // The table and its plot show finite numbers only (the module itself
  // takes any output and infinite inputs): such a list stays for the grid's
  // text row.
  for (double v : values) {
    if (!std::isfinite(v)) {
      why = _("Every point needs a number.");
      return false;
    }
  }
  return true;
}

} // namespace texmill
