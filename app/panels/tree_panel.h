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
/// Only the root and parameter items can be renamed; a key on the tree
/// opens the label editor of the selected item.
class TreePanel : public wxPanel
{
public:
  TreePanel(wxWindow* parent, PanelHost& host, bool decimalComma);

  wxTreeCtrl* GetTreeCtrl() const { return m_tree; }
  wxStaticLine* GetDividerLine() const { return m_divider; }
  /// The tree seen through the project's interface.
  ProjectTree& GetProject() { return *m_project; }

  /// Opens the label editor of the selected item, if any.
  void EditSelectedLabel();
  /// No selection has been made by the user yet: the root was selected as
  /// the tree was filled.
  bool IsFirstSelection() const { return m_firstSelection; }

private:
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnSelectionChanged(wxTreeEvent& event);
  void OnKeyDown(wxTreeEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  /// Selects the value of the "key=value" text in the open label editor.
  void SelectEditedValue();

  PanelHost& m_host;
  wxTreeCtrl* m_tree;
  wxStaticLine* m_divider;
  std::unique_ptr<TreeCtrlProject> m_project;
  bool m_firstSelection = true;
};

} // namespace texmill

#endif
