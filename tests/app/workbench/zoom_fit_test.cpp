// Zoom to Fit: the picture fills the preview's area and follows its size.

#include "tests/app/gui_test_util.h"

#include <wx/scrolwin.h>

#include <cstdlib>

namespace
{

using texmill_test::SendMenuCommand;
using texmill_test::WaitFor;

class ZoomFitTest : public texmill_test::TexmillFrameTest
{
protected:
  texmill::PreviewPanel& Preview() { return frame->GetPreviewPanel(); }
  wxSize Shown() { return Preview().GetShownBitmap().IsOk() ? Preview().GetShownBitmap().GetSize() : wxSize(); }
  wxSize Area() { return Preview().GetPreviewArea()->GetClientSize(); }

  /// The shown picture fills the area one way, fits the other, and keeps
  /// the 2:1 proportions of the picture.
  bool Fits()
  {
    const wxSize shown = Shown();
    const wxSize area = Area();
    if (shown.x <= 0 || shown.x > area.x || shown.y > area.y) {
      return false;
    }
    const bool fills = area.x - shown.x <= 1 || area.y - shown.y <= 1;
    return fills && std::abs(shown.x - 2 * shown.y) <= 2;
  }

  void RenderWide()
  {
    frame->GetProject().SetLabel(frame->GetProject().GetRoot(), "Project Wide 200x100");
    frame->RenderSelectedNode(texmill::RenderMode::Texture);
    ASSERT_EQ(frame->GetStatus().GetStatusText(), "Done.");
    ASSERT_EQ(Shown(), wxSize(200, 100));
  }
};

TEST_F(ZoomFitTest, ScalesThePictureToTheAreaAndFollowsTheWindowsSize)
{
  RenderWide();
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUZOOMFIT));
  EXPECT_TRUE(Preview().IsZoomToFit());
  EXPECT_TRUE(Fits()) << Shown().x << "x" << Shown().y << " in " << Area().x << "x" << Area().y;
  EXPECT_GT(Shown().x, 200);

  // Smaller and larger windows: the fit follows.
  for (const wxSize& size : {wxSize(900, 600), wxSize(1400, 1000)}) {
    frame->SetSize(size);
    EXPECT_TRUE(WaitFor([&] { return Fits(); }))
      << size.x << ": " << Shown().x << "x" << Shown().y << " in " << Area().x << "x" << Area().y;
  }

  // The next render is fitted too, whatever its size.
  frame->GetProject().SetLabel(frame->GetProject().GetRoot(), "Project Wide 64x32");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_TRUE(Fits()) << Shown().x << "x" << Shown().y;

  // Another zoom ends it: the window's size no longer scales the picture.
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUZOOMONE));
  EXPECT_FALSE(Preview().IsZoomToFit());
  EXPECT_EQ(Shown(), wxSize(64, 32));
  frame->SetSize(wxSize(1000, 700));
  texmill_test::PumpEvents(200);
  EXPECT_EQ(Shown(), wxSize(64, 32));
}

TEST_F(ZoomFitTest, AltZeroPressedOnTheKeyboardFits)
{
  RenderWide();
  ASSERT_TRUE(texmill_test::FocusForKeys(frame->GetTreePanel().GetTreeCtrl()));
  ASSERT_EQ(std::system("xdotool key --delay 40 alt+0"), 0);
  EXPECT_TRUE(WaitFor([&] { return Preview().IsZoomToFit() && Fits(); }));
  EXPECT_EQ(frame->GetMenuBar()->GetLabel(ID_MENUZOOMFIT), "Zoom to &Fit\tAlt+0");
}

} // namespace
