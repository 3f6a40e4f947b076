// Renders started from the window's commands, the preview with its zooms,
// the render guard and the ends of failed renders.

#include "render/render_job.h"
#include "tests/app/render/render_test_util.h"
#include "tests/support/memory_render_view.h"

#include <wx/gauge.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using texmill_test::Click;
using texmill_test::InLocale;
using texmill_test::LocaleUsesComma;
using texmill_test::SendMenuCommand;

namespace
{

/// The same project rendered without a window, into memory.
std::unique_ptr<texmill::MemoryRenderView> RenderHeadless(texmill::RenderMode mode, const wxString& rootLabel, int surface = 0)
{
  // The locale's separator flag goes both to the view here and to the render state below, so the
  // headless render follows the same number format as the window it is compared with.
  auto view = std::make_unique<texmill::MemoryRenderView>(LocaleUsesComma());
  // The root label carries the picture's name and size, as in "Project Sample 48x32". Nothing else
  // in the tree is set, so the comparison holds only for tests that change the window's project in
  // its root label alone; a changed module or renderer value would have to be repeated here.
  view->tree.SetLabel(view->tree.GetRoot(), rootLabel);
  view->surface = static_cast<texmill::RenderSurface>(surface);
  texmill::RenderState state;
  state.decimalComma = LocaleUsesComma();
  // The state is a local and ends with this function; the pixels stay in the view, which the
  // caller owns.
  texmill::RenderSelectedNode(mode, state, *view);
  return view;
}

/// Every pixel and alpha value of the window's image against the headless
/// render.
::testing::AssertionResult SamePicture(const wxImage& image, const texmill::MemoryRenderView& view)
{
  // This comes first because the pixel loop reads GetAlpha(x, y), which wxImage allows only on an
  // image with an alpha channel.
  if (!image.IsOk() || !image.HasAlpha()) {
    return ::testing::AssertionFailure() << "no image with an alpha channel";
  }
  // With equal sizes the loops below, bounded by the window's image, stay inside the headless
  // picture as well.
  if (image.GetWidth() != view.imageWidth || image.GetHeight() != view.imageHeight) {
    return ::testing::AssertionFailure() << "size " << image.GetWidth() << "x" << image.GetHeight() << " instead of "
                                         << view.imageWidth << "x" << view.imageHeight;
  }
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      const texmill::MemoryRenderView::Pixel p = view.GetPixel(x, y);
      if (image.GetRed(x, y) != p.red || image.GetGreen(x, y) != p.green || image.GetBlue(x, y) != p.blue ||
          image.GetAlpha(x, y) != p.alpha) {
        // The channels are bytes, which a stream would print as characters, hence the casts to
        // int. The search goes row by row and stops at the first difference, so a failure names
        // the topmost differing pixel.
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int(image.GetRed(x, y)) << "," << int(image.GetGreen(x, y))
               << "," << int(image.GetBlue(x, y)) << "," << int(image.GetAlpha(x, y)) << " instead of "
               << int(p.red) << "," << int(p.green) << "," << int(p.blue) << "," << int(p.alpha);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

/// A render command of the window, as the user gives it.
struct Command
{
  // Goes into the failure messages, since the tests run every command in one loop and the line
  // number alone would not tell which one failed.
  const char* what;
  texmill::RenderMode mode;
  std::function<void(TexmillFrame*)> send;
};

// Three of the commands ask for the same texture by different routes, the other two for their own
// modes. Each entry gets the frame as an argument, so the list itself holds no window and can be
// built afresh by each test.
std::vector<Command> RenderCommands()
{
  return {
    {"button", texmill::RenderMode::Texture, [](TexmillFrame* f) { Click(texmill_test::RenderButton(f)); }},
    {"F5", texmill::RenderMode::Texture, [](TexmillFrame* f) { SendMenuCommand(f, ID_MENURENDER); }},
    {"context menu", texmill::RenderMode::Texture, [](TexmillFrame* f) { SendMenuCommand(f, ID_CONTEXTRENDER); }},
    {"grayscale", texmill::RenderMode::Grayscale, [](TexmillFrame* f) { SendMenuCommand(f, ID_MENURENDERGRAYSCALE); }},
    {"normal map", texmill::RenderMode::Normals, [](TexmillFrame* f) { SendMenuCommand(f, ID_MENURENDERNORMALS); }},
  };
}

/// The pixels the display shows of the window's part of the screen, from
/// its top left, at most width x height.
wxImage OnScreen(wxWindow* window, int width, int height)
{
  // Screen coordinates are needed because the pixels are read from the root window, not from the
  // widget. That shows what was really painted, but also anything lying on top of the window.
  const wxRect rect = window->GetScreenRect();
  // A window smaller than the request yields a smaller image, so a caller must check the size it
  // got before reading pixels.
  width = std::min(width, rect.width);
  height = std::min(height, rect.height);
  if (width <= 0 || height <= 0) {
    return wxImage();
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, width, height);
  if (pixbuf == nullptr) {
    return wxImage();
  }
  // The false skips clearing the new image; the loop below writes every pixel.
  wxImage image(width, height, false);
  const unsigned char* data = gdk_pixbuf_get_pixels(pixbuf);
  // Rows of a pixbuf may be padded at the end, so the next row starts a stride further on, not
  // width times channels.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  // There may be three or four channels. The step from pixel to pixel follows this count, and a
  // fourth one, the alpha, is passed over.
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels;
      image.SetRGB(x, y, p[0], p[1], p[2]);
    }
  }
  // The call that made the pixbuf handed over a reference, which is given back here. It has to
  // come after the copying, as data points into the pixbuf's own memory.
  g_object_unref(pixbuf);
  return image;
}

/// Whether the screen shows the current image in the preview, as the zoom
/// scales it: its top left part, as far as the preview area shows it.
/// Waits a while for the display to be painted.
::testing::AssertionResult ShowsCurrentImage(TexmillFrame* frame)
{
  const wxImage& image = frame->GetPreviewPanel().GetImage();
  if (!image.IsOk()) {
    return ::testing::AssertionFailure() << "no current image";
  }
  // The expected picture is made from the kept image and the zoom of this moment, so it can be
  // checked after any mix of renders and zooms. The scaled size must not be empty: wxImage::Scale
  // needs a width and height above zero.
  const texmill::PreviewSize size = texmill::ScaledPreviewSize(image.GetWidth(), image.GetHeight(), frame->GetPreviewPanel().GetZoom());
  const wxImage expected = image.Scale(size.width, size.height, wxIMAGE_QUALITY_NORMAL);
  const wxSize area = frame->GetPreviewPanel().GetPreviewArea()->GetClientSize();
  // At most 200 x 200 pixels are compared, which keeps each try short. A 640x480 picture at 1:2 is
  // 320x240, so its top left 200x200 is checked if the area has that much room.
  const int width = std::min({size.width, area.x, 200});
  const int height = std::min({size.height, area.y, 200});
  int differing = 0;
  const bool same = texmill_test::WaitFor(
    [&] {
      // While the two top left corners differ, the preview is scrolled or not yet laid out, and
      // the screen would show another part of the picture than the one expected.
      if (frame->GetPreviewPanel().GetPreview()->GetScreenPosition() != frame->GetPreviewPanel().GetPreviewArea()->GetScreenPosition()) {
        return false;
      }
      // A capture of the wrong size counts as not painted yet and is tried again; this also keeps
      // the loops below within the captured image.
      const wxImage shown = OnScreen(frame->GetPreviewPanel().GetPreview(), width, height);
      if (!shown.IsOk() || shown.GetWidth() != width || shown.GetHeight() != height) {
        return false;
      }
      // Counted afresh on each try, so the message gives the figure of the last try that got this
      // far. A failure with 0 differing pixels means that no try did: position or capture was
      // never right.
      differing = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // Only the colours are compared, as the screen has no alpha to read back.
          if (shown.GetRed(x, y) != expected.GetRed(x, y) || shown.GetGreen(x, y) != expected.GetGreen(x, y) ||
              shown.GetBlue(x, y) != expected.GetBlue(x, y)) {
            ++differing;
          }
        }
      }
      return differing == 0;
    },
    3000);
  if (!same) {
    return ::testing::AssertionFailure() << differing << " of " << width * height
                                         << " pixels on the screen are not the current image's";
  }
  return ::testing::AssertionSuccess();
}

// Compared with the whole status line. The 5 s belongs to the slow machine set up in the warning
// test: 1024 x 512 = 524288 pixels at 100000 a second take 5.24 s, shown without the fraction.
const char* const kSizeWarning =
  "Warning: An image of this size will take about 5 s to render. Auto-update disabled.";

} // namespace

// Adds to the base fixture's window the two checks that recur after a render or zoom: what size
// the preview shows, and whether the window is ready for the next command. Each takes a text for
// its messages, as many tests call them in loops.
class WindowRender : public texmill_test::LocaleFrameTest
{
protected:
  wxSize PreviewMin() const { return frame->GetPreviewPanel().GetPreview()->GetMinSize(); }
  wxSize PreviewMax() const { return frame->GetPreviewPanel().GetPreview()->GetMaxSize(); }
  wxSize PreviewBitmapSize() const
  {
    const wxBitmap bitmap = frame->GetPreviewPanel().GetPreview()->GetBitmap();
    // A missing bitmap counts as 0 x 0, so a preview that shows nothing can be checked with the
    // same helper as one that shows a picture.
    return bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
  }
  /// Min, max and bitmap of the preview all of this size.
  void ExpectPreviewShows(const wxSize& size, const char* what)
  {
    // Equal minimum and maximum leave the layout no room to stretch or squeeze the preview. The
    // bitmap is checked on its own, since the limits could be right while an older picture is
    // still set. None of the three waits for a layout.
    EXPECT_EQ(PreviewMin(), size) << what;
    EXPECT_EQ(PreviewMax(), size) << what;
    EXPECT_EQ(PreviewBitmapSize(), size) << what;
  }
  void ExpectIdle(const char* what)
  {
    // The guard and the button are checked separately: a render that ends badly could clear one
    // and forget the other, and the user could then not start the next.
    EXPECT_FALSE(frame->GetRenderController().IsRendering()) << what;
    EXPECT_TRUE(texmill_test::RenderButton(frame)->IsEnabled()) << what;
  }
};

TEST_F(WindowRender, DefaultProjectThroughTheButtonShowsAnOpaque512Picture)
{
  // Set beforehand so that the check for no changes further down proves that the render cleared
  // the flag.
  frame->GetRenderController().SetChanged(true);
  Click(texmill_test::RenderButton(frame));

  EXPECT_EQ(Status(), "Done.");
  ExpectIdle("after the render");
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
  // Exactly 512 needs no warning, so the warning is still to come.
  EXPECT_TRUE(frame->GetRenderController().IsSizeWarningOn());
  EXPECT_TRUE(texmill_test::AutoRenderItem(frame)->IsChecked());
  EXPECT_EQ(frame->GetTitle(), "Texmill - Default");
  // The gauge ends full: the texture step counted every cell.
  EXPECT_EQ(frame->GetPreviewPanel().GetGauge()->GetRange(), 512 * 512);
  EXPECT_EQ(frame->GetPreviewPanel().GetGauge()->GetValue(), 512 * 512);

  const wxImage& image = frame->GetPreviewPanel().GetImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetSize(), wxSize(512, 512));
  ASSERT_TRUE(image.HasAlpha());
  const unsigned char* alpha = image.GetAlpha();
  // wxImage keeps alpha as a plane of its own with one byte per pixel, so 512 * 512 bytes cover
  // the whole picture.
  EXPECT_TRUE(std::all_of(alpha, alpha + 512 * 512, [](unsigned char a) { return a == wxIMAGE_ALPHA_OPAQUE; }));
  EXPECT_TRUE(SamePicture(image, *RenderHeadless(texmill::RenderMode::Texture, texmill::kDefaultProjectLabel)));

  ExpectPreviewShows(wxSize(512, 512), "preview");
  // The limits above are set by the render itself, but the actual size follows only when the
  // layout has run, so this check has to wait.
  EXPECT_TRUE(texmill_test::WaitFor([this] { return frame->GetPreviewPanel().GetPreview()->GetSize() == wxSize(512, 512); }))
    << "laid out at " << frame->GetPreviewPanel().GetPreview()->GetSize().x << "x" << frame->GetPreviewPanel().GetPreview()->GetSize().y;
}

TEST_F(WindowRender, EveryRenderCommandRendersInItsMode)
{
  // Not square, so that a swapped width and height shows.
  const wxString label = "Project Sample 48x32";
  SetRootLabel(label);
  for (const Command& command : RenderCommands()) {
    // Emptied before each command; otherwise the "Done." of the command before would pass for one
    // that did nothing.
    frame->GetStatus().SetStatusText("");
    command.send(frame);
    EXPECT_EQ(Status(), "Done.") << command.what;
    ExpectIdle(command.what);
    EXPECT_EQ(frame->GetTitle(), "Texmill - Sample") << command.what;
    // The mode comes from the table, so a command wired to the wrong mode fails here although its
    // status, title and size are right.
    EXPECT_TRUE(SamePicture(frame->GetPreviewPanel().GetImage(), *RenderHeadless(command.mode, label))) << command.what;
    ExpectPreviewShows(wxSize(48, 32), command.what);
  }
}

TEST_F(WindowRender, GrayscaleIsTheIntegerMeanOfTheTexture)
{
  SetRootLabel("Project Default 64x64");
  Click(texmill_test::RenderButton(frame));
  // A deep copy, because the second render puts its grey picture into the same image that
  // GetImage() refers to, and a wxImage assigned plainly would share its pixels.
  const wxImage texture = frame->GetPreviewPanel().GetImage().Copy();
  ASSERT_TRUE(texture.IsOk());

  SendMenuCommand(frame, ID_MENURENDERGRAYSCALE);
  const wxImage& grey = frame->GetPreviewPanel().GetImage();
  ASSERT_TRUE(grey.IsOk());
  ASSERT_EQ(grey.GetSize(), texture.GetSize());
  int mismatches = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Whole-number division drops the remainder: red 10, green 20 and blue 31 add up to 61 and
      // give 20. The alpha has to pass through unchanged.
      const int mean = (texture.GetRed(x, y) + texture.GetGreen(x, y) + texture.GetBlue(x, y)) / 3;
      if (grey.GetRed(x, y) != mean || grey.GetGreen(x, y) != mean || grey.GetBlue(x, y) != mean ||
          grey.GetAlpha(x, y) != texture.GetAlpha(x, y)) {
        ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(WindowRender, NormalMapOfAFlatProjectPointsStraightUp)
{
  SetRootLabel("Project Flat 40x24");
  texmill::ProjectTree& project = Project();
  const texmill::TreeItem module = FirstModule();
  project.SetLabel(module, "Const");
  // Asks for the first child again on each round, since deleting it moves the next one up; the
  // loop ends when the old module's parameters are all gone. Only then does the single constant go
  // in, so the item reads as a complete Const module.
  while (project.GetChildCount(module) > 0) {
    project.Delete(project.GetFirstChild(module));
  }
  project.AppendItem(module, InLocale("ConstValue=0.5"));

  SendMenuCommand(frame, ID_MENURENDERNORMALS);

  // Asserted, not just expected: after a failed render the pixel checks below would only add
  // noise.
  ASSERT_EQ(Status(), "Done.");
  const wxImage& image = frame->GetPreviewPanel().GetImage();
  ASSERT_TRUE(image.IsOk());
  ASSERT_EQ(image.GetSize(), wxSize(40, 24));
  int others = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The same height everywhere has no slope, so its normal is (0, 0, 1). With -1 to 1 spread
      // over 0 to 255, a 0 falls on 127.5 and is stored as 127, while 1 becomes 255.
      if (image.GetRed(x, y) != 127 || image.GetGreen(x, y) != 127 || image.GetBlue(x, y) != 255 ||
          image.GetAlpha(x, y) != wxIMAGE_ALPHA_OPAQUE) {
        ++others;
      }
    }
  }
  EXPECT_EQ(others, 0);
}

TEST_F(WindowRender, SphereDoublesTheWidthOfPictureAndPreview)
{
  // Only the surface choice changes here. The root label still asks for 512 x 512, so the 1024
  // below comes from the doubling alone.
  frame->GetColourPanel().GetSurfaceRadioBox()->SetSelection(2);
  Click(texmill_test::RenderButton(frame));

  EXPECT_EQ(Status(), "Done.");
  // Twice 512 is quick at the first speed figure: no warning.
  EXPECT_TRUE(frame->GetRenderController().IsSizeWarningOn());
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 1024u);
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(1024, 512));
  ExpectPreviewShows(wxSize(1024, 512), "sphere");
}

TEST_F(WindowRender, FirstSlowRenderOnlyWarnsWhicheverCommandAsks)
{
  // A slow machine: 1024 x 512 takes about 5.2 s.
  frame->GetRenderController().SetTimeEstimate(texmill::RenderTimeEstimate(1.0e5));
  SetRootLabel("Project Default 1024x512");
  for (const Command& command : RenderCommands()) {
    // The warning switches itself and auto-render off and clears the changes, so all three are set
    // again for each command. Without this the second command would find the warning spent and
    // would really render.
    frame->GetRenderController().SetSizeWarning(true);
    texmill_test::AutoRenderItem(frame)->Check(true);
    frame->GetRenderController().SetChanged(true);
    command.send(frame);
    EXPECT_EQ(Status(), kSizeWarning) << command.what;
    EXPECT_FALSE(texmill_test::AutoRenderItem(frame)->IsChecked()) << command.what;
    EXPECT_FALSE(frame->GetRenderController().IsSizeWarningOn()) << command.what;
    EXPECT_FALSE(frame->GetRenderController().HasChanges()) << command.what;
    // Nothing has been rendered in this window so far, so a valid image here could only come from
    // a command that went past the warning.
    EXPECT_FALSE(frame->GetPreviewPanel().GetImage().IsOk()) << command.what << " rendered";
    ExpectIdle(command.what);
  }

  // The warning was given: the next command renders at full size.
  Click(texmill_test::RenderButton(frame));
  EXPECT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(1024, 512));
  ExpectPreviewShows(wxSize(1024, 512), "after the warning");
}

TEST_F(WindowRender, ZoomBeforeAnyRenderShowsNothing)
{
  frame->GetStatus().SetStatusText("untouched");
  // All four zooms are tried without an image to scale. Each must leave the preview empty and the
  // status text alone.
  for (long id : {ID_MENUZOOMQUARTER, ID_MENUZOOMHALF, ID_MENUZOOMONE, ID_MENUZOOMDOUBLE}) {
    EXPECT_TRUE(SendMenuCommand(frame, id));
    ExpectPreviewShows(wxSize(0, 0), "empty image");
    EXPECT_FALSE(frame->GetPreviewPanel().GetImage().IsOk());
  }
  EXPECT_EQ(Status(), "untouched");
}

TEST_F(WindowRender, ZoomRescalesTheKeptPictureWithoutRendering)
{
  Click(texmill_test::RenderButton(frame));
  const wxImage& image = frame->GetPreviewPanel().GetImage();
  ASSERT_TRUE(image.IsOk());
  // The address is kept only to be compared, never read through. As long as it is the same, the
  // zooms have worked on the kept picture and not on a new one.
  const unsigned char* data = image.GetData();

  struct Case
  {
    long id;
    float zoom;
    int side;
  };
  // The sides are 512 times the zoom, and 1:1 comes last so that it too is a real change, coming
  // from 2:1.
  for (const Case& c : {Case{ID_MENUZOOMQUARTER, 0.25f, 128}, Case{ID_MENUZOOMHALF, 0.5f, 256},
                        Case{ID_MENUZOOMDOUBLE, 2.0f, 1024}, Case{ID_MENUZOOMONE, 1.0f, 512}}) {
    SendMenuCommand(frame, c.id);
    // An exact comparison of floats works here because 0.25, 0.5, 1 and 2 have exact binary forms.
    EXPECT_EQ(frame->GetPreviewPanel().GetZoom(), c.zoom);
    ExpectPreviewShows(wxSize(c.side, c.side), wxString::Format("zoom %g", c.zoom).utf8_str());
    EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetData(), data) << "rendered again at zoom " << c.zoom;
    EXPECT_EQ(Status(), "Done.");
  }

  // Nearest source pixel, no smoothing: at 2:1 each pixel becomes a 2x2
  // block.
  SendMenuCommand(frame, ID_MENUZOOMDOUBLE);
  const wxImage shown = frame->GetPreviewPanel().GetPreview()->GetBitmap().ConvertToImage();
  ASSERT_EQ(shown.GetSize(), wxSize(1024, 1024));
  int mismatches = 0;
  // Steps of 37 and 41 pick 14 rows and 13 columns spread over the picture, which is quicker than
  // all 512 x 512 pixels and does not follow a regular power-of-two grid.
  for (int y = 0; y < 512; y += 37) {
    for (int x = 0; x < 512; x += 41) {
      for (int d = 0; d < 4; ++d) {
        // The four values of d walk through the block: (0,0), (1,0), (0,1), (1,1). Source pixel
        // (41, 37) with d = 3 is looked up at (83, 75).
        const int sx = 2 * x + d % 2;
        const int sy = 2 * y + d / 2;
        if (shown.GetRed(sx, sy) != image.GetRed(x, y) || shown.GetGreen(sx, sy) != image.GetGreen(x, y) ||
            shown.GetBlue(sx, sy) != image.GetBlue(x, y)) {
          ++mismatches;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);

  // The zoom factor stays for the next render.
  SendMenuCommand(frame, ID_MENUZOOMHALF);
  SetRootLabel("Project Default 100x60");
  Click(texmill_test::RenderButton(frame));
  ExpectPreviewShows(wxSize(50, 30), "render at 1:2");
}

/// Whether the area has more to show in that direction than fits: its
/// scroll bar is in use.
bool Scrolls(wxScrolledWindow* area, int orient)
{
  // The range is the whole length and the thumb the part in view, both in scroll units. If they
  // are equal, everything fits.
  return area->GetScrollRange(orient) > area->GetScrollThumb(orient);
}

TEST_F(WindowRender, ARenderAtEachZoomShowsItsOwnPictureScaled)
{
  // The render makes the preview's pixels itself; they must be what the
  // toolkit's scaling of the new picture shows. Each case a new size, so
  // that a preview left from the case before cannot pass.
  struct Case
  {
    long id;
    const char* label;
    wxSize shown;
  };
  for (const Case& c : {Case{ID_MENUZOOMQUARTER, "Project Zoom 48x32", wxSize(12, 8)},
                        Case{ID_MENUZOOMHALF, "Project Zoom 40x24", wxSize(20, 12)},
                        Case{ID_MENUZOOMDOUBLE, "Project Zoom 36x20", wxSize(72, 40)},
                        Case{ID_MENUZOOMONE, "Project Zoom 30x18", wxSize(30, 18)}}) {
    // The zoom is set before the label and the render, so the new picture has to come out scaled
    // at once; no zoom command follows that could put a wrong preview right.
    SendMenuCommand(frame, c.id);
    SetRootLabel(c.label);
    Click(texmill_test::RenderButton(frame));
    ASSERT_EQ(Status(), "Done.") << c.label;
    ExpectPreviewShows(c.shown, c.label);
    const wxImage expected =
      frame->GetPreviewPanel().GetImage().Scale(c.shown.x, c.shown.y, wxIMAGE_QUALITY_NORMAL);
    const wxImage shown = frame->GetPreviewPanel().GetPreview()->GetBitmap().ConvertToImage();
    // This has to stop the test on a mismatch, because the memcmp below reads as many bytes from
    // both images as the expected size calls for: 12 x 8 pixels at three bytes make 288.
    ASSERT_EQ(shown.GetSize(), c.shown) << c.label;
    EXPECT_EQ(std::memcmp(shown.GetData(), expected.GetData(), static_cast<std::size_t>(c.shown.x * c.shown.y * 3)),
              0)
      << c.label;
  }
}

TEST_F(WindowRender, ThePreviewDrawsTheLastRenderedPictureWhateverCameBefore)
{
  // Steps a user takes one after the other; after each the preview must
  // draw the current image at the current zoom.
  // Large enough for the render to give the event loop turns.
  SetRootLabel("Project Follow 640x480");
  // Switched off so that no step can end with only a warning in place of a render.
  frame->GetRenderController().SetSizeWarning(false);
  // The process id keeps test programs running at the same time from writing to each other's file.
  const std::string file = ::testing::TempDir() + "preview-follows-" + std::to_string(::getpid()) + ".ter";
  frame->GetRenderController().SetOutputFile(texmill::RenderMode::Terrain, file);
  const auto render = [this](long id) { SendMenuCommand(frame, id); };
  struct Step
  {
    const char* what;
    std::function<void()> run;
  };
  // The order matters: each step starts from the image and zoom the one before left behind, so a
  // step moved or dropped changes what the later ones test. A failed or cancelled render and an
  // export count as steps too, as the preview must still agree with whatever image is current
  // after them.
  const Step steps[] = {
    {"F5", [&] { render(ID_MENURENDER); }},
    {"export", [&] { frame->RenderSelectedNode(texmill::RenderMode::Terrain); }},
    {"normal map after the export", [&] { render(ID_MENURENDERNORMALS); }},
    {"zoom 1:2", [&] { render(ID_MENUZOOMHALF); }},
    {"zoom 1:1", [&] { render(ID_MENUZOOMONE); }},
    {"F5 after the zooms", [&] { render(ID_MENURENDER); }},
    {"failed render",
     [&] {
       // Spoiled and mended within the same step, because the steps after it need a project that
       // renders.
       Project().SetLabel(RendererChild(3), "LightContrast=dark");
       render(ID_MENURENDER);
       Project().SetLabel(RendererChild(3), InLocale("LightContrast=1.0"));
     }},
    {"grayscale after the failure", [&] { render(ID_MENURENDERGRAYSCALE); }},
    {"cancelled render",
     [&] {
       // Queued before the render starts, as render() returns only when the render is over. The
       // handler then runs in one of the turns the render gives the event loop.
       frame->CallAfter([this] { frame->GetRenderController().CancelRender(); });
       render(ID_MENURENDERNORMALS);
     }},
    {"F5 after the cancel", [&] { render(ID_MENURENDER); }},
    {"zoom 2:1 during a render",
     [&] {
       // The zoom arrives while the normal map is being made. At the end the new picture must be
       // shown at the new zoom, not at the one in force when the render began.
       frame->CallAfter([&] { render(ID_MENUZOOMDOUBLE); });
       render(ID_MENURENDERNORMALS);
     }},
    {"zoom 1:1 during a render",
     [&] {
       frame->CallAfter([&] { render(ID_MENUZOOMONE); });
       render(ID_MENURENDERGRAYSCALE);
     }},
    {"export at 1:1", [&] { frame->RenderSelectedNode(texmill::RenderMode::Terrain); }},
    {"F5 at 1:1", [&] { render(ID_MENURENDER); }},
  };
  for (const Step& step : steps) {
    step.run();
    ExpectIdle(step.what);
    EXPECT_TRUE(ShowsCurrentImage(frame)) << step.what << " (" << Status() << ")";
  }
  // Both exports have written to this path, so it is removed once after the last step.
  std::remove(file.c_str());
}

TEST_F(WindowRender, LargePictureScrollsAndTheWindowKeepsItsSize)
{
  Click(texmill_test::RenderButton(frame));
  ASSERT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(512, 512));
  wxScrolledWindow* area = frame->GetPreviewPanel().GetPreviewArea();
  ASSERT_EQ(frame->GetPreviewPanel().GetPreview()->GetParent(), area);
  const wxSize windowSize = frame->GetSize();
  // CalcScrolledPosition turns the picture's origin into window coordinates, which are negative
  // once the area is scrolled. The comparison therefore holds at any scroll position, and fails if
  // the preview is centred or shifted.
  const auto shownFromTheTopLeft = [&] {
    return frame->GetPreviewPanel().GetPreview()->GetPosition() == area->CalcScrolledPosition(wxPoint(0, 0));
  };

  struct Case
  {
    long id;
    int side;
    bool scrolls;
  };
  // The window opens with room for a 512 x 512 picture and no more.
  for (const Case& c : {Case{ID_MENUZOOMDOUBLE, 1024, true}, Case{ID_MENUZOOMHALF, 256, false},
                        Case{ID_MENUZOOMONE, 512, false}, Case{ID_MENUZOOMDOUBLE, 1024, true}}) {
    // The list begins and ends at 2:1, so the scroll bars must come, go and come back, and the
    // steps after the loop start with a picture larger than the area.
    SendMenuCommand(frame, c.id);
    ExpectPreviewShows(wxSize(c.side, c.side), "zoom");
    // Layout and scroll bars settle in the event loop; read straight after the command, sizes and
    // ranges could still be those of the zoom before.
    texmill_test::PumpEvents(50);
    EXPECT_EQ(frame->GetSize(), windowSize) << c.side;
    EXPECT_EQ(frame->GetPreviewPanel().GetPreview()->GetSize(), wxSize(c.side, c.side)) << c.side;
    EXPECT_EQ(area->GetVirtualSize().x >= c.side && area->GetVirtualSize().y >= c.side, true) << c.side;
    EXPECT_EQ(Scrolls(area, wxHORIZONTAL), c.scrolls) << c.side;
    EXPECT_EQ(Scrolls(area, wxVERTICAL), c.scrolls) << c.side;
    EXPECT_TRUE(shownFromTheTopLeft()) << c.side;
  }

  // Scrolled to the far corner, the picture's bottom-right pixel is in view.
  area->Scroll(10000, 10000);
  texmill_test::PumpEvents(50);
  // The last pixel of a 1024 picture is number 1023. In an area 512 wide scrolled fully to the
  // right, the preview lies at -512 and its last pixel at 511, just inside.
  const wxPoint corner = frame->GetPreviewPanel().GetPreview()->GetPosition() + wxPoint(1023, 1023);
  EXPECT_TRUE(wxRect(area->GetClientSize()).Contains(corner)) << corner.x << "," << corner.y;

  // The user's size stands across renders, larger or smaller.
  frame->SetSize(wxSize(1500, 1150));
  texmill_test::PumpEvents(50);
  // Read back instead of assumed, because the window manager may grant a different size from the
  // one asked for.
  const wxSize userSize = frame->GetSize();
  SetRootLabel("Project Default 300x200");
  Click(texmill_test::RenderButton(frame));
  // The 2:1 zoom of the last case above is still in force, so 300x200 is shown as 600x400, which
  // the enlarged window holds without scroll bars.
  ExpectPreviewShows(wxSize(600, 400), "300x200 at 2:1");
  texmill_test::PumpEvents(50);
  EXPECT_EQ(frame->GetSize(), userSize);
  EXPECT_FALSE(Scrolls(area, wxHORIZONTAL));
  EXPECT_FALSE(Scrolls(area, wxVERTICAL));
  EXPECT_TRUE(shownFromTheTopLeft());
}

TEST_F(WindowRender, WindowCanBeMadeSmallerThanThePicture)
{
  const wxSize start = frame->GetSize();
  EXPECT_LT(frame->GetMinSize().x, start.x);
  EXPECT_LT(frame->GetMinSize().y, start.y);
  // Shrunk before the render, so the picture arrives in a window too small for it. The window must
  // keep that size and the area must scroll instead.
  frame->SetSize(frame->GetMinSize());
  texmill_test::PumpEvents(50);
  Click(texmill_test::RenderButton(frame));
  ExpectPreviewShows(wxSize(512, 512), "in a small window");
  texmill_test::PumpEvents(50);
  EXPECT_EQ(frame->GetSize(), frame->GetMinSize());
  EXPECT_TRUE(Scrolls(frame->GetPreviewPanel().GetPreviewArea(), wxHORIZONTAL));
  EXPECT_TRUE(Scrolls(frame->GetPreviewPanel().GetPreviewArea(), wxVERTICAL));
}

TEST_F(WindowRender, ZoomingATinyPictureToNothingShowsNothing)
{
  SetRootLabel("Project Default 3x2");
  Click(texmill_test::RenderButton(frame));
  ASSERT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(3, 2));
  // Fractions are dropped: at 1:4 the sides 3 and 2 give 0.75 and 0.5, so both become 0. At 1:2
  // they give 1.5 and 1, hence the 1 x 1 below, which also shows that the kept picture outlived
  // the empty preview.
  SendMenuCommand(frame, ID_MENUZOOMQUARTER);
  ExpectPreviewShows(wxSize(0, 0), "3x2 at 1:4");
  SendMenuCommand(frame, ID_MENUZOOMHALF);
  ExpectPreviewShows(wxSize(1, 1), "3x2 at 1:2");
}

TEST_F(WindowRender, RequestsArrivingDuringARenderAreTurnedAway)
{
  SetRootLabel("Project Default 1024x1024");
  // With the warning on, the click might only warn, and the queued handlers would then not run
  // inside a render.
  frame->GetRenderController().SetSizeWarning(false);

  // What a handler sees while the render is under way. The defaults for rendering and imageOk are
  // the values the checks below reject, so a sample that was not taken cannot pass as a good one.
  struct Seen
  {
    bool ran = false;
    bool rendering = false;
    wxString buttonLabel;
    bool imageOk = true;
    wxString status;
  };
  Seen afterReader;
  Seen afterRequests;
  // Only records; the checks wait until the click has returned and the render is no longer on the
  // stack.
  auto sample = [this](Seen& seen) {
    seen.ran = true;
    seen.rendering = frame->GetRenderController().IsRendering();
    seen.buttonLabel = texmill_test::RenderButton(frame)->GetLabel();
    seen.imageOk = frame->GetPreviewPanel().GetImage().IsOk();
    seen.status = Status();
  };

  // Handled in the render's first pass of the event loop, in this order:
  // a value the window fails to read, F5, the auto-render timer with an
  // edit pending. (The button cancels a running render.)
  frame->CallAfter([&] {
    frame->ParseDouble("Frequency=abc");
    sample(afterReader);
  });
  wxCommandEvent f5(wxEVT_COMMAND_MENU_SELECTED, static_cast<int>(ID_MENURENDER));
  // wxPostEvent queues a copy, so the local event need not outlive this call. Being posted between
  // the two CallAfter calls gives F5 its place in the order.
  wxPostEvent(frame, f5);
  frame->CallAfter([&] {
    frame->GetRenderController().SetChanged(true);
    texmill_test::AutoRenderItem(frame)->Check(true);
    // Built with the controller's own timer, so the window takes it for a real tick. Auto-render
    // is on and an edit pending, which leaves the running render as the reason to turn it away.
    wxTimerEvent tick(frame->GetRenderController().GetAutoRenderTimer());
    frame->ProcessWindowEvent(tick);
  });
  frame->CallAfter([&] { sample(afterRequests); });

  // Returns only when the render is done, so the queued handlers run inside this call and may hold
  // the locals above by reference.
  Click(texmill_test::RenderButton(frame));

  ASSERT_TRUE(afterRequests.ran) << "the render never let the event loop run";
  EXPECT_TRUE(afterReader.rendering) << "a failed reader cleared the render guard";
  EXPECT_TRUE(afterReader.status.StartsWith("Error: ")) << afterReader.status;
  EXPECT_TRUE(afterRequests.rendering);
  EXPECT_EQ(afterRequests.buttonLabel, "&Cancel Render");
  EXPECT_FALSE(afterRequests.imageOk) << "a second render ran inside the first";
  // The reader's error text is still there after both requests, so neither of them wrote a status
  // line of its own.
  EXPECT_EQ(afterRequests.status, afterReader.status);

  EXPECT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(1024, 1024));
  ExpectIdle("after the render");
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

TEST_F(WindowRender, ChangesMadeByHandlersDuringARenderOutliveIt)
{
  // Choosing Auto Render in the middle of the render ends the size warning
  // for good; the render must not bring it back when it finishes.
  bool ran = false;
  frame->CallAfter([&] {
    SendMenuCommand(frame, ID_MENUAUTORENDER);
    frame->GetRenderController().SetOutputFile(texmill::RenderMode::Terrain, "chosen during the render.ter");
    ran = true;
  });
  // A render that wrote back settings it had read at its start would undo both changes made by the
  // handler; the checks below read them after it has ended.
  Click(texmill_test::RenderButton(frame));

  ASSERT_TRUE(ran) << "the render never let the event loop run";
  EXPECT_EQ(Status(), "Done.");
  EXPECT_FALSE(frame->GetRenderController().IsSizeWarningOn());
  EXPECT_EQ(frame->GetRenderController().GetOutputFile(texmill::RenderMode::Terrain), "chosen during the render.ter");
}

TEST_F(WindowRender, AnAutomaticRenderDueAfterTheWindowIsDestroyedDoesNotStart)
{
  // Destroy() leaves the deletion to the event loop; a timer tick handled
  // first must not start a render, whose yields would delete the window
  // under it.
  frame->GetRenderController().SetChanged(true);
  texmill_test::AutoRenderItem(frame)->Check(true);
  const wxString before = Status();
  frame->Destroy();
  // Sent by hand straight after Destroy(), with no turn of the event loop in between, since such a
  // turn could delete the window before the tick is tried.
  wxTimerEvent tick(frame->GetRenderController().GetAutoRenderTimer());
  frame->ProcessWindowEvent(tick);
  ASSERT_TRUE(frame) << "the window went during a render";
  EXPECT_FALSE(frame->GetRenderController().IsRendering());
  EXPECT_EQ(Status(), before) << "a render ran in a window on its way out";
}

TEST_F(WindowRender, AFailedRenderEndsWithItsErrorLineAndLeavesTheWindowReady)
{
  SetRootLabel("Project Default 32x32");
  frame->GetRenderController().SetSizeWarning(false);
  wxListBox* colours = frame->GetColourPanel().GetListBox();

  // Each case breaks one setting and then puts it back, so the cases do not depend on each other.
  // Only the start of the error line is given; what follows it is not checked.
  struct Case
  {
    const char* what;
    std::function<void()> spoil;
    std::function<void()> mend;
    const char* lineStart;
  };
  const Case cases[] = {
    {"light contrast 0", [&] { Project().SetLabel(RendererChild(3), InLocale("LightContrast=0.0")); },
     [&] { Project().SetLabel(RendererChild(3), InLocale("LightContrast=1.0")); },
     "Error: Bad renderer parameter. The light contrast"},
    {"unreadable light contrast", [&] { Project().SetLabel(RendererChild(3), "LightContrast=dark"); },
     [&] { Project().SetLabel(RendererChild(3), InLocale("LightContrast=1.0")); },
     "Error: Bad renderer parameter. The light contrast"},
    {"negative light intensity", [&] { Project().SetLabel(RendererChild(5), InLocale("LightIntensity=-1.0")); },
     [&] { Project().SetLabel(RendererChild(5), InLocale("LightIntensity=1.0")); },
     "Error: Bad renderer parameter. The light intensity"},
    {"width beyond a noise map", [&] { SetRootLabel("Project Default 40000x16"); },
     [&] { SetRootLabel("Project Default 32x32"); }, "Error: An image of 40000x16 pixels cannot be made"},
    {"one colour position",
     [&] {
       // Both entries get position 0.0. The list still holds two colours but only one distinct
       // position, which is what the render must refuse.
       colours->SetString(0, InLocale("0.0=rgba(0,0,0,255)"));
       colours->SetString(1, InLocale("0.0=rgba(255,255,255,255)"));
     },
     [&] {
       colours->SetString(0, InLocale("-1.0=rgba(255,255,255,255)"));
       colours->SetString(1, InLocale("1.0=rgba(0,0,0,255)"));
     },
     "Error: The render colors need at least 2 different positions."},
  };
  for (const Case& c : cases) {
    const wxImage& image = frame->GetPreviewPanel().GetImage();
    // Taken anew for each case, because the good render at the end of the case before has replaced
    // the picture. In the first case there is none yet, and then there must be none after the
    // failure either.
    const unsigned char* before = image.IsOk() ? image.GetData() : nullptr;
    c.spoil();
    frame->GetRenderController().SetChanged(true);
    Click(texmill_test::RenderButton(frame));
    EXPECT_TRUE(Status().StartsWith(c.lineStart)) << c.what << ": " << Status();
    ExpectIdle(c.what);
    EXPECT_EQ(image.IsOk() ? image.GetData() : nullptr, before) << c.what << ": the picture changed";

    // Nothing is left half done: the next render goes through.
    c.mend();
    Click(texmill_test::RenderButton(frame));
    EXPECT_EQ(Status(), "Done.") << "after " << c.what;
  }
}

TEST_F(WindowRender, RenderWritesTheSeamlessCheckBoxIntoThePlanarSection)
{
  SetRootLabel("Project Default 16x16");
  const texmill::TreeItem seamlessItem = Project().GetFirstChild(RendererChild(6));
  for (bool checked : {true, false, true}) {
    // The label starts out as the opposite of the check box or as an unreadable value, so the
    // right text afterwards can only have been written by the render.
    Project().SetLabel(seamlessItem, checked ? "EnableSeamless=false" : "EnableSeamless=maybe");
    frame->GetColourPanel().GetSeamlessCheckBox()->SetValue(checked);
    Click(texmill_test::RenderButton(frame));
    EXPECT_EQ(Project().GetLabel(seamlessItem), checked ? "EnableSeamless=true" : "EnableSeamless=false");
  }
}


TEST_F(WindowRender, AFailingModuleStaysAndItsItemIsShownInRed)
{
  // Perlin, a Curve on it, a ScaleBias on the Curve.
  SetRootLabel("Project Typo 16x16");
  texmill::ProjectTree& tree = Project();
  const texmill::TreeItem modules = tree.GetChild(Root(), 0);
  const texmill::TreeItem perlin = FirstModule();
  // Appended after Perlin, so it has index 1 among the modules; the "SourceModule=1 Curve" further
  // down refers to that place. The order of these calls must therefore stay as it is.
  const texmill::TreeItem curve = tree.AppendItem(modules, "Curve");
  tree.SetBold(curve);
  tree.AppendItem(curve, "SourceModule=0 Perlin");
  // Written as the decimal-point program writes it, read in either.
  tree.AppendItem(curve, "ControlPoints=-1.0,-1.0,-0.5,-0.5,0.5,0.5,1.0,1.0");
  const texmill::TreeItem scaleBias = tree.AppendItem(modules, "ScaleBias");
  tree.SetBold(scaleBias);
  tree.AppendItem(scaleBias, "SourceModule=1 Curve");
  tree.AppendItem(scaleBias, InLocale("Bias=0.0"));
  tree.AppendItem(scaleBias, InLocale("Scale=1.0"));
  // Closed so that finding it open after the failure proves that the failing parameter was brought
  // into view.
  tree.Collapse(perlin);
  // Counts the items at every depth, so a module or parameter that the failed render removed or
  // added would show.
  const std::size_t items = tree.GetChildCount(Root(), true);
  const texmill::TreeItem frequency = tree.GetFirstChild(perlin);
  const wxTreeItemId frequencyId = texmill::TreeCtrlProject::ToId(frequency);

  // Either separator reads, whichever program and locale.
  for (const char* typed : {"Frequency=2.5", "Frequency=2,5"}) {
    tree.SetLabel(frequency, typed);
    // ScaleBias takes its source from the Curve and the Curve from Perlin, so rendering it makes
    // the render read Perlin's frequency although another module is selected.
    tree.SelectItem(scaleBias);
    Click(texmill_test::RenderButton(frame));
    EXPECT_EQ(Status(), "Done.") << typed;
  }

  tree.SetLabel(frequency, "Frequency=abc");
  // Moves the selection away from the faulty item again; only then does finding it selected below
  // show that the failure put it there.
  tree.SelectItem(scaleBias);
  Click(texmill_test::RenderButton(frame));
  EXPECT_EQ(Status(), "Error: Bad module parameter. Failed to parse double value from \"abc\". Render stopped.");
  ExpectIdle("after the failure");
  EXPECT_EQ(tree.GetChildCount(Root(), true), items);
  // The order is checked as well as the count, since the sources name their modules by index and
  // would point elsewhere if one had moved.
  EXPECT_EQ(tree.GetChild(modules, 0), perlin);
  EXPECT_EQ(tree.GetChild(modules, 1), curve);
  EXPECT_EQ(tree.GetChild(modules, 2), scaleBias);
  EXPECT_EQ(Tree()->GetItemTextColour(frequencyId), wxColour(255, 0, 0));
  EXPECT_EQ(Tree()->GetSelection(), frequencyId);
  EXPECT_TRUE(Tree()->IsExpanded(texmill::TreeCtrlProject::ToId(perlin)));
  // Scrolling an item into view may need a turn of the event loop, hence the wait.
  EXPECT_TRUE(texmill_test::WaitFor([&] { return Tree()->IsVisible(frequencyId); }));

  // Mended: the next render goes through and takes the red away.
  tree.SetLabel(frequency, InLocale("Frequency=1.0"));
  tree.SelectItem(scaleBias);
  Click(texmill_test::RenderButton(frame));
  EXPECT_EQ(Status(), "Done.");
  EXPECT_NE(Tree()->GetItemTextColour(frequencyId), wxColour(255, 0, 0));
}

TEST_F(WindowRender, ASelectedParameterRendersItsModule)
{
  SetRootLabel("Project Pick 16x16");
  texmill::ProjectTree& tree = Project();
  const texmill::TreeItem modules = tree.GetChild(Root(), 0);
  const texmill::TreeItem perlin = FirstModule();
  const texmill::TreeItem billow = tree.AppendItem(modules, "Billow");
  // Written with decimal points and passed through InLocale, so the lines suit the locale the
  // window runs in.
  for (const char* line : {"Frequency=2.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                           "Quality=QUALITY_BEST", "Seed=3"}) {
    tree.AppendItem(billow, InLocale(line));
  }
  const texmill::TreeItem add = tree.AppendItem(modules, "Add");
  tree.AppendItem(add, "SourceModule=0 Perlin");
  tree.AppendItem(add, "SourceModule=1 Billow");

  // Hands back a deep copy, because the next call renders into the same image and three pictures
  // are compared at the end.
  auto render = [&](texmill::TreeItem selected) {
    tree.SelectItem(selected);
    Click(texmill_test::RenderButton(frame));
    EXPECT_EQ(Status(), "Done.");
    return frame->GetPreviewPanel().GetImage().Copy();
  };
  const wxImage ofPerlin = render(perlin);
  const wxImage ofAdd = render(add);
  // Child 5 is the sixth parameter of Perlin, so the selection is a parameter and not a module.
  const wxImage ofSeed = render(tree.GetChild(perlin, 5));
  ASSERT_TRUE(ofSeed.IsOk());
  // 16 x 16 pixels at three bytes make 768; the three pictures come from the same root label and
  // so have the same size.
  const std::size_t bytes = static_cast<std::size_t>(ofSeed.GetWidth()) * ofSeed.GetHeight() * 3;
  EXPECT_EQ(std::memcmp(ofSeed.GetData(), ofPerlin.GetData(), bytes), 0);
  // Add is the last module in the tree. Differing from its picture rules out that the render fell
  // back on the last module or kept the picture from the call before.
  EXPECT_NE(std::memcmp(ofSeed.GetData(), ofAdd.GetData(), bytes), 0);
  // The last render was the one for the parameter: it needed Perlin alone, so Billow and Add must
  // not have been built.
  EXPECT_EQ(frame->GetRenderController().GetModuleNames().GetCount(), 1u);
}
