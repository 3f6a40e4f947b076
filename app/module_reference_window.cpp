/*
 * Fills a list once, in the constructor, from the module reference entries and shows the selected
 * entry in full below it. Row numbers equal indices into m_entries, and ShowEntry, GetShownEntry
 * and OnSelected all rely on that, so the list must not be sorted or filtered on its own.
 * Selection drives the detail text: ShowEntry only selects a row, and the resulting list event
 * makes OnSelected write the text.
 */
#include "app/module_reference_window.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace texmill
{

ModuleReferenceWindow::ModuleReferenceWindow(wxWindow* parent, bool decimalComma)
  : wxFrame(parent, wxID_ANY, _("Module Reference"), wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "ID_MODULEREFERENCE"),
    m_entries(ModuleReferenceEntries(decimalComma))
{
  wxPanel* panel = new wxPanel(this);
  m_list = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(900, 480),
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES);
  m_list->AppendColumn(_("Module / Parameter"), wxLIST_FORMAT_LEFT, 190);
  m_list->AppendColumn(_("What it does and the values it takes"), wxLIST_FORMAT_LEFT, 610);
  m_list->AppendColumn(_("Default"), wxLIST_FORMAT_LEFT, 100);
  wxFont bold = m_list->GetFont();
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const ReferenceEntry& entry = m_entries[i];
    // An entry without a key stands for the module type itself; one with a key is a parameter and
    // is indented below it.
    const long row = m_list->InsertItem(static_cast<long>(i), entry.key.empty() ? entry.typeName : "    " + entry.key);
    m_list->SetItem(row, 1, entry.text);
    m_list->SetItem(row, 2, entry.defaultValue);
    if (entry.key.empty()) {
      // A type's own row heads its parameters.
      m_list->SetItemFont(row, bold);
    }
  }
  // Long texts are cut in the list; the selected one is shown whole here.
  m_detail = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 60),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &ModuleReferenceWindow::OnSelected, this);
  // Seen before the list or the text takes the key, wherever the focus is.
  Bind(wxEVT_CHAR_HOOK, &ModuleReferenceWindow::OnCharHook, this);

  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_list, 1, wxALL | wxEXPAND, 8);
  column->Add(m_detail, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);
  panel->SetSizer(column);
  wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(panel, 1, wxEXPAND);
  SetSizer(outer);
  outer->SetSizeHints(this);
}

void ModuleReferenceWindow::ShowEntry(std::size_t index)
{
  if (index >= m_entries.size()) {
    return;
  }
  const long row = static_cast<long>(index);
  // Setting the selected state raises the same event as a click, which is how the detail text
  // follows.
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(row);
}

std::size_t ModuleReferenceWindow::GetShownEntry() const
{
  // The search starts before the first row and gives -1 when nothing is selected, which becomes
  // the entry count. The list allows a single selection, so the first hit is the only one.
  const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return row < 0 ? m_entries.size() : static_cast<std::size_t>(row);
}

wxString ModuleReferenceWindow::GetDetailText() const
{
  return m_detail->GetValue();
}

void ModuleReferenceWindow::OnCharHook(wxKeyEvent& event)
{
  // Only Escape without modifiers closes the window; every other key is passed on to the control
  // that has the focus.
  if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
    Close();
    return;
  }
  event.Skip();
}

void ModuleReferenceWindow::OnSelected(wxListEvent& event)
{
  const long row = event.GetIndex();
  if (row < 0 || static_cast<std::size_t>(row) >= m_entries.size()) {
    return;
  }
  const ReferenceEntry& entry = m_entries[static_cast<std::size_t>(row)];
  // Type "A", key "b", text "c" and default "1" give "A.b: c Default: 1."; a type's own row starts
  // with "A: " instead.
  wxString text = entry.key.empty() ? entry.typeName : entry.typeName + "." + entry.key;
  text += ": " + entry.text;
  if (!entry.defaultValue.empty()) {
    text += " " + wxString::Format(_("Default: %s."), entry.defaultValue);
  }
  // ChangeValue replaces the text without sending a text event, unlike SetValue.
  m_detail->ChangeValue(text);
}

} // namespace texmill
