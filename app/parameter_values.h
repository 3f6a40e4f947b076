// parameter_values.h: the parameter items of a module as typed values, and
// the labels that changing them writes. No widgets: the parameter panel
// shows these rows and hands back the values the user entered.

#ifndef TEXMILL_APP_PARAMETER_VALUES_H
#define TEXMILL_APP_PARAMETER_VALUES_H

#include "project/module_types.h"
#include "project/project_tree.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace texmill
{

/// One parameter item of a module, read as its kind says.
struct ParameterRow
{
  TreeItem item;
  const ParamSpec* param = nullptr;
  wxString key;   ///< the label's key (before the first "="), else the table's
  wxString value; ///< the label's text after the first "="
  bool readable = false;
  /// When not readable: the reader's line that says what is wrong.
  wxString problem;
  double real = 0.0; ///< Real, UpperBound
  int integer = 0;   ///< Int; Quality as 0, 1, 2; Source as the module's index
  bool boolean = false;
  /// UpperBound: the real read just before it, which it must lie above.
  bool hasLowerLimit = false;
  double lowerLimit = 0.0;
};

/// What the panel shows: the module, its type and its rows.
struct ModuleParameters
{
  TreeItem module; ///< null when the item belongs to no module
  const ModuleType* type = nullptr;
  int index = 0; ///< the module's position among the modules
  std::vector<ParameterRow> rows;
  /// "index label" of every module above this one, for its source links.
  wxArrayString sourceChoices;
};

/// The module item of item: item itself, or the module of a parameter item;
/// a null handle for the root, the sections and the renderer's items.
TreeItem ModuleOf(const ProjectTree& tree, TreeItem item);

/// The rows of item's module; module is null when item has none or its
/// type is unknown.
ModuleParameters ReadModuleParameters(const ProjectTree& tree, TreeItem item);

/// The three Quality values, in reading order.
wxArrayString QualityNames();

/// A real number as the program writes it: shortest text that reads back
/// the same, with a decimal part ("2.0"), the decimal comma when asked.
wxString FormatReal(double value, bool decimalComma);

/// Whether a number may be written to the row; when not, why, with the
/// range: an integer within its bounds, an upper bound above the lower.
bool CheckNumber(const ParameterRow& row, double value, wxString& why);

/// The label that writes value (already in the program's format) with the
/// row's key: "Frequency=2.5".
wxString ParameterLabel(const ParameterRow& row, const wxString& value);

/// Reads a typed text as the row's kind would: true when the reader takes
/// it and the number lies within the row's range; otherwise why says what
/// is wrong. sourceChoices as ReadModuleParameters lists them.
bool CheckTypedValue(const ParameterRow& row, const wxArrayString& sourceChoices, const wxString& text, wxString& why);

/// A source link typed as an index alone ("SourceModule=3") or a label
/// alone ("SourceModule=Voronoi": the nearest module above with that label)
/// completed to the "index label" form the render reads. label is the text
/// typed for item; returns it completed, or unchanged when item is no
/// source link, when it reads already, or when it matches no module above;
/// in the last case why says so.
wxString CompleteSourceLabel(const ProjectTree& tree, TreeItem item, const wxString& label, wxString* why = nullptr);

} // namespace texmill

#endif
