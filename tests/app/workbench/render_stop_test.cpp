// A render that stops leaves the last picture dimmed with its reason, until
// a render shows a new one.

#include "tests/app/gui_test_util.h"

#include <wx/image.h>

#include <vector>

namespace
{

using texmill_test::WaitFor;

class RenderStopTest : public texmill_test::TexmillFrameTest
{
protected:
  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem FirstModule() { return Project().GetChild(Project().GetFirstChild(Project().GetRoot()), 0); }
  wxString Status() { return frame->GetStatus().GetStatusText(); }

  /// The RGB bytes of the bitmap the preview shows.
  std::vector<unsigned char> Shown()
  {
    const wxImage image = frame->GetPreviewPanel().GetShownBitmap().ConvertToImage();
    return std::vector<unsigned char>(image.GetData(), image.GetData() + 3 * image.GetWidth() * image.GetHeight());
  }

  /// Renders a small picture and keeps what the preview shows of it.
  void RenderGood()
  {
    Project().SetLabel(Project().GetRoot(), "Project Default 96x64");
    Project().SelectItem(FirstModule());
    frame->RenderSelectedNode(texmill::RenderMode::Texture);
    ASSERT_EQ(Status(), "Done.");
    good = Shown();
    ASSERT_EQ(good.size(), 3u * 96 * 64);
  }

  /// The shown picture is the good one dimmed: every pixel outside the
  /// reason's band darker and flatter, and the band itself dark.
  void ExpectDimmed(const char* what)
  {
    const std::vector<unsigned char> shown = Shown();
    ASSERT_EQ(shown.size(), good.size()) << what;
    const wxString reason = frame->GetPreviewPanel().GetStopReason();
    EXPECT_EQ(reason, Status()) << what << ": the reason is the status line";
    int brighter = 0;
    long sumShown = 0;
    long sumGood = 0;
    // The top and bottom rows lie outside the band.
    for (std::size_t i = 0; i < 3u * 96 * 8; ++i) {
      brighter += shown[i] > good[i] ? 1 : 0;
      sumShown += shown[i];
      sumGood += good[i];
    }
    EXPECT_EQ(brighter, 0) << what;
    // The reason's white letters across the middle, brighter than any
    // dimmed pixel can be.
    int letters = 0;
    for (std::size_t i = 3u * 96 * 20; i < 3u * 96 * 44; ++i) {
      letters += shown[i] >= 200 ? 1 : 0;
    }
    EXPECT_GT(letters, 20) << what;
    EXPECT_LT(sumShown, sumGood * 6 / 10) << what;
  }

  std::vector<unsigned char> good;
};

TEST_F(RenderStopTest, AFailingModuleDimsThePictureUntilTheNextRenderShowsOne)
{
  RenderGood();
  EXPECT_TRUE(frame->GetPreviewPanel().GetStopReason().empty());

  // A first module that is no generator stops the render.
  Project().SetLabel(FirstModule(), "Invert");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Status(), "Error: Please add a generator module first.");
  ExpectDimmed("after the failure");
  // A zoom keeps it dimmed.
  frame->GetPreviewPanel().SetZoom(2.0f);
  frame->GetPreviewPanel().SetZoom(1.0f);
  ExpectDimmed("after zooming");
  // The picture itself is kept as it was.
  const wxImage& image = frame->GetPreviewPanel().GetImage();
  EXPECT_EQ(image.GetSize(), wxSize(96, 64));

  Project().SetLabel(FirstModule(), "Perlin");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  ASSERT_EQ(Status(), "Done.");
  EXPECT_TRUE(frame->GetPreviewPanel().GetStopReason().empty());
  EXPECT_TRUE(Shown() == good) << "the new picture is shown as it is";
}

TEST_F(RenderStopTest, ACancelledRenderDimsThePicture)
{
  RenderGood();
  Project().SetLabel(Project().GetRoot(), "Project Large 4096x4096");
  frame->GetRenderController().SetSizeWarning(false);
  bool cancelled = false;
  const auto cancelOnceRendering = [&](wxIdleEvent& event) {
    if (!cancelled && frame->GetRenderController().IsRendering()) {
      cancelled = true;
      frame->GetRenderController().CancelRender();
    }
    event.Skip();
  };
  frame->Bind(wxEVT_IDLE, cancelOnceRendering);
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  frame->Unbind(wxEVT_IDLE, cancelOnceRendering);
  ASSERT_EQ(Status(), "Render cancelled.");
  ExpectDimmed("after the cancel");

  // A good render ends the dimming.
  RenderGood();
  EXPECT_TRUE(frame->GetPreviewPanel().GetStopReason().empty());
}

} // namespace
