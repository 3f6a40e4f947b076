#include "render/module_graph.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>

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

// Reads the parameter items of one module item strictly in order; a child
// that is not there reads as an empty label. Remembers the item at fault for
// the last failure, the one whose line the status bar keeps.
class ModuleReader
{
public:
  ModuleReader(ProjectTree& tree, TreeItem item, ValueReaders& readers, const wxArrayString& names,
               const ModuleGraph& graph)
      : m_tree(tree), m_module(item), m_next(tree.GetFirstChild(item)), m_readers(readers), m_names(names),
        m_graph(graph)
  {
  }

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

  double Real()
  {
    return Checked([&] { return m_readers.ParseDouble(NextLabel()); });
  }
  int Int(int lower, int upper)
  {
    return Checked([&] { return m_readers.ParseBoundedInt(NextLabel(), lower, upper); });
  }
  bool Bool()
  {
    return Checked([&] { return m_readers.ParseBool(NextLabel()); });
  }
  noise::NoiseQuality Quality()
  {
    return static_cast<noise::NoiseQuality>(Checked([&] { return m_readers.ParseQuality(NextLabel()); }));
  }

  /// The module a source line names, or null when the line failed (the
  /// module then fails, so it simply gets no source). A source that cannot
  /// be found is the module's fault rather than its line's.
  const Module* Source()
  {
    const wxString label = NextLabel();
    const unsigned before = m_readers.GetFailureCount();
    const int slots = static_cast<int>(m_graph.GetModuleCount());
    const int index = m_readers.ParseSourceModule(label, m_names, slots);
    if (m_readers.GetFailureCount() != before) {
      m_fault = m_module;
      return nullptr;
    }
    const Module* source = m_graph.GetModule(static_cast<std::size_t>(index));
    if (source == nullptr) {
      // The name matches a module item that built nothing.
      m_readers.ReportFailure(_("Error: Bad module parameter. Failed to parse source module from ") +
                              Quoted(ValueReaders::ValueOf(label)) + _(". Render stopped."));
      m_fault = m_module;
    }
    return source;
  }

  /// Control points, and whether this reading alone went without failure.
  std::vector<double> Points(int minCount, bool& ok)
  {
    const unsigned before = m_readers.GetFailureCount();
    std::vector<double> values = Checked([&] { return m_readers.ParseControlPoints(NextLabel(), minCount); });
    ok = m_readers.GetFailureCount() == before;
    return values;
  }

  /// Two bounds read as reals, with their texts for the error line. Bounds
  /// out of order are the module's fault: neither value is wrong alone.
  bool Bounds(double& lower, double& upper)
  {
    const unsigned before = m_readers.GetFailureCount();
    const wxString lowerLabel = NextLabel();
    lower = Checked([&] { return m_readers.ParseDouble(lowerLabel); });
    const wxString upperLabel = NextLabel();
    upper = Checked([&] { return m_readers.ParseDouble(upperLabel); });
    if (m_readers.GetFailureCount() != before) {
      return false;
    }
    // libnoise asserts lower < upper; written so that NaN fails too.
    if (!(lower < upper)) {
      m_readers.ReportFailure(wxString::Format(_("Error: Bad module parameter. Lower bound \"%s\" is not below upper "
                                                 "bound \"%s\". Render stopped."),
                                               ValueReaders::ValueOf(lowerLabel), ValueReaders::ValueOf(upperLabel)));
      m_fault = m_module;
      return false;
    }
    return true;
  }

  /// A check on the item read last (control points) failed.
  void Fail(const wxString& line)
  {
    m_readers.ReportFailure(line);
    Blame(m_current);
  }

  /// The item of the last failure: the parameter item, or the module item
  /// when the failure is the module's (a source, a missing parameter item).
  TreeItem GetFault() const { return m_fault; }

private:
  template <class Read>
  auto Checked(Read read) -> decltype(read())
  {
    const unsigned before = m_readers.GetFailureCount();
    auto value = read();
    if (m_readers.GetFailureCount() != before) {
      Blame(m_current);
    }
    return value;
  }

  void Blame(TreeItem item) { m_fault = item.IsOk() ? item : m_module; }

  ProjectTree& m_tree;
  TreeItem m_module;
  TreeItem m_next;
  TreeItem m_current;
  TreeItem m_fault;
  ValueReaders& m_readers;
  const wxArrayString& m_names;
  const ModuleGraph& m_graph;
};

using ModulePtr = std::unique_ptr<Module>;
using Builder = std::function<ModulePtr(ModuleReader&)>;

void SetSource(Module& module, int index, const Module* source)
{
  if (source != nullptr) {
    module.SetSourceModule(index, *source);
  }
}

template <class T>
ModulePtr BuildWithSources(ModuleReader& r, int count)
{
  auto m = std::make_unique<T>();
  for (int i = 0; i < count; ++i) {
    SetSource(*m, i, r.Source());
  }
  return m;
}

// Billow and Perlin read the same six parameters.
template <class T>
ModulePtr BuildFractal(ModuleReader& r, int maxOctaves)
{
  auto m = std::make_unique<T>();
  m->SetFrequency(r.Real());
  m->SetLacunarity(r.Real());
  m->SetOctaveCount(r.Int(1, maxOctaves));
  m->SetPersistence(r.Real());
  m->SetNoiseQuality(r.Quality());
  m->SetSeed(r.Int(0, INT_MAX));
  return m;
}

bool HasNaN(const std::vector<double>& values, std::size_t start, std::size_t step)
{
  for (std::size_t i = start; i < values.size(); i += step) {
    if (std::isnan(values[i])) {
      return true;
    }
  }
  return false;
}

// The values hold no NaN (checked before), so they sort.
bool HasRepeats(const std::vector<double>& values, std::size_t start, std::size_t step)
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

ModulePtr BuildCurve(ModuleReader& r)
{
  auto m = std::make_unique<noise::module::Curve>();
  SetSource(*m, 0, r.Source());
  bool ok = false;
  const std::vector<double> values = r.Points(4, ok);
  if (!ok) {
    return m;
  }
  // A lone last value would silently shift nothing but hide a typo: refuse.
  if (values.size() % 2 != 0) {
    r.Fail(_("Error: Bad module parameter. The control point array requires an even number of "
             "values. Render stopped."));
  } else if (values.size() < 8) {
    // libnoise cannot evaluate a curve of fewer than four points.
    r.Fail(_("Error: Bad module parameter. The curve requires at least 4 control points (8 "
             "values). Render stopped."));
  } else if (values.size() > 2 * static_cast<std::size_t>(kMaxControlPoints)) {
    r.Fail(wxString::Format(_("Error: Bad module parameter. The curve takes at most %d control points "
                              "(%d values). Render stopped."),
                            kMaxControlPoints, 2 * kMaxControlPoints));
  } else if (HasNaN(values, 0, 2)) {
    r.Fail(_("Error: Bad module parameter. A control point input value is not a number. Render "
             "stopped."));
  } else if (HasRepeats(values, 0, 2)) {
    r.Fail(_("Error: Bad module parameter. The control point input values must differ. Render "
             "stopped."));
  } else {
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
      m->AddControlPoint(values[i], values[i + 1]);
    }
  }
  return m;
}

ModulePtr BuildTerrace(ModuleReader& r)
{
  auto m = std::make_unique<noise::module::Terrace>();
  SetSource(*m, 0, r.Source());
  bool ok = false;
  const std::vector<double> values = r.Points(2, ok);
  if (ok) {
    if (values.size() > static_cast<std::size_t>(kMaxControlPoints)) {
      r.Fail(wxString::Format(
          _("Error: Bad module parameter. The terrace takes at most %d control points. Render stopped."),
          kMaxControlPoints));
    } else if (HasNaN(values, 0, 1)) {
      r.Fail(_("Error: Bad module parameter. A control point value is not a number. Render "
               "stopped."));
    } else if (HasRepeats(values, 0, 1)) {
      r.Fail(_("Error: Bad module parameter. The control point values must differ. Render "
               "stopped."));
    } else {
      for (double v : values) {
        m->AddControlPoint(v);
      }
    }
  }
  m->InvertTerraces(r.Bool());
  return m;
}

const std::map<wxString, Builder>& Builders()
{
  using namespace noise::module;
  static const std::map<wxString, Builder> builders = {
      {"Billow", [](ModuleReader& r) { return BuildFractal<Billow>(r, BILLOW_MAX_OCTAVE); }},
      {"Checkerboard", [](ModuleReader&) -> ModulePtr { return std::make_unique<Checkerboard>(); }},
      {"Const",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Const>();
         m->SetConstValue(r.Real());
         return m;
       }},
      {"Cylinders",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Cylinders>();
         m->SetFrequency(r.Real());
         return m;
       }},
      {"Perlin", [](ModuleReader& r) { return BuildFractal<Perlin>(r, PERLIN_MAX_OCTAVE); }},
      {"RidgedMulti",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<RidgedMulti>();
         m->SetFrequency(r.Real());
         m->SetLacunarity(r.Real());
         m->SetOctaveCount(r.Int(1, RIDGED_MAX_OCTAVE));
         m->SetNoiseQuality(r.Quality());
         m->SetSeed(r.Int(0, INT_MAX));
         return m;
       }},
      {"Spheres",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Spheres>();
         m->SetFrequency(r.Real());
         return m;
       }},
      {"Voronoi",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Voronoi>();
         m->EnableDistance(r.Bool());
         m->SetDisplacement(r.Real());
         m->SetFrequency(r.Real());
         m->SetSeed(r.Int(0, INT_MAX));
         return m;
       }},
      {"Displace", [](ModuleReader& r) { return BuildWithSources<Displace>(r, 4); }},
      {"RotatePoint",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<RotatePoint>();
         SetSource(*m, 0, r.Source());
         m->SetXAngle(r.Real());
         m->SetYAngle(r.Real());
         m->SetZAngle(r.Real());
         return m;
       }},
      {"ScalePoint",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<ScalePoint>();
         SetSource(*m, 0, r.Source());
         m->SetXScale(r.Real());
         m->SetYScale(r.Real());
         m->SetZScale(r.Real());
         return m;
       }},
      {"TranslatePoint",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<TranslatePoint>();
         SetSource(*m, 0, r.Source());
         m->SetXTranslation(r.Real());
         m->SetYTranslation(r.Real());
         m->SetZTranslation(r.Real());
         return m;
       }},
      {"Turbulence",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Turbulence>();
         SetSource(*m, 0, r.Source());
         m->SetFrequency(r.Real());
         m->SetPower(r.Real());
         m->SetRoughness(r.Int(1, PERLIN_MAX_OCTAVE));
         m->SetSeed(r.Int(0, INT_MAX));
         return m;
       }},
      {"Abs", [](ModuleReader& r) { return BuildWithSources<Abs>(r, 1); }},
      {"Clamp",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Clamp>();
         SetSource(*m, 0, r.Source());
         double lower = 0.0;
         double upper = 0.0;
         if (r.Bounds(lower, upper)) {
           m->SetBounds(lower, upper);
         }
         return m;
       }},
      {"Curve", BuildCurve},
      {"Exponent",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Exponent>();
         SetSource(*m, 0, r.Source());
         m->SetExponent(r.Real());
         return m;
       }},
      {"Invert", [](ModuleReader& r) { return BuildWithSources<Invert>(r, 1); }},
      {"ScaleBias",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<ScaleBias>();
         SetSource(*m, 0, r.Source());
         m->SetBias(r.Real());
         m->SetScale(r.Real());
         return m;
       }},
      {"Terrace", BuildTerrace},
      {"Add", [](ModuleReader& r) { return BuildWithSources<Add>(r, 2); }},
      {"Max", [](ModuleReader& r) { return BuildWithSources<Max>(r, 2); }},
      {"Min", [](ModuleReader& r) { return BuildWithSources<Min>(r, 2); }},
      {"Multiply", [](ModuleReader& r) { return BuildWithSources<Multiply>(r, 2); }},
      {"Power", [](ModuleReader& r) { return BuildWithSources<Power>(r, 2); }},
      {"Blend", [](ModuleReader& r) { return BuildWithSources<Blend>(r, 3); }},
      {"Select",
       [](ModuleReader& r) -> ModulePtr {
         auto m = std::make_unique<Select>();
         SetSource(*m, 0, r.Source());
         SetSource(*m, 1, r.Source());
         if (const Module* control = r.Source()) {
           m->SetControlModule(*control);
         }
         m->SetEdgeFalloff(r.Real());
         double lower = 0.0;
         double upper = 0.0;
         if (r.Bounds(lower, upper)) {
           m->SetBounds(lower, upper);
         }
         return m;
       }},
      {"Cache", [](ModuleReader& r) { return BuildWithSources<Cache>(r, 1); }},
  };
  return builders;
}

bool IsGenerator(const wxString& label)
{
  static const char* const generators[] = {"Billow",      "Const",   "Cylinders", "Perlin",
                                           "RidgedMulti", "Spheres", "Voronoi"};
  for (const char* name : generators) {
    if (label == name) {
      return true;
    }
  }
  return false;
}

} // namespace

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
  if (!IsGenerator(tree.GetLabel(first))) {
    readers.GetStatus().SetStatusText(_("Error: Please add a generator module first."));
    graph.SetFault(first);
    return GraphResult::NotGenerator;
  }

  // A selected parameter item stands for the module that holds it.
  TreeItem selection = tree.GetSelection();
  if (selection.IsOk() && tree.GetParent(tree.GetParent(selection)) == section) {
    selection = tree.GetParent(selection);
  }
  const auto& builders = Builders();
  for (TreeItem item = first; item.IsOk(); item = tree.GetNextSibling(item)) {
    const wxString label = tree.GetLabel(item);
    moduleNames.Add(label);
    readers.ClearFailure();

    // An unknown label keeps an empty slot, so that every later source
    // index, a tree position, still names the same slot as name.
    ModulePtr module;
    TreeItem fault = item;
    const auto found = builders.find(label);
    if (found != builders.end()) {
      ModuleReader reader(tree, item, readers, moduleNames, graph);
      try {
        module = found->second(reader);
        if (reader.GetFault().IsOk()) {
          fault = reader.GetFault();
        }
      } catch (const noise::Exception&) {
        // Every limit known to throw is checked before; this is a backstop.
        readers.ReportFailure(
            _("Error: Bad module parameter. The noise library refused a setting. Render stopped."));
      }
    }

    if (readers.HasFailed()) {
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
