// overrides.h: parameters of a project changed for one render only.

#ifndef TEXMILL_CLI_OVERRIDES_H
#define TEXMILL_CLI_OVERRIDES_H

#include "project/colour_list_view.h"
#include "project/module_types.h"
#include "project/project_tree.h"

#include <string>
#include <vector>

namespace texmill
{

/// --set MODULE.KEY=VALUE: MODULE a module item's label (the first one that
/// has it) or its index from 0, KEY one of its parameter items.
struct ParamOverride
{
  std::string module;
  std::string key;
  std::string value;
};

/// Reads "MODULE.KEY=VALUE": the key is what follows the last "." before
/// the first "="; false unless all three parts are there.
bool ReadParamOverride(const std::string& text, ParamOverride& out);

/// The strict reading of a value given for a parameter of this kind, as
/// overrides are read whatever the settings file's readers accept: the
/// whole text one number of the parameter's kind (a whole number within the
/// parameter's bounds for an integer; for a real or each point of a list,
/// '.' or ',' as decimal separator), finite. Returns the reason a value is
/// refused ("\"nan\" is not a finite number."), or an empty text. Kinds
/// that are no numbers (sources, quality, yes or no) are left to their
/// readers.
std::string StrictValueRefusal(const ParamSpec& param, const std::string& value);

/// Changes the project's module items: first each override in turn, each
/// value read strictly (StrictValueRefusal) and then checked by the reader
/// of its parameter, then offset added to every
/// Seed item. Returns the line that says what was refused (an unknown
/// module or key, a value its reader refuses, a seed pushed out of its
/// range), or an empty text when everything was changed. The tree may be
/// changed in part when a line is returned.
std::string ApplyOverrides(ProjectTree& tree, const std::vector<ParamOverride>& overrides, long long seedOffset);

/// The first value of the project that is a number but not a finite one
/// (a parameter item, a renderer setting, a point of a list or a colour
/// entry's position), as a line naming it; an empty text when there is
/// none. For --strict, which stops on values the readers would take.
std::string NonFiniteValueLine(ProjectTree& tree, const ColourListView& colours);

} // namespace texmill

#endif
