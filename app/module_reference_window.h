// module_reference_window.h: Help > Module Reference, a window beside the
// main one that lists every module type and its parameters (what each
// does, the values it takes, its default), opened at an entry. Escape
// closes it.

#ifndef TEXMILL_APP_MODULE_REFERENCE_WINDOW_H
#define TEXMILL_APP_MODULE_REFERENCE_WINDOW_H

#include "project/module_reference.h"

#include <wx/frame.h>

#include <vector>

class wxKeyEvent;
class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace texmill
{

class ModuleReferenceWindow : public wxFrame
{
public:
  ModuleReferenceWindow(wxWindow* parent, bool decimalComma);

  /// Selects the entry and scrolls it into view; an index past the end
  /// leaves the selection as it is.
  void ShowEntry(std::size_t index);

  const std::vector<ReferenceEntry>& GetEntries() const { return m_entries; }
  wxListCtrl* GetList() const { return m_list; }
  /// The selected entry, or GetEntries().size() when none is.
  std::size_t GetShownEntry() const;
  /// The whole text of the selected entry, below the list.
  wxString GetDetailText() const;

private:
  void OnSelected(wxListEvent& event);
  void OnCharHook(wxKeyEvent& event);

  std::vector<ReferenceEntry> m_entries;
  wxListCtrl* m_list;
  wxTextCtrl* m_detail;
};

} // namespace texmill

#endif
