// project.h: the project as a document of its own: its label (name and
// size), its modules with their typed parameters, the Renderer section, the
// colour list, Seamless and the surface.
//
// Every item keeps the exact text it was written as, so that a project read
// from a tree or a file writes back the same bytes; the typed value is what
// that text reads as. Items in places no reader knows (extra items, items
// below a parameter, sections after the Renderer) are kept as text where
// they stand. A module has an identity that survives moves, undo and copies;
// a source link names a module by it.
//
// A Project is a value: copying it makes an independent snapshot (without
// the observers), which a render may share with its threads as
// std::shared_ptr<const Project>. It is changed only through ProjectCommand
// (project_edits.h), which tells the observers once per change.

#ifndef TEXMILL_PROJECT_PROJECT_H
#define TEXMILL_PROJECT_PROJECT_H

#include "project/module_types.h"
#include "project/render_surface.h"
#include "project/renderer_section.h"
#include "project/values.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

namespace texmill
{

/// A module's identity; 0 names no module.
using ModuleId = std::uint64_t;
constexpr ModuleId kNoModule = 0;

/// Child positions from the root down to an item; empty for the root (the
/// same as edits.h's).
using ItemPath = std::vector<std::size_t>;

/// A source link: the module read, by identity; kNoModule when the line
/// was unlinked (its module was deleted).
struct SourceLink
{
  ModuleId module = kNoModule;
  bool operator==(const SourceLink& o) const { return module == o.module; }
};

/// What an item's text reads as.
enum class ValueKind
{
  Text,          ///< kept as text: no reader applies (sections, extra items)
  Source,        ///< SourceLink
  Real,          ///< double (also an upper bound, a light value, a bound)
  Int,           ///< int
  Quality,       ///< Quality
  Bool,          ///< bool (also Seamless's item)
  CurvePoints,   ///< std::vector<double>, input/output pairs
  TerracePoints, ///< std::vector<double>
  Colour         ///< kept as its text: an rgba colour the render reads
};

using ParameterValue = std::variant<std::monostate, double, int, bool, Quality, std::vector<double>, SourceLink>;

/// One item of the project: its text as written, what it reads as, and the
/// items below it.
struct ProjectItem
{
  wxString text;
  bool bold = false;
  ValueKind kind = ValueKind::Text;
  ParameterValue value;
  /// False when the text cannot be read as its kind; problem is then the
  /// reader's line (what the status bar shows for it).
  bool readable = true;
  StatusLine problem;
  /// A module's parameter: its entry of the type table; else null.
  const ParamSpec* param = nullptr;
  std::vector<ProjectItem> children;

  /// The text after the first "=" (the whole text when it has none).
  wxString ValueText() const { return ValueOfLabel(text); }
  /// The typed value, or null when the kind holds another type.
  template <class T>
  const T* Get() const
  {
    return std::get_if<T>(&value);
  }
};

/// One module: the item of the Modules section whose label names its type,
/// its children the parameters in the type table's order (children beyond
/// the table's count are kept as text).
struct Module
{
  ModuleId id = kNoModule;
  /// Null when the label names no type.
  const ModuleType* type = nullptr;
  ProjectItem item;

  const wxString& Label() const { return item.text; }
  std::size_t ParameterCount() const { return item.children.size(); }
  const ProjectItem& Parameter(std::size_t n) const { return item.children[n]; }
};

/// What changed, as observers are told.
struct ProjectChange
{
  enum What
  {
    Label,       ///< one item's text (module, parameter or any other item)
    ProjectName, ///< the root's label (name and size)
    ModuleAdded,
    ModuleDeleted,
    ModuleMoved, ///< the order of the modules
    Colours,     ///< the colour list
    Surface,
    Seamless,
    Whole        ///< the whole project was replaced
  };
  What what = Whole;
  /// The module concerned, or kNoModule.
  ModuleId module = kNoModule;
  /// The parameter of that module, or -1 for the module item itself.
  int parameter = -1;
  /// The item's place in the tree (Label, ModuleAdded/Deleted/Moved: the
  /// module's place after the change, or before it for a deletion).
  ItemPath path;
  /// The colour list's entry concerned (Colours), or -1.
  int colour = -1;
};

class ProjectObserver
{
public:
  virtual ~ProjectObserver() {}
  virtual void OnProjectChanged(const ProjectChange& change) = 0;
};

class ProjectCommand;

class Project
{
public:
  Project();
  /// Copies the document, not the observers.
  Project(const Project& other);
  Project& operator=(const Project& other);
  Project(Project&&) = default;
  Project& operator=(Project&&) = default;

  /// The root's label as written ("Project Default 512x512").
  const wxString& GetLabel() const { return m_label; }
  /// Name and size, when the label reads as a project label.
  const std::optional<ProjectLabelValue>& GetNameAndSize() const { return m_nameAndSize; }

  /// The root's first child, the Modules section, its text kept; none when
  /// the root has no children.
  const ProjectItem* GetModulesSection() const { return m_hasModules ? &m_modulesSection : nullptr; }
  std::size_t GetModuleCount() const { return m_modules.size(); }
  const Module& GetModule(std::size_t index) const { return m_modules[index]; }
  const std::vector<Module>& GetModules() const { return m_modules; }
  /// The module's position among the modules, or none.
  std::optional<std::size_t> IndexOf(ModuleId id) const;
  /// The module with this identity, or null.
  const Module* FindModule(ModuleId id) const;

  /// The root's second child, the Renderer section: the light items, then
  /// the three surface sections, each typed where it stands where the
  /// section puts it; none when the root has fewer children.
  const ProjectItem* GetRendererSection() const { return m_hasRenderer ? &m_renderer : nullptr; }
  /// The light item, when the section has it where it belongs.
  const ProjectItem* GetLightItem(LightItem item) const;
  /// A surface's section, when the Renderer section has it.
  const ProjectItem* GetSurfaceSection(RenderSurface surface) const;
  /// The n-th bound (0 to 3) of a surface, when its section has it.
  const ProjectItem* GetBoundItem(RenderSurface surface, std::size_t n) const;

  /// The root's children after the Renderer section, kept as they are.
  const std::vector<ProjectItem>& GetOtherItems() const { return m_others; }

  const std::vector<wxString>& GetColours() const { return m_colours; }
  RenderSurface GetSurface() const { return m_surface; }
  bool IsSeamless() const { return m_seamless; }

  /// The item at a tree path (the root's children first), or null; the root
  /// itself has no ProjectItem.
  const ProjectItem* ItemAt(const ItemPath& path) const;
  /// Where a module stands in the tree: {0, index}; with a parameter n,
  /// {0, index, n}. Empty when there is no such module.
  ItemPath PathOf(ModuleId id, int parameter = -1) const;
  /// The module and parameter at a tree path, as a fault mark finds them
  /// back; module kNoModule when the path lies outside the modules.
  struct Place
  {
    ModuleId module = kNoModule;
    int parameter = -1;
  };
  Place PlaceOf(const ItemPath& path) const;

  /// The text a source line naming the module at its place has now:
  /// "SourceModule=2 Perlin".
  wxString SourceText(ModuleId id) const;

  /// The root's children as items, in tree order, texts as written: what
  /// the tree shows and the settings file saves.
  std::vector<ProjectItem> Items() const;

  /// Builds a project from a root label and the root's children as they
  /// stand in a tree or a file (texts and bold marks; kinds are read here),
  /// with the colour list, the surface and Seamless.
  static Project FromItems(const wxString& label, std::vector<ProjectItem> items, std::vector<wxString> colours,
                           RenderSurface surface, bool seamless);

  void AddObserver(ProjectObserver* observer);
  void RemoveObserver(ProjectObserver* observer);

private:
  friend class ProjectCommand;

  // Reads an item's text as the kind its place gives it.
  void ReadParameter(std::size_t moduleIndex, std::size_t n);
  void ReadModule(std::size_t index);
  void ReadSources();
  void ReadRenderer();
  void ReadLabel();
  void Reindex();
  /// A new identity, unique in the process, so that copies never clash.
  static ModuleId NewId();
  void Notify(const ProjectChange& change) const;
  /// The item at a path for a change; null when there is none.
  ProjectItem* MutableItemAt(const ItemPath& path);
  /// After an item's text changed: reads it (and what depends on it) again.
  void Reread(const ItemPath& path);

  wxString m_label;
  std::optional<ProjectLabelValue> m_nameAndSize;
  bool m_hasModules = false;
  ProjectItem m_modulesSection; // its children are held in m_modules
  std::vector<Module> m_modules;
  bool m_hasRenderer = false;
  ProjectItem m_renderer;
  std::vector<ProjectItem> m_others;
  std::vector<wxString> m_colours;
  RenderSurface m_surface = RenderSurface::Plane;
  bool m_seamless = false;
  std::unordered_map<ModuleId, std::size_t> m_index;
  std::vector<ProjectObserver*> m_observers;
};

} // namespace texmill

#endif
