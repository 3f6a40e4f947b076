/*
 * Runs RenderSelectedNode against a view held in memory and checks what a user would be left with:
 * the status line, the picture, the labels and marks in the project tree, and exported files. A
 * test edits the tree, the colours or the render state, starts a render through the fixture, and
 * then reads the view and the state back. Both live as long as the test, so a later render in the
 * same test sees what an earlier one left behind. Tests of what happens during a render hand the
 * view a progress object whose yield runs a function of their own. The last tests also go through
 * AddModule and DeleteSelectedModule, to see that the edited project still renders the same
 * picture.
 */
#include "render/render_job.h"

#include "project/catalogue.h"
#include "project/default_project.h"
#include "render/colour_list.h"
#include "render/preview.h"
#include "tests/support/memory_render_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace texmill;

namespace
{

// The whole status line of a render with nothing to remark; notes are appended to it after a
// space, so comparing for equality also proves that there were none.
const wxString kDone = "Done.";

// Small pictures keep the renders quick; the size rules have their own tests.
class RenderJobTest : public ::testing::Test
{
public:
  // The sections are looked up by position at each call rather than stored, because the failure
  // test deletes the whole tree and fills it again.
  TreeItem Root() { return view.tree.GetRoot(); }
  TreeItem Modules() { return view.tree.GetChild(Root(), 0); }
  TreeItem Renderer() { return view.tree.GetChild(Root(), 1); }

  // The root's label carries both the project's name and its size: "Project Grey 48x40" asks for a
  // picture 48 wide and 40 high.
  void SetSize(const char* label) { view.tree.SetLabel(Root(), label); }

  /// Replaces the project's modules by one module with these parameters.
  void SetOnlyModule(const wxString& type, std::initializer_list<const char*> params)
  {
    // The first child is fetched anew each time round, since the item just deleted can no longer
    // be used to find the next one.
    while (view.tree.GetFirstChild(Modules()).IsOk()) {
      view.tree.Delete(view.tree.GetFirstChild(Modules()));
    }
    TreeItem module = view.tree.AppendItem(Modules(), type);
    view.tree.SetBold(module);
    for (const char* p : params) {
      view.tree.AppendItem(module, p);
    }
  }

  // The position is that of the default project's Renderer section: 0 azimuth, 1 brightness, 2
  // colour, 3 contrast, 4 elevation, 5 intensity, then the planar (6), spherical (7) and
  // cylindrical (8) bounds. The whole label is replaced, so the caller passes the parameter's name
  // along with its value.
  void SetRendererChild(std::size_t n, const char* label)
  {
    view.tree.SetLabel(view.tree.GetChild(Renderer(), n), label);
  }

  void Render(texmill::RenderMode mode = texmill::RenderMode::Texture) { RenderSelectedNode(mode, state, view); }

  /// The render ended and left the window usable.
  void ExpectIdle()
  {
    // The state's flag turns further renders away and the view's flag is what the window shows; a
    // render that ends early or throws has to clear both.
    EXPECT_FALSE(state.rendering);
    EXPECT_FALSE(view.shownRunning);
  }

  // GoogleTest builds a new fixture for each test, so a test starts from the default project
  // whatever the one before it did.
  MemoryRenderView view;
  RenderState state;
};

/// A Progress that runs a function at every yield, as the event loop would
/// run a handler.
class HandlerProgress : public noise::utils::Progress
{
public:
  explicit HandlerProgress(std::function<void()> handler) : m_handler(std::move(handler)) {}
  void SetValue(int) override {}
  void SetRange(int) override {}
  void Yield() override
  {
    // Counted before the handler runs, so a handler that throws is counted too.
    ++yields;
    m_handler();
  }
  int yields = 0;

private:
  std::function<void()> m_handler;
};

// The process number keeps test programs running at the same time from writing to each other's
// files.
std::string TempPath(const char* name)
{
  return (::testing::TempDir() + name + std::to_string(::getpid()));
}

long FileSize(const std::string& path)
{
  struct stat st;
  // A missing file gives -1, which fails both an exact size check and a check for more than 0
  // bytes.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

} // namespace

TEST_F(RenderJobTest, DefaultProjectRendersAnOpaqueTextureAndEndsDone)
{
  // Set beforehand so that the render is seen to clear it.
  state.changed = true;
  Render();
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  ExpectIdle();
  EXPECT_FALSE(state.changed);
  EXPECT_EQ(view.imageWidth, 512);
  EXPECT_EQ(view.imageHeight, 512);
  EXPECT_EQ(view.refreshCount, 1);
  EXPECT_EQ(state.projectName, "Default");
  ASSERT_EQ(state.moduleNames.GetCount(), 1u);
  EXPECT_EQ(state.moduleNames[0], "Perlin");

  // The whole history is compared, so an extra line, such as a reader's complaint about a default
  // value, fails the test as well.
  const std::vector<wxString> expectedLines = {"Building Planar Map ...", "Rendering Vedodir...", kDone};
  EXPECT_EQ(view.status.GetHistory(), expectedLines);

  bool opaque = true;
  bool varied = false;
  // One pixel whose red differs from the first pixel's is enough to show that the picture is not a
  // single flat colour.
  const MemoryRenderView::Pixel first = view.GetPixel(0, 0);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      const MemoryRenderView::Pixel p = view.GetPixel(x, y);
      opaque = opaque && p.alpha == 255;
      varied = varied || p.red != first.red;
    }
  }
  EXPECT_TRUE(opaque);
  EXPECT_TRUE(varied);
}

TEST_F(RenderJobTest, GrayscaleIsTheIntegerMeanOfTheTexture)
{
  SetSize("Project Grey 48x40");
  Render(texmill::RenderMode::Texture);
  ASSERT_EQ(view.status.GetStatusText(), kDone);
  // A copy, because the second render replaces the view's pixels.
  const std::vector<unsigned char> colour = view.rgb;
  Render(texmill::RenderMode::Grayscale);
  ASSERT_EQ(view.status.GetStatusText(), kDone);
  ASSERT_EQ(view.rgb.size(), colour.size());
  for (std::size_t i = 0; i < colour.size(); i += 3) {
    // The sum is taken in int, so it cannot overflow a byte, and the division cuts off: 10, 20 and
    // 31 add up to 61 and give 20. White stays white, as 765 / 3 is 255.
    const unsigned char mean = static_cast<unsigned char>((colour[i] + colour[i + 1] + colour[i + 2]) / 3);
    ASSERT_EQ(view.rgb[i], mean) << i / 3;
    ASSERT_EQ(view.rgb[i + 1], mean) << i / 3;
    ASSERT_EQ(view.rgb[i + 2], mean) << i / 3;
  }
}

// Equal heights have no slope, so the normal is (0, 0, 1) throughout. Taking a component from the
// range -1 to 1 to a byte gives (0 + 1) * 127.5 = 127.5, cut to 127, for x and y, and 255 for z.
// Seamless or not makes no difference, since the opposite edges have the same height too.
TEST_F(RenderJobTest, NormalMapOfAFlatModuleIsStraightUp)
{
  SetSize("Project Flat 16x8");
  SetOnlyModule("Const", {"ConstValue=0.5"});
  for (bool seamless : {false, true}) {
    view.seamless = seamless;
    Render(texmill::RenderMode::Normals);
    ASSERT_EQ(view.status.GetStatusText(), kDone);
    // The last line is "Done.", so the one before it names the kind of render. With fewer than two
    // lines the unsigned index wraps round and at() throws instead of reading outside the history.
    EXPECT_EQ(view.status.GetHistory().at(view.status.GetHistory().size() - 2), "Rendering Normal Map...");
    ASSERT_EQ(view.imageWidth, 16);
    ASSERT_EQ(view.imageHeight, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        const MemoryRenderView::Pixel p = view.GetPixel(x, y);
        ASSERT_EQ(p.red, 127);
        ASSERT_EQ(p.green, 127);
        ASSERT_EQ(p.blue, 255);
        ASSERT_EQ(p.alpha, 255);
      }
    }
  }
}

TEST_F(RenderJobTest, SphereDoublesTheWidthUntilTheLabelIsReadAgain)
{
  SetOnlyModule("Const", {"ConstValue=0.0"});
  view.surface = texmill::RenderSurface::Sphere;
  Render();
  ASSERT_EQ(view.status.GetStatusText(), kDone);
  EXPECT_EQ(view.imageWidth, 1024);
  EXPECT_EQ(view.imageHeight, 512);
  // The doubled width is also what the state keeps, which is why the refused label below still
  // gives 1024.
  EXPECT_EQ(state.width, 1024u);
  EXPECT_EQ(view.status.GetHistory().front(), "Building Spherical Map ...");

  // The next render reads the label again: same size, not doubled twice.
  Render();
  EXPECT_EQ(view.imageWidth, 1024);
  // A refused label keeps the stored, doubled width.
  SetSize("Project Broken");
  // A plane does not double the width, so 1024 can only come from the stored size and not from the
  // 512 in the label that was put back.
  view.surface = texmill::RenderSurface::Plane;
  Render();
  EXPECT_EQ(view.imageWidth, 1024);
  EXPECT_EQ(view.tree.GetLabel(Root()), "Project Default 512x512");
}

// The first render of a session is expected at the conservative speed; a
// timed render's speed is the estimate from then on.
TEST_F(RenderJobTest, TheEstimateLearnsFromTheRendersDone)
{
  // Each reading of the clock is a second on: the render took one.
  double now = 100.0;
  state.timeEstimate = texmill::RenderTimeEstimate(texmill::kFirstCellsPerSecond, [&] { return now += 1.0; });
  SetOnlyModule("Const", {"ConstValue=0.0"});
  SetSize("Project Default 512x512");
  Render();
  ASSERT_EQ(view.status.GetStatusText(), kDone);
  // 512 * 512 cells, or 262144, in the one second between the two clock readings.
  EXPECT_DOUBLE_EQ(state.timeEstimate.GetCellsPerSecond(), 512.0 * 512.0);

  // A sphere's map is twice as wide: 2 s expected at that speed.
  EXPECT_EQ(texmill::MapCells(512, 512, texmill::RenderSurface::Sphere), 2u * 512 * 512);
  // A render that stops teaches nothing.
  SetSize("Project Default 4096x4096");
  // One kilobyte is far below what 4096x4096 cells need, so the render is refused and no time is
  // learnt.
  view.availableMemory = 1024;
  Render();
  ASSERT_TRUE(view.status.GetStatusText().StartsWith("Error: ")) << view.status.GetStatusText();
  EXPECT_DOUBLE_EQ(state.timeEstimate.GetCellsPerSecond(), 512.0 * 512.0);
}

// A render that would not fit in the memory left is refused before it
// allocates anything, with the size and the memory it needs.
TEST_F(RenderJobTest, RenderThatDoesNotFitInMemoryIsRefused)
{
  SetSize("Project Default 1024x512");
  SetOnlyModule("Const", {"ConstValue=0.0"});
  // The picture has 1024 * 512 = 524288 cells. A texture or normal map needs 12 bytes for each, 6
  // MB in all, and a raw export only the 4 bytes of the height, 2 MB; both are over this limit of
  // 1 MB.
  view.availableMemory = 1024 * 1024;
  const struct
  {
    texmill::RenderMode mode;
    const char* line;
  } cases[] = {
      {texmill::RenderMode::Texture, "Error: An image of 1024x512 pixels needs about 6.0 MB of memory, but only 1.0 MB is available. "
                  "Render stopped."},
      {texmill::RenderMode::Normals, "Error: An image of 1024x512 pixels needs about 6.0 MB of memory, but only 1.0 MB is available. "
                  "Render stopped."},
      {texmill::RenderMode::Raw, "Error: An image of 1024x512 pixels needs about 2.0 MB of memory, but only 1.0 MB is available. "
              "Render stopped."},
  };
  for (const auto& c : cases) {
    state.rawFileName = "/dev/null";
    // Set again for each mode, because the refused render before it cleared the flag.
    state.changed = true;
    Render(c.mode);
    EXPECT_EQ(view.status.GetStatusText(), c.line) << c.mode;
    EXPECT_EQ(view.imageWidth, 0) << c.mode;
    EXPECT_FALSE(state.changed) << c.mode;
    ExpectIdle();
  }

  // Enough memory: the same render goes through.
  view.availableMemory = 6 * 1024 * 1024;
  Render();
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  // The spare figure is 6 MB less 8 * 524288 bytes, which is 4 MB.
  EXPECT_EQ(view.imageWidth, 1024);
  // A preview made beside the picture gets what its colour image and
  // picture (8 bytes a cell) leave: the window makes a larger one afterwards.
  EXPECT_EQ(view.previewSpare, std::uint64_t{2} * 1024 * 1024);

  EXPECT_EQ(RenderMemoryNeeded(true, 1, 1), 48u); // rows padded to 4 cells
  // Without colours a cell takes 4 bytes, and a row of 5 is padded to 8: 8 * 2 * 4 = 64.
  EXPECT_EQ(RenderMemoryNeeded(false, 5, 2), 64u);
  // The largest picture allowed needs more than 12 GB, which does not fit in 32 bits; the product
  // therefore starts from a 64-bit number, and the function has to return one.
  EXPECT_EQ(RenderMemoryNeeded(true, 32767, 32767), std::uint64_t{12} * 32768u * 32767u);
  // The machine's own figure is there on Linux.
  EXPECT_GT(MachineAvailableMemory(), 0u);
}

TEST_F(RenderJobTest, BrokenProjectLabelIsResetAndSizeKept)
{
  // A first render stores 24x16, so that the size kept later can be told from the 512x512 written
  // into the reset label.
  SetSize("Project Small 24x16");
  Render();
  ASSERT_EQ(view.imageWidth, 24);
  SetSize("Project Broken");
  Render();
  EXPECT_EQ(view.tree.GetLabel(Root()), "Project Default 512x512");
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  EXPECT_EQ(view.imageWidth, 24);
  EXPECT_EQ(view.imageHeight, 16);
}

// One label changed in the bounds of one surface, and the status line expected. The surface
// numbers are 0 plane, 1 cylinder and 2 sphere, while their sections stand at 6, 8 and 7, so the
// two columns do not run in step.
struct BoundsCase
{
  int surface;
  std::size_t section; // child of Renderer
  std::size_t child;   // child of the surface section
  const char* label;
  const char* done;
};

TEST_F(RenderJobTest, IncoherentBoundsUseDefaultsWithANote)
{
  // The values nan and inf can be read as numbers, so they end in the note about incoherent bounds
  // and not in the one about an ignored value. The row with 3.0 is the counter-check: a changed
  // bound that still makes sense gives no note.
  const BoundsCase cases[] = {
      {0, 6, 1, "LowerXBound=1.0", "Done. Incoherent planar bounds. Defaults used."},
      {0, 6, 4, "UpperZBound=-2.0", "Done. Incoherent planar bounds. Defaults used."},
      {0, 6, 2, "UpperXBound=nan", "Done. Incoherent planar bounds. Defaults used."},
      {0, 6, 2, "UpperXBound=3.0", "Done."},
      {1, 8, 0, "LowerAngleBound=180.0", "Done. Incoherent cylindrical bounds. Defaults used."},
      {1, 8, 3, "UpperHeightBound=-10.0", "Done. Incoherent cylindrical bounds. Defaults used."},
      {2, 7, 0, "SouthLatBound=90.0", "Done. Incoherent spherical bounds. Defaults used."},
      {2, 7, 3, "EastLonBound=inf", "Done. Incoherent spherical bounds. Defaults used."},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row gets its own view and state instead of the fixture's, so a bad bound cannot carry
    // over into the next row.
    MemoryRenderView fresh;
    RenderState freshState;
    fresh.tree.SetLabel(fresh.tree.GetRoot(), "Project Bounds 8x8");
    fresh.surface = static_cast<texmill::RenderSurface>(c.surface);
    TreeItem section = fresh.tree.GetChild(fresh.tree.GetChild(fresh.tree.GetRoot(), 1), c.section);
    fresh.tree.SetLabel(fresh.tree.GetChild(section, c.child), c.label);
    RenderSelectedNode(texmill::RenderMode::Texture, freshState, fresh);
    EXPECT_EQ(fresh.status.GetStatusText(), c.done);
  }
}

// One entry is too few, so the list is replaced by the two defaults and the render goes on. This
// differs from two entries at the same position, which pass the count but stop a texture render
// with an error, as the failure table shows.
TEST_F(RenderJobTest, ShortColourListIsResetWithANote)
{
  SetSize("Project Colours 8x8");
  view.colours.Clear();
  view.colours.Append("0.0=rgba(1,2,3,255)");
  Render();
  EXPECT_EQ(view.status.GetStatusText(), "Done. Please set at least 2 render colors. Render colors reset to default.");
  ASSERT_EQ(view.colours.GetCount(), 2u);
  EXPECT_EQ(view.colours.GetString(0), "-1.0=rgba(255,255,255,255)");
  EXPECT_EQ(view.colours.GetString(1), "1.0=rgba(0,0,0,255)");
}

TEST_F(RenderJobTest, SeamlessStateIsWrittenIntoThePlanarSection)
{
  SetSize("Project Tile 8x8");
  TreeItem flag = view.tree.GetFirstChild(view.tree.GetChild(Renderer(), 6));
  // A text that is neither true nor false shows that the label is overwritten from the view's
  // setting and has no say in it.
  view.tree.SetLabel(flag, "EnableSeamless=whatever");
  view.seamless = true;
  Render();
  EXPECT_EQ(view.tree.GetLabel(flag), "EnableSeamless=true");
  // The second render checks the other direction, so a flag that is only ever switched on would
  // fail.
  view.seamless = false;
  Render();
  EXPECT_EQ(view.tree.GetLabel(flag), "EnableSeamless=false");
}

TEST_F(RenderJobTest, RenderStartedDuringAYieldIsTurnedAway)
{
  // Large enough that the map takes longer than the runner's first
  // interval, so that the loop gets its turns.
  SetSize("Project Busy 400x400");
  int nestedWhileBusy = 0;
  // Runs inside the outer render. The nested call has to return without a status line, a changed
  // label or a cleared flag; if it cleared the flags on its way out, the window would look idle
  // while the first render was still working.
  HandlerProgress progress([&] {
    EXPECT_TRUE(state.rendering);
    EXPECT_TRUE(view.shownRunning);
    const std::size_t lines = view.status.GetHistory().size();
    const wxString label = view.tree.GetLabel(Root());
    RenderSelectedNode(texmill::RenderMode::Texture, state, view);
    EXPECT_EQ(view.status.GetHistory().size(), lines);
    EXPECT_EQ(view.tree.GetLabel(Root()), label);
    EXPECT_TRUE(state.rendering);
    EXPECT_TRUE(view.shownRunning);
    ++nestedWhileBusy;
  });
  view.progress = &progress;
  Render();
  // Without at least one yield the handler's checks would never have run and the test would pass
  // without testing anything.
  EXPECT_GT(progress.yields, 0);
  EXPECT_EQ(nestedWhileBusy, progress.yields);
  // One refresh for two or more calls: a render that is turned away shows no picture.
  EXPECT_EQ(view.refreshCount, 1);
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  ExpectIdle();
}

// Three ends that come before any picture. They differ in the changed flag: an empty project
// leaves it set, while a first module that needs a source and a module with a bad value both clear
// it.
TEST_F(RenderJobTest, EarlyEndsRestoreTheButtonAndKeepTheTree)
{
  // Empty Modules section: says so, changed flag untouched.
  while (view.tree.GetFirstChild(Modules()).IsOk()) {
    view.tree.Delete(view.tree.GetFirstChild(Modules()));
  }
  view.status.SetStatusText("before");
  state.changed = true;
  Render();
  EXPECT_EQ(view.status.GetStatusText(), "Nothing to render: the project has no modules.");
  EXPECT_TRUE(state.changed);
  ExpectIdle();

  // First module not a generator: it stays, marked and selected; another
  // try would only say the same.
  SetOnlyModule("Abs", {"SourceModule=0 Perlin"});
  // Kept to compare the item itself afterwards; a module deleted and added again under the same
  // label would not pass.
  const TreeItem abs = view.tree.GetFirstChild(Modules());
  state.changed = true;
  Render();
  EXPECT_EQ(view.status.GetStatusText(), "Error: Please add a generator module first.");
  EXPECT_FALSE(state.changed);
  EXPECT_EQ(view.tree.GetFirstChild(Modules()), abs);
  EXPECT_EQ(view.tree.GetLabel(view.tree.GetFirstChild(abs)), "SourceModule=0 Perlin");
  EXPECT_TRUE(view.tree.IsRed(abs));
  EXPECT_EQ(view.tree.GetSelection(), abs);
  ExpectIdle();

  // A failed module clears it and stays too.
  SetOnlyModule("Const", {"ConstValue=abc"});
  state.changed = true;
  Render();
  EXPECT_EQ(view.status.GetStatusText(), "Error: Bad module parameter. Failed to parse double value from \"abc\". "
                                         "Render stopped.");
  EXPECT_FALSE(state.changed);
  EXPECT_EQ(view.tree.GetLabel(view.tree.GetFirstChild(Modules())), "Const");
  // Covers the three renders above, since the count was never reset.
  EXPECT_EQ(view.refreshCount, 0);
  ExpectIdle();
}

TEST_F(RenderJobTest, ATypoStopsTheRenderAndDeletesNothing)
{
  // Perlin, a Curve on it and a ScaleBias on the Curve, as a user builds them.
  SetSize("Project Typo 8x8");
  const TreeItem perlin = view.tree.GetFirstChild(Modules());
  const TreeItem curve = view.tree.AppendItem(Modules(), "Curve");
  view.tree.AppendItem(curve, "SourceModule=0 Perlin");
  view.tree.AppendItem(curve, "ControlPoints=-1.0,-1.0,-0.5,-0.5,0.5,0.5,1.0,1.0");
  const TreeItem scaleBias = view.tree.AppendItem(Modules(), "ScaleBias");
  view.tree.AppendItem(scaleBias, "SourceModule=1 Curve");
  view.tree.AppendItem(scaleBias, "Bias=0.0");
  view.tree.AppendItem(scaleBias, "Scale=1.0");
  view.tree.SelectItem(scaleBias);
  // Counted once before the first typo; the failed renders must neither drop nor add an item.
  const std::size_t items = view.tree.GetCount();

  // The parameter is given by its position under the module. For a bad value the parameter's item
  // is at fault, for a source that cannot be found the module's own item is, and the flag at the
  // end tells the two apart.
  struct Case
  {
    TreeItem module;
    std::size_t child;
    const char* typo;
    const char* line;
    bool moduleAtFault; // the module item rather than the parameter item
  } cases[] = {
      {perlin, 0, "Frequency=abc",
       "Error: Bad module parameter. Failed to parse double value from \"abc\". Render stopped.", false},
      {perlin, 2, "OctaveCount=99",
       "Error: Bad module parameter. Value parsed from \"99\" is out of bounds. Render stopped.", false},
      {curve, 1, "ControlPoints=-1.0,-1.0,0.0,0.0,1.0,1.0",
       "Error: Bad module parameter. The curve requires at least 4 control points (8 values). Render stopped.", false},
      {scaleBias, 0, "SourceModule=0 Curve",
       "Error: Bad source module setting. Could not locate correct source module for \"0 Curve\". Render stopped.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typo);
    const TreeItem item = view.tree.GetChild(c.module, c.child);
    const wxString good = view.tree.GetLabel(item);
    view.tree.SetLabel(item, c.typo);
    // The last module of the chain is selected, so that its sources are built too and a typo
    // further up is met. In the rows where Perlin or Curve is wrong, the selection then has to
    // move to the fault.
    view.tree.SelectItem(scaleBias);
    state.changed = true;
    Render();
    EXPECT_EQ(view.status.GetStatusText(), c.line);
    EXPECT_FALSE(state.changed);
    ExpectIdle();
    // Every module and parameter is still there, the typo included.
    EXPECT_EQ(view.tree.GetCount(), items);
    EXPECT_EQ(view.tree.GetChild(Modules(), 0), perlin);
    EXPECT_EQ(view.tree.GetChild(Modules(), 1), curve);
    EXPECT_EQ(view.tree.GetChild(Modules(), 2), scaleBias);
    EXPECT_EQ(view.tree.GetLabel(item), c.typo);
    // The item at fault is selected and red, nothing else.
    const TreeItem fault = c.moduleAtFault ? c.module : item;
    EXPECT_EQ(view.tree.GetSelection(), fault);
    EXPECT_TRUE(view.tree.IsRed(fault));
    EXPECT_TRUE(view.tree.IsExpanded(view.tree.GetParent(fault)));
    // Checks the other item of the pair: the module when its parameter is at fault, the parameter
    // when the module is.
    EXPECT_EQ(c.moduleAtFault ? view.tree.IsRed(item) : view.tree.IsRed(c.module), false);

    // Mended, the next render goes through and the mark is gone.
    view.tree.SetLabel(item, good);
    // The failed render left the fault selected. Without this only the modules up to that one
    // would be rendered, and the count of three names below would not hold.
    view.tree.SelectItem(scaleBias);
    Render();
    EXPECT_EQ(view.status.GetStatusText(), kDone);
    EXPECT_FALSE(view.tree.IsRed(fault));
    EXPECT_EQ(state.moduleNames.GetCount(), 3u);
  }
}

TEST_F(RenderJobTest, ASelectedParameterRendersItsModule)
{
  SetSize("Project Pick 16x16");
  const TreeItem perlin = view.tree.GetFirstChild(Modules());
  const TreeItem invert = view.tree.AppendItem(Modules(), "Invert");
  view.tree.AppendItem(invert, "SourceModule=0 Perlin");
  const TreeItem scaleBias = view.tree.AppendItem(Modules(), "ScaleBias");
  view.tree.AppendItem(scaleBias, "SourceModule=1 Invert");
  view.tree.AppendItem(scaleBias, "Bias=0.5");
  view.tree.AppendItem(scaleBias, "Scale=0.25");

  // Returns a copy of the pixels, so that the next render cannot change a picture already taken.
  auto picture = [this](TreeItem selected) {
    view.tree.SelectItem(selected);
    Render();
    EXPECT_EQ(view.status.GetStatusText(), kDone);
    return view.rgb;
  };
  const std::vector<unsigned char> ofPerlin = picture(perlin);
  const std::vector<unsigned char> ofInvert = picture(invert);
  const std::vector<unsigned char> ofScaleBias = picture(scaleBias);
  // The pictures have to differ from Perlin's first; if they were equal, the comparisons below
  // could not tell which module was rendered.
  ASSERT_NE(ofPerlin, ofInvert);
  ASSERT_NE(ofPerlin, ofScaleBias);
  EXPECT_EQ(picture(view.tree.GetChild(perlin, 5)), ofPerlin); // Seed=0
  // Perlin has no source, so it is the only module built although two more stand below it.
  EXPECT_EQ(state.moduleNames.GetCount(), 1u);
  EXPECT_EQ(picture(view.tree.GetFirstChild(invert)), ofInvert);
  EXPECT_EQ(picture(view.tree.GetChild(scaleBias, 2)), ofScaleBias);
  // Not a module's parameter: the last module.
  EXPECT_EQ(picture(view.tree.GetChild(Renderer(), 0)), ofScaleBias);
}

TEST_F(RenderJobTest, AnEditDuringTheRenderKeepsTheChangedFlag)
{
  // Large enough that the map takes longer than the runner's first
  // interval, so that the loop gets its turns.
  SetSize("Project Busy 400x400");
  const TreeItem seed = view.tree.GetChild(view.tree.GetFirstChild(Modules()), 5);
  bool edited = false;
  HandlerProgress progress([&] {
    // Edits only once. The second render yields to the same handler, and a new edit there would
    // set the flag that this render is expected to clear.
    if (!edited) {
      // What the window's label editor does when an edit ends.
      view.tree.SetLabel(seed, "Seed=5");
      state.changed = true;
      edited = true;
    }
  });
  view.progress = &progress;
  Render();
  // Makes sure that the edit really happened while the render ran; otherwise the flag checks below
  // would say nothing about it.
  ASSERT_TRUE(edited);
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  EXPECT_TRUE(state.changed);

  // The next render shows the edit and clears the flag.
  const std::vector<unsigned char> before = view.rgb;
  // This picture differs because the first render did not take in the new seed, which is why the
  // flag had to stay set after it.
  Render();
  EXPECT_FALSE(state.changed);
  EXPECT_NE(view.rgb, before);

  // Also when the render then fails.
  edited = false;
  state.terrainFileName = "/nonexistent-texmill-dir/out.ter";
  Render(texmill::RenderMode::Terrain);
  ASSERT_TRUE(edited);
  EXPECT_TRUE(view.status.GetStatusText().StartsWith("Error: Could not write the terrain file"));
  EXPECT_TRUE(state.changed);
}

// The setup function gets the fixture, the view and the state, so one row can change a label, the
// colours, the surface or a file name. Only the start of the line is compared, which lets a row
// leave out the rest of a long message.
struct FailureCase
{
  const char* name;
  std::function<void(RenderJobTest&, MemoryRenderView&, RenderState&)> setUp;
  texmill::RenderMode mode;
  const char* lineStart; // the status line starts with this
};

TEST_F(RenderJobTest, FailuresEndWithAnErrorLineAndAUsableWindow)
{
  const std::string badDir = "/nonexistent-texmill-dir/out";
  // The limits these rows mark out: the contrast must be above 0 while the intensity may be 0,
  // light values must be finite, and a side must lie between 1 and 32767.
  const FailureCase cases[] = {
      {"contrast 0", [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(3, "LightContrast=0.0"); },
       texmill::RenderMode::Texture, "Error: Bad renderer parameter. The light contrast read from \"0.0\" must be greater than 0."},
      {"contrast unreadable",
       [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(3, "LightContrast=high"); },
       texmill::RenderMode::Texture, "Error: Bad renderer parameter. The light contrast read from \"high\""},
      {"intensity negative",
       [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(5, "LightIntensity=-1.0"); },
       texmill::RenderMode::Grayscale, "Error: Bad renderer parameter. The light intensity read from \"-1.0\" must not be negative."},
      {"elevation nan", [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(4, "LightElev=nan"); },
       texmill::RenderMode::Texture, "Error: Bad renderer parameter. The light elevation read from \"nan\" is not a finite number."},
      {"azimuth -inf", [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(0, "LightAzimuth=-inf"); },
       texmill::RenderMode::Texture, "Error: Bad renderer parameter. The light azimuth read from \"-inf\" is not a finite number."},
      {"brightness nan", [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(1, "LightBrightness=nan"); },
       texmill::RenderMode::Texture, "Error: Bad renderer parameter. The light brightness read from \"nan\" is not a finite number."},
      {"contrast inf", [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetRendererChild(3, "LightContrast=inf"); },
       texmill::RenderMode::Texture, "Error: Bad renderer parameter. The light contrast read from \"inf\" is not a finite number."},
      {"width 0", [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetSize("Project Zero 0x8"); }, texmill::RenderMode::Texture,
       "Error: An image of 0x8 pixels cannot be made"},
      {"height beyond 32767",
       [](RenderJobTest& t, MemoryRenderView&, RenderState&) { t.SetSize("Project Huge 8x40000"); },
       texmill::RenderMode::Raw, "Error: An image of 8x40000 pixels cannot be made"},
      {"doubled sphere width beyond 32767",
       [](RenderJobTest& t, MemoryRenderView& v, RenderState&) {
         // A width of 20000 is within the limit by itself; the sphere makes it 40000. The check
         // therefore has to come after the doubling.
         t.SetSize("Project Wide 20000x1");
         v.surface = texmill::RenderSurface::Sphere;
       },
       texmill::RenderMode::Texture, "Error: An image of 40000x1 pixels cannot be made"},
      {"one distinct colour position",
       [](RenderJobTest& t, MemoryRenderView& v, RenderState&) {
         // Two entries satisfy the minimum count, so the list is not reset, but both stand at 0.5
         // and leave no range to blend over.
         t.SetSize("Project Flat 8x8");
         v.colours.Clear();
         v.colours.Append("0.5=rgba(0,0,0,255)");
         v.colours.Append("0.5=rgba(9,9,9,255)");
       },
       texmill::RenderMode::Texture, "Error: The render colors need at least 2 different positions."},
      {"terrain file not writable",
       [badDir](RenderJobTest& t, MemoryRenderView&, RenderState& s) {
         t.SetSize("Project Export 8x8");
         s.terrainFileName = badDir + ".ter";
       },
       texmill::RenderMode::Terrain, "Error: Could not write the terrain file \"/nonexistent-texmill-dir/out.ter\"."},
      {"raw file not writable",
       [badDir](RenderJobTest& t, MemoryRenderView&, RenderState& s) {
         t.SetSize("Project Export 8x8");
         s.rawFileName = badDir + ".raw";
       },
       texmill::RenderMode::Raw, "Error: Could not write the raw heightfield file \"/nonexistent-texmill-dir/out.raw\"."},
      {"height map file not writable",
       [badDir](RenderJobTest& t, MemoryRenderView&, RenderState& s) {
         t.SetSize("Project Export 8x8");
         s.heightFileName = badDir + ".png";
       },
       texmill::RenderMode::HeightPng, "Error: Could not write the height map file \"/nonexistent-texmill-dir/out.png\"."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share the fixture, so the tree, the colours, the surface and the state are put back
    // before each one. This has to come before the setup function, whose changes it would
    // otherwise undo.
    view.tree.DeleteAllItems();
    FillDefaultProject(view.tree, false);
    ResetColourList(view.colours, false);
    view.surface = texmill::RenderSurface::Plane;
    state = RenderState();
    state.changed = true;
    view.refreshCount = 0;
    c.setUp(*this, view, state);
    ASSERT_NO_THROW(Render(c.mode));
    EXPECT_TRUE(view.status.GetStatusText().StartsWith(c.lineStart)) << view.status.GetStatusText();
    EXPECT_FALSE(state.changed);
    // A failed render must not announce a new picture.
    EXPECT_EQ(view.refreshCount, 0);
    ExpectIdle();
  }
}

TEST_F(RenderJobTest, ExceptionsDuringTheBuildAreReported)
{
  // Large enough that the map takes longer than the runner's first
  // interval, so that the loop gets its turns.
  SetSize("Project Memory 400x400");
  // The handler throws out of the yield, in the middle of the map's build. Running out of memory
  // has its own line, which names the size; the library's exception further down only has to give
  // some error line.
  HandlerProgress progress([] { throw std::bad_alloc(); });
  view.progress = &progress;
  ASSERT_NO_THROW(Render());
  EXPECT_EQ(view.status.GetStatusText(),
            "Error: Not enough memory to render an image of 400x400 pixels. Render stopped.");
  // More than a closing check: if the flag were still set, the second render would be turned away
  // and its handler would never run.
  ExpectIdle();

  HandlerProgress failing([] { throw noise::ExceptionInvalidParam(); });
  view.progress = &failing;
  ASSERT_NO_THROW(Render());
  EXPECT_TRUE(view.status.GetStatusText().StartsWith("Error: "));
  ExpectIdle();
}

// The same two entries stop a texture render in the failure table. A normal map takes nothing from
// the colour list, so it ends without even a note.
TEST_F(RenderJobTest, ColourProblemsDoNotStopHeightFieldAndNormalRenders)
{
  SetSize("Project Normals 8x8");
  view.colours.Clear();
  view.colours.Append("0.5=rgba(0,0,0,255)");
  view.colours.Append("0.5=rgba(9,9,9,255)");
  Render(texmill::RenderMode::Normals);
  EXPECT_EQ(view.status.GetStatusText(), kDone);
}

// A value that cannot be read is replaced and the render goes on; "Done."
// is followed by its line as a note, in the order they came.
TEST_F(RenderJobTest, IgnoredValuesAreNotedAfterDone)
{
  SetSize("Project Notes 8x8");
  // Values outside the modules are not called module parameters.
  const wxString azimuth =
      " Error: Bad renderer parameter. Failed to parse double value from \"abc\". Value ignored.";
  const wxString bound =
      " Error: Bad renderer parameter. Failed to parse double value from \"x1\". Value ignored.";
  const wxString position =
      " Error: Bad render color. Failed to parse double value from \"abc\". Value ignored.";
  view.tree.SetLabel(view.tree.GetChild(Renderer(), 0), "LightAzimuth=abc");
  Render();
  EXPECT_EQ(view.status.GetStatusText(), kDone + azimuth);

  view.tree.SetLabel(view.tree.GetChild(Renderer(), 0), "LightAzimuth=45.0");
  const TreeItem planar = view.tree.GetChild(Renderer(), 6);
  view.tree.SetLabel(view.tree.GetChild(planar, 1), "LowerXBound=x1");
  // Goes in between the two default colours; the unreadable entry is given a substitute position
  // and not dropped.
  view.colours.Insert("abc=rgba(0,0,0,255)", 1);
  Render();
  // The note on the colour comes before the one on the bound, although the bound's label was
  // changed first: the order is that in which the render reads them.
  EXPECT_EQ(view.status.GetStatusText(), kDone + position + bound);
  EXPECT_EQ(view.imageWidth, 8);

  // The ignored values keep their substitutes as before: the unreadable
  // position is 0, the bound 0 (still below the upper bound).
  view.colours.Clear();
  view.colours.Append("-1.0=rgba(255,255,255,255)");
  view.colours.Append("1.0=rgba(0,0,0,255)");
  view.tree.SetLabel(view.tree.GetChild(planar, 1), "LowerXBound=0.0");
  Render();
  // The picture with the bound written out as 0.0; an unreadable bound has to give the same
  // pixels.
  const std::vector<unsigned char> substituted = view.rgb;
  view.tree.SetLabel(view.tree.GetChild(planar, 1), "LowerXBound=x1");
  Render();
  EXPECT_EQ(view.rgb, substituted);
  EXPECT_EQ(view.status.GetStatusText(), kDone + bound);
  ExpectIdle();
}

// A byte count below 0 means that the size is not fixed and the file only has to hold something.
struct ExportCase
{
  texmill::RenderMode mode;
  int surface;
  long bytes;
};

TEST_F(RenderJobTest, ExportsWriteTheMapAndKeepTheCurrentImage)
{
  SetSize("Project Export 6x4");
  Render();
  ASSERT_EQ(view.imageWidth, 6);
  const std::vector<unsigned char> before = view.rgb;
  // Each height takes two bytes, so 6x4 gives 48, and the sphere's 12x4 gives 96. The terrain file
  // has 64 bytes on top, 112 in all.
  const ExportCase cases[] = {
      {texmill::RenderMode::Terrain, 0, 64 + 2 * 6 * 4},
      {texmill::RenderMode::Raw, 0, 2 * 6 * 4},
      {texmill::RenderMode::Raw, 2, 2 * 12 * 4}, // the sphere's doubled width
      {texmill::RenderMode::HeightR16, 0, 2 * 6 * 4},
      {texmill::RenderMode::HeightR16, 1, 2 * 6 * 4},
      {texmill::RenderMode::HeightR16, 2, 2 * 12 * 4},
      {texmill::RenderMode::HeightTiff, 2, -2}, // a TIFF: its size is its own business
      {texmill::RenderMode::HeightPng, 0, -2},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " on surface " << c.surface);
    const std::string path = TempPath(texmill::RenderModeName(c.mode));
    // Removed first, so that a file left by an earlier row or run cannot pass for this one's
    // output.
    std::remove(path.c_str());
    // All three names point to the same path, so the loop need not know which of them a mode
    // reads.
    state.terrainFileName = path;
    state.rawFileName = path;
    state.heightFileName = path;
    view.surface = static_cast<texmill::RenderSurface>(c.surface);
    const int refreshes = view.refreshCount;
    Render(c.mode);
    // The line says what the file holds.
    const wxString line = view.status.GetStatusText();
    EXPECT_TRUE(line.StartsWith("Done. Wrote ") || line.StartsWith("Done. Heights ")) << line;
    if (c.bytes >= 0) {
      EXPECT_EQ(FileSize(path), c.bytes);
    } else {
      EXPECT_GT(FileSize(path), 0);
    }
    EXPECT_EQ(view.rgb, before);
    // An export still refreshes the view once, although the pixels stay those of the texture
    // rendered at the start.
    EXPECT_EQ(view.refreshCount, refreshes + 1);
    std::remove(path.c_str());
  }
}

TEST(RenderJobCommaTest, DefaultCommaProjectRendersWithoutReadErrors)
{
  // The locale holds for the whole process and has to be installed on the machine; setlocale
  // returns null if it is not, and the test then fails here.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  MemoryRenderView view(true);
  RenderState state;
  state.decimalComma = true;
  view.tree.SetLabel(view.tree.GetRoot(), "Project Komma 8x8");
  // Emptied so that the render has to write the default colours itself, which shows whether it
  // writes them with a comma.
  view.colours.Clear();
  RenderSelectedNode(texmill::RenderMode::Texture, state, view);
  // The results are copied while the comma locale is in force and compared only after it is put
  // back, so no later test runs under it.
  const wxString last = view.status.GetStatusText();
  const std::vector<wxString> history = view.status.GetHistory();
  const wxString first = view.colours.GetString(0);
  std::setlocale(LC_NUMERIC, "C");

  EXPECT_EQ(last, "Done. Please set at least 2 render colors. Render colors reset to default.");
  // The two progress lines and the final one; a value with a comma that could not be read would
  // have added its own line.
  EXPECT_EQ(history.size(), 3u) << "no reader errors on the way";
  EXPECT_EQ(first, "-1,0=rgba(255,255,255,255)");
}

struct ZoomCase
{
  int width, height;
  float zoom;
  int shownWidth, shownHeight;
};

TEST(PreviewSizeTest, SidesTimesZoomTruncated)
{
  // Halves show the cut: 3 and 5 at 0.5 are 1.5 and 2.5 and become 1 and 2. A thin picture can
  // lose a side altogether, as 1 at 0.25 becomes 0, so callers have to expect an empty size.
  const ZoomCase cases[] = {
      {512, 512, 0.25f, 128, 128}, {512, 512, 2.0f, 1024, 1024}, {1024, 512, 0.5f, 512, 256},
      {0, 0, 2.0f, 0, 0},          {3, 5, 0.5f, 1, 2},           {7, 1, 0.25f, 1, 0},
  };
  for (const ZoomCase& c : cases) {
    const PreviewSize size = ScaledPreviewSize(c.width, c.height, c.zoom);
    EXPECT_EQ(size.width, c.shownWidth) << c.width << " at " << c.zoom;
    EXPECT_EQ(size.height, c.shownHeight) << c.height << " at " << c.zoom;
  }
}

namespace
{

// Chooses a type by name and answers every source dialog with the given
// entries.
class PickDialogs : public ModuleDialogs
{
public:
  // The sources are positions in the list the dialog offers. An empty list suits only types that
  // never ask for a source, since the single-source answer takes the first entry and at() throws
  // if there is none.
  PickDialogs(const char* type, std::vector<int> sources) : m_type(type), m_sources(std::move(sources)) {}
  int ChooseType(const wxString&, const wxString&, const wxArrayString& texts) override
  {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Compares the type name taken out of the offered text, not the text itself. A type that is
      // not offered gives -1.
      if (TypeNameFromListText(texts[i]) == m_type) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  int ChooseSource(const wxString&, const wxString&, const wxArrayString&) override { return m_sources.at(0); }
  bool ChooseSources(const wxString&, const wxString&, const wxArrayString&, std::size_t, const wxString&,
                     wxArrayInt& chosen) override
  {
    for (int i : m_sources) {
      chosen.Add(i);
    }
    return true;
  }

private:
  wxString m_type;
  std::vector<int> m_sources;
};

} // namespace

// The modules start as 0 Perlin, 1 Billow, 2 Add. Voronoi takes place 1 and pushes Billow to 2 and
// Add to 3, so the Add's second source has to be renumbered from 1 to 2, or it would add Voronoi
// instead.
TEST_F(RenderJobTest, InsertingAModuleKeepsTheModulesBelowItWorking)
{
  SetSize("Project Insert 8x8");
  PickDialogs billow("Billow", {});
  ASSERT_EQ(AddModule(view.tree, billow, false), AddModuleResult::Added);
  PickDialogs add("Add", {0, 1});
  ASSERT_EQ(AddModule(view.tree, add, false), AddModuleResult::Added);
  Render();
  ASSERT_EQ(view.status.GetStatusText(), kDone);
  const std::vector<unsigned char> before = view.rgb;

  // Voronoi goes in below Perlin; the Add still adds Perlin and Billow.
  view.tree.SelectItem(view.tree.GetFirstChild(Modules()));
  PickDialogs voronoi("Voronoi", {});
  ASSERT_EQ(AddModule(view.tree, voronoi, false), AddModuleResult::Added);
  const TreeItem addItem = view.tree.GetChild(Modules(), 3);
  ASSERT_EQ(view.tree.GetLabel(addItem), "Add");
  // Selected explicitly, so that the Add is rendered whatever item the insertion left selected.
  view.tree.SelectItem(addItem);
  Render();
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  EXPECT_EQ(view.tree.GetChildCount(Modules()), 4u);
  // Equal pixels show that the Add still uses the same two sources, which the labels alone would
  // not prove.
  EXPECT_EQ(view.rgb, before);

  // Deleting it again brings the lines back.
  view.tree.SelectItem(view.tree.GetChild(Modules(), 1));
  ASSERT_TRUE(DeleteSelectedModule(view.tree));
  EXPECT_EQ(view.tree.GetLabel(view.tree.GetChild(addItem, 1)), "SourceModule=1 Billow");
  view.tree.SelectItem(addItem);
  Render();
  EXPECT_EQ(view.status.GetStatusText(), kDone);
  EXPECT_EQ(view.rgb, before);
}

TEST_F(RenderJobTest, ALightColourThatIsNotRgbaIsRefusedAndLightsWhite)
{
  SetSize("Project Light 8x8");
  SetRendererChild(2, "LightColor=rgba(255,255,255,255)");
  Render();
  ASSERT_EQ(view.status.GetStatusText(), kDone);
  const std::vector<unsigned char> white = view.rgb;
  SetRendererChild(2, "LightColor=rgba(255,0,0,255)");
  Render();
  // Red light has to change the picture; otherwise being equal to the white one below would not
  // show that the colour was refused.
  ASSERT_NE(view.rgb, white);

  // A bare name, three parts instead of four, no rgba around the numbers, and five parts.
  for (const char* colour : {"red", "rgba(255,0,0)", "255,0,0,255", "rgba(255,0,0,255,0)"}) {
    SCOPED_TRACE(colour);
    // The converted text is a temporary that lives until the end of this statement, long enough
    // for the label to be set from it.
    SetRendererChild(2, (wxString("LightColor=") + colour).utf8_str());
    const std::size_t before = view.status.GetHistory().size();
    Render();
    const wxString line =
        wxString("Error: Bad renderer parameter. Failed to parse color values from \"") + colour + "\". Color ignored.";
    // The render goes on and ends with the line as a note.
    EXPECT_EQ(view.status.GetStatusText(), kDone + " " + line);
    EXPECT_EQ(view.rgb, white);
    const std::vector<wxString>& history = view.status.GetHistory();
    // The search starts at the lines this render added. The message has to appear as a line of its
    // own while the render runs, besides being the note after "Done.".
    EXPECT_NE(std::find(history.begin() + static_cast<std::ptrdiff_t>(before), history.end(), line), history.end());
  }
}
