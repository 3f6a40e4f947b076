// project_tree.h: the project as a tree of labelled items.
//
// A project has no data structure of its own: every setting is the label of
// an item, found by position. The window implements ProjectTree with its
// wxTreeCtrl; MemoryTree holds a project without a display.

#ifndef TEXMILL_PROJECT_PROJECT_TREE_H
#define TEXMILL_PROJECT_PROJECT_TREE_H

#include <wx/string.h>

#include <cstddef>

namespace texmill
{

/// Opaque handle of a tree item; the null handle names no item.
class TreeItem
{
public:
  TreeItem() : m_id(nullptr) {}
  explicit TreeItem(void* id) : m_id(id) {}
  bool IsOk() const { return m_id != nullptr; }
  void* GetID() const { return m_id; }
  bool operator==(const TreeItem& o) const { return m_id == o.m_id; }
  bool operator!=(const TreeItem& o) const { return m_id != o.m_id; }

private:
  void* m_id;
};

/// The operations the project model and the render need from a tree.
/// Every operation on an invalid handle does nothing or returns a null
/// handle, an empty label, 0 or false.
class ProjectTree
{
public:
  virtual ~ProjectTree() {}

  virtual TreeItem GetRoot() const = 0;
  virtual TreeItem GetFirstChild(TreeItem item) const = 0;
  virtual TreeItem GetNextSibling(TreeItem item) const = 0;
  virtual TreeItem GetParent(TreeItem item) const = 0;
  /// Children of the item alone, or of its whole branch when recursive.
  virtual std::size_t GetChildCount(TreeItem item, bool recursive = false) const = 0;

  virtual wxString GetLabel(TreeItem item) const = 0;
  virtual void SetLabel(TreeItem item, const wxString& label) = 0;
  virtual bool IsBold(TreeItem item) const = 0;
  virtual void SetBold(TreeItem item, bool bold = true) = 0;
  /// Sets the root's text colour to the stock blue (0, 0, 255).
  virtual void SetBlue(TreeItem item) = 0;
  /// Draws an item's text in red (an item at fault), or in the usual colour
  /// again.
  virtual void SetRed(TreeItem item, bool red) = 0;
  virtual bool IsRed(TreeItem item) const = 0;

  /// The selected item, or a null handle.
  virtual TreeItem GetSelection() const = 0;
  virtual void SelectItem(TreeItem item) = 0;

  virtual TreeItem AddRoot(const wxString& label) = 0;
  virtual TreeItem AppendItem(TreeItem parent, const wxString& label) = 0;
  /// Inserts a child at the given index among the parent's children.
  virtual TreeItem InsertItem(TreeItem parent, std::size_t index, const wxString& label) = 0;
  /// Deletes the item and its branch.
  virtual void Delete(TreeItem item) = 0;
  virtual void DeleteAllItems() = 0;

  virtual void Expand(TreeItem item) = 0;
  virtual void Collapse(TreeItem item) = 0;
  virtual void CollapseAll() = 0;
  virtual bool IsExpanded(TreeItem item) const = 0;
  virtual void ScrollTo(TreeItem item) = 0;

  /// The n-th child (from 0) of an item, or a null handle.
  TreeItem GetChild(TreeItem item, std::size_t n) const
  {
    TreeItem child = GetFirstChild(item);
    while (child.IsOk() && n > 0) {
      child = GetNextSibling(child);
      --n;
    }
    return child;
  }
};


} // namespace texmill

#endif
