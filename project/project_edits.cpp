/*
 * Makes and runs the undoable changes to a Project. A factory checks a request against the project
 * as it stands and returns a command holding the before and after states, or null; the project
 * changes only on Apply or Revert. Commands store places and paths, not pointers, so Apply needs
 * the project in the state the command was made for, and Revert the state Apply left. Module
 * commands also rewrite lines in other modules that name a module by place, then reread the
 * project before telling the observers.
 */
#include "project/project_edits.h"

#include "project/catalogue.h"

#include <wx/intl.h>

#include <algorithm>
#include <utility>

namespace texmill
{

// An empty path means the root's label, which is no ProjectItem and so is set apart. A path that
// leads to no item changes nothing and rereads nothing.
void ProjectCommand::SetText(Project& project, const ItemPath& path, const wxString& text)
{
  if (path.empty()) {
    project.m_label = text;
  } else if (ProjectItem* item = project.MutableItemAt(path)) {
    item->text = text;
  } else {
    return;
  }
  project.Reread(path);
}

// Writes texts only, so typed values are stale until the caller rereads the project. The paths
// must fit the order of the modules at the moment of the call, which is why the callers differ in
// whether they move modules before or after it. A path without an item is skipped.
void ProjectCommand::SetTexts(Project& project, const std::vector<TextChange>& changes, bool after)
{
  for (const TextChange& change : changes) {
    if (ProjectItem* item = project.MutableItemAt(change.path)) {
      item->text = after ? change.after : change.before;
    }
  }
}

// The index may equal the module count, which appends. Taking the module by value leaves the
// caller's copy whole for a later redo.
void ProjectCommand::InsertModule(Project& project, std::size_t index, Module module)
{
  project.m_modules.insert(project.m_modules.begin() + static_cast<std::ptrdiff_t>(index), std::move(module));
  project.ReadModule(index);
}

// Hands the module out with its identity and texts. The index must be below the module count; it
// is not checked here.
Module ProjectCommand::RemoveModule(Project& project, std::size_t index)
{
  Module module = std::move(project.m_modules[index]);
  project.m_modules.erase(project.m_modules.begin() + static_cast<std::ptrdiff_t>(index));
  return module;
}

// The target is counted after the removal, so it is the module's final place: with A, B, C, moving
// 0 to 1 leaves B, C, then B, A, C. Swapping the two arguments undoes it.
void ProjectCommand::MoveModule(Project& project, std::size_t from, std::size_t to)
{
  Module module = RemoveModule(project, from);
  project.m_modules.insert(project.m_modules.begin() + static_cast<std::ptrdiff_t>(to), std::move(module));
}

// Call this once order and texts are both final. It goes through all modules, not just the changed
// one, because a shift can alter the lines of any of them. Parameters that are not source lines
// keep the values they have.
void ProjectCommand::Reread(Project& project)
{
  project.Reindex();
  for (std::size_t i = 0; i < project.m_modules.size(); ++i) {
    // Renumbered lines are texts of their own modules: read them again.
    for (std::size_t n = 0; n < project.m_modules[i].item.children.size(); ++n) {
      if (project.m_modules[i].item.children[n].kind == ValueKind::Source) {
        project.ReadParameter(i, n);
      }
    }
  }
  project.ReadSources();
}

// Gives the list itself to change in place. The caller must keep indices in range and notify
// afterwards.
std::vector<wxString>& ProjectCommand::Colours(Project& project)
{
  return project.m_colours;
}

void ProjectCommand::SetSurface(Project& project, RenderSurface surface)
{
  project.m_surface = surface;
}

void ProjectCommand::SetSeamless(Project& project, bool seamless)
{
  project.m_seamless = seamless;
}

void ProjectCommand::Notify(const Project& project, const ProjectChange& change)
{
  project.Notify(change);
}

ModuleId ProjectCommand::NewModuleId()
{
  return Project::NewId();
}

namespace
{

// The largest size_t, which no place in a list can reach, so it can stand beside real places in
// the same return type.
constexpr std::size_t kGone = static_cast<std::size_t>(-1);

std::vector<wxString> ModuleLabels(const Project& project)
{
  std::vector<wxString> labels;
  labels.reserve(project.GetModuleCount());
  for (const Module& module : project.GetModules()) {
    labels.push_back(module.Label());
  }
  return labels;
}

// The lines that name a module rightly (index and label) and whose module
// changes place: their paths as the modules stand after the change.
// newIndex maps an old place to the new one (kGone for a deleted module);
// placeOf maps a module's old place to its new one (kGone: not written).
template <class NewIndex, class PlaceOf>
std::vector<TextChange> Renumbered(const Project& project, NewIndex newIndex, PlaceOf placeOf)
{
  // Lines are checked against the labels as they are before the change. A line whose place is out
  // of range or whose label does not match is left as written, so that a broken reference is not
  // turned into a link to some other module.
  const std::vector<wxString> before = ModuleLabels(project);
  std::vector<TextChange> changes;
  for (std::size_t m = 0; m < project.GetModuleCount(); ++m) {
    const std::size_t at = placeOf(m);
    if (at == kGone) {
      continue;
    }
    const Module& module = project.GetModule(m);
    for (std::size_t n = 0; n < module.ParameterCount(); ++n) {
      const wxString& text = module.Parameter(n).text;
      std::size_t index = 0;
      wxString name;
      if (!SplitSourceLine(text, index, name) || index >= before.size() || before[index] != name) {
        continue;
      }
      // A line reading as place 2 and Perlin, with a module inserted at 1, gets place 3 and the
      // same name. If module 2 is deleted instead, the line becomes the unlinked one. Lines whose
      // module keeps its place give no entry. The old text is stored as written, so a revert
      // restores it exactly.
      const std::size_t moved = newIndex(index);
      if (moved != index) {
        changes.push_back({ItemPath{kModulesPosition, at, n}, text,
                           moved == kGone ? UnlinkedSourceLine() : SourceLine(moved, name)});
      }
    }
  }
  return changes;
}

// An estimate from text lengths and path sizes; spare capacity and allocation overhead are not
// counted.
std::size_t TextsMemory(const std::vector<TextChange>& changes)
{
  std::size_t bytes = changes.size() * sizeof(TextChange);
  for (const TextChange& change : changes) {
    bytes += (change.before.length() + change.after.length()) * sizeof(wxChar) + change.path.size() * sizeof(std::size_t);
  }
  return bytes;
}

// Each call adds its own item's size, so the children's storage is counted through the recursion.
std::size_t ItemMemory(const ProjectItem& item)
{
  std::size_t bytes = sizeof(item) + item.text.length() * sizeof(wxChar);
  for (const ProjectItem& child : item.children) {
    bytes += ItemMemory(child);
  }
  return bytes;
}

// Holds both whole texts, so Apply and Revert are the same step with a different text. The path
// serves both ways because a text edit moves no item.
class TextEdit : public ProjectCommand
{
public:
  TextEdit(ItemPath path, wxString before, wxString after)
      : m_path(std::move(path)), m_before(std::move(before)), m_after(std::move(after))
  {
  }
  wxString GetName() const override { return _("Edit Label"); }
  void Apply(Project& project) override { Set(project, m_after); }
  void Revert(Project& project) override { Set(project, m_before); }
  std::size_t GetMemory() const override
  {
    return sizeof(*this) + (m_before.length() + m_after.length()) * sizeof(wxChar);
  }

private:
  void Set(Project& project, const wxString& text)
  {
    SetText(project, m_path, text);
    ProjectChange change;
    change.what = m_path.empty() ? ProjectChange::ProjectName : ProjectChange::Label;
    change.path = m_path;
    // Looked up after the edit; for an item outside the modules it gives kNoModule and -1.
    const Project::Place place = project.PlaceOf(m_path);
    change.module = place.module;
    change.parameter = place.parameter;
    Notify(project, change);
  }

  ItemPath m_path;
  wxString m_before;
  wxString m_after;
};

// A module put in (insertion) or taken out, with the lines it renumbered
// (their paths as the modules stand with the module in place for an
// insertion, without it for a deletion).
class ModuleChange : public ProjectCommand
{
public:
  ModuleChange(bool insertion, std::size_t index, Module module, std::vector<TextChange> renumbered)
      : m_insertion(insertion), m_index(index), m_module(std::move(module)), m_renumbered(std::move(renumbered))
  {
  }
  wxString GetName() const override { return m_insertion ? _("Add Module") : _("Delete Module"); }
  // Undoing a deletion is an insertion and the other way round, so two steps serve all four cases.
  void Apply(Project& project) override
  {
    if (m_insertion) {
      Insert(project);
    } else {
      Remove(project);
    }
  }
  void Revert(Project& project) override
  {
    if (m_insertion) {
      Remove(project);
    } else {
      Insert(project);
    }
  }
  std::size_t GetMemory() const override
  {
    return sizeof(*this) + ItemMemory(m_module.item) + TextsMemory(m_renumbered);
  }

private:
  void Insert(Project& project)
  {
    // The renumbered lines' paths count the module only for an insertion.
    if (!m_insertion) {
      // After deleting module 1, old module 3 stands at 2 and its lines were recorded there. They
      // must be restored before the module returns, since afterwards place 2 belongs to another
      // module.
      SetTexts(project, m_renumbered, false);
    }
    // Passes a copy, so the command keeps its own. The identity is the same on each redo, which
    // lets links by identity find the module again.
    InsertModule(project, m_index, m_module);
    if (m_insertion) {
      SetTexts(project, m_renumbered, true);
    }
    Reread(project);
    Tell(project, ProjectChange::ModuleAdded);
  }
  void Remove(Project& project)
  {
    // The module as it stands now (its lines may have been renumbered) is
    // what a revert puts back.
    if (m_insertion) {
      // The mirror of Insert: the paths of an insertion count the module, so its lines are
      // restored while it is still in place.
      SetTexts(project, m_renumbered, false);
    }
    m_module = RemoveModule(project, m_index);
    if (!m_insertion) {
      SetTexts(project, m_renumbered, true);
    }
    // Observers are told last, when order, texts and typed values agree again.
    Reread(project);
    Tell(project, ProjectChange::ModuleDeleted);
  }
  void Tell(const Project& project, ProjectChange::What what) const
  {
    ProjectChange change;
    change.what = what;
    change.module = m_module.id;
    change.path = ItemPath{kModulesPosition, m_index};
    Notify(project, change);
  }

  bool m_insertion;
  std::size_t m_index;
  Module m_module;
  std::vector<TextChange> m_renumbered;
};

// Moves a module to a neighbouring place. The recorded paths hold for the order after the move, so
// Apply moves first and then writes, while Revert writes first and then moves back.
class ModuleMoveCommand : public ProjectCommand
{
public:
  ModuleMoveCommand(ModuleId module, std::size_t from, std::size_t to, std::vector<TextChange> renumbered)
      : m_module(module), m_from(from), m_to(to), m_renumbered(std::move(renumbered))
  {
  }
  wxString GetName() const override { return _("Move Module"); }
  void Apply(Project& project) override
  {
    MoveModule(project, m_from, m_to);
    SetTexts(project, m_renumbered, true);
    Done(project, m_to);
  }
  void Revert(Project& project) override
  {
    SetTexts(project, m_renumbered, false);
    MoveModule(project, m_to, m_from);
    Done(project, m_from);
  }
  std::size_t GetMemory() const override { return sizeof(*this) + TextsMemory(m_renumbered); }

private:
  // Here at is where the module stands now: the new place after Apply, the old one after Revert.
  void Done(Project& project, std::size_t at)
  {
    Reread(project);
    ProjectChange change;
    change.what = ProjectChange::ModuleMoved;
    change.module = m_module;
    change.path = ItemPath{kModulesPosition, at};
    Notify(project, change);
  }

  ModuleId m_module;
  std::size_t m_from;
  std::size_t m_to;
  std::vector<TextChange> m_renumbered;
};

// One colour entry in, out, changed or moved: the entries at from before
// and at to after (none for an addition's before or a removal's after).
class ColourChange : public ProjectCommand
{
public:
  enum Kind
  {
    Addition,
    Removal,
    Edit,
    Move
  };
  ColourChange(Kind kind, std::size_t from, std::size_t to, wxString before, wxString after)
      : m_kind(kind), m_from(from), m_to(to), m_before(std::move(before)), m_after(std::move(after))
  {
  }
  wxString GetName() const override
  {
    switch (m_kind) {
    case Addition:
      return _("Add Colour Point");
    case Removal:
      return _("Remove Colour Point");
    case Edit:
      return _("Edit Colour Point");
    case Move:
      return _("Move Colour Point");
    }
    return wxString();
  }
  void Apply(Project& project) override
  {
    // One erase and one insert cover the four kinds; an edit has equal places. Erasing first makes
    // m_to the final place: with a, b, c, a move from 0 to 2 leaves b, c and then b, c, a.
    std::vector<wxString>& colours = Colours(project);
    if (m_kind != Addition) {
      colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(m_from));
    }
    if (m_kind != Removal) {
      colours.insert(colours.begin() + static_cast<std::ptrdiff_t>(m_to), m_after);
    }
    // Reports where the entry now stands or, for a removal, where it stood. After the last of
    // three entries is removed this is 2 while the list holds two, so an observer must not use it
    // as an index unchecked.
    Tell(project, m_kind == Removal ? m_from : m_to);
  }
  void Revert(Project& project) override
  {
    // Runs the steps backwards: from b, c, a it erases place 2 and inserts at 0, giving a, b, c
    // again.
    std::vector<wxString>& colours = Colours(project);
    if (m_kind != Removal) {
      colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(m_to));
    }
    if (m_kind != Addition) {
      colours.insert(colours.begin() + static_cast<std::ptrdiff_t>(m_from), m_before);
    }
    Tell(project, m_kind == Addition ? m_to : m_from);
  }
  std::size_t GetMemory() const override
  {
    return sizeof(*this) + (m_before.length() + m_after.length()) * sizeof(wxChar);
  }

private:
  void Tell(const Project& project, std::size_t entry) const
  {
    ProjectChange change;
    change.what = ProjectChange::Colours;
    change.colour = static_cast<int>(entry);
    Notify(project, change);
  }

  Kind m_kind;
  std::size_t m_from;
  std::size_t m_to;
  wxString m_before;
  wxString m_after;
};

// Both values lie in the object itself, so no GetMemory of its own is needed. Setting the surface
// it already has still tells the observers.
class SurfaceChange : public ProjectCommand
{
public:
  SurfaceChange(RenderSurface before, RenderSurface after) : m_before(before), m_after(after) {}
  wxString GetName() const override { return _("Surface"); }
  void Apply(Project& project) override { Set(project, m_after); }
  void Revert(Project& project) override { Set(project, m_before); }

private:
  void Set(Project& project, RenderSurface surface)
  {
    SetSurface(project, surface);
    ProjectChange change;
    change.what = ProjectChange::Surface;
    Notify(project, change);
  }
  RenderSurface m_before;
  RenderSurface m_after;
};

class SeamlessChange : public ProjectCommand
{
public:
  SeamlessChange(bool before, bool after) : m_before(before), m_after(after) {}
  wxString GetName() const override { return _("Seamless"); }
  void Apply(Project& project) override { Set(project, m_after); }
  void Revert(Project& project) override { Set(project, m_before); }

private:
  void Set(Project& project, bool seamless)
  {
    SetSeamless(project, seamless);
    ProjectChange change;
    change.what = ProjectChange::Seamless;
    Notify(project, change);
  }
  bool m_before;
  bool m_after;
};

// Whether a module has a line naming the module at index with its label.
bool Reads(const Module& module, std::size_t index, const wxString& label)
{
  for (const ProjectItem& line : module.item.children) {
    std::size_t named = 0;
    wxString name;
    if (SplitSourceLine(line.text, named, name) && named == index && name == label) {
      return true;
    }
  }
  return false;
}

// Access to NewModuleId for the factories.
class IdSource : public ProjectCommand
{
public:
  static ModuleId Next() { return NewModuleId(); }
};

} // namespace

std::unique_ptr<ProjectCommand> MakeTextEdit(const Project& project, const ItemPath& path, const wxString& text)
{
  const ProjectItem* item = project.ItemAt(path);
  // ItemAt gives null for the root too, so only a null for a non-empty path is refused. The text
  // is not checked for being readable or different.
  if (!path.empty() && item == nullptr) {
    return nullptr;
  }
  return std::make_unique<TextEdit>(path, path.empty() ? project.GetLabel() : item->text, text);
}

std::unique_ptr<ProjectCommand> MakeParameterEdit(const Project& project, ModuleId module, std::size_t n,
                                                  const wxString& text)
{
  const ItemPath path = project.PathOf(module, static_cast<int>(n));
  // An empty path must stop here: MakeTextEdit would take it for the root and rename the project.
  return path.empty() ? nullptr : MakeTextEdit(project, path, text);
}

std::unique_ptr<ProjectCommand> MakeModuleAddition(const Project& project, std::size_t index, const ModuleType& type,
                                                   const std::vector<ModuleId>& sources, NumberFormat format)
{
  // An index equal to the module count appends. Each source input of the type needs exactly one
  // identity in sources.
  if (project.GetModulesSection() == nullptr || index > project.GetModuleCount() ||
      sources.size() != static_cast<std::size_t>(type.sourceCount)) {
    return nullptr;
  }
  Module module;
  module.id = IdSource::Next();
  module.item.text = type.name;
  module.item.bold = true;
  for (ModuleId source : sources) {
    const std::optional<std::size_t> at = project.IndexOf(source);
    // A source must stand above the new module. Its place is then below index and is not shifted
    // by the insertion, so the number written into the line stays right.
    if (!at || *at >= index) {
      return nullptr;
    }
    ProjectItem line;
    line.text = SourceLine(*at, project.GetModule(*at).Label());
    module.item.children.push_back(std::move(line));
  }
  // Source lines come first, the default lines after them. Their kinds are read only when
  // InsertModule puts the module in.
  for (const wxString& text : DefaultModuleLines(type, format.IsComma())) {
    ProjectItem line;
    line.text = text;
    module.item.children.push_back(std::move(line));
  }
  // With index 1, places 0, 1, 2 become 0, 2, 3. The same shift applies to the places named in
  // lines and to the modules that hold those lines.
  std::vector<TextChange> renumbered = Renumbered(
      project, [index](std::size_t i) { return i >= index ? i + 1 : i; },
      [index](std::size_t m) { return m >= index ? m + 1 : m; });
  return std::make_unique<ModuleChange>(true, index, std::move(module), std::move(renumbered));
}

std::unique_ptr<ProjectCommand> MakeModuleDeletion(const Project& project, ModuleId id)
{
  const std::optional<std::size_t> found = project.IndexOf(id);
  if (!found) {
    return nullptr;
  }
  const std::size_t index = *found;
  // Deleting 1 of four maps 0, 2, 3 to 0, 1, 2 and 1 to kGone. For a named place kGone unlinks the
  // line; for the module holding the lines it skips them, as they leave with it.
  auto shift = [index](std::size_t i) { return i == index ? kGone : i > index ? i - 1 : i; };
  std::vector<TextChange> renumbered = Renumbered(project, shift, shift);
  return std::make_unique<ModuleChange>(false, index, project.GetModule(index), std::move(renumbered));
}

// Only the sign of by counts: a move goes one place up or down. A refusal gives null and, if the
// caller passed a string, the reason; on success that string is left untouched.
std::unique_ptr<ProjectCommand> MakeModuleMove(const Project& project, ModuleId id, int by, wxString* refusal)
{
  wxString why;
  const std::optional<std::size_t> found = project.IndexOf(id);
  const std::size_t count = project.GetModuleCount();
  // The 0 for a module not found is never used as a place, because the reason set below ends the
  // call first.
  std::size_t from = found.value_or(0);
  std::size_t to = from;
  if (!found || by == 0) {
    why = _("Select a module to move it.");
  } else {
    const wxString label = project.GetModule(from).Label();
    if (by < 0 && from == 0) {
      why = wxString::Format(_("%s is the first module already."), label);
    } else if (by > 0 && from + 1 >= count) {
      why = wxString::Format(_("%s is the last module already."), label);
    } else {
      to = by < 0 ? from - 1 : from + 1;
      // Of the two modules that change places, the lower may not read the upper.
      const Module& other = project.GetModule(to);
      const wxString otherLabel = other.Label();
      // Both tests use the places before the move, which the lines still name.
      if (by < 0 && Reads(project.GetModule(from), to, otherLabel)) {
        why = wxString::Format(_("%s cannot move above %s: it reads %s."), label, otherLabel, otherLabel);
      } else if (by > 0 && Reads(other, from, label)) {
        why = wxString::Format(_("%s cannot move below %s: %s reads it."), label, otherLabel, otherLabel);
      }
    }
  }
  if (!why.empty()) {
    if (refusal != nullptr) {
      *refusal = why;
    }
    return nullptr;
  }
  // Taking a module out and putting it back one place away exchanges two neighbours. From 2 to 1,
  // place 2 becomes 1, 1 becomes 2 and the rest stay.
  auto swap = [from, to](std::size_t i) { return i == from ? to : i == to ? from : i; };
  std::vector<TextChange> renumbered = Renumbered(project, swap, swap);
  return std::make_unique<ModuleMoveCommand>(id, from, to, std::move(renumbered));
}

std::unique_ptr<ProjectCommand> MakeColourAddition(const Project& project, std::size_t index, const wxString& entry)
{
  // An index equal to the list's size is allowed and appends.
  if (index > project.GetColours().size()) {
    return nullptr;
  }
  return std::make_unique<ColourChange>(ColourChange::Addition, index, index, wxString(), entry);
}

std::unique_ptr<ProjectCommand> MakeColourRemoval(const Project& project, std::size_t index)
{
  if (index >= project.GetColours().size()) {
    return nullptr;
  }
  return std::make_unique<ColourChange>(ColourChange::Removal, index, index, project.GetColours()[index], wxString());
}

std::unique_ptr<ProjectCommand> MakeColourEdit(const Project& project, std::size_t index, const wxString& after)
{
  if (index >= project.GetColours().size()) {
    return nullptr;
  }
  return std::make_unique<ColourChange>(ColourChange::Edit, index, index, project.GetColours()[index], after);
}

std::unique_ptr<ProjectCommand> MakeColourMove(const Project& project, std::size_t from, std::size_t to,
                                               const wxString& after)
{
  // A move leaves the number of entries unchanged, so the target must be an existing place, not
  // one past the end. The entry may take a new text in the same step, and a revert brings back
  // both its place and its old text.
  if (from >= project.GetColours().size() || to >= project.GetColours().size()) {
    return nullptr;
  }
  return std::make_unique<ColourChange>(ColourChange::Move, from, to, project.GetColours()[from], after);
}

std::unique_ptr<ProjectCommand> MakeSurfaceChange(const Project& project, RenderSurface surface)
{
  // The present surface is captured now, as what a revert will restore.
  return std::make_unique<SurfaceChange>(project.GetSurface(), surface);
}

std::unique_ptr<ProjectCommand> MakeSeamlessChange(const Project& project, bool seamless)
{
  return std::make_unique<SeamlessChange>(project.IsSeamless(), seamless);
}

} // namespace texmill
