// parameter_values.h: the parameter items of a module as typed values, and
// the labels that changing them writes. No widgets: the parameter panel
// shows these rows and hands back the values the user entered.

#ifndef TEXMILL_APP_PARAMETER_VALUES_H
#define TEXMILL_APP_PARAMETER_VALUES_H

#include "project/module_types.h"
#include "project/project_tree.h"
#include "render/colour_list.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace texmill
{

/// What a row holds: a module parameter of its kind (an upper bound is a
/// real with a lower limit), the light's colour, or the project's name or
/// a side of its picture (read from and written to the root's label). The
/// model's ValueKind has no project rows (the root's label is one text).
enum class RowKind
{
  ProjectName,
  ProjectSide,
  Source,
  Real,
  Int,
  Quality,
  Bool,
  CurvePoints,
  TerracePoints,
  Colour
};

/// One parameter item of a module, or one item of the Renderer section,
/// read as its kind says.
struct ParameterRow
{
  TreeItem item;
  RowKind kind = RowKind::Real;
  /// A module's parameter: its entry of the module-type table; null for
  /// the Renderer section's items.
  const ParamSpec* param = nullptr;
  wxString key;   ///< the label's key (before the first "="), else the table's
  wxString name;  ///< what the panel calls the row: the key, or a source's role
  wxString value; ///< the label's text after the first "="; the project's name
  /// Project rows: the root's label before and after the row's value.
  wxString labelBefore;
  wxString labelAfter;
  bool readable = false;
  /// When not readable: the reader's line that says what is wrong; when
  /// readable, what is wrong with the value all the same (a limit).
  wxString problem;
  double real = 0.0; ///< Real
  int integer = 0;   ///< Int; Quality as 0, 1, 2; Source as the module's index, -1 unlinked
  bool boolean = false;
  RgbaValues colour; ///< Colour
  /// Real: the limits a value must keep, from the value of another item (a
  /// module's lower bound, a surface's other bound) or from the renderer.
  bool hasLowerLimit = false;
  double lowerLimit = 0.0;
  bool lowerInclusive = false; ///< the lower limit itself allowed
  bool hasUpperLimit = false;
  double upperLimit = 0.0;
  /// A value that is not finite is refused (a surface's bounds).
  bool finiteOnly = false;
  /// What the item does and the values it takes.
  wxString help;
  /// The line about what holds the item: "Perlin: ..." or "Renderer: ...".
  wxString about;
  /// The group of rows it is shown in; empty for the first rows.
  wxString group;
};

/// What the panel shows: a module's rows, or the Renderer section's.
struct ModuleParameters
{
  TreeItem module; ///< null when the item belongs to no module
  /// The Renderer section, when its rows show.
  TreeItem renderer;
  /// The root, when the project's rows show.
  TreeItem project;
  const ModuleType* type = nullptr;
  int index = 0; ///< the module's position among the modules
  std::vector<ParameterRow> rows;
  /// "index label" of every module above this one, for its source links.
  wxArrayString sourceChoices;
  /// What the module's type does, or what the Renderer section holds.
  wxString about;
};

/// The module item of item: item itself, or the module of a parameter item;
/// a null handle for the root, the sections and the renderer's items.
TreeItem ModuleOf(const ProjectTree& tree, TreeItem item);

/// The rows of item's module; module is null when item has none or its
/// type is unknown.
ModuleParameters ReadModuleParameters(const ProjectTree& tree, TreeItem item);

/// The Renderer section when item is the section or one of its items, at
/// any depth; a null handle otherwise.
TreeItem RendererSectionOf(const ProjectTree& tree, TreeItem item);

/// The rows of the Renderer section: the light's items, then each
/// surface's bounds (the Seamless item is the check box's); renderer is
/// null when item lies outside the section.
ModuleParameters ReadRendererParameters(const ProjectTree& tree, TreeItem item);

/// The project's rows when item is the root: Name, Width and Height, each
/// written back into the root's label; none when the label cannot be read.
ModuleParameters ReadProjectParameters(const ProjectTree& tree, TreeItem item);

/// The rows of item's module, of the Renderer section, or of the project.
ModuleParameters ReadParameters(const ProjectTree& tree, TreeItem item);

/// The three Quality values, in reading order.
wxArrayString QualityNames();

/// A real number as the program writes it: NumberFormat::Real.
wxString FormatReal(double value, bool decimalComma);

/// Whether a number may be written to the row; when not, why, with the
/// range: an integer within its bounds, a real within its limits.
bool CheckNumber(const ParameterRow& row, double value, wxString& why);

/// The label that writes value (already in the program's format) with the
/// row's key: "Frequency=2.5"; for a project row the root's label with it:
/// "Project Default 640x512".
wxString ParameterLabel(const ParameterRow& row, const wxString& value);

/// Reads a typed text as the row's kind would: true when the reader takes
/// it and the number lies within the row's range; otherwise why says what
/// is wrong. sourceChoices as ReadModuleParameters lists them.
bool CheckTypedValue(const ParameterRow& row, const wxArrayString& sourceChoices, const wxString& text, wxString& why);

/// The numbers of a list of control points (either separator), read by
/// ReadControlPoints; none when it fails.
std::vector<double> ReadPointValues(const wxString& value);
/// A list of control points as the program writes it: NumberFormat::Points.
wxString FormatPoints(const std::vector<double>& values, bool decimalComma);
/// Whether the values make points the module takes (ControlPointsFault, the
/// rules the model and the render keep) and the table can show (finite
/// numbers); why says what is wrong in the panel's words.
bool CheckPoints(RowKind kind, const std::vector<double>& values, wxString& why);

/// An rgba colour text as the colour list's commands write it:
/// "rgba(255,128,0,255)".
wxString FormatRgba(const RgbaValues& colour);

/// A source link typed as an index alone ("SourceModule=3") or a label
/// alone ("SourceModule=Voronoi": the nearest module above with that label)
/// completed to the "index label" form the render reads. label is the text
/// typed for item; returns it completed, or unchanged when item is no
/// source link, when it reads already, or when it matches no module above;
/// in the last case why says so.
wxString CompleteSourceLabel(const ProjectTree& tree, TreeItem item, const wxString& label, wxString* why = nullptr);

} // namespace texmill

#endif
