#include "app/panels/tree_panel.h"

#include "app/parameter_values.h"

#include "app/window_ids.h"
#include "project/default_project.h"
#include "project/renderer_section.h"

#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include <algorithm>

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
  m_tree->ScrollTo(TreeCtrlProject::ToId(m_project->GetChild(m_project->GetRoot(), kModulesPosition)));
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
  // Before the tree's own handling of the characters.
  m_tree->Bind(wxEVT_CHAR, &TreePanel::OnChar, this);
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
  m_editorTyped = false;
  // On a parameter item typing replaces the value and keeps the key. The
  // editor does not exist yet, and selects all as it takes the focus.
  if (item.IsOk() && item != m_tree->GetRootItem() && m_tree->GetItemText(item).Find('=') != wxNOT_FOUND) {
    CallAfter(&TreePanel::SelectEditedValue);
  }
}

namespace
{

// Selects what typing replaces: the value of a "key=value" label, else all.
void SelectValue(wxTextCtrl* editor, bool keyKept)
{
  const wxString text = editor->GetValue();
  const int equals = keyKept ? text.Find('=') : wxNOT_FOUND;
  editor->SetSelection(equals != wxNOT_FOUND ? equals + 1 : 0, static_cast<long>(text.length()));
}

// Moves the selection by whole pages of the tree's visible rows.
void MovePage(wxTreeCtrl* tree, bool down)
{
  wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) {
    return;
  }
  wxRect row;
  const int rowHeight = tree->GetBoundingRect(item, row) && row.height > 0 ? row.height : 20;
  const int rows = std::max(1, tree->GetClientSize().y / rowHeight - 1);
  for (int i = 0; i < rows; ++i) {
    const wxTreeItemId next = down ? tree->GetNextVisible(item) : tree->GetPrevVisible(item);
    if (!next.IsOk()) {
      break;
    }
    item = next;
  }
  tree->SelectItem(item);
  tree->EnsureVisible(item);
}

} // namespace

void TreePanel::SelectEditedValue()
{
  wxTextCtrl* editor = m_tree->GetEditControl();
  if (editor == nullptr) {
    return;
  }
  if (m_editorTyped) {
    // A character already replaced the value: leave the caret after it,
    // whatever the editor selected as it took the focus.
    editor->SetInsertionPointEnd();
    return;
  }
  SelectValue(editor, true);
}

void TreePanel::OnEndLabelEdit(wxTreeEvent& event)
{
  m_editorTyped = false;
  const wxTreeItemId item = event.GetItem();
  if (event.IsEditCancelled() || !item.IsOk() || event.GetLabel() == m_tree->GetItemText(item)) {
    if (m_tree->GetSelection().IsOk()) {
      m_host.ProjectChanged();
    }
    return;
  }
  // The step sets the label, so that it can be undone; the tree must not
  // set it a second time. A source link typed as an index or a label alone
  // is written whole, as the render reads it.
  event.Veto();
  const TreeItem edited = TreeCtrlProject::FromId(item);
  const wxString label = CompleteSourceLabel(*m_project, edited, event.GetLabel());
  if (label == m_project->GetLabel(edited)) {
    m_host.ProjectChanged();
    return;
  }
  m_host.RecordStep(MakeLabelEdit(*m_project, edited, label), true);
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
  // Keys are taken as the characters they type (OnChar), which knows the
  // keyboard's layout and Shift; navigation and the menus' keys go on.
  event.Skip();
}

void TreePanel::OnChar(wxKeyEvent& event)
{
  // Every Ctrl or Alt combination belongs to the menus: a mnemonic opens
  // its menu, an accelerator runs its command.
  if (event.ControlDown() || event.AltDown() || event.MetaDown()) {
    event.Skip();
    return;
  }
  const wxTreeItemId selected = m_tree->GetSelection();
  switch (event.GetKeyCode()) {
  case WXK_F2:
  case WXK_RETURN:
  case WXK_NUMPAD_ENTER:
    EditSelectedLabel();
    return;
  case WXK_LEFT:
  case WXK_NUMPAD_LEFT:
    // As trees do: close an open item, else go to its parent.
    if (selected.IsOk() && m_tree->ItemHasChildren(selected) && m_tree->IsExpanded(selected)) {
      m_tree->Collapse(selected);
    } else if (selected.IsOk() && m_tree->GetItemParent(selected).IsOk()) {
      m_tree->SelectItem(m_tree->GetItemParent(selected));
    }
    return;
  case WXK_RIGHT:
  case WXK_NUMPAD_RIGHT:
    // Open a closed item, else go to its first child.
    if (selected.IsOk() && m_tree->ItemHasChildren(selected)) {
      if (!m_tree->IsExpanded(selected)) {
        m_tree->Expand(selected);
      } else {
        wxTreeItemIdValue cookie;
        m_tree->SelectItem(m_tree->GetFirstChild(selected, cookie));
      }
    }
    return;
  case WXK_PAGEUP:
  case WXK_NUMPAD_PAGEUP:
    MovePage(m_tree, false);
    return;
  case WXK_PAGEDOWN:
  case WXK_NUMPAD_PAGEDOWN:
    MovePage(m_tree, true);
    return;
  case WXK_DELETE:
  case WXK_NUMPAD_DELETE: {
    // The Edit menu's Delete Noise Module, which may ask first: from the
    // event loop, once this key is handled. The frame takes it as it goes up.
    wxCommandEvent* command = new wxCommandEvent(wxEVT_MENU, ID_MENUDELETEMODULE);
    command->SetEventObject(m_tree);
    wxQueueEvent(this, command);
    return;
  }
  case '+':
  case '-':
  case '*':
    // The tree's own: expand, collapse, expand all.
    event.Skip();
    return;
  default:
    break;
  }
  // A printable character opens the editor with it typed in place of the
  // value, as a spreadsheet cell does; Escape, Tab and the other keys that
  // type nothing go on to the tree (which moves with the arrows, Home and
  // End) and to the window's navigation.
  const wxChar typed = event.GetUnicodeKey();
  if (typed != WXK_NONE && typed >= 32 && typed != 127) {
    EditSelectedLabel(typed);
    return;
  }
  event.Skip();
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

void TreePanel::EditSelectedLabel(wxChar typed)
{
  const wxTreeItemId selected = m_tree->GetSelection();
  if (!selected.IsOk()) {
    return;
  }
  wxTextCtrl* editor = m_tree->EditLabel(selected);
  if (editor == nullptr || typed == 0) {
    return;
  }
  // Typed now, not after the editor's first turn of the event loop: a next
  // key may already be on its way to it.
  SelectValue(editor, selected != m_tree->GetRootItem());
  editor->WriteText(wxString(typed));
  m_editorTyped = true;
}

} // namespace texmill
