// module_graph.h: turning the module items of the project tree into a wired
// graph of libnoise modules, up to the selected module.

#ifndef TEXMILL_RENDER_MODULE_GRAPH_H
#define TEXMILL_RENDER_MODULE_GRAPH_H

#include "project/module_types.h"
#include "project/project_tree.h"
#include "render/value_readers.h"

#include <libnoise/noise.h>

#include <memory>
#include <vector>

namespace texmill
{

/// Most control points a Curve or Terrace takes: libnoise inserts each
/// point by copying all before it, so far longer lists would take minutes;
/// real ones hold a few dozen.
constexpr int kMaxControlPoints = 1024;

/// The modules of one render, in the order they were built; owns them.
class ModuleGraph
{
public:
  /// The module that the map builder samples: the last one built, or null.
  const noise::module::Module* GetTarget() const;
  std::size_t GetModuleCount() const { return m_modules.size(); }
  noise::module::Module* GetModule(std::size_t index) const { return m_modules[index].get(); }
  void Append(std::unique_ptr<noise::module::Module> module) { m_modules.push_back(std::move(module)); }
  /// Releases the modules and forgets the fault.
  void Clear();

  /// After NotGenerator or ModuleFailed: the item at fault, a parameter
  /// item or a module item.
  TreeItem GetFault() const { return m_fault; }
  void SetFault(TreeItem item) { m_fault = item; }

private:
  std::vector<std::unique_ptr<noise::module::Module>> m_modules;
  TreeItem m_fault;
};

enum class GraphResult
{
  Built,        ///< graph ready; its target is the module to render
  Empty,        ///< the Modules section has no items: end quietly
  NotGenerator, ///< first module was not a generator
  ModuleFailed  ///< a module's settings or sources failed
};

/// Builds the graph from the root's first child up to the selected module
/// (the module holding a selected parameter item), or to the last one.
/// Fills moduleNames with the label of every module item visited. On
/// NotGenerator and ModuleFailed the status line says why, the graph is
/// empty and names the item at fault; the tree is left as it was.
GraphResult BuildModuleGraph(ProjectTree& tree, ValueReaders& readers, wxArrayString& moduleNames,
                             ModuleGraph& graph);

/// Whether the graph builder binds this type to the noise library: every
/// type of the table, as the compiler checks.
bool CanBuild(const ModuleType& type);

/// Takes the fault marks of the last render off the Modules section.
void ClearFaultMarks(ProjectTree& tree);

/// Marks the item at fault in red, selects it and scrolls it into view.
void ShowFault(ProjectTree& tree, TreeItem item);

} // namespace texmill

#endif
