// tree_panel.h: the project tree and its label editing.

#ifndef TEXMILL_APP_PANELS_TREE_PANEL_H
#define TEXMILL_APP_PANELS_TREE_PANEL_H

#include "app/frame_adapters.h"
#include "app/panels/panel_host.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>

class wxStaticLine;

namespace texmill
{

/// The project tree with the default project, and the divider below it.
/// Only the root and parameter items can be renamed. The tree navigates as
/// trees do; F2 and Enter open the label editor, a printable character
/// opens it with that character in place of the value, and Delete deletes
/// the selected module as the Edit menu's command does. Every label edit is
/// a step of the history.
class TreePanel : public wxPanel
{
public:
  TreePanel(wxWindow* parent, PanelHost& host, bool decimalComma);

  wxTreeCtrl* GetTreeCtrl() const { return m_tree; }
  wxStaticLine* GetDividerLine() const { return m_divider; }
  /// The tree seen through the project's interface.
  ProjectTree& GetProject() { return *m_project; }

  /// Opens the label editor of the selected item, if any; a typed
  /// character (not 0) replaces the value there, as in a spreadsheet cell.
  void EditSelectedLabel(wxChar typed = 0);
  /// No selection has been made by the user yet: the root was selected as
  /// the tree was filled.
  bool IsFirstSelection() const { return m_firstSelection; }

private:
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnSelectionChanged(wxTreeEvent& event);
  void OnKeyDown(wxTreeEvent& event);
  /// Keys as the characters they type: navigation, F2 and Enter, and a
  /// printable character that starts an edit.
  void OnChar(wxKeyEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  /// Selects the value of the "key=value" text in the open label editor.
  void SelectEditedValue();

  PanelHost& m_host;
  wxTreeCtrl* m_tree;
  wxStaticLine* m_divider;
  std::unique_ptr<TreeCtrlProject> m_project;
  bool m_firstSelection = true;
  /// A character was typed into the label editor as it opened: the value's
  /// selection must not swallow it.
  bool m_editorTyped = false;
};

} // namespace texmill

#endif
