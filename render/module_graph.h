// module_graph.h: turning the module items of the project tree into a wired
// graph of libnoise modules, up to the selected module.

#ifndef TEXMILL_RENDER_MODULE_GRAPH_H
#define TEXMILL_RENDER_MODULE_GRAPH_H

#include "project/project_tree.h"
#include "render/value_readers.h"

#include <libnoise/noise.h>

#include <memory>
#include <vector>

namespace texmill
{

/// The modules of one render, in the order they were built; owns them.
class ModuleGraph
{
public:
  /// The module that the map builder samples: the last one built, or null.
  const noise::module::Module* GetTarget() const;
  std::size_t GetModuleCount() const { return m_modules.size(); }
  noise::module::Module* GetModule(std::size_t index) const { return m_modules[index].get(); }
  void Append(std::unique_ptr<noise::module::Module> module) { m_modules.push_back(std::move(module)); }
  void Clear() { m_modules.clear(); }

private:
  std::vector<std::unique_ptr<noise::module::Module>> m_modules;
};

enum class GraphResult
{
  Built,        ///< graph ready; its target is the module to render
  Empty,        ///< the Modules section has no items: end quietly
  NotGenerator, ///< first module was not a generator; it was deleted
  ModuleFailed  ///< a module's settings failed; it was deleted
};

/// Builds the graph from the root's first child. Fills moduleNames with the
/// label of every module item visited. On NotGenerator and ModuleFailed the
/// offending item is gone from the tree, the status line says why and the
/// graph is empty.
GraphResult BuildModuleGraph(ProjectTree& tree, ValueReaders& readers, wxArrayString& moduleNames,
                             ModuleGraph& graph);

} // namespace texmill

#endif
