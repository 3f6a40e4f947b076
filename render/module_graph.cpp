#include "render/module_graph.h"

#include "project/catalogue.h"
#include "project/memory_tree.h"
#include "project/project_bridge.h"
#include "project/status_sink.h"
#include "render/module_binding.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace texmill
{

void ModuleGraph::Clear()
{
  m_modules.clear();
  m_fault = TreeItem();
  m_faultPlace = ModulePlace();
}

const noise::module::Module* ModuleGraph::GetTarget() const
{
  // Empty slots stand for module items whose label names no type.
  for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
    if (*it) {
      return it->get();
    }
  }
  return nullptr;
}

namespace
{

// Reads the parameters of one module of the snapshot strictly in order, as
// its type's table entry lists them. A parameter the model read takes its
// typed value; one it could not read (or that is not there, which reads as
// an empty label) is read again from its text by the readers, which show
// its lines as they always have. Remembers the parameter at fault for the
// last failure, the one whose line the status bar keeps.
class ModuleReader
{
public:
  ModuleReader(const Project& project, std::size_t index, ValueReaders& readers, const wxArrayString& names,
               const ModuleGraph& graph)
      : m_project(project), m_module(project.GetModule(index)), m_index(index), m_type(*m_module.type),
        m_readers(readers), m_names(names), m_graph(graph)
  {
  }

  /// Reads the next parameter as param says; false when it failed.
  bool Read(const ParamSpec& param, ParamValue& value)
  {
    const ProjectItem* item = NextItem();
    const wxString label = item != nullptr ? item->text : wxString();
    switch (param.kind) {
    case ParamKind::Source:
      value.source = Source(item, label);
      return value.source != nullptr;
    case ParamKind::Real:
      m_lowerLabel = label;
      m_lowerOk = Typed(item, value.real) || Take(m_readers.ParseDouble(label), value.real);
      return m_lowerOk;
    case ParamKind::Int:
      return Typed(item, value.integer) ||
             Take(m_readers.ParseBoundedInt(label, param.lower, param.upper), value.integer);
    case ParamKind::Quality:
      if (const Quality* quality = TypedValue<Quality>(item)) {
        value.integer = static_cast<int>(*quality);
        return true;
      }
      return Take(m_readers.ParseQuality(label), value.integer);
    case ParamKind::Bool:
      return Typed(item, value.flag) || Take(m_readers.ParseBool(label), value.flag);
    case ParamKind::UpperBound:
      value.lower = value.real;
      return (Typed(item, value.real) || Take(m_readers.ParseDouble(label), value.real)) && m_lowerOk &&
             Ordered(value.lower, value.real, label);
    case ParamKind::CurvePoints:
      // The model keeps the points' rules: a list it could read but that
      // breaks one is read again here, and the check says which.
      return Typed(item, value.points) ||
             (Take(m_readers.ParseControlPoints(label, param.lower), value.points) && CurvePointsValid(value.points));
    case ParamKind::TerracePoints:
      return Typed(item, value.points) || (Take(m_readers.ParseControlPoints(label, param.lower), value.points) &&
                                           TerracePointsValid(value.points));
    }
    return false;
  }

  /// The place of the last failure, or no module while nothing failed: the
  /// parameter, or the module itself (parameter -1) when the failure is the
  /// module's (a source, bounds out of order, a missing parameter item).
  const ModulePlace& GetFault() const { return m_fault; }

private:
  const ProjectItem* NextItem()
  {
    m_current = m_next++;
    return m_current < m_module.ParameterCount() ? &m_module.Parameter(m_current) : nullptr;
  }

  /// The value the model read, or null when it could not read it (or the
  /// item is missing): the readers then read its text again, which shows
  /// their lines exactly as a failed reading always has.
  template <class T>
  static const T* TypedValue(const ProjectItem* item)
  {
    return item != nullptr && item->readable ? item->Get<T>() : nullptr;
  }

  template <class T>
  static bool Typed(const ProjectItem* item, T& value)
  {
    const T* read = TypedValue<T>(item);
    if (read != nullptr) {
      value = *read;
    }
    return read != nullptr;
  }

  /// The value read into its field, the item read last blamed when it failed.
  template <class T>
  bool Take(Reading<T>&& reading, T& value)
  {
    value = std::move(reading.value);
    if (!reading.ok) {
      Blame(m_current);
    }
    return reading.ok;
  }

  /// The module a source names, or null when the line failed. A source
  /// that cannot be found is the module's fault rather than its line's.
  const noise::module::Module* Source(const ProjectItem* item, const wxString& label)
  {
    const std::size_t source = m_sources++;
    if (IsUnlinkedSource(label)) {
      // The module it read was deleted: say which module and which of its
      // sources, and point at the line to mend.
      const wxString module = wxString::Format("%zu ", m_index) + m_module.Label();
      Show(wxString::Format(_("Bad source module setting. %s: %s lost its link when the module it read was "
                              "deleted. Choose a module for it."),
                            module, SourceName(m_type, source)));
      Blame(m_current);
      return nullptr;
    }
    const SourceLink* link = TypedValue<SourceLink>(item);
    std::optional<std::size_t> index;
    if (link != nullptr) {
      index = m_project.IndexOf(link->module);
    }
    if (!index || *index >= m_index) {
      // Read again for its line: the link names no module above this one.
      const int slots = static_cast<int>(m_graph.GetModuleCount());
      const Reading<int> reading = m_readers.ParseSourceModule(label, m_names, slots);
      if (!reading.ok) {
        m_fault = ModulePlace{m_module.id, -1};
        return nullptr;
      }
      index = static_cast<std::size_t>(reading.value);
    }
    const noise::module::Module* module = m_graph.GetModule(*index);
    if (module == nullptr) {
      // The name matches a module item that built nothing.
      Show(_("Bad module parameter. Failed to parse source module from ") + Quoted(ValueReaders::ValueOf(label)) +
           ".");
      m_fault = ModulePlace{m_module.id, -1};
    }
    return module;
  }

  /// Bounds out of order are the module's fault: neither value is wrong
  /// alone. libnoise asserts lower < upper; written so that NaN fails too.
  bool Ordered(double lower, double upper, const wxString& upperLabel)
  {
    if (lower < upper) {
      return true;
    }
    Show(wxString::Format(_("Bad module parameter. Lower bound \"%s\" is not below upper bound \"%s\"."),
                          ValueReaders::ValueOf(m_lowerLabel), ValueReaders::ValueOf(upperLabel)));
    m_fault = ModulePlace{m_module.id, -1};
    return false;
  }

  bool CurvePointsValid(const std::vector<double>& values)
  {
    // A lone last value would silently shift nothing but hide a typo: refuse.
    if (values.size() % 2 != 0) {
      return Fail(_("Bad module parameter. The control point array requires an even number of values."));
    }
    if (values.size() < 2 * static_cast<std::size_t>(kFewestCurvePoints)) {
      return Fail(wxString::Format(_("Bad module parameter. The curve requires at least %d control points (%d "
                                     "values)."),
                                   kFewestCurvePoints, 2 * kFewestCurvePoints));
    }
    if (values.size() > 2 * static_cast<std::size_t>(kMaxControlPoints)) {
      return Fail(wxString::Format(_("Bad module parameter. The curve takes at most %d control points (%d values)."),
                                   kMaxControlPoints, 2 * kMaxControlPoints));
    }
    return DistinctNumbers(values, 2, _("Bad module parameter. A control point input value is not a number."),
                           _("Bad module parameter. The control point input values must differ."));
  }

  bool TerracePointsValid(const std::vector<double>& values)
  {
    if (values.size() > static_cast<std::size_t>(kMaxControlPoints)) {
      return Fail(
          wxString::Format(_("Bad module parameter. The terrace takes at most %d control points."), kMaxControlPoints));
    }
    return DistinctNumbers(values, 1, _("Bad module parameter. A control point value is not a number."),
                           _("Bad module parameter. The control point values must differ."));
  }

  /// Every step-th value from the first: numbers, and no two alike.
  bool DistinctNumbers(const std::vector<double>& values, std::size_t step, const wxString& nanMessage,
                       const wxString& repeatMessage)
  {
    if (HasNaN(values, 0, step)) {
      return Fail(nanMessage);
    }
    if (HasRepeats(values, 0, step)) {
      return Fail(repeatMessage);
    }
    return true;
  }

  static bool HasNaN(const std::vector<double>& values, std::size_t start, std::size_t step)
  {
    for (std::size_t i = start; i < values.size(); i += step) {
      if (std::isnan(values[i])) {
        return true;
      }
    }
    return false;
  }

  // The values hold no NaN (checked before), so they sort.
  static bool HasRepeats(const std::vector<double>& values, std::size_t start, std::size_t step)
  {
    // Sorted, equal values stand side by side.
    std::vector<double> sorted;
    sorted.reserve(values.size() / step + 1);
    for (std::size_t i = start; i < values.size(); i += step) {
      sorted.push_back(values[i]);
    }
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
  }

  /// A check on the item read last (control points) failed.
  bool Fail(const wxString& message)
  {
    Show(message);
    Blame(m_current);
    return false;
  }

  /// The line of a failed check: the render stops.
  void Show(const wxString& message)
  {
    m_readers.GetStatus().SetStatusLine(StatusLine{message, StatusLine::RenderStopped});
  }

  void Blame(std::size_t parameter)
  {
    m_fault = ModulePlace{m_module.id, parameter < m_module.ParameterCount() ? static_cast<int>(parameter) : -1};
  }

  const Project& m_project;
  const Module& m_module;
  /// The module's position among the modules.
  std::size_t m_index;
  const ModuleType& m_type;
  /// The sources read so far.
  std::size_t m_sources = 0;
  std::size_t m_next = 0;
  std::size_t m_current = 0;
  ModulePlace m_fault;
  ValueReaders& m_readers;
  const wxArrayString& m_names;
  const ModuleGraph& m_graph;
  // The real read last, for an upper bound that follows it.
  wxString m_lowerLabel;
  bool m_lowerOk = false;
};

// A module whose source was deleted is first now: the lost link is the
// news, not the missing generator.
bool HasUnlinkedSource(const Module& module)
{
  if (module.type == nullptr) {
    return false;
  }
  for (const ProjectItem& line : module.item.children) {
    if (IsUnlinkedSource(line.text)) {
      return true;
    }
  }
  return false;
}

} // namespace

bool CanBuild(const ModuleType& type)
{
  return FindBinding(type) != nullptr;
}

GraphResult BuildModuleGraph(const Project& project, ModuleId target, ValueReaders& readers,
                             wxArrayString& moduleNames, ModuleGraph& graph)
{
  moduleNames.Clear();
  graph.Clear();

  if (project.GetModulesSection() == nullptr || project.GetModuleCount() == 0) {
    return GraphResult::Empty;
  }

  // Nothing is changed here: the user mends the item at fault.
  const Module& first = project.GetModule(0);
  if (!IsFirstModuleType(first.Label()) && !HasUnlinkedSource(first)) {
    readers.GetStatus().SetStatusLine(StatusLine{_("Please add a generator module first."), StatusLine::Bare});
    graph.SetFaultPlace(ModulePlace{first.id, -1});
    return GraphResult::NotGenerator;
  }

  for (std::size_t index = 0; index < project.GetModuleCount(); ++index) {
    const Module& item = project.GetModule(index);
    moduleNames.Add(item.Label());

    // An unknown label keeps an empty slot, so that every later source
    // index, a tree position, still names the same slot as name.
    std::unique_ptr<noise::module::Module> module;
    bool failed = false;
    ModulePlace fault{item.id, -1};
    const ModuleType* type = item.type;
    const ModuleBinding* binding = type != nullptr ? FindBinding(*type) : nullptr;
    if (binding != nullptr) {
      ModuleReader reader(project, index, readers, moduleNames, graph);
      try {
        module = binding->make();
        // A parameter that failed sets nothing.
        ParamValue value;
        for (std::size_t i = 0; i < type->paramCount; ++i) {
          if (reader.Read(type->params[i], value)) {
            binding->setters[i](*module, value);
          }
        }
        if (reader.GetFault().module != kNoModule) {
          fault = reader.GetFault();
          failed = true;
        }
      } catch (const noise::Exception&) {
        // Every limit known to throw is checked before; this is a backstop.
        readers.GetStatus().SetStatusLine(StatusLine{
            _("Bad module parameter. The noise library refused a setting."), StatusLine::RenderStopped});
        failed = true;
      }
    }

    if (failed) {
      module.reset();
      graph.Clear();
      graph.SetFaultPlace(fault);
      return GraphResult::ModuleFailed;
    }
    graph.Append(std::move(module));
    if (item.id == target) {
      break;
    }
  }
  return GraphResult::Built;
}

ModuleId SelectedModule(const ProjectTree& tree, const Project& project)
{
  // A selected parameter item stands for the module that holds it.
  const ItemPath path = PathOf(tree, tree.GetSelection());
  if ((path.size() == 2 || path.size() == 3) && path[0] == 0 && path[1] < project.GetModuleCount()) {
    return project.GetModule(path[1]).id;
  }
  return kNoModule;
}

TreeItem TreeItemOf(const ProjectTree& tree, const Project& project, const ModulePlace& place)
{
  if (place.module == kNoModule) {
    return TreeItem();
  }
  return ItemAt(tree, project.PathOf(place.module, place.parameter));
}

Project SnapshotOfTree(const ProjectTree& tree, const ColourListView& colours, RenderSurface surface,
                       bool seamless)
{
  MemorySurfaceSettings settings;
  settings.SetSurface(surface);
  settings.SetSeamless(seamless);
  return ProjectFromTree(tree, colours, settings);
}

GraphResult BuildModuleGraph(ProjectTree& tree, ValueReaders& readers, wxArrayString& moduleNames,
                             ModuleGraph& graph)
{
  const MemoryColourList noColours;
  const Project project = SnapshotOfTree(tree, noColours, RenderSurface::Plane, false);
  const GraphResult result = BuildModuleGraph(project, SelectedModule(tree, project), readers, moduleNames, graph);
  if (result == GraphResult::NotGenerator || result == GraphResult::ModuleFailed) {
    graph.SetFault(TreeItemOf(tree, project, graph.GetFaultPlace()));
  }
  return result;
}

} // namespace texmill

namespace texmill
{

void ClearFaultMarks(ProjectTree& tree)
{
  // Faults lie in the Modules section, at most two levels down.
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  for (TreeItem module = tree.GetFirstChild(section); module.IsOk(); module = tree.GetNextSibling(module)) {
    if (tree.IsRed(module)) {
      tree.SetRed(module, false);
    }
    for (TreeItem param = tree.GetFirstChild(module); param.IsOk(); param = tree.GetNextSibling(param)) {
      if (tree.IsRed(param)) {
        tree.SetRed(param, false);
      }
    }
  }
}

void ShowFault(ProjectTree& tree, TreeItem item)
{
  if (!item.IsOk()) {
    return;
  }
  tree.SetRed(item, true);
  tree.Expand(tree.GetParent(item));
  tree.SelectItem(item);
  tree.ScrollTo(item);
}

} // namespace texmill
