#include "app/frame_adapters.h"

#include "project/file_replace.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>

#include <algorithm>

namespace texmill
{

// ---------------------------------------------------------------------------
// TreeCtrlProject. wxTreeCtrl asserts on invalid ids; the interface promises
// a quiet no-op instead, hence the guards.

TreeItem TreeCtrlProject::GetRoot() const
{
  return FromId(m_tree->GetRootItem());
}

wxTreeItemId TreeCtrlProject::ChildAt(const wxTreeItemId& parent, std::size_t index) const
{
  // The generic tree control's cookie is the index of the next child.
  wxTreeItemIdValue cookie = reinterpret_cast<wxTreeItemIdValue>(index);
  return m_tree->GetNextChild(parent, cookie);
}

void TreeCtrlProject::Remember(const wxTreeItemId& parent, std::size_t index) const
{
  // The most recently used walk first, the least recently used replaced:
  // the walk over the modules, which goes on between the walks over each
  // module's parameters, is never the one given up.
  std::size_t k = 0;
  while (k + 1 < kWalks && m_walks[k].parent != parent) {
    ++k;
  }
  for (; k > 0; --k) {
    m_walks[k] = m_walks[k - 1];
  }
  m_walks[0] = Walk{parent, index};
}

TreeItem TreeCtrlProject::GetFirstChild(TreeItem item) const
{
  if (!item.IsOk()) {
    return TreeItem();
  }
  wxTreeItemIdValue cookie;
  const wxTreeItemId first = m_tree->GetFirstChild(ToId(item), cookie);
  if (first.IsOk()) {
    Remember(ToId(item), 0);
  }
  return FromId(first);
}

TreeItem TreeCtrlProject::GetNextSibling(TreeItem item) const
{
  if (!item.IsOk()) {
    return TreeItem();
  }
  const wxTreeItemId id = ToId(item);
  const wxTreeItemId parent = m_tree->GetItemParent(id);
  if (!parent.IsOk()) {
    return TreeItem();
  }
  // A remembered place is used only while the item is still there: the
  // tree may have changed since, through this adapter or not.
  for (const Walk& walk : m_walks) {
    if (walk.parent == parent && ChildAt(parent, walk.index) == id) {
      const wxTreeItemId next = ChildAt(parent, walk.index + 1);
      if (next.IsOk()) {
        Remember(parent, walk.index + 1);
      }
      return FromId(next);
    }
  }
  // Found from the start, as the toolkit would, and remembered.
  wxTreeItemIdValue cookie;
  std::size_t index = 0;
  for (wxTreeItemId child = m_tree->GetFirstChild(parent, cookie); child.IsOk();
       child = m_tree->GetNextChild(parent, cookie), ++index) {
    if (child == id) {
      const wxTreeItemId next = m_tree->GetNextChild(parent, cookie);
      if (next.IsOk()) {
        Remember(parent, index + 1);
      }
      return FromId(next);
    }
  }
  return TreeItem();
}

TreeItem TreeCtrlProject::GetParent(TreeItem item) const
{
  return item.IsOk() ? FromId(m_tree->GetItemParent(ToId(item))) : TreeItem();
}

std::size_t TreeCtrlProject::GetChildCount(TreeItem item, bool recursive) const
{
  return item.IsOk() ? m_tree->GetChildrenCount(ToId(item), recursive) : 0;
}

wxString TreeCtrlProject::GetLabel(TreeItem item) const
{
  return item.IsOk() ? m_tree->GetItemText(ToId(item)) : wxString();
}

void TreeCtrlProject::SetLabel(TreeItem item, const wxString& label)
{
  if (item.IsOk()) {
    m_tree->SetItemText(ToId(item), label);
  }
}

bool TreeCtrlProject::IsBold(TreeItem item) const
{
  return item.IsOk() && m_tree->IsBold(ToId(item));
}

void TreeCtrlProject::SetBold(TreeItem item, bool bold)
{
  if (item.IsOk()) {
    m_tree->SetItemBold(ToId(item), bold);
  }
}

void TreeCtrlProject::SetBlue(TreeItem item)
{
  if (item.IsOk()) {
    m_tree->SetItemTextColour(ToId(item), wxColour(0, 0, 255, 255));
  }
}

void TreeCtrlProject::SetRed(TreeItem item, bool red)
{
  if (item.IsOk()) {
    // The null colour gives the item the tree's own text colour back.
    m_tree->SetItemTextColour(ToId(item), red ? wxColour(255, 0, 0) : wxNullColour);
  }
}

bool TreeCtrlProject::IsRed(TreeItem item) const
{
  return item.IsOk() && m_tree->GetItemTextColour(ToId(item)) == wxColour(255, 0, 0);
}

TreeItem TreeCtrlProject::GetSelection() const
{
  return FromId(m_tree->GetSelection());
}

void TreeCtrlProject::SelectItem(TreeItem item)
{
  if (item.IsOk()) {
    m_tree->SelectItem(ToId(item));
  }
}

TreeItem TreeCtrlProject::AddRoot(const wxString& label)
{
  return FromId(m_tree->AddRoot(label));
}

TreeItem TreeCtrlProject::AppendItem(TreeItem parent, const wxString& label)
{
  return parent.IsOk() ? FromId(m_tree->AppendItem(ToId(parent), label)) : TreeItem();
}

TreeItem TreeCtrlProject::InsertItem(TreeItem parent, std::size_t index, const wxString& label)
{
  if (!parent.IsOk()) {
    return TreeItem();
  }
  // An index past the end would assert in the toolkit; it means "append".
  const std::size_t count = m_tree->GetChildrenCount(ToId(parent), false);
  return FromId(m_tree->InsertItem(ToId(parent), std::min(index, count), label));
}

void TreeCtrlProject::Delete(TreeItem item)
{
  if (item.IsOk()) {
    m_tree->Delete(ToId(item));
  }
}

void TreeCtrlProject::DeleteAllItems()
{
  m_tree->DeleteAllItems();
}

void TreeCtrlProject::Expand(TreeItem item)
{
  if (item.IsOk()) {
    m_tree->Expand(ToId(item));
  }
}

void TreeCtrlProject::Collapse(TreeItem item)
{
  if (item.IsOk()) {
    m_tree->Collapse(ToId(item));
  }
}

void TreeCtrlProject::CollapseAll()
{
  if (m_tree->GetRootItem().IsOk()) {
    m_tree->CollapseAllChildren(m_tree->GetRootItem());
  }
}

bool TreeCtrlProject::IsExpanded(TreeItem item) const
{
  return item.IsOk() && m_tree->IsExpanded(ToId(item));
}

void TreeCtrlProject::ScrollTo(TreeItem item)
{
  if (item.IsOk()) {
    m_tree->ScrollTo(ToId(item));
  }
}

// ---------------------------------------------------------------------------

void StatusBar::DoUpdateStatusText(int number)
{
  wxRect rect;
  if (GetFieldRect(number, rect)) {
    RefreshRect(rect);
  } else {
    Refresh();
  }
}

void StatusBarSink::SetStatusText(const wxString& text)
{
  m_frame->SetStatusText(text, 0);
}

wxString StatusBarSink::GetStatusText() const
{
  wxStatusBar* bar = m_frame->GetStatusBar();
  return bar != nullptr ? bar->GetStatusText(0) : wxString();
}

// ---------------------------------------------------------------------------

unsigned ListBoxColours::GetCount() const
{
  return m_list->GetCount();
}

wxString ListBoxColours::GetString(unsigned n) const
{
  return n < m_list->GetCount() ? m_list->GetString(n) : wxString();
}

void ListBoxColours::SetString(unsigned n, const wxString& text)
{
  if (n < m_list->GetCount()) {
    m_list->SetString(n, text);
  }
  Changed();
}

void ListBoxColours::Insert(const wxString& text, unsigned pos)
{
  m_list->Insert(text, std::min(pos, m_list->GetCount()));
  Changed();
}

void ListBoxColours::Append(const wxString& text)
{
  m_list->Append(text);
  Changed();
}

void ListBoxColours::Delete(unsigned n)
{
  if (n < m_list->GetCount()) {
    m_list->Delete(n);
  }
  Changed();
}

void ListBoxColours::Clear()
{
  m_list->Clear();
  Changed();
}

int ListBoxColours::GetSelection() const
{
  return m_list->GetSelection();
}

void ListBoxColours::SetSelection(int n)
{
  if (n >= 0 && static_cast<unsigned>(n) < m_list->GetCount()) {
    m_list->SetSelection(n);
  } else if (m_list->GetSelection() != wxNOT_FOUND) {
    m_list->SetSelection(wxNOT_FOUND);
  }
  Changed();
}

// ---------------------------------------------------------------------------

namespace
{

const std::chrono::milliseconds kYieldInterval(20);
// Reading the clock costs about as much as sampling a cheap cell, so it is
// read on every 64th call only; a cell would have to take over 100
// microseconds to make the loop a few milliseconds late.
const unsigned kCallsPerClockRead = 64;

// How often a render running on other threads puts its count into the gauge.
const std::chrono::milliseconds kGaugeInterval(40);

} // namespace

GaugeProgress::GaugeProgress(wxGauge* gauge)
  : m_gauge(gauge), m_pendingValue(0), m_valuePending(false), m_lastYield(std::chrono::steady_clock::now()),
    m_loopRuns(0), m_loopTime(0), m_callsToClockRead(0)
{
}

void GaugeProgress::SetValue(int value)
{
  m_pendingValue = value;
  m_valuePending = true;
}

void GaugeProgress::SetRange(int range)
{
  // A value set before the range goes in before it, as it came.
  Flush();
  m_gauge->SetRange(std::max(range, 0));
}

void GaugeProgress::Flush()
{
  if (!m_valuePending) {
    return;
  }
  m_valuePending = false;
  // The toolkit asserts on a value outside the range.
  m_gauge->SetValue(std::max(0, std::min(m_pendingValue, m_gauge->GetRange())));
}

void GaugeProgress::Yield()
{
  if (m_callsToClockRead > 0) {
    --m_callsToClockRead;
    return;
  }
  m_callsToClockRead = kCallsPerClockRead - 1;
  RunLoopIfDue();
}

void GaugeProgress::RestartInterval()
{
  m_lastYield = std::chrono::steady_clock::now();
}

void GaugeProgress::RunLoopIfDue()
{
  if (std::chrono::steady_clock::now() - m_lastYield < kYieldInterval) {
    return;
  }
  RunLoop();
}

void GaugeProgress::RunLoop(bool showValue)
{
  if (wxTheApp == nullptr) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (showValue) {
    Flush();
  }
  // onlyIfNeeded: a handler that runs during this yield may start another
  // long loop that yields in turn; a nested full yield would assert.
  wxTheApp->Yield(true);
  m_lastYield = std::chrono::steady_clock::now();
  m_loopTime += m_lastYield - now;
  ++m_loopRuns;
}

void GaugeLoop::Yield()
{
  const auto now = std::chrono::steady_clock::now();
  const bool show = now - m_shown >= kGaugeInterval;
  if (show) {
    m_shown = now;
  }
  m_gauge.RunLoop(show);
}

wxString AskFileName(wxWindow* parent, const wxString& message, const wxString& wildcard, long style,
                     const wxString& folder, const wxString& name)
{
  wxFileDialog dialog(parent, message, folder, name, wildcard, style, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) {
    return wxString();
  }
  return dialog.GetPath();
}

wxString AskSaveFileName(wxWindow* parent, const wxString& message, const wxString& wildcard, long style,
                         const wxString& extension, const wxString& folder, const wxString& name)
{
  const wxString typed = AskFileName(parent, message, wildcard, style, folder, name);
  if (typed.empty()) {
    return typed;
  }
  const wxString fileName = WithDefaultExtension(typed, extension);
  // The dialog asked about the name as typed; the file written is another
  // one, which may exist.
  if ((style & wxFD_OVERWRITE_PROMPT) != 0 && fileName != typed && wxFileName::Exists(fileName) &&
      wxMessageBox(wxString::Format(_("The file %s already exists. Replace it?"), fileName), message,
                   wxYES_NO | wxICON_QUESTION, parent) != wxYES) {
    return wxString();
  }
  return fileName;
}

} // namespace texmill
