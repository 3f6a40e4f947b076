/*
 * Flattens a project into comparable text, one line per tree item and colour, and aborts the
 * process with a message when a check fails.
 */
#include "fuzz/fuzz_support.h"

#include "project/memory_tree.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace texmill::fuzz
{

std::string Snapshot(const ProjectTree& tree, const ColourListView& colours)
{
  std::string out;
  const TreeItem selection = tree.GetSelection();
  // Null for any other kind of tree, whose blue column then stays "-".
  const auto* memory = dynamic_cast<const MemoryTree*>(&tree);
  // Depth first without recursion: fuzzed trees can be deep.
  std::vector<std::pair<TreeItem, std::size_t>> pending{{tree.GetRoot(), 0}};
  while (!pending.empty()) {
    const auto [item, depth] = pending.back();
    pending.pop_back();
    // Children and siblings are pushed unchecked, so missing ones are dropped here.
    if (!item.IsOk()) {
      continue;
    }
    out += std::to_string(depth) + (tree.IsBold(item) ? " b" : " -") +
           (memory != nullptr && memory->IsBlue(item) ? "u" : "-") + (tree.IsExpanded(item) ? "e" : "-") +
           (item == selection ? "s " : "- ") + tree.GetLabel(item).utf8_string() + "\n";
    // The sibling goes in first so that the child pops first: a root with A (holding C) and B
    // gives depths 0, 1, 2, 1.
    pending.push_back({tree.GetNextSibling(item), depth});
    pending.push_back({tree.GetFirstChild(item), depth + 1});
  }
  out += "colours, selected " + std::to_string(colours.GetSelection()) + "\n";
  for (unsigned i = 0; i < colours.GetCount(); ++i) {
    out += colours.GetString(i).utf8_string() + "\n";
  }
  return out;
}

void Fail(const std::string& what)
{
  std::fprintf(stderr, "\n*** texmill fuzz check failed: %s\n", what.c_str());
  // abort() need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

} // namespace texmill::fuzz
