// A render reads one snapshot of the project: what changes after the read
// (in the tree or in the document) does not reach it, its further threads
// included; and the read itself writes nothing into the project.

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/project.h"
#include "project/project_edits.h"
#include "render/colour_list.h"
#include "render/render_sequence.h"

#include "print_wx.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace texmill;

namespace
{

// Two threads: the second samples its rows through a worker graph, which
// is where a second reading of the project would show.
constexpr int kThreads = 2;

/// Keeps the picture; runs a hook once the plan is read, before the worker
/// graphs are built and the map is sampled.
class PictureOutputs : public RenderOutputs
{
public:
  std::function<void()> onPlanReady;
  std::vector<unsigned char> rgb;
  MemoryStatus status;

  void PlanReady(RenderPlan&) override
  {
    if (onPlanReady) {
      onPlanReady();
    }
  }
  bool NextPart(RenderPlan&) override { return m_parts++ == 0; }
  StatusSink& StepStatus() override { return status; }
  void TakePicture(const RenderPlan&, const std::shared_ptr<const RenderMap>&, PictureBuffer&& picture) override
  {
    rgb.assign(picture.rgb, picture.rgb + picture.GetPixelCount() * 3);
  }
  wxString OutputFile() const override { return wxString(); }

private:
  int m_parts = 0;
};

class SnapshotRender : public ::testing::Test
{
protected:
  void SetUp() override
  {
    FillDefaultProject(tree, false);
    ResetColourList(colours, false);
    request.width = 64;
    request.height = 48;
  }

  TreeItem Perlin() const { return tree.GetFirstChild(tree.GetFirstChild(tree.GetRoot())); }

  /// The Perlin's line that starts with key.
  TreeItem PerlinLine(const wxString& key) const
  {
    for (TreeItem line = tree.GetFirstChild(Perlin()); line.IsOk(); line = tree.GetNextSibling(line)) {
      if (tree.GetLabel(line).StartsWith(key)) {
        return line;
      }
    }
    return TreeItem();
  }

  /// The texture of the tree as it is, the hook run once the plan is read;
  /// the plan is kept in kept when given.
  std::vector<unsigned char> RenderTree(std::function<void()> onPlanReady = {}, RenderPlan* kept = nullptr)
  {
    PictureOutputs outputs;
    outputs.onPlanReady = std::move(onPlanReady);
    ValueReaders readers(outputs.status);
    wxArrayString names;
    RenderPlan local;
    RenderPlan& plan = kept != nullptr ? *kept : local;
    DirectRunner runner(kThreads);
    EXPECT_EQ(RunRenderSequence(tree, colours, readers, request, names, plan, runner, outputs), PlanResult::Ready);
    EXPECT_EQ(plan.workerGraphs.size(), std::size_t(kThreads - 1));
    return outputs.rgb;
  }

  /// The texture of a snapshot, the hook run once the plan is read.
  std::vector<unsigned char> RenderSnapshot(std::shared_ptr<const Project> snapshot,
                                            std::function<void()> onPlanReady = {})
  {
    PictureOutputs outputs;
    outputs.onPlanReady = std::move(onPlanReady);
    ValueReaders readers(outputs.status);
    wxArrayString names;
    RenderPlan plan;
    DirectRunner runner(kThreads);
    EXPECT_EQ(RunRenderSequence(snapshot, readers, request, names, plan, runner, outputs), PlanResult::Ready);
    EXPECT_EQ(plan.project, snapshot);
    return outputs.rgb;
  }

  MemoryTree tree;
  MemoryColourList colours;
  PlanRequest request;
};

// The tree is changed once the plan is read, as the user goes on editing
// while a render runs: every thread still samples the project as read.
TEST_F(SnapshotRender, TreeChangedAfterTheReadLeavesTheRenderAsRead)
{
  const std::vector<unsigned char> before = RenderTree();
  ASSERT_FALSE(before.empty());

  const auto edit = [this] {
    tree.SetLabel(PerlinLine("Seed="), "Seed=7");
    tree.SetLabel(PerlinLine("Frequency="), "Frequency=3.5");
    colours.Clear();
  };
  RenderPlan plan;
  EXPECT_EQ(RenderTree(edit, &plan), before);
  // Which rows a thread samples is the builder's choice: the graphs
  // themselves show what each thread read.
  const auto* read = dynamic_cast<const noise::module::Perlin*>(plan.graph.GetTarget());
  ASSERT_NE(read, nullptr);
  EXPECT_NE(read->GetSeed(), 7);
  for (const ModuleGraph& worker : plan.workerGraphs) {
    const auto* perlin = dynamic_cast<const noise::module::Perlin*>(worker.GetTarget());
    ASSERT_NE(perlin, nullptr);
    EXPECT_EQ(perlin->GetSeed(), read->GetSeed());
    EXPECT_EQ(perlin->GetFrequency(), read->GetFrequency());
  }

  // The edit is one the render would show: the next one does.
  ResetColourList(colours, false);
  EXPECT_EQ(tree.GetLabel(PerlinLine("Seed=")), "Seed=7");
  EXPECT_NE(RenderTree(), before);
}

// The document is edited while a render of its snapshot runs: the render
// is the snapshot's, and the document has the edit.
TEST_F(SnapshotRender, DocumentEditedDuringTheRenderLeavesItsSnapshot)
{
  Project document = SnapshotOfTree(tree, colours, RenderSurface::Plane, false);
  const std::vector<unsigned char> before = RenderSnapshot(std::make_shared<const Project>(document));
  ASSERT_FALSE(before.empty());

  const ModuleId perlin = document.GetModule(0).id;
  std::size_t seed = 0;
  while (!document.GetModule(0).Parameter(seed).text.StartsWith("Seed=")) {
    ++seed;
  }
  const auto edit = [&] {
    std::unique_ptr<ProjectCommand> command = MakeParameterEdit(document, perlin, seed, "Seed=7");
    ASSERT_TRUE(command);
    command->Apply(document);
    command = MakeColourRemoval(document, 0);
    ASSERT_TRUE(command);
    command->Apply(document);
  };
  EXPECT_EQ(RenderSnapshot(std::make_shared<const Project>(document), edit), before);

  EXPECT_EQ(document.GetModule(0).Parameter(seed).text, "Seed=7");
  EXPECT_EQ(document.GetColours().size(), std::size_t(1));
  // With a list of one entry the next render reads the defaults, as the
  // list was: only the seed differs.
  EXPECT_NE(RenderSnapshot(std::make_shared<const Project>(document)), before);
}

// The read step writes nothing: a short colour list is read as the
// defaults in the plan alone, and the Seamless item stays as written.
// The tree's entry point writes both back, as a render always has.
TEST_F(SnapshotRender, ReadWritesNothingAndTheTreeGetsWhatARenderWritesBack)
{
  colours.Clear();
  colours.Append("0.0=rgba(10,20,30,255)");
  request.seamless = true;
  const auto snapshot =
    std::make_shared<const Project>(SnapshotOfTree(tree, colours, request.surface, request.seamless));
  const std::vector<ProjectItem> itemsBefore = snapshot->Items();

  MemoryStatus status;
  ValueReaders readers(status);
  wxArrayString names;
  RenderPlan plan;
  ASSERT_EQ(ReadRenderPlan(snapshot, readers, request, names, plan), PlanResult::Ready);
  EXPECT_TRUE(plan.coloursReset);
  EXPECT_TRUE(plan.notes.Contains("Render colors reset to default.")) << plan.notes;
  EXPECT_EQ(plan.gradient.size(), std::size_t(2));
  EXPECT_EQ(snapshot->GetColours(), std::vector<wxString>{"0.0=rgba(10,20,30,255)"});
  const std::vector<ProjectItem> itemsAfter = snapshot->Items();
  ASSERT_EQ(itemsAfter.size(), itemsBefore.size());
  const ProjectItem& planar = itemsAfter[1].children[SurfaceSectionPosition(RenderSurface::Plane)];
  EXPECT_EQ(planar.children.at(0).text, SeamlessLabel(false));
  // Nothing of the tree was touched either.
  EXPECT_EQ(colours.GetCount(), 1u);

  RenderPlan fromTree;
  ASSERT_EQ(ReadRenderPlan(tree, colours, readers, request, names, fromTree), PlanResult::Ready);
  EXPECT_EQ(fromTree.notes, plan.notes);
  EXPECT_EQ(colours.GetCount(), 2u);
  EXPECT_EQ(colours.GetString(0), DefaultFirstEntry(false));
  const TreeItem planarItem =
    tree.GetChild(tree.GetChild(tree.GetRoot(), kRendererPosition), SurfaceSectionPosition(RenderSurface::Plane));
  EXPECT_EQ(tree.GetLabel(tree.GetFirstChild(planarItem)), SeamlessLabel(true));
}

// A fault names the module and parameter of the snapshot; the tree's entry
// point names its item.
TEST_F(SnapshotRender, FaultNamesThePlaceInTheSnapshotAndTheTreeItem)
{
  const TreeItem octaves = PerlinLine("OctaveCount=");
  tree.SetLabel(octaves, "OctaveCount=many");
  const auto snapshot =
    std::make_shared<const Project>(SnapshotOfTree(tree, colours, request.surface, request.seamless));

  MemoryStatus status;
  ValueReaders readers(status);
  wxArrayString names;
  RenderPlan plan;
  ASSERT_EQ(ReadRenderPlan(snapshot, readers, request, names, plan), PlanResult::ModuleFailed);
  const ModulePlace place = plan.graph.GetFaultPlace();
  EXPECT_EQ(place.module, snapshot->GetModule(0).id);
  ASSERT_GE(place.parameter, 0);
  EXPECT_EQ(snapshot->GetModule(0).Parameter(static_cast<std::size_t>(place.parameter)).text, "OctaveCount=many");
  EXPECT_FALSE(plan.graph.GetFault().IsOk());

  RenderPlan fromTree;
  ASSERT_EQ(ReadRenderPlan(tree, colours, readers, request, names, fromTree), PlanResult::ModuleFailed);
  EXPECT_EQ(fromTree.graph.GetFault(), octaves);
}

} // namespace
