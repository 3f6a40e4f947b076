#include "render/render_sequence.h"

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "render/colour_list.h"
#include "render/render_runner.h"
#include "render/value_readers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

// Outputs of one picture that cancel the render at the step chosen and note
// what the sequence hands back, in order.
class CancellingOutputs : public RenderOutputs
{
public:
  enum class CancelAt
  {
    Never,
    MapBuilt,
    Picture
  };

  CancellingOutputs(RenderRunner& runner, CancelAt at) : m_runner(runner), m_at(at) {}

  void PlanReady(RenderPlan& /*plan*/) override {}
  bool NextPart(RenderPlan& /*plan*/) override { return !m_made; }
  StatusSink& StepStatus() override { return status; }
  void MapBuilt(const RenderPlan& /*plan*/, const RenderMap& map) override
  {
    built = &map;
    if (m_at == CancelAt::MapBuilt) {
      m_runner.GetWorkControl().Cancel();
    }
  }
  void TakePicture(const RenderPlan& /*plan*/, const std::shared_ptr<const RenderMap>& /*map*/,
                   PictureBuffer&& /*picture*/) override
  {
    events.push_back("picture");
    if (m_at == CancelAt::Picture) {
      // As texmill-render's file writer stops at a cancel.
      m_runner.GetWorkControl().Cancel();
      m_runner.ThrowCancelled();
    }
  }
  wxString OutputFile() const override { return wxString(); }
  void PartDone(const RenderPlan& /*plan*/, const wxString& /*written*/) override
  {
    events.push_back("done");
    m_made = true;
  }
  void PartStopped(std::shared_ptr<RenderMap> map) override
  {
    events.push_back("stopped");
    stoppedMap = std::move(map);
  }

  MemoryStatus status;
  const RenderMap* built = nullptr;
  std::vector<std::string> events;
  std::shared_ptr<RenderMap> stoppedMap;

private:
  RenderRunner& m_runner;
  CancelAt m_at;
  bool m_made = false;
};

class RenderSequenceTest : public ::testing::Test
{
public:
  RenderSequenceTest()
  {
    FillDefaultProject(tree, false);
    ResetColourList(colours, false);
    request.width = 40;
    request.height = 24;
  }

  /// Runs the sequence; true when it ended by RenderCancelled.
  bool Run(CancellingOutputs& outputs)
  {
    MemoryStatus lines;
    ValueReaders readers(lines);
    wxArrayString names;
    RenderPlan plan;
    try {
      EXPECT_EQ(RunRenderSequence(tree, colours, readers, request, names, plan, runner, outputs), PlanResult::Ready);
    } catch (const RenderCancelled&) {
      return true;
    }
    return false;
  }

  MemoryTree tree;
  MemoryColourList colours;
  PlanRequest request;
  DirectRunner runner{2};
};

// A cancel after the map's build or during the picture's file: the cancel
// exit comes first, while the map is still the sequence's, then the map is
// handed to the caller whole (a caller that ends the process at the exit
// never frees it; the window frees it off its thread), then the cancel goes
// on. A render that ends well hands nothing back and calls no exit.
TEST_F(RenderSequenceTest, ACancelCallsTheExitFirstThenHandsTheMapOver)
{
  const struct
  {
    CancellingOutputs::CancelAt at;
    std::vector<std::string> events;
  } cases[] = {
    {CancellingOutputs::CancelAt::MapBuilt, {"exit", "stopped"}},
    {CancellingOutputs::CancelAt::Picture, {"picture", "exit", "stopped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at));
    runner.GetWorkControl().Reset();
    CancellingOutputs outputs(runner, c.at);
    runner.SetCancelExit([&outputs] {
      outputs.events.push_back("exit");
      EXPECT_EQ(outputs.stoppedMap, nullptr);
    });
    EXPECT_TRUE(Run(outputs));
    EXPECT_EQ(outputs.events, c.events);
    ASSERT_NE(outputs.stoppedMap, nullptr);
    EXPECT_EQ(outputs.stoppedMap.get(), outputs.built);
    EXPECT_EQ(outputs.stoppedMap->width, 40);
    EXPECT_EQ(outputs.stoppedMap->height, 24);
  }

  runner.GetWorkControl().Reset();
  CancellingOutputs outputs(runner, CancellingOutputs::CancelAt::Never);
  bool exited = false;
  runner.SetCancelExit([&exited] { exited = true; });
  EXPECT_FALSE(Run(outputs));
  EXPECT_EQ(outputs.events, (std::vector<std::string>{"picture", "done"}));
  EXPECT_EQ(outputs.stoppedMap, nullptr);
  EXPECT_FALSE(exited);
}

} // namespace
