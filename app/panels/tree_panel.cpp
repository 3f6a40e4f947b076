#include "app/panels/tree_panel.h"

#include "app/window_ids.h"
#include "project/default_project.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

namespace texmill
{

TreePanel::TreePanel(wxWindow* parent, PanelHost& host, bool decimalComma)
  : wxPanel(parent, ID_TREEPANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_TREEPANEL"), m_host(host)
{
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  m_tree = new wxTreeCtrl(this, ID_TREECTRL, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_EDIT_LABELS, wxDefaultValidator, "ID_TREECTRL");
  m_project.reset(new TreeCtrlProject(m_tree));
  FillDefaultProject(*m_project, decimalComma);
  m_tree->ScrollTo(TreeCtrlProject::ToId(m_project->GetChild(m_project->GetRoot(), 0)));
  m_tree->SetMinSize(wxSize(350, -1));
  // wxALIGN_CENTER is left out wherever wxEXPAND already fills that
  // direction: the toolkit refuses the combination.
  column->Add(m_tree, 1, wxRIGHT | wxEXPAND, 5);
  m_divider = new wxStaticLine(this, ID_STATICLINEDIV, wxDefaultPosition, wxSize(10, -1), wxLI_HORIZONTAL,
                               "ID_STATICLINEDIV");
  column->Add(m_divider, 0, wxTOP | wxBOTTOM | wxRIGHT | wxEXPAND, 5);
  SetSizer(column);
  // Nobody handles its erase event: see the frame.
  SetBackgroundStyle(wxBG_STYLE_SYSTEM);

  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, &TreePanel::OnBeginLabelEdit, this);
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, &TreePanel::OnEndLabelEdit, this);
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &TreePanel::OnSelectionChanged, this);
  m_tree->Bind(wxEVT_TREE_KEY_DOWN, &TreePanel::OnKeyDown, this);
  m_tree->Bind(wxEVT_TREE_ITEM_MENU, &TreePanel::OnItemMenu, this);
}

void TreePanel::OnBeginLabelEdit(wxTreeEvent& event)
{
  // Sections and module items are found by position and typed by label;
  // only the root and parameter items may be renamed.
  const wxTreeItemId item = event.GetItem();
  if (item.IsOk() && item != m_tree->GetRootItem() && m_tree->IsBold(item)) {
    event.Veto();
    m_tree->SelectItem(item);
    return;
  }
  // On a parameter item typing replaces the value and keeps the key. The
  // editor does not exist yet, and selects all as it takes the focus.
  if (item.IsOk() && item != m_tree->GetRootItem() && m_tree->GetItemText(item).Find('=') != wxNOT_FOUND) {
    CallAfter(&TreePanel::SelectEditedValue);
  }
}

void TreePanel::SelectEditedValue()
{
  wxTextCtrl* editor = m_tree->GetEditControl();
  if (editor == nullptr) {
    return;
  }
  const wxString text = editor->GetValue();
  const int equals = text.Find('=');
  if (equals != wxNOT_FOUND) {
    editor->SetSelection(equals + 1, static_cast<long>(text.length()));
  }
}

void TreePanel::OnEndLabelEdit(wxTreeEvent& event)
{
  if (m_tree->GetSelection().IsOk()) {
    m_host.ProjectChanged();
  }
  if (!event.IsEditCancelled()) {
    m_host.SetModified(true);
  }
}

void TreePanel::OnSelectionChanged(wxTreeEvent&)
{
  // The root is selected as the tree is filled; the first real choice of
  // the user is what starts the first automatic render.
  if (m_firstSelection) {
    m_firstSelection = false;
    m_host.ProjectChanged();
  }
}

void TreePanel::OnKeyDown(wxTreeEvent& event)
{
  // A modifier pressed on its own is the start of a combination (Ctrl of
  // Ctrl+O), not a key of its own.
  switch (event.GetKeyCode()) {
  case WXK_SHIFT:
  case WXK_ALT:
  case WXK_CONTROL:
  case WXK_WINDOWS_LEFT:
  case WXK_WINDOWS_RIGHT:
  case WXK_CAPITAL:
  case WXK_NUMLOCK:
  case WXK_SCROLL:
    event.Skip();
    return;
  default:
    break;
  }
  // Not skipped: the key opens the editor and goes no further.
  EditSelectedLabel();
}

void TreePanel::OnItemMenu(wxTreeEvent& event)
{
  const wxPoint point = event.GetPoint();
  int flags = 0;
  const wxTreeItemId hit = m_tree->HitTest(point, flags);
  if (hit.IsOk()) {
    m_tree->SelectItem(hit);
  }
  // A menu asked for from the keyboard has no point: shown at the pointer.
  m_host.ShowContextMenu(m_tree, point);
}

void TreePanel::EditSelectedLabel()
{
  const wxTreeItemId selected = m_tree->GetSelection();
  if (selected.IsOk()) {
    m_tree->EditLabel(selected);
  }
}

} // namespace texmill
