// catalogue.h: the add-module and delete-module commands on the project
// tree, over the module types of module_types.h.
//
// The commands talk to the user only through ModuleDialogs, which the window
// implements with wxSingleChoiceDialog / wxMultiChoiceDialog and tests with
// a scripted fake.

#ifndef TEXMILL_PROJECT_CATALOGUE_H
#define TEXMILL_PROJECT_CATALOGUE_H

#include "project/edits.h"
#include "project/module_types.h"
#include "project/project_tree.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <cstddef>
#include <vector>

namespace texmill
{

/// The type name inside a list text: everything after the first blank, cut
/// before the blank that precedes a "(" when there is one.
/// "Modifier: Abs (1 source module required)" gives "Abs".
wxString TypeNameFromListText(const wxString& listText);

/// What the source dialog says to an OK with too few sources chosen, for a
/// type that needs sources (2 to 4) of them: "Blend needs three source
/// modules: tick three."
wxString TooFewSourcesText(const wxString& typeName, int sources);

/// The source line naming the module item at index in the Modules section:
/// "SourceModule=2 Perlin".
wxString SourceLine(std::size_t index, const wxString& label);

/// The value of a source line whose module was deleted: it names no
/// module, so the link cannot come to point at another one, and it is kept
/// in the tree, in settings files and in recovery copies as any other
/// label. The render refuses it, naming the module and the source.
extern const char* const kUnlinkedSource;

/// Whether a label is a source line with kUnlinkedSource as its value.
bool IsUnlinkedSource(const wxString& label);

/// The line a source whose module was deleted becomes:
/// "SourceModule=(unlinked)".
wxString UnlinkedSourceLine();

/// The modules that read the module item (a source line naming it rightly,
/// index and label), in tree order, each once: "3 Turbulence".
std::vector<wxString> ModuleReaders(const ProjectTree& tree, TreeItem module);

/// What the delete-module command asks before deleting the selected module
/// when other modules read it: "3 Turbulence and 6 Add read 0 Perlin.
/// Delete it?". Empty when there is nothing to ask (the selection is no
/// module item, or nothing reads it).
wxString DeletionQuestion(const ProjectTree& tree);

/// The dialogs of the add-module command. Only an OK counts as an answer;
/// every other way of closing a dialog is a cancel.
class ModuleDialogs
{
public:
  virtual ~ModuleDialogs() {}

  /// Single choice of the module type, opened on the first entry. Returns
  /// the chosen index, or -1 when cancelled.
  virtual int ChooseType(const wxString& title, const wxString& message,
                         const wxArrayString& listTexts) = 0;

  /// Single choice of one source module, opened on the first entry. Returns
  /// the highlighted index, or -1 when cancelled.
  virtual int ChooseSource(const wxString& title, const wxString& message,
                           const wxArrayString& choices) = 0;

  /// Multiple choice of source modules, opened with nothing chosen. An OK
  /// with fewer than needed chosen shows tooFew and leaves the dialog open
  /// with its choices as they were. Fills chosen with the chosen indices in
  /// ascending order and returns true, or returns false when cancelled.
  virtual bool ChooseSources(const wxString& title, const wxString& message,
                             const wxArrayString& choices, std::size_t needed,
                             const wxString& tooFew, wxArrayInt& chosen) = 0;
};

enum class AddModuleResult
{
  TypeCancelled, ///< the type dialog was cancelled; nothing changed
  Added,         ///< a module was added and is now the selected item
  Unchanged      ///< the command ended without a change (too few modules,
                 ///< source dialog cancelled, too few sources, broken tree)
};

/// The add-module command: asks for a type and, when it needs them, for its
/// sources among the module items down to the selected one, and inserts the
/// new module item below the selected one (or after the last) with its
/// source lines and default lines; the new item ends bold, expanded, scrolled
/// to and selected. Source lines of other modules that named a module now
/// below the new one ("SourceModule=i Label", right index and label) follow
/// it to its new position. On every path that does not complete the module the
/// tree is left as it was. Does not render: the caller renders the selection
/// after Added or TypeCancelled when Auto Render is on. After Added, change
/// (when given) holds what was done, for the history.
AddModuleResult AddModule(ProjectTree& tree, ModuleDialogs& dialogs, bool decimalComma,
                          BranchChange* change = nullptr);

/// The delete-module command: deletes the selected item with its branch when
/// it is bold and is neither the root nor a protected section ("Modules",
/// "Renderer", "PlanarVedodir", "SphericalVedodir", "CylindricalVedodir",
/// "Colors"). Source lines that named a module below a deleted module item
/// follow it to its new position; lines that named the deleted module
/// become UnlinkedSourceLine(); other lines stay as they are. The item that took its place is selected then, else the one
/// before it, else the parent. Returns true when it deleted something, so that the caller
/// sets its changed flag; change (when given) then holds what was done.
bool DeleteSelectedModule(ProjectTree& tree, BranchChange* change = nullptr);

/// A module item moved from one place among the modules to another, with
/// the source lines it renumbered (their paths as the tree stands after
/// the move).
struct ModuleMove
{
  ItemPath modules;
  std::size_t from = 0;
  std::size_t to = 0;
  std::vector<LabelChange> relabelled;
};

/// The move commands: moves the selected module item (or the module of a
/// selected parameter) one place up (by < 0) or down (by > 0), keeping the
/// selection on it, and makes every source line that named a module rightly
/// (index and label) name it at its new place. Refused, with the tree as it
/// was and the reason in *refusal: nothing to move, already first or last,
/// or a module that would come above a module it reads (a module's own
/// source, or the module that reads it below). Returns true when it moved;
/// move (when given) then holds what was done.
bool MoveSelectedModule(ProjectTree& tree, int by, ModuleMove* move, wxString* refusal);

} // namespace texmill

#endif
