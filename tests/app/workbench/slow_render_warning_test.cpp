// The warning before a slow render, by the time it is expected to take, and
// Auto Render coming back when the size is reduced.

#include "project/edits.h"
#include "tests/app/gui_test_util.h"

namespace
{

using texmill_test::AutoRenderItem;
using texmill_test::SendMenuCommand;

class SlowRenderWarningTest : public texmill_test::TexmillFrameTest
{
protected:
  texmill::ProjectTree& Project() { return frame->GetProject(); }
  wxString Status() { return frame->GetStatus().GetStatusText(); }
  texmill::RenderController& Render() { return frame->GetRenderController(); }

  /// Sets the project's size as the label editor does: one step.
  void SetSize(const char* label)
  {
    frame->GetDocument().RecordStep(texmill::MakeLabelEdit(Project(), Project().GetRoot(), label), true);
  }
};

TEST_F(SlowRenderWarningTest, AutoRenderComesBackWhenTheSizeIsReducedAgain)
{
  // 100,000 cells a second: 1024 x 1024 takes about 10 s, 512 x 512 2.6 s.
  Render().SetTimeEstimate(texmill::RenderTimeEstimate(1.0e5));
  SetSize("Project Default 1024x1024");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Status(), "Warning: An image of this size will take about 10 s to render. Auto-update disabled.");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());
  EXPECT_FALSE(frame->GetPreviewPanel().GetImage().IsOk());

  // Still slow: Auto Render stays off.
  SetSize("Project Default 1024x768");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());
  // Quick again (2.6 s): back on, and the next slow size warns again.
  SetSize("Project Default 512x512");
  EXPECT_TRUE(AutoRenderItem(frame)->IsChecked());
  EXPECT_TRUE(Render().IsSizeWarningOn());
  SetSize("Project Default 2048x512");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Status(), "Warning: An image of this size will take about 10 s to render. Auto-update disabled.");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());

  // Undone back to a quick size, it comes back as well.
  frame->GetDocument().Undo();
  EXPECT_TRUE(AutoRenderItem(frame)->IsChecked());
}

TEST_F(SlowRenderWarningTest, AutoRenderTurnedOffByTheUserStaysOff)
{
  Render().SetTimeEstimate(texmill::RenderTimeEstimate(1.0e5));
  SetSize("Project Default 1024x1024");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  ASSERT_FALSE(AutoRenderItem(frame)->IsChecked());
  // The user chooses Auto Render twice: on, then off again.
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUAUTORENDER));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUAUTORENDER));
  ASSERT_FALSE(AutoRenderItem(frame)->IsChecked());
  SetSize("Project Default 256x256");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());

  // Turned off before the warning: the warning did not turn it off.
  Render().SetSizeWarning(true);
  SetSize("Project Default 1024x1024");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  ASSERT_TRUE(Status().StartsWith("Warning: ")) << Status();
  SetSize("Project Default 256x256");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());
}

TEST_F(SlowRenderWarningTest, ASlowRenderOnThisMachineMakesTheSameSizeWarnNextTime)
{
  // A clock on which every render takes 10 s.
  double now = 0.0;
  Render().SetTimeEstimate(texmill::RenderTimeEstimate(texmill::kFirstCellsPerSecond, [&] { return now += 10.0; }));
  SetSize("Project Default 512x512");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  ASSERT_EQ(Status(), "Done.");
  EXPECT_TRUE(AutoRenderItem(frame)->IsChecked());

  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Status(), "Warning: An image of this size will take about 10 s to render. Auto-update disabled.");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());
}

} // namespace
