// The "3D View" window beside the main window, drawn by Mesa's software
// OpenGL under Xvfb: its pixels are read back after drawing. A Const map
// is a flat square of the picture's colour from above, Spheres show their
// rings where the picture has them, a sphere render is a round disc; the
// mouse and Home move the camera, the wireframe toggle and the height
// exaggeration change the picture; renders while it is open update it.
// Run again on a display without OpenGL, it says so in one line.

#include "app/view3d/terrain_renderer.h"
#include "app/view3d/terrain_view_window.h"
#include "tests/app/render/render_test_util.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdlib>
#include <functional>

using texmill_test::Click;
using texmill_test::FocusForKeys;
using texmill_test::InLocale;
using texmill_test::PumpEvents;
using texmill_test::SendMenuCommand;
using texmill_test::WaitFor;

namespace
{

// The run on a display without OpenGL sets this.
bool ExpectNoOpenGL()
{
  return std::getenv("TEXMILL_TEST_NO_OPENGL") != nullptr;
}

bool IsBackground(const wxImage& image, int x, int y)
{
  return image.GetRed(x, y) == texmill::kTerrainBackground[0] &&
         image.GetGreen(x, y) == texmill::kTerrainBackground[1] &&
         image.GetBlue(x, y) == texmill::kTerrainBackground[2];
}

int CountDifferent(const wxImage& a, const wxImage& b)
{
  if (a.GetSize() != b.GetSize()) {
    return a.GetWidth() * a.GetHeight();
  }
  int count = 0;
  for (int y = 0; y < a.GetHeight(); ++y) {
    for (int x = 0; x < a.GetWidth(); ++x) {
      count += a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
               a.GetBlue(x, y) != b.GetBlue(x, y);
    }
  }
  return count;
}

int CountBackground(const wxImage& image)
{
  int count = 0;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      count += IsBackground(image, x, y);
    }
  }
  return count;
}

bool Near(int a, int b, int tolerance)
{
  return std::abs(a - b) <= tolerance;
}

class TerrainView : public texmill_test::LocaleFrameTest
{
protected:
  void SetUp() override
  {
    if (ExpectNoOpenGL()) {
      GTEST_SKIP() << "a display without OpenGL";
    }
    LocaleFrameTest::SetUp();
  }

  texmill::TerrainViewWindow* Open()
  {
    EXPECT_TRUE(SendMenuCommand(frame, ID_MENUTERRAINVIEW));
    texmill::TerrainViewWindow* view = frame->GetTerrainView();
    EXPECT_NE(view, nullptr);
    if (view == nullptr) {
      return nullptr;
    }
    EXPECT_TRUE(WaitFor([view] { return view->IsShownOnScreen(); }));
    if (view->GetCanvas() != nullptr) {
      wxWindow* canvas = view->GetCanvas();
      EXPECT_TRUE(WaitFor([canvas] { return canvas->IsShownOnScreen() && canvas->GetClientSize().x > 100; }));
      // Its first frame.
      EXPECT_TRUE(WaitFor([view] { return view->GetFrameCount() > 0; }));
    }
    return view;
  }

  /// One module of the type with these lines in place of the project's.
  void SetOnlyModule(const wxString& type, std::initializer_list<const char*> lines)
  {
    texmill::ProjectTree& project = Project();
    const texmill::TreeItem module = FirstModule();
    project.SetLabel(module, type);
    while (project.GetChildCount(module) > 0) {
      project.Delete(project.GetFirstChild(module));
    }
    for (const char* line : lines) {
      project.AppendItem(module, InLocale(line));
    }
  }

  void Render()
  {
    Click(texmill_test::RenderButton(frame));
    ASSERT_EQ(Status(), "Done.");
  }

  void SetSurface(int selection)
  {
    frame->GetColourPanel().GetSurfaceRadioBox()->SetSelection(selection);
  }
};

TEST_F(TerrainView, AConstMapSeenFromAboveIsAFlatSquareOfThePicturesColour)
{
  SetRootLabel("Project Flat 64x64");
  SetOnlyModule("Const", {"ConstValue=0.3"});
  Render();
  const wxImage& picture = frame->GetPreviewPanel().GetImage();
  const int red = picture.GetRed(10, 10);
  const int green = picture.GetGreen(10, 10);
  const int blue = picture.GetBlue(10, 10);

  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  EXPECT_EQ(view->GetTitle(), "3D View");
  EXPECT_EQ(view->GetUnavailableText(), "");
  view->GetCamera().SetAngles(0.0, 90.0);
  const wxImage shot = view->CaptureFrame();
  ASSERT_TRUE(shot.IsOk());
  const int w = shot.GetWidth();
  const int h = shot.GetHeight();

  // Where the square's corners fall: the plane spans 2 units, cell centre
  // to cell centre, at the relief of 0.3.
  const float half = 63.0f / 64.0f;
  const float y = static_cast<float>(0.3 * texmill::kTerrainRelief);
  double left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_TRUE(view->GetCamera().Project({-half, y, -half}, w, h, left, top));
  ASSERT_TRUE(view->GetCamera().Project({half, y, half}, w, h, right, bottom));
  EXPECT_NEAR(right - left, bottom - top, 1.0);
  EXPECT_GT(right - left, 0.4 * std::min(w, h));

  int inside = 0;
  int wrongInside = 0;
  int wrongOutside = 0;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const bool in = px > left + 2 && px < right - 2 && py > top + 2 && py < bottom - 2;
      const bool out = px < left - 2 || px > right + 2 || py < top - 2 || py > bottom + 2;
      if (in) {
        ++inside;
        wrongInside += !(Near(shot.GetRed(px, py), red, 2) && Near(shot.GetGreen(px, py), green, 2) &&
                         Near(shot.GetBlue(px, py), blue, 2));
      } else if (out) {
        wrongOutside += !IsBackground(shot, px, py);
      }
    }
  }
  EXPECT_GT(inside, 10000);
  EXPECT_EQ(wrongInside, 0) << "colour " << red << "," << green << "," << blue << " centre "
                            << int(shot.GetRed(w / 2, h / 2)) << "," << int(shot.GetGreen(w / 2, h / 2)) << ","
                            << int(shot.GetBlue(w / 2, h / 2));
  EXPECT_EQ(wrongOutside, 0);
}

TEST_F(TerrainView, SpheresShowTheirRingsWhereThePictureHasThem)
{
  SetRootLabel("Project Rings 128x128");
  SetOnlyModule("Spheres", {"Frequency=3.0"});
  Render();
  const wxImage picture = frame->GetPreviewPanel().GetImage();
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  // Flat, from above: the view is the picture, scaled.
  view->SetExaggeration(0.0);
  view->GetCamera().SetAngles(0.0, 90.0);
  const wxImage shot = view->CaptureFrame();
  ASSERT_TRUE(shot.IsOk());

  const float cell = 2.0f / 128.0f;
  int compared = 0;
  int wrong = 0;
  int changes = 0;
  bool wasBright = false;
  for (int i = 2; i < 126; ++i) {
    // Along the middle row and down the middle column.
    for (int along = 0; along < 2; ++along) {
      const int cx = along == 0 ? i : 64;
      const int cy = along == 0 ? 64 : i;
      double px = 0, py = 0;
      ASSERT_TRUE(view->GetCamera().Project({(cx - 63.5f) * cell, 0.0f, (cy - 63.5f) * cell}, shot.GetWidth(),
                                            shot.GetHeight(), px, py));
      const int x = static_cast<int>(std::lround(px));
      const int y = static_cast<int>(std::lround(py));
      ++compared;
      // The rings change by up to about 24 a cell: a pixel between cells
      // lies between their colours.
      if (!Near(shot.GetRed(x, y), picture.GetRed(cx, cy), 26) ||
          !Near(shot.GetGreen(x, y), picture.GetGreen(cx, cy), 26) ||
          !Near(shot.GetBlue(x, y), picture.GetBlue(cx, cy), 26)) {
        ++wrong;
      }
      if (along == 0) {
        const bool bright = shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y) > 3 * 128;
        changes += i > 2 && bright != wasBright;
        wasBright = bright;
      }
    }
  }
  EXPECT_EQ(compared, 248);
  EXPECT_EQ(wrong, 0);
  // Three rings a unit over two units, crossed twice: a dozen edges.
  EXPECT_GE(changes, 10);
}

TEST_F(TerrainView, ASphereRenderIsARoundDisc)
{
  SetRootLabel("Project Globe 64x64");
  SetOnlyModule("Const", {"ConstValue=0.0"});
  SetSurface(2);
  Render();
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  ASSERT_NE(view->GetTerrain(), nullptr);
  EXPECT_EQ(view->GetTerrain()->surface, texmill::RenderSurface::Sphere);
  const wxImage shot = view->CaptureFrame();
  ASSERT_TRUE(shot.IsOk());

  int left = shot.GetWidth(), right = -1, top = shot.GetHeight(), bottom = -1;
  int covered = 0;
  for (int y = 0; y < shot.GetHeight(); ++y) {
    for (int x = 0; x < shot.GetWidth(); ++x) {
      if (!IsBackground(shot, x, y)) {
        ++covered;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GT(covered, 1000);
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  EXPECT_NEAR(width, height, 2);
  EXPECT_NEAR((left + right) / 2.0, shot.GetWidth() / 2.0, 2.0);
  EXPECT_NEAR((top + bottom) / 2.0, shot.GetHeight() / 2.0, 2.0);
  // A disc fills pi/4 of its square; the square itself would fill it all.
  EXPECT_NEAR(covered / (static_cast<double>(width) * height), 3.14159265 / 4.0, 0.02);
  // Round along every row too: the run across row y is the chord there.
  const double radius = width / 2.0;
  const double centreY = (top + bottom) / 2.0;
  for (int y = top + 4; y < bottom - 4; y += 7) {
    int run = 0;
    for (int x = 0; x < shot.GetWidth(); ++x) {
      run += !IsBackground(shot, x, y);
    }
    const double dy = y - centreY;
    EXPECT_NEAR(run, 2.0 * std::sqrt(radius * radius - dy * dy), 3.0) << y;
  }
}

TEST_F(TerrainView, TheMouseTurnsMovesAndZoomsAndHomeComesBack)
{
  SetRootLabel("Project Hills 64x64");
  Render();
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  wxWindow* canvas = view->GetCanvas();
  texmill::OrbitCamera& camera = view->GetCamera();
  const wxImage home = view->CaptureFrame();
  const double homeDistance = camera.GetDistance();

  const wxRect rect = canvas->GetScreenRect();
  const wxPoint centre = rect.GetPosition() + rect.GetSize() / 2;
  wxUIActionSimulator sim;
  const auto drag = [&](int button, const wxPoint& by) {
    sim.MouseMove(centre);
    PumpEvents(50);
    sim.MouseDown(button);
    PumpEvents(50);
    for (int k = 1; k <= 4; ++k) {
      sim.MouseMove(centre + wxPoint(by.x * k / 4, by.y * k / 4));
      PumpEvents(30);
    }
    sim.MouseUp(button);
    PumpEvents(50);
  };

  // The left button turns.
  drag(wxMOUSE_BTN_LEFT, wxPoint(80, 0));
  EXPECT_TRUE(WaitFor([&] { return camera.GetYaw() < -0.5; })) << camera.GetYaw();
  const wxImage turned = view->CaptureFrame();
  EXPECT_GT(CountDifferent(home, turned), 5000);

  // The right and the middle button move the target.
  const texmill::Vec3f target = camera.GetTarget();
  drag(wxMOUSE_BTN_RIGHT, wxPoint(0, 60));
  EXPECT_TRUE(WaitFor([&] { return camera.GetTarget() != target; }));
  const texmill::Vec3f moved = camera.GetTarget();
  drag(wxMOUSE_BTN_MIDDLE, wxPoint(-60, 0));
  EXPECT_TRUE(WaitFor([&] { return camera.GetTarget() != moved; }));
  EXPECT_GT(CountDifferent(turned, view->CaptureFrame()), 5000);

  // The wheel comes closer. The toolkit's simulator has no wheel, and the
  // display server's wheel clicks (xdotool) do not reach GTK's canvas under
  // Xvfb: the toolkit's wheel event is sent as the canvas gets it.
  const double distance = camera.GetDistance();
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetEventObject(canvas);
  wheel.SetPosition(wxPoint(canvas->GetClientSize().x / 2, canvas->GetClientSize().y / 2));
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
  canvas->ProcessWindowEvent(wheel);
  EXPECT_NEAR(camera.GetDistance(), distance * texmill::OrbitCamera::kZoomPerNotch, 1e-9);
  EXPECT_GT(CountDifferent(view->CaptureFrame(), home), 5000);

  // Home, pressed for real, frames the shape again.
  ASSERT_TRUE(FocusForKeys(canvas));
  ASSERT_TRUE(sim.Char(WXK_HOME));
  EXPECT_TRUE(WaitFor([&] { return camera.GetYaw() == 0.0 && camera.GetDistance() == homeDistance; }));
  EXPECT_EQ(CountDifferent(home, view->CaptureFrame()), 0);
}

TEST_F(TerrainView, WireframeAndHeightExaggerationChangeThePicture)
{
  SetRootLabel("Project Hills 96x96");
  Render();
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  EXPECT_FALSE(view->IsWireframe());
  const wxImage solid = view->CaptureFrame();
  const int uploads = view->GetUploadCount();

  // Ticking the box draws the mesh's lines: the background shows between.
  wxCheckBox* box = view->GetWireframeCheckBox();
  box->SetValue(true);
  wxCommandEvent tick(wxEVT_CHECKBOX, box->GetId());
  tick.SetEventObject(box);
  tick.SetInt(1);
  box->ProcessWindowEvent(tick);
  EXPECT_TRUE(view->IsWireframe());
  const wxImage lines = view->CaptureFrame();
  EXPECT_GT(CountBackground(lines), CountBackground(solid) + 5000);
  // Only the way of drawing changed: nothing was uploaded again.
  EXPECT_EQ(view->GetUploadCount(), uploads);
  view->SetWireframe(false);
  EXPECT_EQ(CountDifferent(solid, view->CaptureFrame()), 0);

  // The slider raises the relief: seen from the side, the shape grows.
  view->GetCamera().SetAngles(0.0, 0.0);
  const wxImage flat = view->CaptureFrame();
  wxSlider* slider = view->GetExaggerationSlider();
  slider->SetValue(80);
  wxCommandEvent slide(wxEVT_SLIDER, slider->GetId());
  slide.SetEventObject(slider);
  slide.SetInt(80);
  slider->ProcessWindowEvent(slide);
  EXPECT_DOUBLE_EQ(view->GetExaggeration(), 8.0);
  // The relief is raised as the vertices are drawn: nothing is uploaded.
  EXPECT_EQ(view->GetUploadCount(), uploads);
  const wxImage tall = view->CaptureFrame();
  EXPECT_LT(CountBackground(tall), CountBackground(flat) - 2000);
}

// OpenGL places the grid and lights it from the heights alone: what its
// vertex shader gives back matches the shapes worked out on the processor.
TEST_F(TerrainView, OpenGLPlacesEveryVertexWhereTheProcessorDoes)
{
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  view->SetExaggeration(4.0);
  for (int surface = 0; surface < 3; ++surface) {
    SetRootLabel("Project Hills 40x24");
    SetOnlyModule("Spheres", {"Frequency=3.0"});
    SetSurface(surface);
    Render();
    const texmill::TerrainMap* terrain = view->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(static_cast<int>(terrain->surface), surface);
    const std::vector<texmill::TerrainVertex> expected = texmill::BuildTerrainVertices(*terrain, 4.0);
    const std::vector<texmill::TerrainVertex> drawn = view->CaptureVertices();
    ASSERT_EQ(drawn.size(), expected.size()) << surface;
    int wrongPlace = 0;
    int wrongNormal = 0;
    for (std::size_t k = 0; k < drawn.size(); ++k) {
      const float* p = drawn[k].position;
      const float* q = expected[k].position;
      wrongPlace += std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) > 1e-4f;
      const float* n = drawn[k].normal;
      const float* m = expected[k].normal;
      wrongNormal += n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < 0.9999f;
    }
    EXPECT_EQ(wrongPlace, 0) << surface;
    EXPECT_EQ(wrongNormal, 0) << surface;
  }
}

// While the camera moves a coarser level is drawn; the picture's colours
// stay whole on it, and coming close draws every vertex again.
TEST_F(TerrainView, AMovingCameraDrawsFewerTrianglesAndTheSamePicture)
{
  SetRootLabel("Project Rings 256x256");
  SetOnlyModule("Spheres", {"Frequency=3.0"});
  Render();
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  // Flat, from above: every level draws the same square.
  view->SetExaggeration(0.0);
  view->GetCamera().SetAngles(0.0, 90.0);
  const wxImage resting = view->CaptureFrame();
  const int restingTriangles = view->GetDrawnTriangles();
  const wxImage moving = view->CaptureFrame(true);
  const int movingTriangles = view->GetDrawnTriangles();
  ASSERT_TRUE(resting.IsOk() && moving.IsOk());
  EXPECT_LT(movingTriangles * 16, restingTriangles);
  int far = 0;
  for (int y = 0; y < resting.GetHeight(); ++y) {
    for (int x = 0; x < resting.GetWidth(); ++x) {
      far += !Near(resting.GetRed(x, y), moving.GetRed(x, y), 2) ||
             !Near(resting.GetGreen(x, y), moving.GetGreen(x, y), 2) ||
             !Near(resting.GetBlue(x, y), moving.GetBlue(x, y), 2);
    }
  }
  // A pixel or so along the square's edges may fall the other way.
  EXPECT_LT(far, 2 * (resting.GetWidth() + resting.GetHeight())) << far;

  // Close up, every vertex is drawn at rest; while moving, no more
  // triangles than a moving frame may draw.
  view->GetCamera().Zoom(12.0);
  view->CaptureFrame();
  EXPECT_EQ(view->GetDrawnTriangles(), 2 * 255 * 255);
  view->CaptureFrame(true);
  EXPECT_GT(view->GetDrawnTriangles(), movingTriangles);
  const wxSize size = view->GetCanvas()->GetClientSize();
  EXPECT_LE(view->GetDrawnTriangles(),
            std::max(texmill::TerrainViewWindow::kMovingTriangles,
                     size.x * size.y / texmill::TerrainViewWindow::kMovingPixelsPerTriangle));
}

TEST_F(TerrainView, FollowsEveryRenderAndOpensAgainAfterClosing)
{
  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCanvas(), nullptr) << view->GetUnavailableText();
  EXPECT_EQ(view->GetTerrain(), nullptr);
  EXPECT_EQ(view->GetInfoText(), "Nothing to show yet: render a picture to see it in 3D here.");
  const wxImage empty = view->CaptureFrame();
  EXPECT_EQ(CountBackground(empty), empty.GetWidth() * empty.GetHeight());

  // Not modal: the main window renders while it stays open, and it follows.
  SetRootLabel("Project Hills 48x32");
  SetOnlyModule("Const", {"ConstValue=0.5"});
  Render();
  ASSERT_NE(view->GetTerrain(), nullptr);
  EXPECT_EQ(view->GetTerrain()->columns.vertices, 48);
  EXPECT_EQ(view->GetUploadCount(), 1);
  EXPECT_EQ(view->GetInfoText(), "Drag to turn, right or middle drag to move, wheel to zoom, Home to reset.");
  const wxImage first = view->CaptureFrame();
  EXPECT_LT(CountBackground(first), first.GetWidth() * first.GetHeight() - 10000);

  // Another map: another picture.
  SetOnlyModule("Const", {"ConstValue=-0.5"});
  Render();
  EXPECT_EQ(view->GetUploadCount(), 2);
  EXPECT_GT(CountDifferent(first, view->CaptureFrame()), 10000);

  // A render that fails leaves the view as it was.
  const texmill::TerrainMap* shown = view->GetTerrain();
  SetOnlyModule("NoSuchModule", {});
  Click(texmill_test::RenderButton(frame));
  EXPECT_NE(Status(), "Done.");
  EXPECT_EQ(view->GetTerrain(), shown);
  EXPECT_EQ(view->GetUploadCount(), 2);

  // One window: the command raises it.
  EXPECT_EQ(Open(), view);

  view->Close();
  ASSERT_TRUE(WaitFor([this] { return frame->GetTerrainView() == nullptr; }));
  texmill::TerrainViewWindow* again = Open();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetTerrain(), nullptr);
  EXPECT_EQ(again->GetTerrain()->columns.vertices, 48);
  const wxImage shot = again->CaptureFrame();
  EXPECT_LT(CountBackground(shot), shot.GetWidth() * shot.GetHeight() - 10000);
}

TEST_F(TerrainView, ARenderWithTheViewClosedKeepsItsMapAndTheViewOpenedLaterShowsIt)
{
  // Closed: the render samples no terrain.
  SetRootLabel("Project Hills 40x24");
  SetOnlyModule("Const", {"ConstValue=0.25"});
  Render();
  EXPECT_EQ(frame->GetRenderController().GetLastTerrain(), nullptr);
  ASSERT_TRUE(frame->GetRenderController().KeepsMapForTerrain());

  texmill::TerrainViewWindow* view = Open();
  ASSERT_NE(view, nullptr);
  const texmill::TerrainMap* terrain = view->GetTerrain();
  ASSERT_NE(terrain, nullptr);
  EXPECT_FALSE(frame->GetRenderController().KeepsMapForTerrain());
  ASSERT_EQ(terrain->columns.vertices, 40);
  ASSERT_EQ(terrain->rows.vertices, 24);
  EXPECT_EQ(terrain->low, 0.25f);
  EXPECT_EQ(terrain->high, 0.25f);
  const wxImage& picture = frame->GetPreviewPanel().GetImage();
  for (const wxPoint& p : {wxPoint(0, 0), wxPoint(39, 23), wxPoint(17, 5)}) {
    const std::size_t at = (static_cast<std::size_t>(p.y) * 40 + p.x) * 4;
    EXPECT_EQ(terrain->heights[at / 4], 0.25f);
    EXPECT_EQ(terrain->colours[at], picture.GetRed(p.x, p.y));
    EXPECT_EQ(terrain->colours[at + 1], picture.GetGreen(p.x, p.y));
    EXPECT_EQ(terrain->colours[at + 2], picture.GetBlue(p.x, p.y));
    EXPECT_EQ(terrain->colours[at + 3], picture.GetAlpha(p.x, p.y));
  }
  if (view->GetCanvas() != nullptr) {
    const wxImage shot = view->CaptureFrame();
    EXPECT_LT(CountBackground(shot), shot.GetWidth() * shot.GetHeight() - 10000);
  }

  // Closed again, another render: the view opens on that one, not on the
  // terrain it showed before.
  view->Close();
  ASSERT_TRUE(WaitFor([this] { return frame->GetTerrainView() == nullptr; }));
  SetRootLabel("Project Hills 32x20");
  Render();
  EXPECT_EQ(frame->GetRenderController().GetLastTerrain(), nullptr);
  texmill::TerrainViewWindow* again = Open();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetTerrain(), nullptr);
  EXPECT_EQ(again->GetTerrain()->columns.vertices, 32);
  EXPECT_EQ(again->GetTerrain()->rows.vertices, 20);
  // Open: each render samples its terrain at once.
  SetRootLabel("Project Hills 36x20");
  Render();
  ASSERT_NE(frame->GetRenderController().GetLastTerrain(), nullptr);
  EXPECT_FALSE(frame->GetRenderController().KeepsMapForTerrain());
  EXPECT_EQ(again->GetTerrain(), frame->GetRenderController().GetLastTerrain().get());
  EXPECT_EQ(again->GetTerrain()->columns.vertices, 36);
}

// Run on a display without OpenGL only (TEXMILL_TEST_NO_OPENGL set).
class NoOpenGL : public texmill_test::LocaleFrameTest
{
protected:
  void SetUp() override
  {
    if (!ExpectNoOpenGL()) {
      GTEST_SKIP() << "a display with OpenGL";
    }
    LocaleFrameTest::SetUp();
  }
};

TEST_F(NoOpenGL, TheViewSaysSoInOneLineAndRendersGoOn)
{
  SetRootLabel("Project Plain 32x32");
  Click(texmill_test::RenderButton(frame));
  ASSERT_EQ(Status(), "Done.");

  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUTERRAINVIEW));
  texmill::TerrainViewWindow* view = frame->GetTerrainView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitFor([view] { return view->IsShownOnScreen(); }));
  EXPECT_EQ(view->GetCanvas(), nullptr);
  EXPECT_EQ(view->GetUnavailableText(), "3D view unavailable: this display offers no OpenGL.");
  EXPECT_EQ(view->GetUnavailableText().Find('\n'), wxNOT_FOUND);
  EXPECT_FALSE(view->CaptureFrame().IsOk());

  // Renders go on, and the view takes them without complaint.
  SetRootLabel("Project Plain 40x24");
  Click(texmill_test::RenderButton(frame));
  ASSERT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(40, 24));
  ASSERT_NE(view->GetTerrain(), nullptr);
  view->SetExaggeration(3.0);
  view->SetWireframe(true);
  view->ResetCamera();

  view->Close();
  ASSERT_TRUE(WaitFor([this] { return frame->GetTerrainView() == nullptr; }));
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENUTERRAINVIEW));
  ASSERT_NE(frame->GetTerrainView(), nullptr);
  EXPECT_EQ(frame->GetTerrainView()->GetUnavailableText(), "3D view unavailable: this display offers no OpenGL.");
}

} // namespace
