// Renders made on several threads against one, and renders cancelled while
// their steps run.

#include "render/render_job.h"
#include "tests/support/memory_render_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#endif

using namespace texmill;

namespace
{

// The process id at the end keeps test processes that run at the same time off each other's files.
// Within one process the same name gives the same path, so callers remove what an earlier render
// may have left.
std::string TempPath(const char* name)
{
  return ::testing::TempDir() + name + std::to_string(::getpid());
}

bool Exists(const std::string& path)
{
  return std::ifstream(path).good();
}

// A file that cannot be opened gives an empty vector, so a missing file and an empty one look
// alike to the caller.
std::vector<char> Bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// What one render left: picture, alpha and the exported files' bytes.
struct Output
{
  wxString status;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  std::vector<unsigned char> alpha;
  std::vector<char> file;
};

/// Renders the default project with a Turbulence and a Cache over its
/// Perlin (modules that keep state), in the mode, on the surface, with the
/// given number of threads.
Output RenderWith(int threads, texmill::RenderMode mode, int surface, bool seamless)
{
  MemoryRenderView view;
  // The size in the label sets the map's size. Neither 97 nor 31 divides evenly by 2, 3 or 7, the
  // thread counts compared below: 31 rows over 7 threads would leave 3.
  view.tree.SetLabel(view.tree.GetRoot(), "Project Threads 97x31");
  const TreeItem modules = view.tree.GetChild(view.tree.GetRoot(), 0);
  const TreeItem turbulence = view.tree.AppendItem(modules, "Turbulence");
  for (const char* p : {"SourceModule=0 Perlin", "Frequency=2.0", "Power=0.4", "Roughness=3", "Seed=1"}) {
    view.tree.AppendItem(turbulence, p);
  }
  // Appended after the Turbulence, because its source is given by number as well as name: 0 is the
  // Perlin, 1 the Turbulence.
  const TreeItem cache = view.tree.AppendItem(modules, "Cache");
  view.tree.AppendItem(cache, "SourceModule=1 Turbulence");
  view.surface = static_cast<texmill::RenderSurface>(surface);
  view.seamless = seamless;
  view.runner.SetThreadCount(threads);
  RenderState state;
  // Both export names point to one path, so a single read at the end serves whichever export mode
  // ran.
  const std::string file = TempPath("threads-export");
  state.terrainFileName = file;
  state.rawFileName = file;
  // Without this, a render that writes nothing could pass off an earlier render's file as its own.
  std::remove(file.c_str());
  RenderSelectedNode(mode, state, view);

  Output out;
  out.status = view.status.GetStatusText();
  out.width = view.imageWidth;
  out.height = view.imageHeight;
  out.rgb = view.rgb;
  out.alpha = view.alpha;
  out.file = Bytes(file);
  std::remove(file.c_str());
  return out;
}

TEST(RenderThreads, EveryThreadCountGivesTheSamePicturesAndFiles)
{
  // Five modes on these four surfaces make 20 cases, each rendered once on one thread and then on
  // 2, 3 and 7: 80 renders in all.
  const struct
  {
    int surface;
    bool seamless;
  } surfaces[] = {{0, false}, {0, true}, {1, false}, {2, false}};
  for (texmill::RenderMode mode : std::initializer_list<texmill::RenderMode>{texmill::RenderMode::Texture, texmill::RenderMode::Grayscale, texmill::RenderMode::Normals, texmill::RenderMode::Terrain, texmill::RenderMode::Raw}) {
    for (const auto& s : surfaces) {
      const Output one = RenderWith(1, mode, s.surface, s.seamless);
      // Height fields add what the file holds to "Done.".
      ASSERT_TRUE(one.status.StartsWith("Done.")) << mode;
      const bool picture = texmill::IsPictureMode(mode);
      // Two renders that produced nothing would compare equal, so the single-threaded one must
      // first show a picture or a file with bytes in it.
      EXPECT_EQ(picture ? one.width > 0 : !one.file.empty(), true) << mode;
      for (int threads : {2, 3, 7}) {
        const Output many = RenderWith(threads, mode, s.surface, s.seamless);
        const std::string what = std::string(texmill::RenderModeName(mode)) + ", surface " + std::to_string(s.surface) +
                                 (s.seamless ? " seamless" : "") + ", " + std::to_string(threads) + " threads";
        EXPECT_EQ(many.status, one.status) << what;
        EXPECT_EQ(many.width, one.width) << what;
        EXPECT_EQ(many.height, one.height) << what;
        EXPECT_TRUE(many.rgb == one.rgb) << what;
        EXPECT_TRUE(many.alpha == one.alpha) << what;
        EXPECT_TRUE(many.file == one.file) << what;
      }
    }
  }
}

/// Runs a function each time the runner lets the caller's loop run.
class HandlerProgress : public noise::utils::Progress
{
public:
  explicit HandlerProgress(std::function<void()> handler) : m_handler(std::move(handler)) {}
  // Each step overwrites this, so after a render it holds how far the last step that reported had
  // come.
  void SetValue(int value) override { last = value; }
  // Ranges are collected rather than overwritten, so a test can tell how many steps announced one.
  void SetRange(int range) override { ranges.push_back(range); }
  // The handler runs inside the render call, while a step may still be working. It must not be
  // empty, since calling an empty std::function throws.
  void Yield() override { m_handler(); }
  int last = 0;
  std::vector<int> ranges;

private:
  std::function<void()> m_handler;
};

TEST(RenderThreads, ACancelledRenderKeepsThePictureWritesNoFileAndLeavesTheWindowReady)
{
  for (texmill::RenderMode mode : std::initializer_list<texmill::RenderMode>{texmill::RenderMode::Texture, texmill::RenderMode::Normals, texmill::RenderMode::Terrain, texmill::RenderMode::Raw}) {
    MemoryRenderView view;
    RenderState state;
    view.tree.SetLabel(view.tree.GetRoot(), "Project Small 16x16");
    RenderSelectedNode(texmill::RenderMode::Texture, state, view);
    ASSERT_EQ(view.status.GetStatusText(), "Done.");
    // A copy, because the view's own buffer is what a wrongly finished render would replace.
    const std::vector<unsigned char> picture = view.rgb;

    const std::string file = TempPath("cancelled-export");
    std::remove(file.c_str());
    state.terrainFileName = file;
    state.rawFileName = file;
    // The 4,000,000 cells keep the build busy long enough for the loop to get a turn. If it
    // finished first, the handler would never cancel and the check on the flag would fail.
    view.tree.SetLabel(view.tree.GetRoot(), "Project Large 2000x2000");
    // The history already holds the small render's lines, so the cancelled render's lines are
    // counted from here.
    const std::size_t linesBefore = view.status.GetHistory().size();
    bool cancelled = false;
    // Cancels on the first turn only, which falls in the build, the first step.
    HandlerProgress progress([&] {
      if (!cancelled) {
        view.runner.GetWorkControl().Cancel();
        cancelled = true;
      }
    });
    view.progress = &progress;
    RenderSelectedNode(mode, state, view);

    EXPECT_TRUE(cancelled) << mode;
    EXPECT_EQ(view.status.GetStatusText(), "Render cancelled.") << mode;
    // The build's line, then the cancel: no picture or export step began.
    const auto& history = view.status.GetHistory();
    // An assertion that ends the test, because the next check indexes the history at linesBefore.
    ASSERT_EQ(history.size(), linesBefore + 2) << mode;
    EXPECT_EQ(history[linesBefore], "Building Planar Map ...") << mode;
    EXPECT_LT(progress.last, 2000 * 2000) << mode << ": the build stopped early";
    EXPECT_EQ(view.imageWidth, 16) << mode;
    EXPECT_TRUE(view.rgb == picture) << mode;
    EXPECT_FALSE(Exists(file)) << mode;
    EXPECT_FALSE(state.rendering) << mode;
    EXPECT_FALSE(view.shownRunning) << mode;

    // The next render starts afresh.
    view.progress = &view.nullProgress;
    // A third size, so a width of 24 can come only from this render and not from the kept 16 or
    // the cancelled 2000.
    view.tree.SetLabel(view.tree.GetRoot(), "Project Small 24x24");
    RenderSelectedNode(texmill::RenderMode::Texture, state, view);
    EXPECT_EQ(view.status.GetStatusText(), "Done.") << mode;
    EXPECT_EQ(view.imageWidth, 24) << mode;
  }
}

TEST(RenderThreads, ACancelDuringThePictureStepKeepsThePreviousPicture)
{
  MemoryRenderView view;
  RenderState state;
  view.tree.SetLabel(view.tree.GetRoot(), "Project Small 16x16");
  RenderSelectedNode(texmill::RenderMode::Texture, state, view);
  const std::vector<unsigned char> picture = view.rgb;

  view.tree.SetLabel(view.tree.GetRoot(), "Project Large 1500x1500");
  // The build's turns pass untouched; the status text tells when the picture step has begun. Later
  // turns in that step may cancel again, which does no harm here.
  HandlerProgress progress([&] {
    if (view.status.GetStatusText() == "Rendering Vedodir...") {
      view.runner.GetWorkControl().Cancel();
    }
  });
  view.progress = &progress;
  RenderSelectedNode(texmill::RenderMode::Texture, state, view);
  EXPECT_EQ(view.status.GetStatusText(), "Render cancelled.");
  const auto& history = view.status.GetHistory();
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(history[history.size() - 2], "Rendering Vedodir...");
  // The progress was attached after the small render, so just the large one's two steps appear,
  // the build and the picture, with 2,250,000 cells each.
  EXPECT_EQ(progress.ranges, std::vector<int>({1500 * 1500, 1500 * 1500})) << "both steps counted";
  EXPECT_LT(progress.last, 1500 * 1500) << "the picture step stopped early";
  EXPECT_EQ(view.imageWidth, 16);
  EXPECT_TRUE(view.rgb == picture);
  EXPECT_FALSE(state.rendering);
}

TEST(RenderThreads, ACancelWhileTheFileIsWrittenKeepsTheFileThatWasThere)
{
  // The file is written on the runner's thread while the loop gets its
  // turns: the cancel comes while it runs. The map is large enough that the
  // write takes longer than the runner's first interval.
  // The compressed height maps too, whose writers stop at the row the
  // cancel finds them on.
  for (texmill::RenderMode mode : std::initializer_list<texmill::RenderMode>{
         texmill::RenderMode::Terrain, texmill::RenderMode::Raw, texmill::RenderMode::HeightPng,
         texmill::RenderMode::HeightExr}) {
    MemoryRenderView view;
    RenderState state;
    // The inner block closes the stream, so the old bytes are on disk before the render starts.
    const std::string file = TempPath("export-kept");
    {
      std::ofstream old(file, std::ios::binary);
      old << "old heights";
    }
    // Each mode takes its own one of these names; giving all three the same path lets one check
    // cover the four modes.
    state.terrainFileName = file;
    state.rawFileName = file;
    state.heightFileName = file;
    view.tree.SetLabel(view.tree.GetRoot(), "Project Large 1500x1500");
    bool cancelled = false;
    HandlerProgress progress([&] {
      if (view.status.GetStatusText().StartsWith("Exporting to ")) {
        view.runner.GetWorkControl().Cancel();
        cancelled = true;
      }
    });
    view.progress = &progress;
    RenderSelectedNode(mode, state, view);

    // Proves that a turn came while the export status was showing; otherwise the old file could
    // have survived for another reason.
    EXPECT_TRUE(cancelled) << mode;
    EXPECT_EQ(view.status.GetStatusText(), "Render cancelled.") << mode;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old heights") << mode;
    EXPECT_FALSE(state.rendering) << mode;
    std::remove(file.c_str());
  }
}

TEST(RenderThreads, TheRunnerKeepsOneStepThreadAndCanRunItBelowTheCaller)
{
  noise::utils::NullProgress none;
  ThreadedRunner runner(none, 2, WorkerPriority::Lower);
  std::thread::id first;
  std::thread::id second;
#ifdef __linux__
  // On Linux the nice value belongs to each thread, so asking by thread id reads the thread that
  // calls the lambda, be it the step's or the caller's.
  const auto nice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); };
  const int callerNice = nice();
  // Lies outside the nice range of -20 to 19, so a step that never ran cannot match by chance.
  int stepNice = -100;
  runner.Run([&] {
    first = std::this_thread::get_id();
    stepNice = nice();
  });
  // Lowering adds 5 and stops at 19, the weakest priority: a caller at 0 gives 5, one at 17 gives
  // 19.
  EXPECT_EQ(stepNice, std::min(callerNice + 5, 19));
  EXPECT_EQ(nice(), callerNice) << "the caller keeps its priority";
#else
  runner.Run([&] { first = std::this_thread::get_id(); });
#endif
  runner.Run([&] { second = std::this_thread::get_id(); });
  // Different from the caller but equal across two calls: steps leave the caller's thread, and
  // that one thread is kept between them.
  EXPECT_NE(first, std::this_thread::get_id());
  EXPECT_EQ(first, second);

  // A failing step's exception reaches the caller; the next step runs.
  EXPECT_THROW(runner.Run([] { throw std::runtime_error("step failed"); }), std::runtime_error);
  bool ran = false;
  // The flag is read straight after the call, which relies on Run returning only once the step has
  // ended.
  runner.Run([&] { ran = true; });
  EXPECT_TRUE(ran);
}

} // namespace
