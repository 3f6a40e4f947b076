// colour_list_view.h: the render colour list as its entries' texts.
//
// The window implements it with its wxListBox; MemoryColourList holds the
// entries without a display.

#ifndef TEXMILL_PROJECT_COLOUR_LIST_VIEW_H
#define TEXMILL_PROJECT_COLOUR_LIST_VIEW_H

#include <wx/string.h>

#include <vector>

namespace texmill
{

class ColourListView
{
public:
  virtual ~ColourListView() {}
  virtual unsigned GetCount() const = 0;
  virtual wxString GetString(unsigned n) const = 0;
  virtual void SetString(unsigned n, const wxString& text) = 0;
  /// Inserts before entry pos (pos == GetCount() appends).
  virtual void Insert(const wxString& text, unsigned pos) = 0;
  virtual void Append(const wxString& text) = 0;
  virtual void Delete(unsigned n) = 0;
  virtual void Clear() = 0;
  /// The selected entry, or -1.
  virtual int GetSelection() const = 0;
  /// Selects entry n; -1 selects none.
  virtual void SetSelection(int n) = 0;
};

class MemoryColourList : public ColourListView
{
public:
  unsigned GetCount() const override { return static_cast<unsigned>(m_entries.size()); }
  wxString GetString(unsigned n) const override { return n < m_entries.size() ? m_entries[n] : wxString(); }
  void SetString(unsigned n, const wxString& text) override
  {
    if (n < m_entries.size()) {
      m_entries[n] = text;
    }
  }
  void Insert(const wxString& text, unsigned pos) override
  {
    if (pos > m_entries.size()) {
      pos = static_cast<unsigned>(m_entries.size());
    }
    m_entries.insert(m_entries.begin() + pos, text);
    if (m_selection >= static_cast<int>(pos)) {
      ++m_selection;
    }
  }
  void Append(const wxString& text) override { m_entries.push_back(text); }
  void Delete(unsigned n) override
  {
    if (n >= m_entries.size()) {
      return;
    }
    m_entries.erase(m_entries.begin() + n);
    if (m_selection == static_cast<int>(n)) {
      m_selection = -1;
    } else if (m_selection > static_cast<int>(n)) {
      --m_selection;
    }
  }
  void Clear() override
  {
    m_entries.clear();
    m_selection = -1;
  }
  int GetSelection() const override { return m_selection; }
  void SetSelection(int n) override { m_selection = n < static_cast<int>(m_entries.size()) ? n : -1; }

private:
  std::vector<wxString> m_entries;
  int m_selection = -1;
};

} // namespace texmill

#endif
