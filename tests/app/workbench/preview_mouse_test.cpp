// The preview under the mouse, with real input (xdotool): the wheel zooms
// about the pointer, a drag pans, and scroll bars show while the picture is
// larger than the panel.

#include "tests/app/gui_test_util.h"

#include <wx/scrolwin.h>
#include <wx/statbmp.h>

#include <cstdlib>
#include <string>

namespace
{

using texmill_test::PumpEvents;
using texmill_test::WaitFor;

bool XDo(const std::string& args)
{
  return std::system(("xdotool " + args).c_str()) == 0;
}

class PreviewMouseTest : public texmill_test::TexmillFrameTest
{
protected:
  texmill::PreviewPanel& Preview() { return frame->GetPreviewPanel(); }
  wxScrolledWindow* Area() { return Preview().GetPreviewArea(); }

  /// Puts the pointer at point of the preview's scrolled area.
  void PointAt(const wxPoint& point)
  {
    const wxPoint screen = Area()->ClientToScreen(point);
    ASSERT_TRUE(XDo("mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y)));
    ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == screen; }, 3000));
  }

  /// The picture's pixel under the area's point, at the zoom shown.
  wxRealPoint PictureAt(const wxPoint& point)
  {
    const wxPoint view = Area()->GetViewStart();
    return wxRealPoint((view.x + point.x) / Preview().GetZoom(), (view.y + point.y) / Preview().GetZoom());
  }
};

TEST_F(PreviewMouseTest, WheelZoomsAboutThePointerAndADragPans)
{
  // A picture larger than the panel, shown at 1:1.
  Preview().GetImage() = wxImage(1536, 1536);
  Preview().SetZoom(1.0f);
  ASSERT_TRUE(WaitFor([&] { return Preview().GetShownBitmap().IsOk(); }));
  const wxSize area = Area()->GetClientSize();
  ASSERT_GT(area.x, 200);
  ASSERT_GT(area.y, 200);

  const wxPoint pointer(150, 120);
  PointAt(pointer);
  const wxRealPoint before = PictureAt(pointer);
  // Two notches nearer: twice the size, the same pixel under the pointer.
  ASSERT_TRUE(XDo("click --delay 60 --repeat 2 4"));
  EXPECT_TRUE(WaitFor([&] { return Preview().GetZoom() == 2.0f; }, 3000)) << Preview().GetZoom();
  PumpEvents(100);
  EXPECT_EQ(Preview().GetShownBitmap().GetSize(), wxSize(3072, 3072));
  const wxRealPoint after = PictureAt(pointer);
  EXPECT_NEAR(after.x, before.x, 1.0);
  EXPECT_NEAR(after.y, before.y, 1.0);
  EXPECT_GT(Area()->GetViewStart().x, 0);
  // Larger than the panel: both scroll bars, over the whole picture.
  EXPECT_TRUE(WaitFor([&] {
    return Area()->GetVirtualSize().x >= 3072 && Area()->GetScrollRange(wxHORIZONTAL) > Area()->GetScrollThumb(wxHORIZONTAL) &&
           Area()->GetScrollRange(wxVERTICAL) > Area()->GetScrollThumb(wxVERTICAL);
  }, 3000));

  // A drag up and to the left shows more of the right and the bottom.
  const wxPoint view = Area()->GetViewStart();
  ASSERT_GE(view.x, 0);
  ASSERT_TRUE(XDo("mousedown 1"));
  for (int step = 1; step <= 4; ++step) {
    const wxPoint to = Area()->ClientToScreen(pointer - wxPoint(10 * step, 15 * step));
    ASSERT_TRUE(XDo("mousemove " + std::to_string(to.x) + " " + std::to_string(to.y)));
    PumpEvents(30);
  }
  ASSERT_TRUE(XDo("mouseup 1"));
  // By the pointer's way from where the press was taken (the first step
  // may come before it is).
  EXPECT_TRUE(WaitFor([&] {
    const wxPoint moved = Area()->GetViewStart() - view;
    return moved.x >= 30 && moved.x <= 40 && moved.y >= 45 && moved.y <= 60;
  }, 3000))
    << view.x << "," << view.y << " -> " << Area()->GetViewStart().x << "," << Area()->GetViewStart().y;
  EXPECT_EQ(Preview().GetZoom(), 2.0f);

  // Back out about the same place: the picture fits again.
  PointAt(pointer);
  const wxRealPoint under = PictureAt(pointer);
  ASSERT_TRUE(XDo("click --delay 60 --repeat 2 5"));
  EXPECT_TRUE(WaitFor([&] { return Preview().GetZoom() == 1.0f; }, 3000)) << Preview().GetZoom();
  PumpEvents(100);
  EXPECT_EQ(Preview().GetShownBitmap().GetSize(), wxSize(1536, 1536));
  // The same pixel under the pointer, as far as the view can go: not
  // beyond the picture's top left.
  const wxRealPoint back = PictureAt(pointer);
  const wxPoint start = Area()->GetViewStart();
  EXPECT_TRUE(start.x == 0 || std::abs(back.x - under.x) <= 1.0) << start.x << " " << back.x << " " << under.x;
  EXPECT_TRUE(start.y == 0 || std::abs(back.y - under.y) <= 1.0) << start.y << " " << back.y << " " << under.y;
  // Zoom to Fit ends with the wheel.
  Preview().SetZoomToFit();
  PointAt(pointer);
  ASSERT_TRUE(XDo("click 5"));
  EXPECT_TRUE(WaitFor([&] { return !Preview().IsZoomToFit(); }, 3000));
}

} // namespace
