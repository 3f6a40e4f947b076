/*
 * Holds a tree of labelled items in memory. Each node owns its children and points back at its
 * parent, and m_root owns the whole. A TreeItem carries a bare Node pointer, so it goes stale once
 * its node is deleted; with a null pointer, queries answer empty, zero or false and changes do
 * nothing. Insertion and deletion renumber the siblings, on which GetNextSibling relies, and
 * deletion also clears a selection that would point at a destroyed node.
 */
#include "project/memory_tree.h"

#include <algorithm>

namespace texmill
{

struct MemoryTree::Node
{
  wxString label;
  bool bold = false;
  bool blue = false;
  bool red = false;
  bool expanded = false;
  // Null only in the root, which is how GetNextSibling and Delete recognise it.
  Node* parent = nullptr;
  /// Position among the parent's children, kept up to date so that walking
  /// the siblings takes one step each.
  std::size_t index = 0;
  // Erasing an element destroys the whole branch below it. When the vector grows only the pointers
  // move, so items handed out earlier stay valid.
  std::vector<std::unique_ptr<Node>> children;

  /// Renumbers the children from the given position on.
  void Renumber(std::size_t from)
  {
    for (std::size_t i = from; i < children.size(); ++i) {
      children[i]->index = i;
    }
  }

  std::size_t CountBranch() const
  {
    // The node itself is not counted: with two children, one of which has three of its own, the
    // result is 2 + 3 = 5.
    std::size_t n = children.size();
    for (const auto& c : children) {
      n += c->CountBranch();
    }
    return n;
  }

  bool Holds(const Node* node) const
  {
    // A node counts as part of its own branch, so Delete also notices when the deleted item is the
    // selected one.
    if (this == node) {
      return true;
    }
    for (const auto& c : children) {
      if (c->Holds(node)) {
        return true;
      }
    }
    return false;
  }

  void CollapseBranch()
  {
    expanded = false;
    for (auto& c : children) {
      c->CollapseBranch();
    }
  }
};

MemoryTree::MemoryTree() : m_selection(nullptr) {}
MemoryTree::~MemoryTree() = default;

bool MemoryTree::Contains(const Node* node) const
{
  // The search compares addresses and does not read through node, so an item of another tree is
  // turned down.
  return node != nullptr && m_root && m_root->Holds(node);
}

TreeItem MemoryTree::GetRoot() const { return TreeItem(m_root.get()); }

TreeItem MemoryTree::GetFirstChild(TreeItem item) const
{
  Node* n = N(item);
  if (n == nullptr || n->children.empty()) {
    return TreeItem();
  }
  return TreeItem(n->children.front().get());
}

TreeItem MemoryTree::GetNextSibling(TreeItem item) const
{
  Node* n = N(item);
  if (n == nullptr || n->parent == nullptr) {
    return TreeItem();
  }
  const std::size_t i = n->index + 1;
  // The last child's index is size - 1, so the step past it lands on size.
  if (i >= n->parent->children.size()) {
    return TreeItem();
  }
  return TreeItem(n->parent->children[i].get());
}

TreeItem MemoryTree::GetParent(TreeItem item) const
{
  Node* n = N(item);
  return TreeItem(n ? n->parent : nullptr);
}

std::size_t MemoryTree::GetChildCount(TreeItem item, bool recursive) const
{
  Node* n = N(item);
  if (n == nullptr) {
    return 0;
  }
  return recursive ? n->CountBranch() : n->children.size();
}

wxString MemoryTree::GetLabel(TreeItem item) const
{
  Node* n = N(item);
  return n ? n->label : wxString();
}

void MemoryTree::SetLabel(TreeItem item, const wxString& label)
{
  if (Node* n = N(item)) {
    n->label = label;
  }
}

bool MemoryTree::IsBold(TreeItem item) const
{
  Node* n = N(item);
  return n && n->bold;
}

void MemoryTree::SetBold(TreeItem item, bool bold)
{
  if (Node* n = N(item)) {
    n->bold = bold;
  }
}

void MemoryTree::SetBlue(TreeItem item)
{
  if (Node* n = N(item)) {
    n->blue = true;
  }
}

bool MemoryTree::IsBlue(TreeItem item) const
{
  Node* n = N(item);
  return n && n->blue;
}

void MemoryTree::SetRed(TreeItem item, bool red)
{
  if (Node* n = N(item)) {
    n->red = red;
  }
}

bool MemoryTree::IsRed(TreeItem item) const
{
  Node* n = N(item);
  return n && n->red;
}

TreeItem MemoryTree::GetSelection() const { return TreeItem(m_selection); }

void MemoryTree::SelectItem(TreeItem item)
{
  if (Contains(N(item))) {
    m_selection = N(item);
  }
}

TreeItem MemoryTree::AddRoot(const wxString& label)
{
  // Destroys any earlier tree, selection included, so m_selection has to be set again below.
  m_root.reset(new Node);
  m_root->label = label;
  // A single-selection tree selects the first root it is given.
  m_selection = m_root.get();
  return TreeItem(m_root.get());
}

TreeItem MemoryTree::AppendItem(TreeItem parent, const wxString& label)
{
  Node* p = N(parent);
  if (p == nullptr) {
    return TreeItem();
  }
  return InsertItem(parent, p->children.size(), label);
}

TreeItem MemoryTree::InsertItem(TreeItem parent, std::size_t index, const wxString& label)
{
  Node* p = N(parent);
  if (p == nullptr) {
    return TreeItem();
  }
  std::unique_ptr<Node> node(new Node);
  node->label = label;
  node->parent = p;
  Node* raw = node.get();
  // A position past the end means append: index 9 among two children becomes 2.
  index = std::min(index, p->children.size());
  p->children.insert(p->children.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
  // The new node and those it pushed back one place need new numbers; the ones before it keep
  // theirs.
  p->Renumber(index);
  return TreeItem(raw);
}

void MemoryTree::Delete(TreeItem item)
{
  Node* n = N(item);
  if (n == nullptr) {
    return;
  }
  // Has to come before the erase, while the branch can still be walked.
  if (m_selection != nullptr && n->Holds(m_selection)) {
    m_selection = nullptr;
  }
  if (n->parent == nullptr) {
    m_root.reset();
    return;
  }
  // Copied out first, because the erase destroys n.
  Node* parent = n->parent;
  const std::size_t index = n->index;
  parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
  parent->Renumber(index);
}

void MemoryTree::DeleteAllItems()
{
  m_root.reset();
  m_selection = nullptr;
}

void MemoryTree::Expand(TreeItem item)
{
  if (Node* n = N(item)) {
    n->expanded = true;
  }
}

void MemoryTree::Collapse(TreeItem item)
{
  if (Node* n = N(item)) {
    n->expanded = false;
  }
}

void MemoryTree::CollapseAll()
{
  if (m_root) {
    m_root->CollapseBranch();
  }
}

bool MemoryTree::IsExpanded(TreeItem item) const
{
  Node* n = N(item);
  return n && n->expanded;
}

void MemoryTree::ScrollTo(TreeItem) {}

// The added 1 is the root, which CountBranch leaves out.
std::size_t MemoryTree::GetCount() const { return m_root ? 1 + m_root->CountBranch() : 0; }

} // namespace texmill
