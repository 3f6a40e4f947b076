// interface_contracts.h: one suite of expectations for each interface that
// the window implements with its controls and the tests in memory
// (ProjectTree, ColourListView, StatusSink). Each test program that has an
// implementation includes this header once and instantiates the suite:
//
//   INSTANTIATE_TEST_SUITE_P(Memory, InterfaceContract,
//                            ::testing::Values(ContractImplementation{"Memory", MakeMemory}),
//                            ContractImplementationName);

#ifndef TEXMILL_TESTS_SUPPORT_INTERFACE_CONTRACTS_H
#define TEXMILL_TESTS_SUPPORT_INTERFACE_CONTRACTS_H

#include "project/colour_list_view.h"
#include "project/default_project.h"
#include "project/project_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace texmill_test
{

/// Fresh, empty implementations of the three interfaces.
class InterfaceSubjects
{
public:
  virtual ~InterfaceSubjects() {}
  virtual texmill::ProjectTree& Tree() = 0;
  virtual texmill::ColourListView& Colours() = 0;
  /// Selects entry n of the colour list as the user would; -1: none.
  virtual void SelectColour(int n) = 0;
  virtual texmill::StatusSink& Status() = 0;
};

struct ContractImplementation
{
  const char* name;
  std::function<std::unique_ptr<InterfaceSubjects>()> make;
};

inline std::string ContractImplementationName(const ::testing::TestParamInfo<ContractImplementation>& info)
{
  return info.param.name;
}

class InterfaceContract : public ::testing::TestWithParam<ContractImplementation>
{
protected:
  void SetUp() override { subjects = GetParam().make(); }
  void TearDown() override { subjects.reset(); }

  texmill::ProjectTree& Tree() { return subjects->Tree(); }

  /// The labels of the item's children, in order.
  std::vector<wxString> Children(texmill::TreeItem parent)
  {
    std::vector<wxString> labels;
    for (texmill::TreeItem c = Tree().GetFirstChild(parent); c.IsOk(); c = Tree().GetNextSibling(c)) {
      labels.push_back(Tree().GetLabel(c));
    }
    return labels;
  }

  std::vector<wxString> ColourEntries()
  {
    std::vector<wxString> entries;
    for (unsigned i = 0; i < subjects->Colours().GetCount(); ++i) {
      entries.push_back(subjects->Colours().GetString(i));
    }
    return entries;
  }

  std::unique_ptr<InterfaceSubjects> subjects;
};

using texmill::TreeItem;
using Labels = std::vector<wxString>;

TEST_P(InterfaceContract, TreeInsertsAtAnIndexAppendsPastTheEndAndCounts)
{
  const TreeItem root = Tree().AddRoot("root");
  ASSERT_TRUE(root.IsOk());
  EXPECT_EQ(Tree().GetRoot(), root);
  struct Case
  {
    std::size_t index;
    const char* label;
    Labels after;
  };
  Tree().AppendItem(root, "c");
  for (const Case& c : {Case{0, "a", {"a", "c"}}, Case{1, "b", {"a", "b", "c"}}, Case{3, "d", {"a", "b", "c", "d"}},
                        Case{99, "e", {"a", "b", "c", "d", "e"}}}) {
    const TreeItem item = Tree().InsertItem(root, c.index, c.label);
    ASSERT_TRUE(item.IsOk()) << c.label;
    EXPECT_EQ(Tree().GetParent(item), root) << c.label;
    EXPECT_EQ(Children(root), c.after) << c.label;
  }
  const TreeItem b = Tree().GetChild(root, 1);
  Tree().AppendItem(b, "b1");
  Tree().AppendItem(Tree().AppendItem(b, "b2"), "b2a");
  EXPECT_EQ(Tree().GetChildCount(root, false), 5u);
  EXPECT_EQ(Tree().GetChildCount(root, true), 8u);
  EXPECT_EQ(Tree().GetChildCount(b, true), 3u);
  EXPECT_EQ(Tree().GetLabel(Tree().GetChild(b, 1)), "b2");
  EXPECT_FALSE(Tree().GetChild(root, 5).IsOk());
  EXPECT_FALSE(Tree().GetParent(root).IsOk());
}

TEST_P(InterfaceContract, TreeDeleteTakesTheSubtreeAndASelectionInsideIt)
{
  const TreeItem root = Tree().AddRoot("root");
  const TreeItem a = Tree().AppendItem(root, "a");
  const TreeItem b = Tree().AppendItem(root, "b");
  const TreeItem b1 = Tree().AppendItem(b, "b1");
  Tree().AppendItem(root, "c");

  Tree().SelectItem(a);
  EXPECT_EQ(Tree().GetSelection(), a);
  Tree().SelectItem(b1);
  EXPECT_EQ(Tree().GetSelection(), b1);
  Tree().Delete(b);
  EXPECT_FALSE(Tree().GetSelection().IsOk());
  EXPECT_EQ(Children(root), (Labels{"a", "c"}));
  EXPECT_EQ(Tree().GetChildCount(root, true), 2u);

  // A selection outside the deleted subtree stays.
  Tree().SelectItem(a);
  Tree().Delete(Tree().GetChild(root, 1));
  EXPECT_EQ(Tree().GetSelection(), a);
  EXPECT_EQ(Children(root), (Labels{"a"}));
}

TEST_P(InterfaceContract, TreeLabelsLooksAndExpansion)
{
  const TreeItem root = Tree().AddRoot("root");
  const TreeItem section = Tree().AppendItem(root, "Section");
  const TreeItem item = Tree().AppendItem(section, "Key=1.0");

  Tree().SetLabel(item, "Key=2.0");
  EXPECT_EQ(Tree().GetLabel(item), "Key=2.0");
  Tree().SetBold(section);
  EXPECT_TRUE(Tree().IsBold(section));
  EXPECT_FALSE(Tree().IsBold(item));
  Tree().SetBold(section, false);
  EXPECT_FALSE(Tree().IsBold(section));

  Tree().SetRed(item, true);
  EXPECT_TRUE(Tree().IsRed(item));
  Tree().SetRed(item, false);
  EXPECT_FALSE(Tree().IsRed(item));
  Tree().SetBlue(item);
  EXPECT_FALSE(Tree().IsRed(item));

  Tree().Expand(root);
  Tree().Expand(section);
  EXPECT_TRUE(Tree().IsExpanded(root));
  EXPECT_TRUE(Tree().IsExpanded(section));
  Tree().Collapse(section);
  EXPECT_FALSE(Tree().IsExpanded(section));
  EXPECT_TRUE(Tree().IsExpanded(root));
  Tree().Expand(section);
  Tree().CollapseAll();
  EXPECT_FALSE(Tree().IsExpanded(root));
  EXPECT_FALSE(Tree().IsExpanded(section));
}

TEST_P(InterfaceContract, TreeIgnoresNullHandles)
{
  const TreeItem root = Tree().AddRoot("root");
  Tree().AppendItem(root, "a");
  const TreeItem none;
  EXPECT_FALSE(Tree().GetFirstChild(none).IsOk());
  EXPECT_FALSE(Tree().GetNextSibling(none).IsOk());
  EXPECT_FALSE(Tree().GetParent(none).IsOk());
  EXPECT_EQ(Tree().GetChildCount(none, true), 0u);
  EXPECT_EQ(Tree().GetLabel(none), "");
  EXPECT_FALSE(Tree().IsBold(none));
  EXPECT_FALSE(Tree().IsRed(none));
  EXPECT_FALSE(Tree().IsExpanded(none));
  EXPECT_FALSE(Tree().AppendItem(none, "x").IsOk());
  EXPECT_FALSE(Tree().InsertItem(none, 0, "x").IsOk());
  Tree().SetLabel(none, "x");
  Tree().SetBold(none);
  Tree().SetBlue(none);
  Tree().SetRed(none, true);
  Tree().SelectItem(none);
  Tree().Delete(none);
  Tree().Expand(none);
  Tree().Collapse(none);
  Tree().ScrollTo(none);
  EXPECT_EQ(Tree().GetChildCount(root, true), 1u);
}

TEST_P(InterfaceContract, TreeCanBeEmptiedAndRefilledWithTheDefaultProject)
{
  texmill::FillDefaultProject(Tree(), false);
  Tree().DeleteAllItems();
  EXPECT_FALSE(Tree().GetRoot().IsOk());
  EXPECT_FALSE(Tree().GetSelection().IsOk());
  Tree().CollapseAll();
  texmill::FillDefaultProject(Tree(), false);
  EXPECT_EQ(Tree().GetLabel(Tree().GetRoot()), "Project Default 512x512");
  EXPECT_EQ(Tree().GetChildCount(Tree().GetRoot(), true), 31u);
}

TEST_P(InterfaceContract, ColourListInsertsEditsAndDeletesWithinItsEntries)
{
  texmill::ColourListView& colours = subjects->Colours();
  EXPECT_EQ(colours.GetCount(), 0u);
  colours.Append("-1.0=rgba(0,0,0,255)");
  colours.Append("1.0=rgba(9,9,9,255)");
  colours.Insert("0.0=rgba(1,2,3,4)", 1);
  colours.Insert("2.0=rgba(1,2,3,4)", 99);
  EXPECT_EQ(ColourEntries(), (Labels{"-1.0=rgba(0,0,0,255)", "0.0=rgba(1,2,3,4)", "1.0=rgba(9,9,9,255)",
                                     "2.0=rgba(1,2,3,4)"}));
  EXPECT_EQ(colours.GetString(4), "");

  colours.SetString(0, "-2.0=rgba(0,0,0,0)");
  colours.SetString(7, "ignored");
  colours.Delete(40);
  EXPECT_EQ(colours.GetCount(), 4u);
  EXPECT_EQ(colours.GetString(0), "-2.0=rgba(0,0,0,0)");
  colours.Delete(1);
  EXPECT_EQ(ColourEntries(), (Labels{"-2.0=rgba(0,0,0,0)", "1.0=rgba(9,9,9,255)", "2.0=rgba(1,2,3,4)"}));
  colours.Clear();
  EXPECT_EQ(colours.GetCount(), 0u);
}

TEST_P(InterfaceContract, ColourListSelectionFollowsItsEntry)
{
  texmill::ColourListView& colours = subjects->Colours();
  for (const char* entry : {"a", "b", "c", "d"}) {
    colours.Append(entry);
  }
  EXPECT_EQ(colours.GetSelection(), -1);
  subjects->SelectColour(2);
  EXPECT_EQ(colours.GetSelection(), 2);
  // An entry inserted before it moves it, one deleted after it leaves it,
  // its own deletion clears it. (What the deletion of an entry before it
  // does is left open: the list box drops the selection.)
  colours.Insert("x", 0);
  EXPECT_EQ(colours.GetSelection(), 3);
  colours.Delete(4);
  EXPECT_EQ(colours.GetSelection(), 3);
  colours.Delete(3);
  EXPECT_EQ(colours.GetSelection(), -1);
  subjects->SelectColour(0);
  colours.Clear();
  EXPECT_EQ(colours.GetSelection(), -1);
}

TEST_P(InterfaceContract, StatusKeepsTheLastLine)
{
  texmill::StatusSink& status = subjects->Status();
  EXPECT_EQ(status.GetStatusText(), "");
  for (const char* line : {"Rendering...", "Done.", ""}) {
    status.SetStatusText(line);
    EXPECT_EQ(status.GetStatusText(), line);
  }
}

} // namespace texmill_test

#endif
