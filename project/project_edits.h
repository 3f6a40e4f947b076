// project_edits.h: every change to a Project as a command that can be
// applied and reverted, named as the Edit menu shows it ("Edit Label",
// "Add Module", ...). A command is applied on the project as it stood when
// the command was made and reverted on the project as it stood right after
// it; each Apply and Revert tells the project's observers once what changed.
//
// Source lines follow the modules they name as the tree's commands make
// them (catalogue.h): a line that names a module rightly (index and label)
// is renumbered when that module changes place, and unlinked when it is
// deleted.

#ifndef TEXMILL_PROJECT_PROJECT_EDITS_H
#define TEXMILL_PROJECT_PROJECT_EDITS_H

#include "project/project.h"

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace texmill
{

/// One text changed in place: the item at path (the root when empty).
struct TextChange
{
  ItemPath path;
  wxString before;
  wxString after;
};

class ProjectCommand
{
public:
  virtual ~ProjectCommand() {}
  /// As the Edit menu shows it after "Undo" and "Redo".
  virtual wxString GetName() const = 0;
  virtual void Apply(Project& project) = 0;
  virtual void Revert(Project& project) = 0;
  /// About how many bytes the command holds, for the history's budget.
  virtual std::size_t GetMemory() const { return sizeof(*this); }

protected:
  // The only ways into a Project's data; none of them tells the observers.
  static void SetText(Project& project, const ItemPath& path, const wxString& text);
  /// Writes the texts without reading sources again; ReadSources after.
  static void SetTexts(Project& project, const std::vector<TextChange>& changes, bool after);
  static void InsertModule(Project& project, std::size_t index, Module module);
  static Module RemoveModule(Project& project, std::size_t index);
  static void MoveModule(Project& project, std::size_t from, std::size_t to);
  static void Reread(Project& project);
  static std::vector<wxString>& Colours(Project& project);
  static void SetSurface(Project& project, RenderSurface surface);
  static void SetSeamless(Project& project, bool seamless);
  static void Notify(const Project& project, const ProjectChange& change);
  static ModuleId NewModuleId();
};

/// The item's text becomes text ("Edit Label"): a module's label, a
/// parameter's, any other item's, or the root's (an empty path). Null when
/// the project has no item there.
std::unique_ptr<ProjectCommand> MakeTextEdit(const Project& project, const ItemPath& path, const wxString& text);
/// The same for the n-th parameter of a module.
std::unique_ptr<ProjectCommand> MakeParameterEdit(const Project& project, ModuleId module, std::size_t n,
                                                  const wxString& text);

/// A module of the type put at index among the modules ("Add Module"):
/// bold, its source lines naming the given modules (each above index),
/// then the type's default lines in the format. Null when the project has
/// no Modules section, index is beyond the last module, or the sources are
/// not the type's count of modules above index.
std::unique_ptr<ProjectCommand> MakeModuleAddition(const Project& project, std::size_t index, const ModuleType& type,
                                                   const std::vector<ModuleId>& sources, NumberFormat format);
/// The module deleted with its items ("Delete Module"); reverting puts it
/// back with its identity. Null when there is no such module.
std::unique_ptr<ProjectCommand> MakeModuleDeletion(const Project& project, ModuleId module);
/// The module moved one place up (by < 0) or down (by > 0) ("Move
/// Module"). Refused (null, the reason in *refusal) as the move commands
/// refuse: no module, first or last already, or a module that would come
/// above a module it reads.
std::unique_ptr<ProjectCommand> MakeModuleMove(const Project& project, ModuleId module, int by,
                                               wxString* refusal = nullptr);

/// Colour list entries ("Add Colour Point", "Remove Colour Point", "Edit
/// Colour Point", "Move Colour Point": entry from becomes entry to with the
/// text after). Null when an index lies outside the list.
std::unique_ptr<ProjectCommand> MakeColourAddition(const Project& project, std::size_t index, const wxString& entry);
std::unique_ptr<ProjectCommand> MakeColourRemoval(const Project& project, std::size_t index);
std::unique_ptr<ProjectCommand> MakeColourEdit(const Project& project, std::size_t index, const wxString& after);
std::unique_ptr<ProjectCommand> MakeColourMove(const Project& project, std::size_t from, std::size_t to,
                                               const wxString& after);

/// The surface ("Surface") and the Seamless check box ("Seamless").
std::unique_ptr<ProjectCommand> MakeSurfaceChange(const Project& project, RenderSurface surface);
std::unique_ptr<ProjectCommand> MakeSeamlessChange(const Project& project, bool seamless);

} // namespace texmill

#endif
