// What the preview shows and the render button: the caption over the
// preview and the mark in the tree, the click that was meant for the cancel
// button, the question before a long render asked for by hand.

#include "app/parameter_values.h"
#include "project/module_types.h"
#include "tests/app/gui_test_util.h"

#include <wx/stattext.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace texmill_test;

bool Xdotool(const std::string& arguments)
{
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

bool RealClick(wxWindow* window)
{
  const wxRect rect = window->GetScreenRect();
  return Xdotool("mousemove --sync " + std::to_string(rect.x + rect.width / 2) + " " +
                 std::to_string(rect.y + rect.height / 2) + " click 1");
}

class PreviewCaptionTest : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    frame->GetRenderController().SetSizeWarning(false);
    SetSize("Project Default 64x64");
    perlin = Project().GetChild(Modules(), 0);
    abs = Project().AppendItem(Modules(), "Abs");
    Project().SetBold(abs);
    Project().AppendItem(abs, "SourceModule=0 Perlin");
    TakeFirstSelection(frame);
  }

  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem Modules() { return Project().GetFirstChild(Project().GetRoot()); }
  wxString Caption() { return frame->GetPreviewPanel().GetCaption(); }
  wxString Status() { return frame->GetStatus().GetStatusText(); }
  texmill::RenderController& Render() { return frame->GetRenderController(); }

  void SetSize(const char* label)
  {
    frame->GetDocument().RecordStep(texmill::MakeLabelEdit(Project(), Project().GetRoot(), label), true);
  }

  wxColour Background(texmill::TreeItem item)
  {
    return Tree()->GetItemBackgroundColour(texmill::TreeCtrlProject::ToId(item));
  }

  texmill::TreeItem perlin, abs;
};

TEST_F(PreviewCaptionTest, TheCaptionNamesTheShownModuleAndTheTreeMarksIt)
{
  EXPECT_EQ(Caption(), "");
  Project().SelectItem(abs);
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  ASSERT_EQ(Status(), "Done.");
  EXPECT_EQ(Caption(), "1 Abs");
  EXPECT_EQ(frame->GetRenderController().GetShownModule(), abs);
  EXPECT_EQ(Background(abs), TexmillFrame::ShownItemColour());
  EXPECT_TRUE(frame->GetPreviewPanel().GetCaptionText()->IsShownOnScreen());
  // Over the picture.
  EXPECT_LE(frame->GetPreviewPanel().GetCaptionText()->GetScreenRect().GetBottom(),
            frame->GetPreviewPanel().GetPreviewArea()->GetScreenRect().GetTop());

  // A parameter of Perlin selected renders Perlin: the mark moves.
  Project().SelectItem(Project().GetFirstChild(perlin));
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Caption(), "0 Perlin");
  EXPECT_EQ(Background(perlin), TexmillFrame::ShownItemColour());
  EXPECT_FALSE(Background(abs).IsOk() && Background(abs) == TexmillFrame::ShownItemColour());

  // Pinned: the caption says so, the pin's colour shows.
  Project().SelectItem(abs);
  frame->GetRenderController().PinPreview();
  Project().SelectItem(perlin);
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Caption(), "1 Abs, pinned");
  EXPECT_EQ(Background(abs), TexmillFrame::PinnedItemColour());
  frame->GetRenderController().UnpinPreview();
  EXPECT_EQ(Background(abs), TexmillFrame::ShownItemColour()) << "still the picture's module";

  // A render that fails leaves the picture, and the caption that names it.
  Project().SetLabel(Project().GetFirstChild(abs), "SourceModule=7 Nothing");
  Project().SelectItem(abs);
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_TRUE(Status().StartsWith("Error: ")) << Status();
  EXPECT_EQ(Caption(), "1 Abs, pinned");

  // With the root selected every module renders: the last one shows.
  Project().SetLabel(Project().GetFirstChild(abs), "SourceModule=0 Perlin");
  Project().SelectItem(Project().GetRoot());
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Caption(), "1 Abs");
}

// A real click on the render button right after a render ended (the
// button turned back from "Cancel Render") starts nothing; a later one
// renders.
TEST_F(PreviewCaptionTest, AClickRightAfterTheButtonTurnedBackIsIgnored)
{
  wxButton* button = RenderButton(frame);
  std::chrono::steady_clock::time_point pressed;
  bool press = false;
  button->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
    pressed = std::chrono::steady_clock::now();
    press = true;
    event.Skip();
  });

  frame->ShowRenderRunning(true);
  ASSERT_EQ(button->GetLabel(), "&Cancel Render");
  frame->ShowRenderRunning(false);
  const auto turned = std::chrono::steady_clock::now();
  frame->GetStatus().SetStatusText("idle");
  ASSERT_TRUE(RealClick(button));
  ASSERT_TRUE(WaitFor([&] { return press; }));
  PumpEvents(200);
  if (pressed - turned >= std::chrono::milliseconds(kRenderButtonSettleMs)) {
    GTEST_SKIP() << "the click came too late to tell";
  }
  EXPECT_EQ(Status(), "idle") << "a render started";

  // Later, a click renders (the pointer is there already).
  PumpEvents(kRenderButtonSettleMs);
  press = false;
  ASSERT_TRUE(Xdotool("click 1"));
  ASSERT_TRUE(WaitFor([&] { return press && Status() == "Done."; })) << Status();
}

TEST_F(PreviewCaptionTest, ALongRenderAskedForByHandAsksFirst)
{
  // 20,000 cells a second: 1200 x 1200 takes 72 s, 512 x 512 13 s, 256 x
  // 256 3 s.
  Render().SetTimeEstimate(texmill::RenderTimeEstimate(2.0e4));
  SetSize("Project Default 512x512");
  auto seen = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(frame->RenderSelectedNode(texmill::RenderMode::Texture), ExpectMessageBox(seen).Optional());
  EXPECT_FALSE(seen->shown) << "asked about a render under a minute";
  EXPECT_EQ(Status(), "Done.");

  SetSize("Project Default 1200x1200");
  frame->GetStatus().SetStatusText("idle");
  ASSERT_TRUE(FocusForKeys(Tree()));
  seen = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(
    {
      ASSERT_EQ(std::system("xdotool key --delay 40 F5"), 0);
      WaitFor([&] { return seen->shown; });
      PumpEvents(100);
    },
    ExpectMessageBox(seen, wxID_NO));
  EXPECT_EQ(seen->message, "An image of 1200x1200 pixels will take about 72 seconds to render. Render it anyway?");
  EXPECT_EQ(Status(), "idle") << "cancelled: nothing rendered";

  // Rendered anyway: no size warning on top, and Auto Render stops until
  // the size is quick again.
  ASSERT_TRUE(AutoRenderItem(frame)->IsChecked());
  seen = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENURENDER), ExpectMessageBox(seen, wxID_YES));
  EXPECT_TRUE(seen->shown);
  EXPECT_EQ(Status(), "Done.");
  EXPECT_FALSE(AutoRenderItem(frame)->IsChecked());
  SetSize("Project Default 256x256");
  EXPECT_TRUE(AutoRenderItem(frame)->IsChecked()) << "back at a quick size";

  // An automatic render asks nothing: the size warning speaks instead.
  SetSize("Project Default 1200x1200");
  Render().SetChanged(true);
  seen = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(
    {
      wxTimerEvent tick(frame->GetRenderController().GetAutoRenderTimer());
      frame->ProcessWindowEvent(tick);
    },
    ExpectMessageBox(seen).Optional());
  EXPECT_FALSE(seen->shown);
  EXPECT_TRUE(Status().StartsWith("Warning: ")) << Status();
}

} // namespace
