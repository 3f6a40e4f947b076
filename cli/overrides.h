// overrides.h: parameters of a project changed for one render only.

#ifndef TEXMILL_CLI_OVERRIDES_H
#define TEXMILL_CLI_OVERRIDES_H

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

/// Changes the project's module items: first each override in turn, each
/// value checked by the reader of its parameter, then offset added to every
/// Seed item. Returns the line that says what was refused (an unknown
/// module or key, a value its reader refuses, a seed pushed out of its
/// range), or an empty text when everything was changed. The tree may be
/// changed in part when a line is returned.
std::string ApplyOverrides(ProjectTree& tree, const std::vector<ParamOverride>& overrides, long long seedOffset);

} // namespace texmill

#endif
