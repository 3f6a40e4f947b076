// memory_tree.h: a ProjectTree held in memory, for tests and for work
// without a display.

#ifndef TEXMILL_PROJECT_MEMORY_TREE_H
#define TEXMILL_PROJECT_MEMORY_TREE_H

#include "project/project_tree.h"
#include "project/status_sink.h"

#include <memory>
#include <vector>

namespace texmill
{

class MemoryTree : public ProjectTree
{
public:
  MemoryTree();
  ~MemoryTree() override;

  TreeItem GetRoot() const override;
  TreeItem GetFirstChild(TreeItem item) const override;
  TreeItem GetNextSibling(TreeItem item) const override;
  TreeItem GetParent(TreeItem item) const override;
  std::size_t GetChildCount(TreeItem item, bool recursive = false) const override;

  wxString GetLabel(TreeItem item) const override;
  void SetLabel(TreeItem item, const wxString& label) override;
  bool IsBold(TreeItem item) const override;
  void SetBold(TreeItem item, bool bold = true) override;
  void SetBlue(TreeItem item) override;
  bool IsBlue(TreeItem item) const;
  void SetRed(TreeItem item, bool red) override;
  bool IsRed(TreeItem item) const override;

  TreeItem GetSelection() const override;
  void SelectItem(TreeItem item) override;

  TreeItem AddRoot(const wxString& label) override;
  TreeItem AppendItem(TreeItem parent, const wxString& label) override;
  TreeItem InsertItem(TreeItem parent, std::size_t index, const wxString& label) override;
  void Delete(TreeItem item) override;
  void DeleteAllItems() override;

  void Expand(TreeItem item) override;
  void Collapse(TreeItem item) override;
  void CollapseAll() override;
  bool IsExpanded(TreeItem item) const override;
  void ScrollTo(TreeItem item) override;

  /// Number of items in the whole tree.
  std::size_t GetCount() const;

private:
  struct Node;
  static Node* N(TreeItem item) { return static_cast<Node*>(item.GetID()); }
  bool Contains(const Node* node) const;

  std::unique_ptr<Node> m_root;
  Node* m_selection;
};

/// A StatusSink that keeps the last line and every line shown, and the
/// last reader's line in its pieces.
class MemoryStatus : public StatusSink
{
public:
  void SetStatusText(const wxString& text) override
  {
    m_text = text;
    m_history.push_back(text);
  }
  void SetStatusLine(const StatusLine& line) override
  {
    SetStatusText(line.Text());
    m_line = line;
  }
  wxString GetStatusText() const override { return m_text; }
  const std::vector<wxString>& GetHistory() const { return m_history; }
  /// Empty until a reader's line came.
  const StatusLine& GetStatusLine() const { return m_line; }

private:
  wxString m_text;
  std::vector<wxString> m_history;
  StatusLine m_line;
};

} // namespace texmill

#endif
