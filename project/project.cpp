/*
 * Holds a project as typed values read from the texts of its tree items, and passes changes on to
 * observers. FromItems splits the top-level items by position into modules, renderer and others
 * and then reads the texts; Items joins the parts again, and Reread repeats the reading that an
 * edited text affects. Modules carry ids, which source links store and m_index maps to positions.
 * Sources can be read only after the modules, as they need their labels and ids. A failed read
 * leaves a problem on its item and does not stop the rest.
 */
#include "project/project.h"

#include "project/catalogue.h"

#include <wx/intl.h>

#include <algorithm>
#include <atomic>

namespace texmill
{

namespace
{

const std::size_t kLightCount = kLightItemCount;

// Reads item's text as a module parameter of its table entry; the rules a
// list of points keeps count as its reader's: the render blames the item.
void ReadAsParameter(ProjectItem& item, const ParamSpec& param)
{
  item.param = &param;
  item.readable = true;
  item.problem = StatusLine();
  // Stores the value even when the read failed, so readable has to be checked before the value is
  // used. The problem is set on failure alone, which is why it is cleared above.
  auto take = [&item](auto&& read) {
    item.value = std::move(read.value);
    item.readable = read.ok;
    if (!read.ok) {
      item.problem = read.Line();
    }
  };
  switch (param.kind) {
  case ParamKind::Source:
    item.kind = ValueKind::Source; // read with the other modules (ReadSources)
    break;
  case ParamKind::Real:
  case ParamKind::UpperBound:
    item.kind = ValueKind::Real;
    take(ReadReal(item.text));
    break;
  case ParamKind::Int:
    item.kind = ValueKind::Int;
    take(ReadBoundedInt(item.text, param.lower, param.upper));
    break;
  case ParamKind::Quality:
    item.kind = ValueKind::Quality;
    take(ReadQuality(item.text));
    break;
  case ParamKind::Bool:
    item.kind = ValueKind::Bool;
    take(ReadBool(item.text));
    break;
  case ParamKind::CurvePoints:
  case ParamKind::TerracePoints: {
    const bool curve = param.kind == ParamKind::CurvePoints;
    item.kind = curve ? ValueKind::CurvePoints : ValueKind::TerracePoints;
    take(ReadControlPoints(item.text, param.lower));
    if (item.readable) {
      // take has just stored a vector, so the result of Get can be dereferenced. A broken rule
      // marks the item unreadable but leaves the points as its value.
      const std::vector<double>& points = *item.Get<std::vector<double>>();
      const std::optional<StatusLine> problem = curve ? CurvePointsProblem(points) : TerracePointsProblem(points);
      if (problem) {
        item.readable = false;
        item.problem = *problem;
      }
    }
    break;
  }
  }
}

// Puts the read state back to plain text without touching the text or the children. The renderer
// readers call it first so that nothing from an earlier read, such as param, stays behind.
void ReadAsText(ProjectItem& item)
{
  item.kind = ValueKind::Text;
  item.value = std::monostate();
  item.readable = true;
  item.problem = StatusLine();
  item.param = nullptr;
}

void ReadAsRendererItem(ProjectItem& item, const RendererItem& entry)
{
  ReadAsText(item);
  // A colour keeps the empty value and counts as readable: its text is not parsed here.
  if (entry.value == RendererValue::Colour) {
    item.kind = ValueKind::Colour;
    return;
  }
  item.kind = ValueKind::Real;
  ValueRead<double> read = ReadReal(item.text);
  item.value = read.value;
  item.readable = read.ok;
  if (!read.ok) {
    item.problem = read.Line();
  }
}

// Follows path downwards, beginning with its component number from, and returns null once an index
// lies past the end of its level. With path {1, 2, 0} and from 1 it takes items[2] and then that
// item's child 0. A path that ends at from gives null too, so callers handle that case themselves.
template <class Items>
auto* ChildAt(Items& items, const ItemPath& path, std::size_t from)
{
  using Item = std::remove_reference_t<decltype(items[0])>;
  Item* item = nullptr;
  auto* level = &items;
  for (std::size_t k = from; k < path.size(); ++k) {
    if (path[k] >= level->size()) {
      // The cast gives both returns the same pointer type, which the deduced auto* needs.
      return static_cast<Item*>(nullptr);
    }
    item = &(*level)[path[k]];
    level = &item->children;
  }
  return item;
}

} // namespace

// One atomic counter serves all projects, so projects built on different threads do not draw the
// same id. Copying a project keeps its ids.
ModuleId Project::NewId()
{
  static std::atomic<ModuleId> next{1};
  return next++;
}

Project::Project() = default;

// Leaves out m_observers, so a copy starts with nobody watching it. m_index holds positions, not
// pointers, and therefore fits the copied modules as it is. A new member must be added to this
// list, or copies will lack its value.
Project::Project(const Project& other)
    : m_label(other.m_label), m_nameAndSize(other.m_nameAndSize), m_labelProblem(other.m_labelProblem),
      m_hasModules(other.m_hasModules),
      m_modulesSection(other.m_modulesSection), m_modules(other.m_modules), m_hasRenderer(other.m_hasRenderer),
      m_renderer(other.m_renderer), m_others(other.m_others), m_colours(other.m_colours),
      m_surface(other.m_surface), m_seamless(other.m_seamless), m_index(other.m_index)
{
}

// Takes over the content but keeps this project's own observers, set aside because the move
// assignment replaces m_observers. Without std::move on the copy, the assignment would call this
// operator again without end. Unlike ReplaceWith, it tells no observer.
Project& Project::operator=(const Project& other)
{
  if (this != &other) {
    std::vector<ProjectObserver*> observers = std::move(m_observers);
    Project copy(other);
    *this = std::move(copy);
    m_observers = std::move(observers);
  }
  return *this;
}

std::optional<std::size_t> Project::IndexOf(ModuleId id) const
{
  const auto it = m_index.find(id);
  if (it == m_index.end()) {
    return std::nullopt;
  }
  return it->second;
}

// The pointer leads into m_modules, so adding or removing modules can invalidate it; the id stays
// usable.
const Module* Project::FindModule(ModuleId id) const
{
  const std::optional<std::size_t> index = IndexOf(id);
  return index ? &m_modules[*index] : nullptr;
}

const ProjectItem* Project::GetLightItem(LightItem item) const
{
  const std::size_t n = static_cast<std::size_t>(item);
  return m_hasRenderer && n < m_renderer.children.size() ? &m_renderer.children[n] : nullptr;
}

const ProjectItem* Project::GetSurfaceSection(RenderSurface surface) const
{
  const std::size_t n = SurfaceSectionPosition(surface);
  return m_hasRenderer && n < m_renderer.children.size() ? &m_renderer.children[n] : nullptr;
}

// n counts the four bounds, 0 to 3, and skips a leading seamless flag: for n = 2 a section with
// the flag first gives children[3], another one children[2]. ReadRenderer applies the same offset
// and limit, so the two must change together.
const ProjectItem* Project::GetBoundItem(RenderSurface surface, std::size_t n) const
{
  const ProjectItem* section = GetSurfaceSection(surface);
  const std::size_t position = n + (SurfaceSectionOf(surface).seamlessFirst ? 1 : 0);
  return section != nullptr && n < 4 && position < section->children.size() ? &section->children[position]
                                                                             : nullptr;
}

// The cast lets both versions share one lookup: MutableItemAt changes nothing itself, and the
// result goes out as const.
const ProjectItem* Project::ItemAt(const ItemPath& path) const
{
  return const_cast<Project*>(this)->MutableItemAt(path);
}

// The first component picks the part: 0 the modules section, 1 the renderer, 2 and up the other
// items. So {0, 3, 1} is the second parameter of the fourth module, and {3} is m_others[1].
// Modules need their own branch because their items live in m_modules, not among the section's
// children.
ProjectItem* Project::MutableItemAt(const ItemPath& path)
{
  if (path.empty()) {
    return nullptr;
  }
  if (path[0] == 0) {
    if (!m_hasModules) {
      return nullptr;
    }
    if (path.size() == 1) {
      return &m_modulesSection;
    }
    if (path[1] >= m_modules.size()) {
      return nullptr;
    }
    ProjectItem* module = &m_modules[path[1]].item;
    return path.size() == 2 ? module : ChildAt(module->children, path, 2);
  }
  if (path[0] == 1) {
    if (!m_hasRenderer) {
      return nullptr;
    }
    return path.size() == 1 ? &m_renderer : ChildAt(m_renderer.children, path, 1);
  }
  // 0 and 1 have returned above, so the subtraction cannot wrap.
  if (path[0] - 2 >= m_others.size()) {
    return nullptr;
  }
  ProjectItem* other = &m_others[path[0] - 2];
  return path.size() == 1 ? other : ChildAt(other->children, path, 1);
}

// A negative parameter asks for the module itself: position 2 gives {0, 2}, and with parameter 1
// {0, 2, 1}. The parameter is not checked against the module's children; ItemAt returns null for
// one that does not exist.
ItemPath Project::PathOf(ModuleId id, int parameter) const
{
  const std::optional<std::size_t> index = IndexOf(id);
  if (!index) {
    return ItemPath();
  }
  ItemPath path{0, *index};
  if (parameter >= 0) {
    path.push_back(static_cast<std::size_t>(parameter));
  }
  return path;
}

// The reverse of PathOf. A path outside the modules gives a default Place, and one with a
// parameter index out of range still gives its module. Components below the parameter are ignored.
Project::Place Project::PlaceOf(const ItemPath& path) const
{
  Place place;
  if (path.size() < 2 || path[0] != 0 || !m_hasModules || path[1] >= m_modules.size()) {
    return place;
  }
  place.module = m_modules[path[1]].id;
  if (path.size() >= 3 && path[2] < m_modules[path[1]].item.children.size()) {
    place.parameter = static_cast<int>(path[2]);
  }
  return place;
}

// Built from the module's present position and label, so a text written earlier goes stale when
// the module moves or is renamed. An id that is not in the index gives the unlinked line.
wxString Project::SourceText(ModuleId id) const
{
  const std::optional<std::size_t> index = IndexOf(id);
  return index ? SourceLine(*index, m_modules[*index].Label()) : UnlinkedSourceLine();
}

std::vector<ProjectItem> Project::Items() const
{
  std::vector<ProjectItem> items;
  items.reserve(2 + m_others.size());
  if (m_hasModules) {
    items.push_back(m_modulesSection);
    // The stored section has no children of its own, so the module items are put back here.
    ProjectItem& section = items.back();
    section.children.reserve(m_modules.size());
    for (const Module& module : m_modules) {
      section.children.push_back(module.item);
    }
  }
  if (m_hasRenderer) {
    items.push_back(m_renderer);
  }
  items.insert(items.end(), m_others.begin(), m_others.end());
  return items;
}

Project Project::FromItems(const wxString& label, std::vector<ProjectItem> items, std::vector<wxString> colours,
                           RenderSurface surface, bool seamless)
{
  Project project;
  project.m_label = label;
  project.m_colours = std::move(colours);
  project.m_surface = surface;
  project.m_seamless = seamless;
  project.ReadLabel();
  std::size_t n = 0;
  for (ProjectItem& item : items) {
    ReadAsText(item);
    if (n == kModulesPosition) {
      project.m_hasModules = true;
      // The children move out before the section is stored; m_modules is then their only home.
      std::vector<ProjectItem> modules = std::move(item.children);
      item.children.clear();
      project.m_modulesSection = std::move(item);
      project.m_modules.reserve(modules.size());
      for (ProjectItem& moduleItem : modules) {
        Module module;
        module.id = NewId();
        module.item = std::move(moduleItem);
        project.m_modules.push_back(std::move(module));
      }
    } else if (n == kRendererPosition) {
      project.m_hasRenderer = true;
      project.m_renderer = std::move(item);
    } else {
      project.m_others.push_back(std::move(item));
    }
    ++n;
  }
  // Reading starts once all modules are in place. ReadModule must come before ReadSources, which
  // finds the sources by the kind it sets.
  for (std::size_t i = 0; i < project.m_modules.size(); ++i) {
    project.ReadModule(i);
  }
  project.Reindex();
  project.ReadSources();
  project.ReadRenderer();
  return project;
}

void Project::ReadLabel()
{
  ValueRead<std::optional<ProjectLabelValue>> read = ReadProjectLabelValue(m_label);
  m_nameAndSize = read.value;
  m_labelProblem = read.Line();
}

void Project::ReadModule(std::size_t index)
{
  Module& module = m_modules[index];
  ReadAsText(module.item);
  module.type = FindModuleType(module.item.text);
  for (std::size_t n = 0; n < module.item.children.size(); ++n) {
    ReadParameter(index, n);
  }
}

// Children beyond the type's parameters, and all children of a module of unknown type, are kept as
// plain text. For a source this sets the kind but no link, so ReadSources has to follow.
void Project::ReadParameter(std::size_t moduleIndex, std::size_t n)
{
  Module& module = m_modules[moduleIndex];
  ProjectItem& item = module.item.children[n];
  if (module.type == nullptr || n >= module.type->paramCount) {
    ReadAsText(item);
    return;
  }
  ReadAsParameter(item, module.type->params[n]);
}

// Goes through all modules, since a changed label can make or break sources in any module below
// it. The link stores the id instead of the index, so it still means the same module after a move.
void Project::ReadSources()
{
  // A source names a module above its own by index and label.
  wxArrayString names;
  names.reserve(m_modules.size());
  for (std::size_t m = 0; m < m_modules.size(); ++m) {
    Module& module = m_modules[m];
    names.Add(module.Label());
    std::size_t source = 0;
    for (ProjectItem& item : module.item.children) {
      if (item.kind != ValueKind::Source) {
        continue;
      }
      item.readable = true;
      item.problem = StatusLine();
      if (IsUnlinkedSource(item.text)) {
        item.value = SourceLink{kNoModule};
        item.readable = false;
        // module.type is not null here: an item becomes a Source only through a type's parameter
        // entry. source counts the Source items alone, as SourceName expects.
        item.problem = StatusLine{wxString::Format(_("Bad source module setting. %s: %s lost its link when the "
                                                     "module it read was deleted. Choose a module for it."),
                                                   wxString::Format("%zu ", m) + module.Label(),
                                                   SourceName(*module.type, source)),
                                  StatusLine::RenderStopped};
      } else {
        const ValueRead<int> read = ReadSourceIndex(item.text, names, static_cast<int>(m));
        // The index is used only after a successful read; a failed one links to kNoModule.
        item.value = SourceLink{read.ok ? m_modules[static_cast<std::size_t>(read.value)].id : kNoModule};
        item.readable = read.ok;
        if (!read.ok) {
          item.problem = read.Line();
        }
      }
      ++source;
    }
  }
}

void Project::ReadRenderer()
{
  if (!m_hasRenderer) {
    return;
  }
  ReadAsText(m_renderer);
  std::vector<ProjectItem>& children = m_renderer.children;
  // A child's position decides how it is read: the light items come first, then the positions of
  // kSurfaceSections are matched, and what fits neither stays text.
  for (std::size_t n = 0; n < children.size(); ++n) {
    ProjectItem& child = children[n];
    if (n < kLightCount) {
      ReadAsRendererItem(child, kLightItems[n]);
      continue;
    }
    ReadAsText(child);
    for (const SurfaceSection& section : kSurfaceSections) {
      if (SurfaceSectionPosition(section.surface) != n) {
        continue;
      }
      const std::size_t first = section.seamlessFirst ? 1 : 0;
      // With the flag first, k = 0 is the flag, 1 to 4 are bounds and 5 stays text; otherwise 0 to
      // 3 are bounds. The flag's branch comes first, so k - first does not wrap.
      for (std::size_t k = 0; k < child.children.size(); ++k) {
        ProjectItem& item = child.children[k];
        ReadAsText(item);
        if (section.seamlessFirst && k == 0) {
          item.kind = ValueKind::Bool;
          const ValueRead<bool> read = ReadBool(item.text);
          item.value = read.value;
          item.readable = read.ok;
          item.problem = read.Line();
        } else if (k - first < 4) {
          item.kind = ValueKind::Real;
          const ValueRead<double> read = ReadReal(item.text);
          item.value = read.value;
          item.readable = read.ok;
          item.problem = read.Line();
        }
      }
    }
  }
}

// Must run after modules are added, removed or reordered, or IndexOf and all that builds on it
// will answer with old positions.
void Project::Reindex()
{
  m_index.clear();
  m_index.reserve(m_modules.size());
  for (std::size_t i = 0; i < m_modules.size(); ++i) {
    m_index[m_modules[i].id] = i;
  }
}

// Call it after the text at path has changed; an empty path means the project label. It keeps ids
// and positions, so no Reindex is needed. A parameter path must name an existing child, as its
// last component is used as an index directly.
void Project::Reread(const ItemPath& path)
{
  if (path.empty()) {
    ReadLabel();
    return;
  }
  if (path[0] == 0) {
    if (path.size() == 2 && path[1] < m_modules.size()) {
      // A module's label names its type and is what its readers name.
      ReadModule(path[1]);
      ReadSources();
    } else if (path.size() == 3 && path[1] < m_modules.size()) {
      ReadParameter(path[1], path[2]);
      // ReadParameter leaves a source without a fresh link, so the sources are read again.
      if (m_modules[path[1]].item.children[path[2]].kind == ValueKind::Source) {
        ReadSources();
      }
    }
    return;
  }
  if (path[0] == 1) {
    ReadRenderer();
  }
}

// Observers stay with this object, and those of other are dropped. They are told last, when the
// new content is in place; ids they kept from before may no longer be found.
void Project::ReplaceWith(Project other)
{
  std::vector<ProjectObserver*> observers = std::move(m_observers);
  *this = std::move(other);
  m_observers = std::move(observers);
  Notify(ProjectChange());
}

// Adding an observer twice has no effect, so it is told once per change. The pointer is not owned:
// an observer must remove itself before it is destroyed.
void Project::AddObserver(ProjectObserver* observer)
{
  if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
    m_observers.push_back(observer);
  }
}

void Project::RemoveObserver(ProjectObserver* observer)
{
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void Project::Notify(const ProjectChange& change) const
{
  // An observer may remove itself while it is told.
  const std::vector<ProjectObserver*> observers = m_observers;
  // The loop runs over the copy, so an observer that another one removes meanwhile is still told
  // and must live until the loop ends.
  for (ProjectObserver* observer : observers) {
    observer->OnProjectChanged(change);
  }
}

// Turns a value back into item text. The value must hold the type that the parameter's kind calls
// for, without conversion: an int given for a Real yields the empty string, as does any other
// mismatch. A source is written from the project's current state and does not use the key.
wxString WriteParameter(const Project& project, const ParamSpec& param, const ParameterValue& value,
                        NumberFormat format)
{
  const wxString key = param.key;
  switch (param.kind) {
  case ParamKind::Source:
    if (const SourceLink* link = std::get_if<SourceLink>(&value)) {
      return project.SourceText(link->module);
    }
    break;
  case ParamKind::Real:
  case ParamKind::UpperBound:
    if (const double* real = std::get_if<double>(&value)) {
      return KeyValueLabel(key, format.Real(*real));
    }
    break;
  case ParamKind::Int:
    if (const int* integer = std::get_if<int>(&value)) {
      return KeyValueLabel(key, IntText(*integer));
    }
    break;
  case ParamKind::Quality:
    if (const Quality* quality = std::get_if<Quality>(&value)) {
      return KeyValueLabel(key, QualityText(*quality));
    }
    break;
  case ParamKind::Bool:
    if (const bool* flag = std::get_if<bool>(&value)) {
      return KeyValueLabel(key, BoolText(*flag));
    }
    break;
  case ParamKind::CurvePoints:
  case ParamKind::TerracePoints:
    if (const std::vector<double>* points = std::get_if<std::vector<double>>(&value)) {
      return KeyValueLabel(key, format.Points(*points));
    }
    break;
  }
  return wxString();
}

} // namespace texmill
