#include "project/edits.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace texmill
{

ItemPath PathOf(const ProjectTree& tree, TreeItem item)
{
  ItemPath path;
  for (TreeItem parent = tree.GetParent(item); item.IsOk() && parent.IsOk(); parent = tree.GetParent(item)) {
    std::size_t index = 0;
    for (TreeItem child = tree.GetFirstChild(parent); child.IsOk() && child != item;
         child = tree.GetNextSibling(child)) {
      ++index;
    }
    path.push_back(index);
    item = parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

TreeItem ItemAt(const ProjectTree& tree, const ItemPath& path)
{
  TreeItem item = tree.GetRoot();
  for (std::size_t index : path) {
    if (!item.IsOk()) {
      break;
    }
    item = tree.GetChild(item, index);
  }
  return item;
}

Branch CaptureBranch(const ProjectTree& tree, TreeItem item)
{
  Branch branch;
  branch.label = tree.GetLabel(item);
  branch.bold = tree.IsBold(item);
  branch.expanded = tree.IsExpanded(item);
  branch.red = tree.IsRed(item);
  for (TreeItem child = tree.GetFirstChild(item); child.IsOk(); child = tree.GetNextSibling(child)) {
    branch.children.push_back(CaptureBranch(tree, child));
  }
  return branch;
}

namespace
{

void AppendChildren(ProjectTree& tree, TreeItem item, const Branch& branch)
{
  for (const Branch& child : branch.children) {
    InsertBranch(tree, item, tree.GetChildCount(item), child);
  }
}

} // namespace

TreeItem InsertBranch(ProjectTree& tree, TreeItem parent, std::size_t index, const Branch& branch)
{
  const TreeItem item = tree.InsertItem(parent, index, branch.label);
  if (!item.IsOk()) {
    return item;
  }
  if (branch.bold) {
    tree.SetBold(item);
  }
  if (branch.red) {
    tree.SetRed(item, true);
  }
  AppendChildren(tree, item, branch);
  // A tree opens only an item that has children.
  if (branch.expanded) {
    tree.Expand(item);
  }
  return item;
}

void SelectAfterDeletion(ProjectTree& tree, TreeItem parent, std::size_t index)
{
  TreeItem next = tree.GetChild(parent, index);
  if (!next.IsOk() && index > 0) {
    next = tree.GetChild(parent, index - 1);
  }
  if (!next.IsOk()) {
    next = parent;
  }
  if (next.IsOk()) {
    tree.SelectItem(next);
    tree.ScrollTo(next);
  }
}

void MoveModuleItem(ProjectTree& tree, const ItemPath& modulesPath, std::size_t from, std::size_t to)
{
  const TreeItem modules = ItemAt(tree, modulesPath);
  const TreeItem item = tree.GetChild(modules, from);
  if (!item.IsOk() || to >= tree.GetChildCount(modules)) {
    return;
  }
  // A selected parameter of the module stays selected.
  const TreeItem selection = tree.GetSelection();
  ItemPath selected;
  bool inside = false;
  for (TreeItem at = selection; at.IsOk(); at = tree.GetParent(at)) {
    if (at == item) {
      inside = true;
      break;
    }
  }
  if (inside) {
    const ItemPath path = PathOf(tree, selection);
    selected.assign(path.begin() + static_cast<std::ptrdiff_t>(modulesPath.size() + 1), path.end());
  }
  const Branch branch = CaptureBranch(tree, item);
  tree.Delete(item);
  TreeItem moved = InsertBranch(tree, modules, to, branch);
  for (std::size_t index : selected) {
    moved = tree.GetChild(moved, index);
  }
  if (moved.IsOk()) {
    tree.SelectItem(moved);
    tree.ScrollTo(moved);
  }
}

namespace
{

void Select(ProjectTree& tree, const ItemPath& path)
{
  const TreeItem item = ItemAt(tree, path);
  if (item.IsOk()) {
    tree.SelectItem(item);
    tree.ScrollTo(item);
  }
}

void SetLabels(ProjectTree& tree, const std::vector<LabelChange>& changes, bool after)
{
  for (const LabelChange& change : changes) {
    const TreeItem item = ItemAt(tree, change.path);
    if (item.IsOk()) {
      tree.SetLabel(item, after ? change.after : change.before);
    }
  }
}

// What a step's parts hold, roughly: the objects and their heap storage.
std::size_t MemoryOf(const wxString& text)
{
  return sizeof(wxString) + (text.length() + 1) * sizeof(wxChar);
}

std::size_t MemoryOf(const ItemPath& path)
{
  return sizeof(ItemPath) + path.size() * sizeof(std::size_t);
}

std::size_t MemoryOf(const LabelChange& change)
{
  return MemoryOf(change.path) + MemoryOf(change.before) + MemoryOf(change.after);
}

std::size_t MemoryOf(const std::vector<LabelChange>& changes)
{
  std::size_t bytes = sizeof(changes);
  for (const LabelChange& change : changes) {
    bytes += MemoryOf(change);
  }
  return bytes;
}

// Without recursion: a branch may be as deep as the file allows.
std::size_t MemoryOf(const Branch& branch)
{
  std::size_t bytes = 0;
  std::vector<const Branch*> pending{&branch};
  while (!pending.empty()) {
    const Branch* next = pending.back();
    pending.pop_back();
    bytes += sizeof(Branch) + MemoryOf(next->label) - sizeof(wxString);
    for (const Branch& child : next->children) {
      pending.push_back(&child);
    }
  }
  return bytes;
}

class LabelEdit : public ProjectEdit
{
public:
  LabelEdit(ItemPath path, wxString before, wxString after)
    : m_change{std::move(path), std::move(before), std::move(after)}
  {
  }
  wxString GetName() const override { return _("Edit Label"); }
  void Apply(ProjectParts& project) override { Set(project.tree, m_change.after); }
  void Revert(ProjectParts& project) override { Set(project.tree, m_change.before); }
  std::size_t GetMemory() const override { return sizeof(*this) + MemoryOf(m_change) - sizeof(m_change); }

private:
  void Set(ProjectTree& tree, const wxString& label)
  {
    const TreeItem item = ItemAt(tree, m_change.path);
    if (!item.IsOk()) {
      return;
    }
    tree.SetLabel(item, label);
    tree.SelectItem(item);
    tree.ScrollTo(item);
  }

  LabelChange m_change;
};

// Puts the branch in (with its renumbered lines) or takes it out again.
class BranchEdit : public ProjectEdit
{
public:
  BranchEdit(BranchChange change, bool insertion) : m_change(std::move(change)), m_insertion(insertion) {}

  wxString GetName() const override { return m_insertion ? _("Add Module") : _("Delete Module"); }
  void Apply(ProjectParts& project) override
  {
    if (m_insertion) {
      Insert(project.tree);
    } else {
      Remove(project.tree);
    }
  }
  void Revert(ProjectParts& project) override
  {
    if (m_insertion) {
      Remove(project.tree);
    } else {
      Insert(project.tree);
    }
  }

  std::size_t GetMemory() const override
  {
    return sizeof(*this) + MemoryOf(m_change.branch) + MemoryOf(m_change.relabelled) + MemoryOf(m_change.parent) +
           MemoryOf(m_change.selectionBefore);
  }

private:
  void Insert(ProjectTree& tree)
  {
    const TreeItem parent = ItemAt(tree, m_change.parent);
    if (!parent.IsOk()) {
      return;
    }
    // Renumbered lines are written in the tree where they were recorded: with
    // the branch for an insertion, without it for a deletion.
    if (!m_insertion) {
      SetLabels(tree, m_change.relabelled, false);
    }
    const TreeItem item = InsertBranch(tree, parent, m_change.index, m_change.branch);
    if (m_insertion) {
      SetLabels(tree, m_change.relabelled, true);
    }
    if (item.IsOk()) {
      tree.SelectItem(item);
      tree.ScrollTo(item);
    }
  }

  void Remove(ProjectTree& tree)
  {
    const TreeItem parent = ItemAt(tree, m_change.parent);
    const TreeItem item = tree.GetChild(parent, m_change.index);
    if (!item.IsOk()) {
      return;
    }
    if (m_insertion) {
      SetLabels(tree, m_change.relabelled, false);
    }
    tree.Delete(item);
    if (!m_insertion) {
      SetLabels(tree, m_change.relabelled, true);
    }
    if (m_insertion) {
      // As it was before the module came.
      if (m_change.hadSelection) {
        Select(tree, m_change.selectionBefore);
      }
      return;
    }
    SelectAfterDeletion(tree, parent, m_change.index);
  }

  BranchChange m_change;
  bool m_insertion;
};

// A module moved, with the source lines that followed it.
class ModuleMoveEdit : public ProjectEdit
{
public:
  ModuleMoveEdit(ItemPath modules, std::size_t from, std::size_t to, std::vector<LabelChange> relabelled)
    : m_modules(std::move(modules)), m_from(from), m_to(to), m_relabelled(std::move(relabelled))
  {
  }
  wxString GetName() const override { return _("Move Module"); }
  void Apply(ProjectParts& project) override
  {
    MoveModuleItem(project.tree, m_modules, m_from, m_to);
    SetLabels(project.tree, m_relabelled, true);
  }
  void Revert(ProjectParts& project) override
  {
    // The lines' paths are those of the tree after the move.
    SetLabels(project.tree, m_relabelled, false);
    MoveModuleItem(project.tree, m_modules, m_to, m_from);
  }

  std::size_t GetMemory() const override
  {
    return sizeof(*this) + MemoryOf(m_relabelled) + MemoryOf(m_modules);
  }

private:
  ItemPath m_modules;
  std::size_t m_from;
  std::size_t m_to;
  std::vector<LabelChange> m_relabelled;
};

class ColourPointEdit : public ProjectEdit
{
public:
  enum Kind
  {
    Addition,
    Removal,
    Recolouring
  };
  ColourPointEdit(Kind kind, unsigned index, wxString before, wxString after)
    : m_kind(kind), m_index(index), m_before(std::move(before)), m_after(std::move(after))
  {
  }

  wxString GetName() const override
  {
    switch (m_kind) {
    case Addition:
      return _("Add Colour Point");
    case Removal:
      return _("Remove Colour Point");
    case Recolouring:
      break;
    }
    return _("Edit Colour Point");
  }

  void Apply(ProjectParts& project) override
  {
    ColourListView& list = project.colours;
    switch (m_kind) {
    case Addition:
      list.Insert(m_after, m_index);
      list.SetSelection(static_cast<int>(m_index));
      break;
    case Removal:
      // As the Remove button leaves it: nothing selected.
      if (m_index < list.GetCount()) {
        list.Delete(m_index);
      }
      list.SetSelection(-1);
      break;
    case Recolouring:
      Recolour(list, m_after);
      break;
    }
  }

  void Revert(ProjectParts& project) override
  {
    ColourListView& list = project.colours;
    switch (m_kind) {
    case Addition:
      if (m_index < list.GetCount()) {
        list.Delete(m_index);
      }
      list.SetSelection(-1);
      break;
    case Removal:
      list.Insert(m_before, m_index);
      list.SetSelection(static_cast<int>(m_index));
      break;
    case Recolouring:
      Recolour(list, m_before);
      break;
    }
  }

  std::size_t GetMemory() const override { return sizeof(*this) + MemoryOf(m_before) + MemoryOf(m_after); }

private:
  void Recolour(ColourListView& list, const wxString& entry)
  {
    if (m_index < list.GetCount()) {
      list.SetString(m_index, entry);
      list.SetSelection(static_cast<int>(m_index));
    }
  }

  Kind m_kind;
  unsigned m_index;
  wxString m_before;
  wxString m_after;
};

class ColourPointMove : public ProjectEdit
{
public:
  ColourPointMove(unsigned from, unsigned to, wxString before, wxString after)
    : m_from(from), m_to(to), m_before(std::move(before)), m_after(std::move(after))
  {
  }

  wxString GetName() const override { return _("Move Colour Point"); }
  void Apply(ProjectParts& project) override { Move(project.colours, m_from, m_to, m_after); }
  void Revert(ProjectParts& project) override { Move(project.colours, m_to, m_from, m_before); }
  std::size_t GetMemory() const override { return sizeof(*this) + MemoryOf(m_before) + MemoryOf(m_after); }

private:
  static void Move(ColourListView& list, unsigned from, unsigned to, const wxString& entry)
  {
    if (from >= list.GetCount()) {
      return;
    }
    list.Delete(from);
    list.Insert(entry, to);
    list.SetSelection(static_cast<int>(std::min(to, list.GetCount() - 1)));
  }

  unsigned m_from;
  unsigned m_to;
  wxString m_before;
  wxString m_after;
};

class SurfaceEdit : public ProjectEdit
{
public:
  SurfaceEdit(RenderSurface before, RenderSurface after) : m_before(before), m_after(after) {}
  wxString GetName() const override { return _("Surface"); }
  void Apply(ProjectParts& project) override { project.surface.SetSurface(m_after); }
  void Revert(ProjectParts& project) override { project.surface.SetSurface(m_before); }

private:
  RenderSurface m_before;
  RenderSurface m_after;
};

class SeamlessEdit : public ProjectEdit
{
public:
  SeamlessEdit(bool before, bool after) : m_before(before), m_after(after) {}
  wxString GetName() const override { return _("Seamless"); }
  void Apply(ProjectParts& project) override { project.surface.SetSeamless(m_after); }
  void Revert(ProjectParts& project) override { project.surface.SetSeamless(m_before); }

private:
  bool m_before;
  bool m_after;
};

} // namespace

std::unique_ptr<ProjectEdit> MakeLabelEdit(const ProjectTree& tree, TreeItem item, const wxString& label)
{
  return std::unique_ptr<ProjectEdit>(new LabelEdit(PathOf(tree, item), tree.GetLabel(item), label));
}

std::unique_ptr<ProjectEdit> MakeModuleAddition(BranchChange change)
{
  return std::unique_ptr<ProjectEdit>(new BranchEdit(std::move(change), true));
}

std::unique_ptr<ProjectEdit> MakeModuleDeletion(BranchChange change)
{
  return std::unique_ptr<ProjectEdit>(new BranchEdit(std::move(change), false));
}

std::unique_ptr<ProjectEdit> MakeModuleMove(ItemPath modules, std::size_t from, std::size_t to,
                                            std::vector<LabelChange> relabelled)
{
  return std::unique_ptr<ProjectEdit>(new ModuleMoveEdit(std::move(modules), from, to, std::move(relabelled)));
}

std::unique_ptr<ProjectEdit> MakeColourPointAddition(unsigned index, const wxString& entry)
{
  return std::unique_ptr<ProjectEdit>(new ColourPointEdit(ColourPointEdit::Addition, index, wxString(), entry));
}

std::unique_ptr<ProjectEdit> MakeColourPointRemoval(unsigned index, const wxString& entry)
{
  return std::unique_ptr<ProjectEdit>(new ColourPointEdit(ColourPointEdit::Removal, index, entry, wxString()));
}

std::unique_ptr<ProjectEdit> MakeColourPointEdit(unsigned index, const wxString& before, const wxString& after)
{
  return std::unique_ptr<ProjectEdit>(new ColourPointEdit(ColourPointEdit::Recolouring, index, before, after));
}

std::unique_ptr<ProjectEdit> MakeColourPointMove(unsigned from, unsigned to, const wxString& before,
                                                 const wxString& after)
{
  return std::unique_ptr<ProjectEdit>(new ColourPointMove(from, to, before, after));
}

unsigned FirstColourChange(const std::vector<wxString>& before, const ColourListView& after)
{
  const std::size_t count = after.GetCount();
  std::size_t index = 0;
  while (index < before.size() && index < count && before[index] == after.GetString(static_cast<unsigned>(index))) {
    ++index;
  }
  return static_cast<unsigned>(index);
}

std::unique_ptr<ProjectEdit> MakeColourListEdit(const std::vector<wxString>& before, const ColourListView& after)
{
  const std::size_t count = after.GetCount();
  // The first entry that differs is where the entry went in, came out or
  // was recoloured.
  const unsigned at = FirstColourChange(before, after);
  const std::size_t index = at;
  if (count == before.size() + 1) {
    return MakeColourPointAddition(at, after.GetString(at));
  }
  if (count + 1 == before.size()) {
    return MakeColourPointRemoval(at, before[index]);
  }
  if (count == before.size() && index < count) {
    return MakeColourPointEdit(at, before[index], after.GetString(at));
  }
  return nullptr;
}

std::vector<wxString> ColourEntries(const ColourListView& list)
{
  std::vector<wxString> entries;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    entries.push_back(list.GetString(i));
  }
  return entries;
}

std::unique_ptr<ProjectEdit> MakeSurfaceEdit(RenderSurface before, RenderSurface after)
{
  return std::unique_ptr<ProjectEdit>(new SurfaceEdit(before, after));
}

std::unique_ptr<ProjectEdit> MakeSeamlessEdit(bool before, bool after)
{
  return std::unique_ptr<ProjectEdit>(new SeamlessEdit(before, after));
}

} // namespace texmill
