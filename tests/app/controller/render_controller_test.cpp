#include "app/render_controller.h"

#include "render/terrain_map.h"
#include "tests/support/memory_render_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace texmill;

namespace
{

const wxString kDone = "Done.";

// The window as the controller sees it, held in memory: a MemoryRenderView
// for the render, and the window's controls as plain fields.
class MemoryControllerView : public RenderControllerView
{
public:
  ProjectTree& GetProjectTree() override { return memory.GetProjectTree(); }
  StatusSink& GetStatusSink() override { return memory.GetStatusSink(); }
  ColourListView& GetColourList() override { return memory.GetColourList(); }
  noise::utils::Progress& GetProgress() override { return memory.GetProgress(); }
  RenderRunner& GetRunner() override { return memory.GetRunner(); }
  RenderSurface GetSurface() const override { return memory.GetSurface(); }
  bool IsSeamless() const override { return memory.IsSeamless(); }
  void ShowRenderRunning(bool running) override { memory.ShowRenderRunning(running); }
  void TakePicture(PictureBuffer&& picture) override { memory.TakePicture(std::move(picture)); }
  PreviewPixels PreparePreview(int width, int height, std::uint64_t spareBytes) override
  {
    return memory.PreparePreview(width, height, spareBytes);
  }
  void RefreshPreview(const PreviewPixels* prepared) override { memory.RefreshPreview(prepared); }
  std::uint64_t GetAvailableMemory() const override { return memory.GetAvailableMemory(); }

  bool WantsTerrain() const override { return terrainWanted; }
  PictureView GetCurrentPicture() const override { return memory.GetCurrentPicture(); }
  bool IsAutoRenderOn() const override { return autoRender; }
  void CheckAutoRender(bool on) override { autoRender = on; }
  void SetTitle(const wxString& text) override { title = text; }
  bool ConfirmSlowRender(unsigned width, unsigned height, double) override
  {
    asked.push_back(wxString::Format("%ux%u", width, height));
    return acceptSlowRender;
  }
  void MarkModule(TreeItem module, ModuleMark mark) override { marks.emplace_back(module, mark); }
  void ShowCaption(const wxString& text) override { caption = text; }

  MemoryRenderView memory;
  /// A 3D view is open: each picture's terrain map is made with it.
  bool terrainWanted = true;
  bool autoRender = true;
  wxString title = "Texmill";
  bool acceptSlowRender = true;
  /// The sizes the user was asked about before a slow render.
  std::vector<wxString> asked;
  std::vector<std::pair<TreeItem, ModuleMark>> marks;
  wxString caption;
};

// Small pictures keep the renders quick; the size rules are what is tested.
class RenderControllerTest : public ::testing::Test
{
public:
  TreeItem Root() { return Tree().GetRoot(); }
  TreeItem Modules() { return Tree().GetChild(Root(), 0); }
  MemoryTree& Tree() { return view.memory.tree; }
  const wxString Status() { return view.memory.status.GetStatusText(); }

  void SetSize(const char* label) { Tree().SetLabel(Root(), label); }

  /// Replaces the project's modules by one module with these parameters.
  void SetOnlyModule(const wxString& type, std::initializer_list<const char*> params)
  {
    while (Tree().GetFirstChild(Modules()).IsOk()) {
      Tree().Delete(Tree().GetFirstChild(Modules()));
    }
    TreeItem module = Tree().AppendItem(Modules(), type);
    Tree().SetBold(module);
    for (const char* p : params) {
      Tree().AppendItem(module, p);
    }
  }

  /// A machine that makes this many cells a second, by a clock that stands
  /// still: the renders here teach the estimate nothing.
  void UseFixedSpeed(double cellsPerSecond)
  {
    render.SetTimeEstimate(RenderTimeEstimate(cellsPerSecond, [] { return 10.0; }));
  }

  void Render() { render.RenderSelectedNode(RenderMode::Texture); }

  /// The render ended and left the window usable.
  void ExpectIdle()
  {
    EXPECT_FALSE(render.IsRendering());
    EXPECT_FALSE(view.memory.shownRunning);
  }

  MemoryControllerView view;
  RenderController render{view, false};
};

} // namespace

TEST_F(RenderControllerTest, ARenderReadsTheLabelAndTheTitleNamesTheProject)
{
  render.SetChanged(true);
  Render();
  EXPECT_EQ(Status(), kDone);
  ExpectIdle();
  EXPECT_FALSE(render.HasChanges());
  EXPECT_EQ(view.title, "Texmill - Default");
  EXPECT_EQ(render.GetProjectName(), "Default");
  ASSERT_EQ(render.GetModuleNames().GetCount(), 1u);
  EXPECT_EQ(render.GetModuleNames()[0], "Perlin");
  EXPECT_NE(render.GetLastMap(), nullptr);

  // Read without a render, a label names the project too; a refused one
  // changes nothing.
  MemoryStatus lines;
  ValueReaders readers(lines);
  EXPECT_TRUE(render.ApplyProjectLabel("Project My Vedodir 64x32", readers));
  EXPECT_EQ(view.title, "Texmill - My Vedodir");
  EXPECT_EQ(render.GetWidth(), 64u);
  EXPECT_EQ(render.GetHeight(), 32u);
  EXPECT_FALSE(render.ApplyProjectLabel("Project Other -5x512", readers));
  EXPECT_EQ(view.title, "Texmill - My Vedodir");
  EXPECT_EQ(render.GetProjectName(), "My Vedodir");
}

TEST_F(RenderControllerTest, SlowRenderWarnsOnceThenRenders)
{
  UseFixedSpeed(1.0e5);
  SetSize("Project Default 1024x512");
  SetOnlyModule("Const", {"ConstValue=0.0"});
  render.SetChanged(true);
  Render();
  EXPECT_EQ(Status(), "Warning: An image of this size will take about 5 s to render. Auto-update disabled.");
  EXPECT_FALSE(view.autoRender);
  EXPECT_TRUE(render.IsAutoRenderOffByWarning());
  EXPECT_FALSE(render.IsSizeWarningOn());
  EXPECT_FALSE(render.HasChanges());
  EXPECT_EQ(view.memory.imageWidth, 0);
  EXPECT_EQ(render.GetStopReason(), Status());
  ExpectIdle();

  Render();
  EXPECT_EQ(Status(), kDone);
  EXPECT_EQ(view.memory.imageWidth, 1024);
  EXPECT_EQ(view.memory.imageHeight, 512);
  EXPECT_TRUE(render.GetStopReason().empty());
  // Neither was slow enough to ask first.
  EXPECT_TRUE(view.asked.empty());
}

TEST_F(RenderControllerTest, EachNewSlowSizeWarnsAgainAndAnAcceptedSizeRenders)
{
  UseFixedSpeed(1.0e5);
  SetOnlyModule("Const", {"ConstValue=0.0"});
  const struct
  {
    const char* label;
    const char* warning; ///< null: renders
  } renders[] = {
    {"Project Default 1024x512", "about 5 s"},  {"Project Default 1024x512", nullptr},
    {"Project Default 1024x512", nullptr},      {"Project Default 256x256", nullptr},
    {"Project Default 1024x512", nullptr},      {"Project Default 512x1024", "about 5 s"},
    {"Project Default 512x1024", nullptr},      {"Project Default 2048x2048", "about 42 s"},
  };
  for (const auto& r : renders) {
    SCOPED_TRACE(r.label);
    SetSize(r.label);
    view.autoRender = true;
    Render();
    if (r.warning != nullptr) {
      EXPECT_EQ(Status(), wxString("Warning: An image of this size will take ") + r.warning +
                            " to render. Auto-update disabled.");
      EXPECT_FALSE(view.autoRender);
    } else {
      EXPECT_EQ(Status(), kDone);
      EXPECT_TRUE(view.autoRender);
    }
    ExpectIdle();
  }

  // Turned off for good (the Auto Render command): no size warns.
  render.AutoRenderToggled();
  EXPECT_FALSE(render.IsSizeWarningOn());
  SetSize("Project Default 4096x512");
  Render();
  EXPECT_EQ(Status(), kDone);
}

TEST_F(RenderControllerTest, OnlyARenderExpectedToBeSlowWarns)
{
  SetOnlyModule("Const", {"ConstValue=0.0"});
  // Cells a second; the size; whether it warns (over 5 s expected).
  const struct
  {
    double speed;
    const char* label;
    RenderSurface surface;
    bool warns;
  } cases[] = {
    {1.0e7, "Project Default 2048x2048", RenderSurface::Plane, false},   // 0.4 s
    {1.0e6, "Project Default 2048x2048", RenderSurface::Plane, false},   // 4.2 s
    {1.0e6, "Project Default 2048x2048", RenderSurface::Sphere, true},   // 8.4 s
    {1.0e6, "Project Default 2560x2048", RenderSurface::Plane, true},    // 5.2 s
    {1.0e5, "Project Default 512x512", RenderSurface::Plane, false},     // 2.6 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SCOPED_TRACE(c.speed);
    UseFixedSpeed(c.speed);
    render.AutoRenderToggled();
    render.SetSizeWarning(true);
    view.autoRender = true;
    view.memory.surface = c.surface;
    // Only whether it warns matters: a render that goes on is refused for
    // want of memory before it builds anything.
    view.memory.availableMemory = 1024;
    SetSize(c.label);
    Render();
    EXPECT_EQ(Status().StartsWith("Warning: "), c.warns) << Status();
    EXPECT_EQ(view.autoRender, !c.warns);
    EXPECT_EQ(render.IsAutoRenderOffByWarning(), c.warns);
  }

  // Auto Render already off: the warning did not turn it off.
  UseFixedSpeed(1.0e5);
  render.AutoRenderToggled();
  render.SetSizeWarning(true);
  view.autoRender = false;
  SetSize("Project Default 2048x2048");
  Render();
  EXPECT_TRUE(Status().StartsWith("Warning: "));
  EXPECT_FALSE(render.IsAutoRenderOffByWarning());
}

// The warning's hold on Auto Render: an edit that makes the size quick
// again turns it back on, and the next slow size warns again.
TEST_F(RenderControllerTest, AutoRenderComesBackOnceTheSizeIsQuickAgain)
{
  UseFixedSpeed(1.0e5);
  SetOnlyModule("Const", {"ConstValue=0.0"});
  SetSize("Project Default 1024x512");
  Render();
  ASSERT_TRUE(render.IsAutoRenderOffByWarning());
  ASSERT_FALSE(view.autoRender);

  // Still slow: it stays off.
  SetSize("Project Default 1024x1024");
  render.ProjectChanged();
  EXPECT_FALSE(view.autoRender);
  EXPECT_TRUE(render.IsAutoRenderOffByWarning());

  SetSize("Project Default 256x256");
  render.ProjectChanged();
  EXPECT_TRUE(view.autoRender);
  EXPECT_FALSE(render.IsAutoRenderOffByWarning());
  EXPECT_TRUE(render.IsSizeWarningOn());
  EXPECT_TRUE(render.HasChanges());

  // Turned off by the user, it stays off whatever the size.
  SetSize("Project Default 1024x512");
  Render();
  ASSERT_FALSE(view.autoRender);
  render.AutoRenderToggled();
  SetSize("Project Default 256x256");
  render.ProjectChanged();
  EXPECT_FALSE(view.autoRender);
}

// A render asked for by hand that would take over a minute asks first;
// refused, nothing renders; accepted, it renders and counts as warned.
TEST_F(RenderControllerTest, AVeryLongRenderByHandAsksFirst)
{
  UseFixedSpeed(1.0e4);
  SetOnlyModule("Const", {"ConstValue=0.0"});
  SetSize("Project Default 1024x1024"); // 105 s
  view.memory.availableMemory = 1024;
  view.acceptSlowRender = false;
  view.memory.status.SetStatusText("before");
  Render();
  ASSERT_EQ(view.asked, std::vector<wxString>{"1024x1024"});
  EXPECT_EQ(Status(), "before");
  EXPECT_TRUE(view.autoRender);
  EXPECT_TRUE(render.IsSizeWarningOn());

  view.acceptSlowRender = true;
  Render();
  EXPECT_EQ(view.asked.size(), 2u);
  // No warning after the question: the render goes on (and is refused for
  // want of memory here).
  EXPECT_TRUE(Status().StartsWith("Error: ")) << Status();
  EXPECT_FALSE(view.autoRender);
  EXPECT_TRUE(render.IsAutoRenderOffByWarning());

  // Auto Render's own renders never ask.
  render.SetChanged(true);
  view.autoRender = true;
  render.AutoRender();
  EXPECT_EQ(view.asked.size(), 2u);
}

// Pinned, every render renders the pinned module whatever is selected; the
// caption names the module shown, and the tree marks it.
TEST_F(RenderControllerTest, APinnedModuleIsRenderedWhateverIsSelected)
{
  SetSize("Project Default 16x16");
  SetOnlyModule("Const", {"ConstValue=0.5"});
  const TreeItem first = Tree().GetFirstChild(Modules());
  const TreeItem second = Tree().AppendItem(Modules(), "Const");
  Tree().SetBold(second);
  Tree().AppendItem(second, "ConstValue=-0.5");

  // Nothing selected: no pin, and a line that says so.
  render.PinPreview();
  EXPECT_FALSE(render.GetPinnedModule().IsOk());
  EXPECT_EQ(Status(), "Select a module to pin the preview to.");

  Tree().SelectItem(first);
  render.PinPreview();
  EXPECT_EQ(render.GetPinnedModule(), first);
  EXPECT_TRUE(render.HasChanges()) << "the preview follows the pin";
  Tree().SelectItem(second);
  Render();
  ASSERT_EQ(Status(), kDone);
  EXPECT_EQ(render.GetShownModule(), first);
  EXPECT_EQ(view.caption, "0 Const, pinned");
  // The selection stays where the user put it.
  EXPECT_EQ(Tree().GetSelection(), second);

  render.UnpinPreview();
  EXPECT_FALSE(render.GetPinnedModule().IsOk());
  Render();
  EXPECT_EQ(render.GetShownModule(), second);
  EXPECT_EQ(view.caption, "1 Const");
  // The pin's mark, the shown module's, then the old shown module cleared.
  ASSERT_FALSE(view.marks.empty());
  EXPECT_EQ(view.marks.back().first, second);
  EXPECT_EQ(view.marks.back().second, RenderControllerView::ModuleMark::Shown);

  // A deleted module is forgotten.
  render.ModuleDeleted(second);
  EXPECT_FALSE(render.GetShownModule().IsOk());
}

// The 3D view's map of each picture: made with the picture while a 3D view
// is open, else kept as the render's map and made when asked for.
namespace
{

// A controller over a project in memory, rendering the project labelled so
// on the surface.
struct TerrainRender
{
  explicit TerrainRender(const char* label, RenderSurface surface = RenderSurface::Plane, bool open = true)
  {
    view.memory.tree.SetLabel(view.memory.tree.GetRoot(), label);
    view.memory.surface = surface;
    view.terrainWanted = open;
  }
  wxString Status() const { return view.memory.status.GetStatusText(); }

  MemoryControllerView view;
  RenderController render{view, false};
};

// The grid and picture of two terrain maps agree.
void ExpectSameTerrain(const TerrainMap& made, const TerrainMap& expected)
{
  EXPECT_EQ(made.surface, expected.surface);
  EXPECT_EQ(made.columns.vertices, expected.columns.vertices);
  EXPECT_EQ(made.rows.vertices, expected.rows.vertices);
  EXPECT_EQ(made.area.lower1, expected.area.lower1);
  EXPECT_EQ(made.area.upper2, expected.area.upper2);
  EXPECT_EQ(made.heights, expected.heights);
  EXPECT_EQ(made.colours, expected.colours);
  EXPECT_EQ(made.low, expected.low);
  EXPECT_EQ(made.high, expected.high);
}

} // namespace

TEST(RenderControllerTerrain, APictureRenderKeepsItsTerrainAndAFailedOneLeavesIt)
{
  TerrainRender t("Project T 24x16");
  MemoryTree& tree = t.view.memory.tree;
  t.render.RenderSelectedNode(RenderMode::Texture);
  ASSERT_EQ(t.Status(), "Done.");
  ASSERT_NE(t.render.GetLastTerrain(), nullptr);
  const std::shared_ptr<const TerrainMap> first = t.render.GetLastTerrain();
  EXPECT_EQ(first->columns.vertices, 24);
  EXPECT_EQ(first->rows.vertices, 16);
  for (int y = 0; y < 16; y += 5) {
    for (int x = 0; x < 24; x += 7) {
      const MemoryRenderView::Pixel pixel = t.view.memory.GetPixel(x, y);
      const std::size_t at = (static_cast<std::size_t>(y) * 24 + x) * 4;
      EXPECT_EQ(first->colours[at], pixel.red);
      EXPECT_EQ(first->colours[at + 1], pixel.green);
      EXPECT_EQ(first->colours[at + 2], pixel.blue);
      EXPECT_EQ(first->colours[at + 3], pixel.alpha);
    }
  }

  // A render stopped by an unusable module keeps the terrain there was.
  const TreeItem module = tree.GetChild(tree.GetChild(tree.GetRoot(), 0), 0);
  tree.SetLabel(module, "NoSuchModule");
  t.render.RenderSelectedNode(RenderMode::Texture);
  ASSERT_NE(t.Status(), "Done.");
  EXPECT_EQ(t.render.GetLastTerrain(), first);

  // A sphere render: twice as wide, the longitudes closed.
  tree.SetLabel(module, "Perlin");
  t.view.memory.surface = RenderSurface::Sphere;
  tree.SetLabel(tree.GetRoot(), "Project T 16x16");
  t.render.RenderSelectedNode(RenderMode::Grayscale);
  ASSERT_EQ(t.Status(), "Done.");
  ASSERT_NE(t.render.GetLastTerrain(), first);
  EXPECT_EQ(t.render.GetLastTerrain()->surface, RenderSurface::Sphere);
  EXPECT_EQ(t.render.GetLastTerrain()->columns.vertices, 33);
  EXPECT_EQ(t.render.GetLastTerrain()->rows.vertices, 16);
}

TEST(RenderControllerTerrain, WithNo3DViewThePictureKeepsItsMapAndTheTerrainIsMadeWhenAskedFor)
{
  struct Case
  {
    RenderSurface surface;
    const char* label;
    RenderMode mode;
  };
  const Case cases[] = {
    {RenderSurface::Plane, "Project T 24x16", RenderMode::Texture},
    {RenderSurface::Sphere, "Project T 16x8", RenderMode::Grayscale},
    {RenderSurface::Cylinder, "Project T 20x12", RenderMode::Normals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The terrain of the same render with a 3D view open.
    TerrainRender open(c.label, c.surface);
    open.render.RenderSelectedNode(c.mode);
    ASSERT_EQ(open.Status(), "Done.");
    ASSERT_NE(open.render.GetLastTerrain(), nullptr);
    EXPECT_FALSE(open.render.KeepsMapForTerrain());

    TerrainRender closed(c.label, c.surface, false);
    closed.render.RenderSelectedNode(c.mode);
    ASSERT_EQ(closed.Status(), "Done.");
    EXPECT_EQ(closed.render.GetLastTerrain(), nullptr);
    ASSERT_TRUE(closed.render.KeepsMapForTerrain());

    const std::shared_ptr<const TerrainMap> made = closed.render.TerrainOfLastPicture();
    ASSERT_NE(made, nullptr);
    ExpectSameTerrain(*made, *open.render.GetLastTerrain());
    // Made once; the map goes.
    EXPECT_FALSE(closed.render.KeepsMapForTerrain());
    EXPECT_EQ(closed.render.TerrainOfLastPicture(), made);
  }
}

TEST(RenderControllerTerrain, AnExportKeepsThePicturesTerrainAndANewPictureDropsTheKeptMap)
{
  TerrainRender open("Project T 24x16");
  open.render.RenderSelectedNode(RenderMode::Texture);
  ASSERT_NE(open.render.GetLastTerrain(), nullptr);

  TerrainRender t("Project T 24x16", RenderSurface::Plane, false);
  MemoryTree& tree = t.view.memory.tree;
  t.render.RenderSelectedNode(RenderMode::Texture);
  ASSERT_TRUE(t.render.KeepsMapForTerrain());

  // An export of another size leaves the picture shown, and its terrain
  // is made before the export's map takes the memory.
  const std::string file = ::testing::TempDir() + "texmill_controller_terrain_export.raw";
  t.render.SetOutputFile(RenderMode::Raw, wxString::FromUTF8(file.c_str()));
  tree.SetLabel(tree.GetRoot(), "Project T 8x8");
  t.render.RenderSelectedNode(RenderMode::Raw);
  std::remove(file.c_str());
  ASSERT_TRUE(t.Status().StartsWith("Done.")) << t.Status();
  EXPECT_FALSE(t.render.KeepsMapForTerrain());
  ASSERT_NE(t.render.GetLastTerrain(), nullptr);
  ExpectSameTerrain(*t.render.GetLastTerrain(), *open.render.GetLastTerrain());

  // A new picture replaces it all, and keeps its own map: the 8 x 8 one.
  t.render.RenderSelectedNode(RenderMode::Texture);
  ASSERT_EQ(t.Status(), "Done.");
  EXPECT_EQ(t.render.GetLastTerrain(), nullptr);
  ASSERT_TRUE(t.render.KeepsMapForTerrain());
  ASSERT_NE(t.render.TerrainOfLastPicture(), nullptr);
  EXPECT_EQ(t.render.GetLastTerrain()->columns.vertices, 8);
}
