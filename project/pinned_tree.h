// pinned_tree.h: the project tree as a render sees it while the preview is
// pinned to one module: the pinned module stands in for the selection.

#ifndef TEXMILL_PROJECT_PINNED_TREE_H
#define TEXMILL_PROJECT_PINNED_TREE_H

#include "project/project_tree.h"

namespace texmill
{

/// Every operation goes to the tree; the selection reads as the pinned
/// item. Selecting an item (a fault shown) selects it in the tree.
class PinnedTree : public ProjectTree
{
public:
  PinnedTree(ProjectTree& tree, TreeItem pinned) : m_tree(tree), m_pinned(pinned) {}

  TreeItem GetRoot() const override { return m_tree.GetRoot(); }
  TreeItem GetFirstChild(TreeItem item) const override { return m_tree.GetFirstChild(item); }
  TreeItem GetNextSibling(TreeItem item) const override { return m_tree.GetNextSibling(item); }
  TreeItem GetParent(TreeItem item) const override { return m_tree.GetParent(item); }
  std::size_t GetChildCount(TreeItem item, bool recursive = false) const override
  {
    return m_tree.GetChildCount(item, recursive);
  }

  wxString GetLabel(TreeItem item) const override { return m_tree.GetLabel(item); }
  void SetLabel(TreeItem item, const wxString& label) override { m_tree.SetLabel(item, label); }
  bool IsBold(TreeItem item) const override { return m_tree.IsBold(item); }
  void SetBold(TreeItem item, bool bold = true) override { m_tree.SetBold(item, bold); }
  void SetBlue(TreeItem item) override { m_tree.SetBlue(item); }
  void SetRed(TreeItem item, bool red) override { m_tree.SetRed(item, red); }
  bool IsRed(TreeItem item) const override { return m_tree.IsRed(item); }

  TreeItem GetSelection() const override { return m_pinned; }
  void SelectItem(TreeItem item) override { m_tree.SelectItem(item); }

  TreeItem AddRoot(const wxString& label) override { return m_tree.AddRoot(label); }
  TreeItem AppendItem(TreeItem parent, const wxString& label) override { return m_tree.AppendItem(parent, label); }
  TreeItem InsertItem(TreeItem parent, std::size_t index, const wxString& label) override
  {
    return m_tree.InsertItem(parent, index, label);
  }
  void Delete(TreeItem item) override { m_tree.Delete(item); }
  void DeleteAllItems() override { m_tree.DeleteAllItems(); }

  void Expand(TreeItem item) override { m_tree.Expand(item); }
  void Collapse(TreeItem item) override { m_tree.Collapse(item); }
  void CollapseAll() override { m_tree.CollapseAll(); }
  bool IsExpanded(TreeItem item) const override { return m_tree.IsExpanded(item); }
  void ScrollTo(TreeItem item) override { m_tree.ScrollTo(item); }

private:
  ProjectTree& m_tree;
  TreeItem m_pinned;
};

} // namespace texmill

#endif
