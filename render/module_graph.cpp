#include "render/module_graph.h"

#include "project/catalogue.h"
#include "project/status_sink.h"
#include "render/module_binding.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace texmill
{

using noise::module::Module;

void ModuleGraph::Clear()
{
  m_modules.clear();
  m_fault = TreeItem();
}

const Module* ModuleGraph::GetTarget() const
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

// Reads the parameter items of one module item strictly in order, as its
// type's table entry lists them; a child that is not there reads as an
// empty label. Remembers the item at fault for the last failure, the one
// whose line the status bar keeps.
class ModuleReader
{
public:
  ModuleReader(ProjectTree& tree, TreeItem item, const ModuleType& type, ValueReaders& readers,
               const wxArrayString& names, const ModuleGraph& graph)
      : m_tree(tree), m_module(item), m_type(type), m_next(tree.GetFirstChild(item)), m_readers(readers),
        m_names(names), m_graph(graph)
  {
  }

  /// Reads the next item as param says; false when it failed.
  bool Read(const ParamSpec& param, ParamValue& value)
  {
    const wxString label = NextLabel();
    switch (param.kind) {
    case ParamKind::Source:
      value.source = Source(label);
      return value.source != nullptr;
    case ParamKind::Real:
      m_lowerLabel = label;
      m_lowerOk = Take(m_readers.ParseDouble(label), value.real);
      return m_lowerOk;
    case ParamKind::Int:
      return Take(m_readers.ParseBoundedInt(label, param.lower, param.upper), value.integer);
    case ParamKind::Quality:
      return Take(m_readers.ParseQuality(label), value.integer);
    case ParamKind::Bool:
      return Take(m_readers.ParseBool(label), value.flag);
    case ParamKind::UpperBound:
      value.lower = value.real;
      return Take(m_readers.ParseDouble(label), value.real) && m_lowerOk && Ordered(value.lower, value.real, label);
    case ParamKind::CurvePoints:
      return Take(m_readers.ParseControlPoints(label, param.lower), value.points) && CurvePointsValid(value.points);
    case ParamKind::TerracePoints:
      return Take(m_readers.ParseControlPoints(label, param.lower), value.points) &&
             TerracePointsValid(value.points);
    }
    return false;
  }

  /// The item of the last failure, or none while nothing failed: the
  /// parameter item, or the module item when the failure is the module's
  /// (a source, bounds out of order, a missing parameter item).
  TreeItem GetFault() const { return m_fault; }

private:
  wxString NextLabel()
  {
    m_current = m_next;
    if (!m_next.IsOk()) {
      return wxString();
    }
    const wxString label = m_tree.GetLabel(m_next);
    m_next = m_tree.GetNextSibling(m_next);
    return label;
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

  /// The module a source line names, or null when the line failed. A
  /// source that cannot be found is the module's fault rather than its
  /// line's.
  const Module* Source(const wxString& label)
  {
    const std::size_t source = m_sources++;
    if (IsUnlinkedSource(label)) {
      // The module it read was deleted: say which module and which of its
      // sources, and point at the line to mend.
      const wxString module = wxString::Format("%zu ", m_names.size() - 1) + m_tree.GetLabel(m_module);
      Show(wxString::Format(_("Bad source module setting. %s: %s lost its link when the module it read was "
                              "deleted. Choose a module for it."),
                            module, SourceName(m_type, source)));
      Blame(m_current);
      return nullptr;
    }
    const int slots = static_cast<int>(m_graph.GetModuleCount());
    const Reading<int> index = m_readers.ParseSourceModule(label, m_names, slots);
    if (!index.ok) {
      m_fault = m_module;
      return nullptr;
    }
    const Module* module = m_graph.GetModule(static_cast<std::size_t>(index.value));
    if (module == nullptr) {
      // The name matches a module item that built nothing.
      Show(_("Bad module parameter. Failed to parse source module from ") + Quoted(ValueReaders::ValueOf(label)) +
           ".");
      m_fault = m_module;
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
    m_fault = m_module;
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

  void Blame(TreeItem item) { m_fault = item.IsOk() ? item : m_module; }

  ProjectTree& m_tree;
  TreeItem m_module;
  const ModuleType& m_type;
  /// The sources read so far.
  std::size_t m_sources = 0;
  TreeItem m_next;
  TreeItem m_current;
  TreeItem m_fault;
  ValueReaders& m_readers;
  const wxArrayString& m_names;
  const ModuleGraph& m_graph;
  // The real read last, for an upper bound that follows it.
  wxString m_lowerLabel;
  bool m_lowerOk = false;
};

// A module whose source was deleted is first now: the lost link is the
// news, not the missing generator.
bool HasUnlinkedSource(const ProjectTree& tree, TreeItem module)
{
  if (FindModuleType(tree.GetLabel(module)) == nullptr) {
    return false;
  }
  for (TreeItem line = tree.GetFirstChild(module); line.IsOk(); line = tree.GetNextSibling(line)) {
    if (IsUnlinkedSource(tree.GetLabel(line))) {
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

GraphResult BuildModuleGraph(ProjectTree& tree, ValueReaders& readers, wxArrayString& moduleNames,
                             ModuleGraph& graph)
{
  moduleNames.Clear();
  graph.Clear();

  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  if (!section.IsOk() || tree.GetChildCount(section, true) == 0) {
    return GraphResult::Empty;
  }

  // Nothing is deleted here: the user mends the item at fault.
  const TreeItem first = tree.GetFirstChild(section);
  if (!IsFirstModuleType(tree.GetLabel(first)) && !HasUnlinkedSource(tree, first)) {
    readers.GetStatus().SetStatusLine(StatusLine{_("Please add a generator module first."), StatusLine::Bare});
    graph.SetFault(first);
    return GraphResult::NotGenerator;
  }

  // A selected parameter item stands for the module that holds it.
  TreeItem selection = tree.GetSelection();
  if (selection.IsOk() && tree.GetParent(tree.GetParent(selection)) == section) {
    selection = tree.GetParent(selection);
  }
  for (TreeItem item = first; item.IsOk(); item = tree.GetNextSibling(item)) {
    const wxString label = tree.GetLabel(item);
    moduleNames.Add(label);

    // An unknown label keeps an empty slot, so that every later source
    // index, a tree position, still names the same slot as name.
    std::unique_ptr<Module> module;
    bool failed = false;
    TreeItem fault = item;
    const ModuleType* type = FindModuleType(label);
    const ModuleBinding* binding = type != nullptr ? FindBinding(*type) : nullptr;
    if (binding != nullptr) {
      ModuleReader reader(tree, item, *type, readers, moduleNames, graph);
      try {
        module = binding->make();
        // A parameter that failed sets nothing.
        ParamValue value;
        for (std::size_t i = 0; i < type->paramCount; ++i) {
          if (reader.Read(type->params[i], value)) {
            binding->setters[i](*module, value);
          }
        }
        if (reader.GetFault().IsOk()) {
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
      graph.SetFault(fault);
      return GraphResult::ModuleFailed;
    }
    graph.Append(std::move(module));
    if (item == selection) {
      break;
    }
  }
  return GraphResult::Built;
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
