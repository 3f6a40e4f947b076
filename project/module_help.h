// module_help.h: the one-line help texts of the module-type table's
// entries: what each type does, and what each parameter does and the values
// it takes.

#ifndef TEXMILL_PROJECT_MODULE_HELP_H
#define TEXMILL_PROJECT_MODULE_HELP_H

#include "project/module_types.h"

#include <wx/string.h>

namespace texmill
{

/// What a module of the type does; empty for an unknown name.
wxString ModuleTypeHelp(const wxString& typeName);

/// What the parameter does and the values it takes, e.g. "Number of octaves
/// added together. An integer from 1 to 30."
wxString ParameterHelp(const ModuleType& type, const ParamSpec& param);

} // namespace texmill

#endif
