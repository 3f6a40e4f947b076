// module_graph.h: turning the modules of a project snapshot into a wired
// graph of libnoise modules, up to the module rendered; and the same for
// the project tree, through a snapshot of it.

#ifndef TEXMILL_RENDER_MODULE_GRAPH_H
#define TEXMILL_RENDER_MODULE_GRAPH_H

#include "project/colour_list_view.h"
#include "project/module_types.h"
#include "project/project_tree.h"
#include "project/render_surface.h"
#include "render/value_readers.h"

#include <libnoise/noise.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace texmill
{

// Declared here rather than included: project.h's names (its Module above
// all) would meet libnoise's in code that uses both namespaces.
class Project;
/// A module's identity in a Project, as project.h names it.
using ModuleId = std::uint64_t;

/// A place in a Project's modules: a module, and one of its parameters or
/// -1 for the module itself; module 0 names none.
struct ModulePlace
{
  ModuleId module = 0;
  int parameter = -1;
};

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

  /// After NotGenerator or ModuleFailed: the module at fault, and its
  /// parameter at fault or -1 for the module itself.
  const ModulePlace& GetFaultPlace() const { return m_faultPlace; }
  void SetFaultPlace(const ModulePlace& place) { m_faultPlace = place; }
  /// The same as an item of the tree, for a graph built from a tree.
  TreeItem GetFault() const { return m_fault; }
  void SetFault(TreeItem item) { m_fault = item; }

private:
  std::vector<std::unique_ptr<noise::module::Module>> m_modules;
  ModulePlace m_faultPlace;
  TreeItem m_fault;
};

enum class GraphResult
{
  Built,        ///< graph ready; its target is the module to render
  Empty,        ///< the Modules section has no items: end quietly
  NotGenerator, ///< first module was not a generator
  ModuleFailed  ///< a module's settings or sources failed
};

/// Builds the graph from the project's first module up to target, or to
/// the last one (kNoModule, or a module the project does not have), from
/// the values the project read; a value it could not read is read from its
/// text, so that the readers show their lines. Fills moduleNames with the
/// label of every module visited. On NotGenerator and ModuleFailed the
/// status line says why, the graph is empty and names the place at fault.
GraphResult BuildModuleGraph(const Project& project, ModuleId target, ValueReaders& readers,
                             wxArrayString& moduleNames, ModuleGraph& graph);

/// The same for the tree as it is now, up to the selected module (the
/// module holding a selected parameter item): through a snapshot of it,
/// the fault named as the tree's item too. The tree is left as it was.
GraphResult BuildModuleGraph(ProjectTree& tree, ValueReaders& readers, wxArrayString& moduleNames,
                             ModuleGraph& graph);

/// The project the tree, the colour list and the surface choices hold now.
Project SnapshotOfTree(const ProjectTree& tree, const ColourListView& colours, RenderSurface surface,
                       bool seamless);

/// The module of the project (a snapshot of the tree) that the tree's
/// selection stands for: the selected module item, or the module of a
/// selected parameter item; kNoModule otherwise.
ModuleId SelectedModule(const ProjectTree& tree, const Project& project);

/// The tree's item at a place of the project (a snapshot of the tree).
TreeItem TreeItemOf(const ProjectTree& tree, const Project& project, const ModulePlace& place);

/// Whether the graph builder binds this type to the noise library: every
/// type of the table, as the compiler checks.
bool CanBuild(const ModuleType& type);

/// Takes the fault marks of the last render off the Modules section.
void ClearFaultMarks(ProjectTree& tree);

/// Marks the item at fault in red, selects it and scrolls it into view.
void ShowFault(ProjectTree& tree, TreeItem item);

} // namespace texmill

#endif
