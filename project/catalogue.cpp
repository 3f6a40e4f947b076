#include "project/catalogue.h"
#include "project/values.h"

#include "project/default_project.h"

#include <wx/intl.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace texmill
{

namespace
{

struct SourcePrompt
{
  const char* title;
  const char* message;
};

SourcePrompt SourcePromptFor(int sources)
{
  switch (sources) {
  case 1:
    return {"Select source module", "Please choose one source module:"};
  case 2:
    return {"Select source modules", "Please choose two source modules:"};
  case 3:
    return {"Select source modules", "Please choose three source modules:"};
  default:
    return {"Select source modules", "Please choose four source modules:"};
  }
}

// Asks for the sources of a type that needs n of them among the candidates.
// Returns false when the user cancelled or chose too few; otherwise fills
// indices (ascending, exactly n).
bool AskForSources(ModuleDialogs& dialogs, const wxString& typeName, int n, const wxArrayString& candidates,
                   std::vector<std::size_t>& indices)
{
  const SourcePrompt prompt = SourcePromptFor(n);
  const wxString title = wxGetTranslation(prompt.title);
  const wxString message = wxGetTranslation(prompt.message);
  const int count = static_cast<int>(candidates.size());

  if (n == 1) {
    const int chosen = dialogs.ChooseSource(title, message, candidates);
    if (chosen < 0 || chosen >= count) {
      return false;
    }
    indices.push_back(static_cast<std::size_t>(chosen));
    return true;
  }

  wxArrayInt chosen;
  if (!dialogs.ChooseSources(title, message, candidates, static_cast<std::size_t>(n), TooFewSourcesText(typeName, n),
                             chosen)) {
    return false;
  }
  // The dialog promises ascending indices; do not rely on it for the lines.
  std::vector<std::size_t> valid;
  for (int i : chosen) {
    if (i >= 0 && i < count) {
      valid.push_back(static_cast<std::size_t>(i));
    }
  }
  std::sort(valid.begin(), valid.end());
  valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
  if (valid.size() < static_cast<std::size_t>(n)) {
    return false;
  }
  indices.assign(valid.begin(), valid.begin() + n);
  return true;
}

} // namespace

wxString TooFewSourcesText(const wxString& typeName, int sources)
{
  const wxString count = sources == 2 ? _("two") : sources == 3 ? _("three") : _("four");
  return wxString::Format(_("%s needs %s source modules: tick %s."), typeName, count, count);
}

wxString TypeNameFromListText(const wxString& listText)
{
  const int blank = listText.Find(' ');
  wxString name = blank == wxNOT_FOUND ? wxString() : listText.Mid(static_cast<std::size_t>(blank) + 1);
  const int paren = name.Find('(');
  if (paren != wxNOT_FOUND) {
    // Cut before the blank in front of "("; without one, just before "(".
    std::size_t end = static_cast<std::size_t>(paren);
    if (end > 0 && name[end - 1] == ' ') {
      --end;
    }
    name.Truncate(end);
  }
  return name;
}

const char* const kUnlinkedSource = "(unlinked)";

bool IsUnlinkedSource(const wxString& label)
{
  wxString value;
  return label.StartsWith("SourceModule=", &value) && value == kUnlinkedSource;
}

wxString UnlinkedSourceLine()
{
  return wxString("SourceModule=") + kUnlinkedSource;
}

wxString SourceLine(std::size_t index, const wxString& label)
{
  wxString line("SourceModule=");
  line << static_cast<unsigned long>(index) << ' ' << label;
  return line;
}

namespace
{

// The labels of the module items, in tree order.
std::vector<wxString> ModuleLabels(const ProjectTree& tree, TreeItem modules)
{
  std::vector<wxString> labels;
  for (TreeItem item = tree.GetFirstChild(modules); item.IsOk(); item = tree.GetNextSibling(item)) {
    labels.push_back(tree.GetLabel(item));
  }
  return labels;
}

/// What newIndex gives for a module that is no more: its readers' lines are
/// unlinked.
constexpr std::size_t kGone = static_cast<std::size_t>(-1);

// Source lines name a module by its position: when modules move, every
// line that named a module rightly (index and label) is made to name it at
// its new position. before: the module labels before the move; newIndex
// maps an old position to the new one, or to kGone.
template <class NewIndex>
void RenumberSourceLines(ProjectTree& tree, TreeItem modules, const std::vector<wxString>& before, NewIndex newIndex,
                         std::vector<LabelChange>* changes)
{
  for (TreeItem module = tree.GetFirstChild(modules); module.IsOk(); module = tree.GetNextSibling(module)) {
    for (TreeItem line = tree.GetFirstChild(module); line.IsOk(); line = tree.GetNextSibling(line)) {
      std::size_t index = 0;
      wxString name;
      if (!SplitSourceLine(tree.GetLabel(line), index, name) || index >= before.size() || before[index] != name) {
        continue;
      }
      const std::size_t moved = newIndex(index);
      if (moved != index) {
        const wxString renumbered = moved == kGone ? UnlinkedSourceLine() : SourceLine(moved, name);
        if (changes != nullptr) {
          changes->push_back({PathOf(tree, line), tree.GetLabel(line), renumbered});
        }
        tree.SetLabel(line, renumbered);
      }
    }
  }
}

} // namespace

AddModuleResult AddModule(ProjectTree& tree, ModuleDialogs& dialogs, bool decimalComma, BranchChange* change)
{
  const wxArrayString listTexts = ModuleListTexts();
  const int typeIndex =
      dialogs.ChooseType(wxGetTranslation("Please choose a Noise Module"), wxGetTranslation("Add Module"), listTexts);
  if (typeIndex < 0 || typeIndex >= static_cast<int>(listTexts.size())) {
    return AddModuleResult::TypeCancelled;
  }

  // A project read from a broken file may lack the root or the Modules
  // section.
  const TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  if (!modules.IsOk()) {
    return AddModuleResult::Unchanged;
  }

  // Candidates run from the first module item down to the selected one; the
  // new item goes just below them.
  wxArrayString candidates;
  const TreeItem selection = tree.GetSelection();
  for (TreeItem child = tree.GetFirstChild(modules); child.IsOk(); child = tree.GetNextSibling(child)) {
    candidates.Add(tree.GetLabel(child));
    if (child == selection) {
      break;
    }
  }
  const std::size_t position = candidates.size();

  const wxString typeName = TypeNameFromListText(listTexts[static_cast<std::size_t>(typeIndex)]);
  const ModuleType* type = FindModuleType(typeName);
  if (type == nullptr) {
    return AddModuleResult::Unchanged;
  }

  const std::vector<wxString> labelsBefore = ModuleLabels(tree, modules);
  const ItemPath selectionBefore = PathOf(tree, selection);
  const TreeItem item = tree.InsertItem(modules, position, typeName);
  if (!item.IsOk()) {
    return AddModuleResult::Unchanged;
  }

  std::vector<std::size_t> sources;
  if (type->sourceCount > 0) {
    // Every other module item counts here, also those below the new one
    // that are not offered as candidates.
    const std::size_t others = tree.GetChildCount(modules) - 1;
    if (others < static_cast<std::size_t>(type->sourceCount) ||
        !AskForSources(dialogs, typeName, type->sourceCount, candidates, sources)) {
      tree.Delete(item);
      return AddModuleResult::Unchanged;
    }
  }

  // The new item has no lines yet; those below it move down by one.
  std::vector<LabelChange> relabelled;
  RenumberSourceLines(
    tree, modules, labelsBefore, [position](std::size_t index) { return index >= position ? index + 1 : index; },
    change != nullptr ? &relabelled : nullptr);
  for (std::size_t index : sources) {
    tree.AppendItem(item, SourceLine(index, candidates[index]));
  }
  for (const wxString& line : DefaultModuleLines(*type, decimalComma)) {
    tree.AppendItem(item, line);
  }
  tree.SetBold(item);
  tree.Expand(item);
  tree.ScrollTo(item);
  tree.SelectItem(item);
  if (change != nullptr) {
    change->parent = PathOf(tree, modules);
    change->index = position;
    change->branch = CaptureBranch(tree, item);
    change->relabelled = std::move(relabelled);
    change->hadSelection = selection.IsOk();
    change->selectionBefore = selectionBefore;
  }
  return AddModuleResult::Added;
}

bool DeleteSelectedModule(ProjectTree& tree, BranchChange* change)
{
  static const char* const kProtected[] = {"Modules",          "Renderer",           "PlanarVedodir",
                                           "SphericalVedodir", "CylindricalVedodir", "Colors"};
  const TreeItem item = tree.GetSelection();
  if (!item.IsOk() || !tree.IsBold(item) || item == tree.GetRoot()) {
    return false;
  }
  const wxString label = tree.GetLabel(item);
  for (const char* name : kProtected) {
    if (label == name) {
      return false;
    }
  }
  const TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  const TreeItem parent = tree.GetParent(item);
  const ItemPath path = PathOf(tree, item);
  if (change != nullptr) {
    change->parent.assign(path.begin(), path.end() - 1);
    change->index = path.back();
    change->branch = CaptureBranch(tree, item);
    change->hadSelection = true;
    change->selectionBefore = path;
  }
  if (parent != modules) {
    tree.Delete(item);
    SelectAfterDeletion(tree, parent, path.back());
    return true;
  }
  const std::vector<wxString> labelsBefore = ModuleLabels(tree, modules);
  // One walk: GetChild(modules, n) walks from the first child each time.
  std::size_t position = 0;
  for (TreeItem child = tree.GetFirstChild(modules); child.IsOk() && child != item;
       child = tree.GetNextSibling(child)) {
    ++position;
  }
  tree.Delete(item);
  // Lines that named the deleted module name none now: left as they were,
  // they would name whatever module came to stand at their index.
  RenumberSourceLines(
    tree, modules, labelsBefore,
    [position](std::size_t index) { return index == position ? kGone : index > position ? index - 1 : index; },
    change != nullptr ? &change->relabelled : nullptr);
  SelectAfterDeletion(tree, modules, position);
  return true;
}

namespace
{

// Whether a module item has a source line naming the module at index with
// its label.
bool Reads(const ProjectTree& tree, TreeItem module, std::size_t index, const wxString& label)
{
  for (TreeItem line = tree.GetFirstChild(module); line.IsOk(); line = tree.GetNextSibling(line)) {
    std::size_t named = 0;
    wxString name;
    if (SplitSourceLine(tree.GetLabel(line), named, name) && named == index && name == label) {
      return true;
    }
  }
  return false;
}

} // namespace

bool MoveSelectedModule(ProjectTree& tree, int by, ModuleMove* move, wxString* refusal)
{
  wxString why;
  const TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  TreeItem item = tree.GetSelection();
  if (item.IsOk() && modules.IsOk() && tree.GetParent(item) != modules) {
    item = tree.GetParent(item);
  }
  if (!item.IsOk() || !modules.IsOk() || tree.GetParent(item) != modules || by == 0) {
    why = _("Select a module to move it.");
  }
  std::size_t from = 0;
  for (TreeItem child = tree.GetFirstChild(modules); why.empty() && child.IsOk() && child != item;
       child = tree.GetNextSibling(child)) {
    ++from;
  }
  const std::size_t count = modules.IsOk() ? tree.GetChildCount(modules) : 0;
  const wxString label = tree.GetLabel(item);
  if (why.empty() && by < 0 && from == 0) {
    why = wxString::Format(_("%s is the first module already."), label);
  } else if (why.empty() && by > 0 && from + 1 >= count) {
    why = wxString::Format(_("%s is the last module already."), label);
  }
  std::size_t to = from;
  if (why.empty()) {
    to = by < 0 ? from - 1 : from + 1;
    // Of the two modules that change places, the lower may not read the upper.
    const TreeItem other = tree.GetChild(modules, to);
    const wxString otherLabel = tree.GetLabel(other);
    if (by < 0 && Reads(tree, item, to, otherLabel)) {
      why = wxString::Format(_("%s cannot move above %s: it reads %s."), label, otherLabel, otherLabel);
    } else if (by > 0 && Reads(tree, other, from, label)) {
      why = wxString::Format(_("%s cannot move below %s: %s reads it."), label, otherLabel, otherLabel);
    }
  }
  if (!why.empty()) {
    if (refusal != nullptr) {
      *refusal = why;
    }
    return false;
  }

  const std::vector<wxString> labelsBefore = ModuleLabels(tree, modules);
  const ItemPath modulesPath = PathOf(tree, modules);
  MoveModuleItem(tree, modulesPath, from, to);
  std::vector<LabelChange> relabelled;
  RenumberSourceLines(
    tree, modules, labelsBefore,
    [from, to](std::size_t index) { return index == from ? to : index == to ? from : index; },
    move != nullptr ? &relabelled : nullptr);
  if (move != nullptr) {
    move->modules = modulesPath;
    move->from = from;
    move->to = to;
    move->relabelled = std::move(relabelled);
  }
  return true;
}

std::vector<wxString> ModuleReaders(const ProjectTree& tree, TreeItem module)
{
  std::vector<wxString> readers;
  const TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  if (!module.IsOk() || !modules.IsOk() || tree.GetParent(module) != modules) {
    return readers;
  }
  const wxString label = tree.GetLabel(module);
  std::size_t index = 0;
  for (TreeItem child = tree.GetFirstChild(modules); child.IsOk() && child != module;
       child = tree.GetNextSibling(child)) {
    ++index;
  }
  // Only modules below it can read it.
  std::size_t at = index;
  for (TreeItem reader = tree.GetNextSibling(module); reader.IsOk(); reader = tree.GetNextSibling(reader)) {
    ++at;
    if (Reads(tree, reader, index, label)) {
      readers.push_back(wxString::Format("%zu ", at) + tree.GetLabel(reader));
    }
  }
  return readers;
}

wxString DeletionQuestion(const ProjectTree& tree)
{
  const TreeItem module = tree.GetSelection();
  const std::vector<wxString> readers = ModuleReaders(tree, module);
  if (readers.empty()) {
    return wxString();
  }
  const TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  std::size_t index = 0;
  for (TreeItem child = tree.GetFirstChild(modules); child.IsOk() && child != module;
       child = tree.GetNextSibling(child)) {
    ++index;
  }
  wxString names = readers.front();
  for (std::size_t n = 1; n < readers.size(); ++n) {
    names += (n + 1 == readers.size() ? _(" and ") : wxString(", ")) + readers[n];
  }
  const wxString deleted = wxString::Format("%zu ", index) + tree.GetLabel(module);
  return wxString::Format(readers.size() == 1 ? _("%s reads %s. Delete it?") : _("%s read %s. Delete it?"), names,
                          deleted);
}

} // namespace texmill
