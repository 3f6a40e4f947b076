// fuzz_support.h: what the fuzz targets share.

#ifndef TEXMILL_FUZZ_FUZZ_SUPPORT_H
#define TEXMILL_FUZZ_FUZZ_SUPPORT_H

#include "project/colour_list_view.h"
#include "project/project_tree.h"

#include <string>

namespace texmill::fuzz
{

/// Everything a user can see of a project: every item with its depth,
/// label, bold, blue and expanded state, the selection, and the colour
/// entries; equal texts mean equal projects.
std::string Snapshot(const ProjectTree& tree, const ColourListView& colours);

/// Reports a broken expectation and aborts, which the fuzzer records as a
/// finding together with its input.
[[noreturn]] void Fail(const std::string& what);

inline void Check(bool condition, const std::string& what)
{
  if (!condition) {
    Fail(what);
  }
}

} // namespace texmill::fuzz

#endif
