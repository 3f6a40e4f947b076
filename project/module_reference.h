// module_reference.h: the module reference's entries, made from the
// module-type table and its help texts: every offered type, then each of
// its parameters with what it does, the values it takes and its default.

#ifndef TEXMILL_PROJECT_MODULE_REFERENCE_H
#define TEXMILL_PROJECT_MODULE_REFERENCE_H

#include "project/project_tree.h"

#include <wx/string.h>

#include <cstddef>
#include <vector>

namespace texmill
{

struct ReferenceEntry
{
  wxString typeName;
  /// The parameter's key; empty for the type's own entry.
  wxString key;
  /// The parameter's place among the type's parameters (0 for the type).
  std::size_t param = 0;
  /// What the type or parameter does (and the values a parameter takes).
  wxString text;
  /// The parameter's default in the build's number format; empty for the
  /// type and for sources.
  wxString defaultValue;
};

/// Types in the type list's order, each followed by its parameters.
std::vector<ReferenceEntry> ModuleReferenceEntries(bool decimalComma);

/// The entry that belongs to the tree's selection: a module item's type, a
/// parameter item's parameter (by its place in the module, else by its
/// key), or the type of the module that holds a parameter of no known key.
/// Returns entries.size() when the selection names no module type.
std::size_t ReferenceEntryFor(const std::vector<ReferenceEntry>& entries, const ProjectTree& tree,
                              TreeItem selection);

} // namespace texmill

#endif
