#include "project/memory_tree.h"
#include "tests/support/interface_contracts.h"

#include <gtest/gtest.h>

using texmill::MemoryTree;
using texmill::TreeItem;

TEST(MemoryTree, InsertDeleteAndSelection)
{
  MemoryTree tree;
  TreeItem root = tree.AddRoot("root");
  EXPECT_EQ(tree.GetSelection(), root);
  TreeItem a = tree.AppendItem(root, "a");
  TreeItem c = tree.AppendItem(root, "c");
  TreeItem b = tree.InsertItem(root, 1, "b");
  tree.AppendItem(b, "b1");
  EXPECT_EQ(tree.GetLabel(tree.GetChild(root, 1)), "b");
  EXPECT_EQ(tree.GetNextSibling(b), c);
  EXPECT_EQ(tree.GetChildCount(root), 3u);
  EXPECT_EQ(tree.GetChildCount(root, true), 4u);
  EXPECT_EQ(tree.GetCount(), 5u);

  tree.SelectItem(tree.GetFirstChild(b));
  tree.Delete(b);
  EXPECT_FALSE(tree.GetSelection().IsOk());
  EXPECT_EQ(tree.GetNextSibling(a), c);
  EXPECT_FALSE(tree.GetNextSibling(c).IsOk());
  EXPECT_FALSE(tree.GetChild(root, 5).IsOk());
}

// Siblings walk in order after inserts at the front, in the middle and at
// the end, and after deletes anywhere.
TEST(MemoryTree, SiblingWalkFollowsInsertsAndDeletes)
{
  MemoryTree tree;
  TreeItem root = tree.AddRoot("root");
  auto walk = [&] {
    std::string seen;
    for (TreeItem i = tree.GetFirstChild(root); i.IsOk(); i = tree.GetNextSibling(i)) {
      seen += tree.GetLabel(i).utf8_string();
    }
    return seen;
  };
  tree.AppendItem(root, "c");
  tree.InsertItem(root, 0, "a");
  TreeItem b = tree.InsertItem(root, 1, "b");
  tree.InsertItem(root, 99, "e");
  tree.InsertItem(root, 3, "d");
  EXPECT_EQ(walk(), "abcde");
  tree.Delete(tree.GetFirstChild(root));
  EXPECT_EQ(walk(), "bcde");
  tree.Delete(tree.GetChild(root, 2));
  EXPECT_EQ(walk(), "bce");
  EXPECT_EQ(tree.GetNextSibling(b), tree.GetChild(root, 1));
  tree.Delete(tree.GetChild(root, 2));
  EXPECT_EQ(walk(), "bc");
  EXPECT_FALSE(tree.GetNextSibling(tree.GetChild(root, 1)).IsOk());
}

namespace
{

class MemorySubjects : public texmill_test::InterfaceSubjects
{
public:
  texmill::ProjectTree& Tree() override { return m_tree; }
  texmill::ColourListView& Colours() override { return m_colours; }
  void SelectColour(int n) override { m_colours.SetSelection(n); }
  texmill::StatusSink& Status() override { return m_status; }

private:
  MemoryTree m_tree;
  texmill::MemoryColourList m_colours;
  texmill::MemoryStatus m_status;
};

} // namespace

using texmill_test::InterfaceContract;
INSTANTIATE_TEST_SUITE_P(Memory, InterfaceContract,
                         ::testing::Values(texmill_test::ContractImplementation{
                           "Memory", [] { return std::unique_ptr<texmill_test::InterfaceSubjects>(new MemorySubjects); }}),
                         texmill_test::ContractImplementationName);
