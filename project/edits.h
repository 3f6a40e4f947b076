// edits.h: every change to the project as a small step that can be applied
// and reverted: a label edit, a module added or deleted (with the source
// lines it renumbered), a colour list entry added, removed or recoloured,
// the surface and Seamless.
//
// Steps find items by path (child positions from the root), never by
// handle, since a handle dies with its item and a reverted deletion puts
// new items in its place. A step is reverted on the project as it stood
// right after the step, and applied on the project as it stood right
// before: the window's history keeps them in that order.

#ifndef TEXMILL_PROJECT_EDITS_H
#define TEXMILL_PROJECT_EDITS_H

#include "project/colour_list_view.h"
#include "project/project_tree.h"

#include <wx/string.h>

#include "project/render_surface.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace texmill
{

/// The project settings held outside the tree and the colour list: the
/// surface and the Seamless check box.
class SurfaceSettings
{
public:
  virtual ~SurfaceSettings() {}
  virtual RenderSurface GetSurface() const = 0;
  virtual void SetSurface(RenderSurface surface) = 0;
  virtual bool IsSeamless() const = 0;
  virtual void SetSeamless(bool seamless) = 0;
};

class MemorySurfaceSettings : public SurfaceSettings
{
public:
  RenderSurface GetSurface() const override { return m_surface; }
  void SetSurface(RenderSurface surface) override { m_surface = surface; }
  bool IsSeamless() const override { return m_seamless; }
  void SetSeamless(bool seamless) override { m_seamless = seamless; }

private:
  RenderSurface m_surface = RenderSurface::Plane;
  bool m_seamless = false;
};

/// Everything a step may change.
struct ProjectParts
{
  ProjectTree& tree;
  ColourListView& colours;
  SurfaceSettings& surface;
};

/// Child positions from the root down to an item; empty for the root.
using ItemPath = std::vector<std::size_t>;

/// The item's path; empty also for a null handle (check IsOk first).
ItemPath PathOf(const ProjectTree& tree, TreeItem item);
/// The item at the path, or a null handle when the tree has no such item.
TreeItem ItemAt(const ProjectTree& tree, const ItemPath& path);

/// An item with its whole branch, as it stood in the tree.
struct Branch
{
  wxString label;
  bool bold = false;
  bool expanded = false;
  bool red = false;
  std::vector<Branch> children;
};

Branch CaptureBranch(const ProjectTree& tree, TreeItem item);
/// Inserts the branch as the index-th child of parent, expanding what was
/// expanded once its children are there. Returns the new item.
TreeItem InsertBranch(ProjectTree& tree, TreeItem parent, std::size_t index, const Branch& branch);

/// After the index-th child of parent was deleted: selects the item that
/// took its place, else the one before it, else the parent.
void SelectAfterDeletion(ProjectTree& tree, TreeItem parent, std::size_t index);

/// One label changed in place.
struct LabelChange
{
  ItemPath path;
  wxString before;
  wxString after;
};

/// A branch put into or taken out of the tree, with the labels (source
/// lines) that followed the move. The label paths are those of the tree
/// with the branch in place for an insertion and without it for a
/// deletion, as the catalogue's commands see them when they renumber.
struct BranchChange
{
  ItemPath parent;
  std::size_t index = 0;
  Branch branch;
  std::vector<LabelChange> relabelled;
  /// The selection before the step, put back when an insertion is reverted.
  ItemPath selectionBefore;
  bool hadSelection = false;
};

/// One step. Apply and Revert put the selection on the item the step
/// changed.
class ProjectEdit
{
public:
  virtual ~ProjectEdit() {}
  /// The step's name, as the Edit menu shows it after "Undo" and "Redo".
  virtual wxString GetName() const = 0;
  virtual void Apply(ProjectParts& project) = 0;
  virtual void Revert(ProjectParts& project) = 0;
  /// About how many bytes the step holds, for the history's budget.
  virtual std::size_t GetMemory() const { return sizeof(*this); }
};

/// The item's label becomes label ("Edit Label"); reads the item's label now
/// as the one to put back.
std::unique_ptr<ProjectEdit> MakeLabelEdit(const ProjectTree& tree, TreeItem item, const wxString& label);
/// A module item added ("Add Module").
std::unique_ptr<ProjectEdit> MakeModuleAddition(BranchChange change);
/// A bold item deleted with its branch ("Delete Module"). Applying selects
/// as SelectAfterDeletion does.
std::unique_ptr<ProjectEdit> MakeModuleDeletion(BranchChange change);
/// Moves the module item at from to to (both places among the children
/// of the Modules section at path modules), its branch as it was, without
/// any check or renumbering; the moved item, or its parameter that was
/// selected, is selected.
void MoveModuleItem(ProjectTree& tree, const ItemPath& modules, std::size_t from, std::size_t to);
/// A module item moved to another place among the modules, with its
/// renumbered source lines ("Move Module"): the redo moves it from
/// modules' child from to to and writes the lines' new labels, the undo
/// writes their old labels and moves it back.
std::unique_ptr<ProjectEdit> MakeModuleMove(ItemPath modules, std::size_t from, std::size_t to,
                                            std::vector<LabelChange> relabelled);
/// Colour list entries ("Add Colour Point", "Remove Colour Point", "Edit
/// Colour Point"); each selects the entry it put in or changed.
std::unique_ptr<ProjectEdit> MakeColourPointAddition(unsigned index, const wxString& entry);
std::unique_ptr<ProjectEdit> MakeColourPointRemoval(unsigned index, const wxString& entry);
std::unique_ptr<ProjectEdit> MakeColourPointEdit(unsigned index, const wxString& before, const wxString& after);
/// An entry given a new position ("Move Colour Point"): entry from, whose
/// text was before, is now entry to with the text after (the list stays
/// sorted, so the entry may change places).
std::unique_ptr<ProjectEdit> MakeColourPointMove(unsigned from, unsigned to, const wxString& before,
                                                 const wxString& after);
/// Where the list first differs from the entries it had before: the entry
/// a command added, removed or changed (the count when none differs).
unsigned FirstColourChange(const std::vector<wxString>& before, const ColourListView& after);
/// The colour list's entries, to be compared after a command.
std::vector<wxString> ColourEntries(const ColourListView& list);
/// The step a colour command made, found by comparing the entries before it
/// with the list after it (one entry in, out or changed); null when the
/// list is as it was or changed in any other way.
std::unique_ptr<ProjectEdit> MakeColourListEdit(const std::vector<wxString>& before, const ColourListView& after);
/// The surface choice ("Surface") and the Seamless check box ("Seamless").
std::unique_ptr<ProjectEdit> MakeSurfaceEdit(RenderSurface before, RenderSurface after);
std::unique_ptr<ProjectEdit> MakeSeamlessEdit(bool before, bool after);

} // namespace texmill

#endif
