// The window's controls behind the core's interfaces, and the frame's
// value readers.

#include "gui_test_util.h"

#include "project/default_project.h"
#include "tests/support/interface_contracts.h"

#include <wx/gauge.h>
#include <wx/listbox.h>

#include <clocale>
#include <thread>

using texmill::TreeItem;
using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

// Walks the direct children in tree order through the sibling links and leaves grandchildren out.
// The walk stops at the first null handle, so a parent without children, or a null parent, gives
// an empty list.
std::vector<wxString> ChildLabels(texmill::ProjectTree& tree, TreeItem parent)
{
  std::vector<wxString> labels;
  for (TreeItem c = tree.GetFirstChild(parent); c.IsOk(); c = tree.GetNextSibling(c)) {
    labels.push_back(tree.GetLabel(c));
  }
  return labels;
}

} // namespace

// The same expectations as the in-memory implementations meet, on the
// window's adapters over real controls.
class WidgetSubjects : public texmill_test::InterfaceSubjects
{
public:
  // The controls are made before the adapters, which get plain pointers to them. The status bar is
  // likewise in place on the frame before the sink is built over that frame.
  WidgetSubjects()
  {
    m_frame = new wxFrame(nullptr, wxID_ANY, "contract");
    m_tree = new wxTreeCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_EDIT_LABELS);
    m_list = new wxListBox(m_frame, wxID_ANY);
    m_frame->SetStatusBar(new texmill::StatusBar(m_frame, wxID_ANY, 0, "status"));
    m_frame->Show();
    m_treeAdapter.reset(new texmill::TreeCtrlProject(m_tree));
    m_colours.reset(new texmill::ListBoxColours(m_list));
    m_status.reset(new texmill::StatusBarSink(m_frame));
  }
  // Destroy puts the deletion of a top-level window off to a later pass of the event loop. The
  // adapters, as members, go right after this body, so they are gone before the controls they
  // point to.
  ~WidgetSubjects() override { m_frame->Destroy(); }

  texmill::ProjectTree& Tree() override { return *m_treeAdapter; }
  texmill::ColourListView& Colours() override { return *m_colours; }
  // Selects on the control itself, as a user's click would, so that the adapter's GetSelection is
  // tested against state it did not set. wxListBox sends no selection event for this call.
  void SelectColour(int n) override { m_list->SetSelection(n); }
  texmill::StatusSink& Status() override { return *m_status; }

private:
  // Plain pointers, because the toolkit's parent windows own their children: destroying the frame
  // takes the tree and the list with it. Deleting either here as well would free it twice.
  wxFrame* m_frame;
  wxTreeCtrl* m_tree;
  wxListBox* m_list;
  std::unique_ptr<texmill::TreeCtrlProject> m_treeAdapter;
  std::unique_ptr<texmill::ListBoxColours> m_colours;
  std::unique_ptr<texmill::StatusBarSink> m_status;
};

using texmill_test::InterfaceContract;
INSTANTIATE_TEST_SUITE_P(Widgets, InterfaceContract,
                         ::testing::Values(texmill_test::ContractImplementation{
                           "Widgets", [] { return std::unique_ptr<texmill_test::InterfaceSubjects>(new WidgetSubjects); }}),
                         texmill_test::ContractImplementationName);

using Adapters = TexmillFrameTest;

// Works on the control of a real frame whose first branch starts with a single child, Perlin.
// Later index checks depend on that starting state.
TEST_F(Adapters, TreeInsertsAtAnIndexAndAppendsPastTheEnd)
{
  texmill::ProjectTree& tree = frame->GetProject();
  const TreeItem modules = tree.GetChild(tree.GetRoot(), 0);
  struct Case
  {
    std::size_t index;
    const char* label;
  };
  // Each index refers to the list as the earlier cases left it. 0 puts A before Perlin, 2 and 3
  // each equal the child count at that moment and so append, and 99 lies past the end and appends
  // too.
  for (const Case& c : {Case{0, "A"}, Case{2, "B"}, Case{3, "C"}, Case{99, "D"}}) {
    const TreeItem item = tree.InsertItem(modules, c.index, c.label);
    ASSERT_TRUE(item.IsOk()) << c.label;
    EXPECT_EQ(tree.GetParent(item), modules);
    // Asks the control rather than the adapter, so a label that the adapter only remembered would
    // not pass.
    EXPECT_EQ(frame->GetTreePanel().GetTreeCtrl()->GetItemText(texmill::TreeCtrlProject::ToId(item)), c.label);
  }
  EXPECT_EQ(ChildLabels(tree, modules), (std::vector<wxString>{"A", "Perlin", "B", "C", "D"}));
  EXPECT_EQ(tree.GetChildCount(modules, false), 5u);
  // The recursive count is the five direct children plus the six items under Perlin; the inserted
  // items have no children of their own.
  EXPECT_EQ(tree.GetChildCount(modules, true), 11u);

  tree.Delete(tree.GetChild(modules, 1));
  EXPECT_EQ(ChildLabels(tree, modules), (std::vector<wxString>{"A", "B", "C", "D"}));
  // Index 1 was Perlin, and deleting it takes its six children too, seven items in all. The
  // default tree has 31 items below the root, so 31 + 4 inserted - 7 leaves 28.
  EXPECT_EQ(tree.GetChildCount(tree.GetRoot(), true), 31u + 4u - 7u);
}

// Changes go in through the adapter and are mostly read back from the control by its own item id,
// which shows that handle and id name the same item.
TEST_F(Adapters, TreeLooksAndSelectionReachTheControl)
{
  texmill::ProjectTree& tree = frame->GetProject();
  wxTreeCtrl* ctrl = frame->GetTreePanel().GetTreeCtrl();
  const TreeItem renderer = tree.GetChild(tree.GetRoot(), 1);
  const TreeItem light = tree.GetFirstChild(renderer);
  const wxTreeItemId lightId = texmill::TreeCtrlProject::ToId(light);

  tree.SetLabel(light, "LightAzimuth=10.0");
  EXPECT_EQ(ctrl->GetItemText(lightId), "LightAzimuth=10.0");
  tree.SetBold(light);
  EXPECT_TRUE(ctrl->IsBold(lightId));
  EXPECT_TRUE(tree.IsBold(light));
  tree.SetBold(light, false);
  EXPECT_FALSE(tree.IsBold(light));
  tree.SetBlue(light);
  EXPECT_EQ(ctrl->GetItemTextColour(lightId), wxColour(0, 0, 255));

  tree.SelectItem(light);
  EXPECT_EQ(ctrl->GetSelection(), lightId);
  EXPECT_EQ(tree.GetSelection(), light);

  tree.Collapse(renderer);
  EXPECT_FALSE(tree.IsExpanded(renderer));
  tree.Expand(renderer);
  EXPECT_TRUE(ctrl->IsExpanded(texmill::TreeCtrlProject::ToId(renderer)));
  // The renderer branch was expanded just above, so finding it collapsed afterwards shows that
  // CollapseAll reaches nested branches and not only the root.
  tree.CollapseAll();
  EXPECT_FALSE(tree.IsExpanded(tree.GetRoot()));
  EXPECT_FALSE(tree.IsExpanded(renderer));
}

TEST_F(Adapters, TreeIgnoresNullHandles)
{
  // Each of these would be a toolkit assertion, and so a failure here.
  texmill::ProjectTree& tree = frame->GetProject();
  const TreeItem none;
  EXPECT_FALSE(tree.GetFirstChild(none).IsOk());
  EXPECT_FALSE(tree.GetNextSibling(none).IsOk());
  EXPECT_FALSE(tree.GetParent(none).IsOk());
  // The root's parent is a null handle, so a walk upwards through GetParent can end on IsOk.
  EXPECT_FALSE(tree.GetParent(tree.GetRoot()).IsOk());
  EXPECT_EQ(tree.GetChildCount(none, true), 0u);
  EXPECT_EQ(tree.GetLabel(none), "");
  EXPECT_FALSE(tree.IsBold(none));
  EXPECT_FALSE(tree.IsExpanded(none));
  EXPECT_FALSE(tree.AppendItem(none, "x").IsOk());
  EXPECT_FALSE(tree.InsertItem(none, 0, "x").IsOk());
  tree.SetLabel(none, "x");
  tree.SetBold(none);
  tree.SetBlue(none);
  tree.SelectItem(none);
  tree.Delete(none);
  tree.Expand(none);
  tree.Collapse(none);
  tree.ScrollTo(none);
  // The default project's 32 items, root included, are all still there: no call with a null handle
  // added or removed one.
  EXPECT_EQ(frame->GetTreePanel().GetTreeCtrl()->GetCount(), 32u);
}

TEST_F(Adapters, TreeCanBeEmptiedAndRefilled)
{
  texmill::ProjectTree& tree = frame->GetProject();
  tree.DeleteAllItems();
  EXPECT_FALSE(tree.GetRoot().IsOk());
  EXPECT_FALSE(tree.GetSelection().IsOk());
  // With no root left, this call has nothing to work on and must simply return.
  tree.CollapseAll();
  texmill::FillDefaultProject(tree, false);
  EXPECT_EQ(frame->GetTreePanel().GetTreeCtrl()->GetCount(), 32u);
  EXPECT_EQ(tree.GetLabel(tree.GetRoot()), "Project Default 512x512");
}

// Indexes past the end are treated by kind of call: Insert appends, GetString gives an empty
// string, SetString and Delete do nothing. A selection of -1 means that no entry is selected.
TEST_F(Adapters, ColourListEditsTheListBox)
{
  texmill::ColourListView& colours = frame->GetColourList();
  wxListBox* list = frame->GetColourPanel().GetListBox();
  ASSERT_EQ(colours.GetCount(), 2u);
  EXPECT_EQ(colours.GetSelection(), -1);

  colours.Insert("0.0=rgba(1,2,3,4)", 1);
  colours.Insert("2.0=rgba(1,2,3,4)", 99);
  colours.Append("3.0=rgba(1,2,3,4)");
  // The two entries from the start now sit at 0 and 2. The insertion at 1 pushed the second one
  // down, 99 became index 3 and the appended entry index 4.
  ASSERT_EQ(list->GetCount(), 5u);
  EXPECT_EQ(list->GetString(1), "0.0=rgba(1,2,3,4)");
  EXPECT_EQ(list->GetString(3), "2.0=rgba(1,2,3,4)");
  EXPECT_EQ(colours.GetString(4), "3.0=rgba(1,2,3,4)");
  EXPECT_EQ(colours.GetString(5), "");

  colours.SetString(0, "-2.0=rgba(0,0,0,0)");
  colours.SetString(7, "ignored");
  EXPECT_EQ(list->GetString(0), "-2.0=rgba(0,0,0,0)");

  list->SetSelection(2);
  EXPECT_EQ(colours.GetSelection(), 2);
  // Removes the selected entry, the second of the original two. The deletion at 40 changes
  // nothing, so five entries become four.
  colours.Delete(2);
  colours.Delete(40);
  EXPECT_EQ(list->GetCount(), 4u);
  colours.Clear();
  EXPECT_EQ(colours.GetCount(), 0u);
  EXPECT_EQ(colours.GetSelection(), -1);
}

TEST_F(Adapters, StatusGoesToTheOnlyFieldOfTheStatusBar)
{
  frame->GetStatus().SetStatusText("Done.");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Done.");
  EXPECT_EQ(frame->GetStatus().GetStatusText(), "Done.");
}

TEST_F(Adapters, ProgressPutsItsLatestValueIntoTheGaugeWithinItsRange)
{
  texmill::GaugeProgress& progress = frame->GetPreviewPanel().GetGaugeProgress();
  wxGauge* gauge = frame->GetPreviewPanel().GetGauge();
  // The last value of an earlier loop.
  gauge->SetValue(50);
  // A value set before the range reaches the gauge before the range does.
  progress.SetValue(0);
  progress.SetRange(512 * 512);
  EXPECT_EQ(gauge->GetRange(), 512 * 512);
  EXPECT_EQ(gauge->GetValue(), 0);
  // The latest of several values is what the gauge holds once the work is done.
  progress.SetValue(1000);
  progress.SetValue(2000);
  // Flush brings the waiting value into the gauge without waiting for a Yield, so the check does
  // not depend on timing.
  progress.Flush();
  EXPECT_EQ(gauge->GetValue(), 2000);
  // Out of range values would assert in the toolkit.
  progress.SetValue(512 * 512 + 1);
  progress.Flush();
  // One step past the end, 262145, is held at the range of 262144; below, -3 is held at 0.
  EXPECT_EQ(gauge->GetValue(), 512 * 512);
  progress.SetValue(-3);
  progress.Flush();
  EXPECT_EQ(gauge->GetValue(), 0);
}

TEST(GaugeProgress, YieldRunsPendingEventsButNotOnEveryCall)
{
  // A plain frame: the adapter needs only a gauge.
  wxWeakRef<wxFrame> owner = new wxFrame(nullptr, wxID_ANY, "gauge");
  wxGauge* gauge = new wxGauge(owner, wxID_ANY, 100);
  texmill::GaugeProgress progress(gauge);

  // What runs during the loop pass sees the latest value in the gauge.
  int seen = -1;
  // CallAfter only queues the function, so it runs when an event loop pass handles it. It captures
  // locals by reference, so that pass has to come before the test returns.
  owner->CallAfter([&] { seen = gauge->GetValue(); });
  progress.SetValue(40);
  progress.SetValue(70);
  // Lets some time pass so that the next Yield is due to run the loop; called too soon, it might
  // skip the pass and leave seen at -1.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  progress.Yield();
  EXPECT_EQ(seen, 70);
  EXPECT_EQ(progress.GetLoopRuns(), 1u);

  // A cell loop calls Yield far more often than the loop needs to run.
  for (int i = 0; i < 20000; ++i) {
    progress.Yield();
  }
  // At most one call in ten may run the loop: the count, which includes the run above, has to stay
  // below 2000.
  EXPECT_LT(progress.GetLoopRuns(), 20000u / 10);

  owner->Destroy();
  // The frame is deleted by a later loop pass, and the weak reference turns null when that
  // happens. Waiting for it keeps the window from lingering into the next test.
  EXPECT_TRUE(WaitFor([&] { return !owner; }));
}

// ---------------------------------------------------------------------------
// Value readers of the frame

namespace
{

/// A default text with the decimal separator of the running locale.
wxString InLocale(const char* text)
{
  // Only the first character of the locale's separator is looked at. Where it is a comma,
  // "Frequency=1.5" comes back as "Frequency=1,5"; otherwise the point stays.
  return texmill::DefaultText(text, *std::localeconv()->decimal_point == ',');
}

} // namespace

using FrameReaders = TexmillFrameTest;

TEST_F(FrameReaders, ReadNumbersWithTheLocalesSeparator)
{
  // Sets the render guard by hand, without a render, so that the end of the test can show that
  // successful reads neither release it nor write to the status bar.
  frame->GetRenderController().SetRenderingForTests(true);
  EXPECT_DOUBLE_EQ(frame->ParseDouble(InLocale("Frequency=1.5")).value, 1.5);
  EXPECT_EQ(frame->ParseBoundedInt("OctaveCount=6", 1, 30).value, 6);
  EXPECT_EQ(frame->ParseQuality("Quality=QUALITY_STD").value, 1);
  EXPECT_TRUE(frame->ParseBool("EnableSeamless=true").value);
  EXPECT_TRUE(frame->ParseBool("EnableSeamless=true").ok);
  EXPECT_TRUE(frame->GetRenderController().IsRendering());
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "");
}

TEST_F(FrameReaders, AFailureShowsItsLineAndSaysSoButLeavesTheRenderGuard)
{
  struct Case
  {
    const char* what;
    std::function<bool()> read; // whether the reading succeeded
  };
  // The readers return different types, so each lambda reduces its result to one bool. The quality
  // and bool lines differ from accepted spellings only in letter case. The control point goes
  // through InLocale so that a wrong separator cannot be what makes it fail.
  const Case cases[] = {
    {"double", [&] { return frame->ParseDouble("Frequency=abc").ok; }},
    {"bounded int", [&] { return frame->ParseBoundedInt("Seed=-1", 0, 10).ok; }},
    {"quality", [&] { return frame->ParseQuality("Quality=quality_std").ok; }},
    {"bool", [&] { return frame->ParseBool("InvertTerraces=TRUE").ok; }},
    {"source module", [&] { return frame->ParseSourceModule("SourceModule=0 Perlin").ok; }},
    {"control points", [&] { return frame->ParseControlPoints(InLocale("ControlPoints=-1.0"), 4).ok; }},
    {"project label", [&] { return frame->ParseProjectLabel("Project Default -5x512"); }},
  };
  for (const Case& c : cases) {
    frame->GetRenderController().SetRenderingForTests(true);
    // Emptied for each case, so the "Error: " found below comes from this reader and not from the
    // one before.
    frame->GetStatus().SetStatusText("");
    EXPECT_FALSE(c.read()) << c.what;
    EXPECT_TRUE(frame->GetStatus().GetStatusText().StartsWith("Error: ")) << c.what;
    // A running render stays guarded against a second one.
    EXPECT_TRUE(frame->GetRenderController().IsRendering()) << c.what;
  }

  // A later good read succeeds and leaves the failure's line standing.
  const wxString failureLine = frame->GetStatus().GetStatusText();
  // ParseDouble reads the value whatever the key is called. A good read does not clear the status,
  // so callers have to go by ok and not by the text there.
  const texmill::Reading<double> good = frame->ParseDouble("Seed=4");
  EXPECT_DOUBLE_EQ(good.value, 4.0);
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(frame->GetStatus().GetStatusText(), failureLine);
}

// The last name in the list is the module being built, so valid sources run from 0 to the count
// minus 2. With two names 0 is accepted and 1 refused.
TEST_F(FrameReaders, SourceModuleCountsTheModulesBuiltBeforeTheOneBeingBuilt)
{
  wxArrayString names;
  names.Add("Perlin");
  names.Add("Abs");
  frame->GetRenderController().SetModuleNames(names);
  const texmill::Reading<int> first = frame->ParseSourceModule("SourceModule=0 Perlin");
  EXPECT_EQ(first.value, 0);
  EXPECT_TRUE(first.ok);
  // Its own position is not a source.
  const texmill::Reading<int> own = frame->ParseSourceModule("SourceModule=1 Abs");
  // A refused reading also has the value 0, which is a valid index as well, so only ok tells the
  // two apart.
  EXPECT_EQ(own.value, 0);
  EXPECT_FALSE(own.ok);
}

TEST_F(FrameReaders, ProjectLabelSetsSizeNameAndTitleOnlyWhenAccepted)
{
  // The name may contain spaces: the size is taken from the end of the label, and what lies
  // between it and the word Project is the name.
  EXPECT_TRUE(frame->ParseProjectLabel("Project My Vedodir 1024x768"));
  EXPECT_EQ(frame->GetRenderController().GetProjectName(), "My Vedodir");
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 1024u);
  EXPECT_EQ(frame->GetRenderController().GetHeight(), 768u);
  EXPECT_EQ(frame->GetTitle(), "Texmill - My Vedodir");

  // One wrong first word, one size without the x and one label without a size. Each must be
  // refused before anything is stored, or the frame would mix old and new values.
  for (const char* bad : {"Projekt Default 512x512", "Project Default 512-512", "Project Test"}) {
    EXPECT_FALSE(frame->ParseProjectLabel(bad)) << bad;
    EXPECT_EQ(frame->GetRenderController().GetProjectName(), "My Vedodir") << bad;
    EXPECT_EQ(frame->GetRenderController().GetWidth(), 1024u) << bad;
    EXPECT_EQ(frame->GetTitle(), "Texmill - My Vedodir") << bad;
  }
}
