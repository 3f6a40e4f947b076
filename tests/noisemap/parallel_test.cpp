// The parallel map builders and renderers against their single-threaded
// forms: same cells bit for bit, each worker on its own modules, progress
// counted, cancel and failures stopping every thread; and the kept threads
// they run on.

#include "noisemap_test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::NoiseMap;
using noise::utils::NoiseMapBuilder;
using noise::utils::NoiseMapBuilderCylinder;
using noise::utils::NoiseMapBuilderPlane;
using noise::utils::NoiseMapBuilderSphere;
using noise::utils::NormalMapRenderer;
using noise::utils::NullProgress;
using noise::utils::RgbPicture;
using noise::utils::TextureRenderer;
using noise::utils::WorkControl;

namespace
{

const int kThreadCounts[] = {1, 2, 3, 7};

struct Size
{
  int width, height;
};

// Odd sizes, a single row and column, fewer cells than threads, and rows
// wider than one worker's span.
const Size kSizes[] = {{97, 31}, {1, 200}, {200, 1}, {3, 3}, {2100, 3}};

/// A copy of the module graph a worker samples.
class Graph
{
public:
  virtual ~Graph() {}
  virtual const noise::module::Module& Top() const = 0;
};

/// Holds every module that keeps state or reads several sources: a Cache
/// read twice per sample, Turbulence, Select, Displace and Voronoi.
class NoiseGraph : public Graph
{
public:
  NoiseGraph()
  {
    perlin.SetSeed(3);
    turbulence.SetSourceModule(0, perlin);
    turbulence.SetPower(0.3);
    cache.SetSourceModule(0, turbulence);
    voronoi.EnableDistance(true);
    voronoi.SetFrequency(3.0);
    select.SetSourceModule(0, cache);
    select.SetSourceModule(1, voronoi);
    select.SetControlModule(cache);
    select.SetBounds(-0.2, 0.4);
    select.SetEdgeFalloff(0.1);
    ridged.SetSeed(7);
    displace.SetSourceModule(0, select);
    displace.SetXDisplaceModule(cache);
    displace.SetYDisplaceModule(voronoi);
    displace.SetZDisplaceModule(ridged);
    top.SetSourceModule(0, displace);
  }
  const noise::module::Module& Top() const override { return top; }

private:
  noise::module::Perlin perlin;
  noise::module::Turbulence turbulence;
  noise::module::Cache cache;
  noise::module::Voronoi voronoi;
  noise::module::Select select;
  noise::module::RidgedMulti ridged;
  noise::module::Displace displace;
  noise::module::Cache top;
};

/// Answers a number made from every bit of the sampled position, so that
/// a position off by its last bit shows in the map (a noise value barely
/// moves, and the float cell hides that).
class PositionBits : public noise::module::Module
{
public:
  PositionBits() : noise::module::Module(0) {}
  int GetSourceModuleCount() const override { return 0; }
  double GetValue(double x, double y, double z) const override
  {
    std::uint64_t h = 14695981039346656037ull;
    for (double v : {x, y, z}) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
      h ^= h >> 29;
    }
    return static_cast<double>(h % 1000003);
  }
};

class PositionGraph : public Graph
{
public:
  PositionGraph() { cache.SetSourceModule(0, bits); }
  const noise::module::Module& Top() const override { return cache; }

private:
  PositionBits bits;
  noise::module::Cache cache;
};

typedef std::unique_ptr<Graph> (*MakeGraph)();
const struct
{
  const char* name;
  MakeGraph make;
} kGraphs[] = {
    {"noise graph", [] { return std::unique_ptr<Graph>(new NoiseGraph); }},
    {"exact positions", [] { return std::unique_ptr<Graph>(new PositionGraph); }},
};

enum class Surface { Plane, SeamlessPlane, Cylinder, Sphere };
const Surface kSurfaces[] = {Surface::Plane, Surface::SeamlessPlane, Surface::Cylinder, Surface::Sphere};

std::string Name(Surface s)
{
  switch (s) {
  case Surface::Plane:
    return "plane";
  case Surface::SeamlessPlane:
    return "seamless plane";
  case Surface::Cylinder:
    return "cylinder";
  default:
    return "sphere";
  }
}

/// A builder of the surface over a typical area, aimed at map.
struct Builder
{
  Builder(Surface s, const Size& size, NoiseMap& map)
  {
    plane.SetArea(-1.3, 2.1, -0.7, 1.9);
    plane.SetSeamless(s == Surface::SeamlessPlane);
    cylinder.SetArea(-180, 180, -2.5, 3.5);
    sphere.SetArea(-90, 90, -180, 180);
    NoiseMapBuilder& b = Get(s);
    b.SetTargetSize(size.width, size.height);
    b.SetTarget(map);
  }

  NoiseMapBuilder& Get(Surface s)
  {
    switch (s) {
    case Surface::Plane:
    case Surface::SeamlessPlane:
      return plane;
    case Surface::Cylinder:
      return cylinder;
    default:
      return sphere;
    }
  }

  NoiseMapBuilderPlane plane;
  NoiseMapBuilderCylinder cylinder;
  NoiseMapBuilderSphere sphere;
};

/// The cells of a map as bytes, row by row without the padding: equal only
/// when every bit of every cell is.
template <typename Grid>
std::vector<unsigned char> Bits(const Grid& grid)
{
  std::vector<unsigned char> bits;
  const std::size_t rowBytes = static_cast<std::size_t>(grid.GetWidth()) * sizeof(*grid.Row(0));
  for (int y = 0; y < grid.GetHeight(); ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(grid.Row(y));
    bits.insert(bits.end(), row, row + rowBytes);
  }
  return bits;
}

/// Graphs for n workers and the list of their top modules.
struct Workers
{
  Workers(int n, MakeGraph make)
  {
    for (int i = 0; i < n; ++i) {
      graphs.push_back(make());
      sources.push_back(&graphs.back()->Top());
    }
  }
  std::vector<std::unique_ptr<Graph>> graphs;
  NoiseMapBuilder::Sources sources;
};

TEST(ParallelBuild, EveryThreadCountGivesTheSingleThreadedMapBitForBit)
{
  for (const auto& graphKind : kGraphs) {
    for (Surface s : kSurfaces) {
      for (const Size& size : kSizes) {
        NoiseMap expected;
        const std::unique_ptr<Graph> graph = graphKind.make();
        Builder serial(s, size, expected);
        serial.Get(s).SetSource(graph->Top());
        NullProgress progress;
        serial.Get(s).BuildMap(progress);

        for (int threads : kThreadCounts) {
          NoiseMap map;
          Builder parallel(s, size, map);
          Workers workers(threads, graphKind.make);
          WorkControl work;
          EXPECT_TRUE(parallel.Get(s).BuildMap(workers.sources, work));
          const std::string what = std::string(graphKind.name) + ", " + Name(s) + " " + std::to_string(size.width) +
                                   "x" + std::to_string(size.height) + ", " + std::to_string(threads) + " threads";
          ASSERT_EQ(map.GetWidth(), size.width) << what;
          ASSERT_EQ(map.GetHeight(), size.height) << what;
          EXPECT_TRUE(Bits(map) == Bits(expected)) << what;
          EXPECT_EQ(work.GetDone(), size.width * size.height) << what;
          EXPECT_EQ(work.GetTotal(), size.width * size.height) << what;
        }
      }
    }
  }
}

/// A module handed its points a span at a time; remembers the longest span.
class RecordingSpans : public noise::utils::SpanSource
{
public:
  explicit RecordingSpans(const noise::module::Module& module) : m_module(module) {}
  void GetValues(const double* x, const double* y, const double* z, double* out, int count) override
  {
    longest = std::max(longest, count);
    calls += 1;
    m_module.GetValues(x, y, z, out, count);
  }
  int longest = 0;
  int calls = 0;

private:
  noise::utils::ModuleSpanSource m_module;
};

// Span sources get whole runs of a row, Seamless's four samples of each
// cell among them, and the map is the one the modules make cell by cell.
TEST(ParallelBuild, SpanSourcesGiveTheModulesMapBitForBit)
{
  for (const auto& graphKind : kGraphs) {
    for (Surface s : kSurfaces) {
      for (const Size& size : kSizes) {
        NoiseMap expected;
        const std::unique_ptr<Graph> graph = graphKind.make();
        Builder serial(s, size, expected);
        serial.Get(s).SetSource(graph->Top());
        NullProgress progress;
        serial.Get(s).BuildMap(progress);

        for (int threads : {1, 3}) {
          NoiseMap map;
          Builder parallel(s, size, map);
          Workers workers(threads, graphKind.make);
          std::vector<std::unique_ptr<RecordingSpans>> spans;
          NoiseMapBuilder::SpanSources sources;
          for (const noise::module::Module* top : workers.sources) {
            spans.push_back(std::make_unique<RecordingSpans>(*top));
            sources.push_back(spans.back().get());
          }
          WorkControl work;
          EXPECT_TRUE(parallel.Get(s).BuildMap(sources, work));
          const std::string what = std::string(graphKind.name) + ", " + Name(s) + " " + std::to_string(size.width) +
                                   "x" + std::to_string(size.height) + ", " + std::to_string(threads) + " threads";
          EXPECT_TRUE(Bits(map) == Bits(expected)) << what;
          EXPECT_EQ(work.GetDone(), size.width * size.height) << what;
          int longest = 0;
          int calls = 0;
          for (const auto& span : spans) {
            longest = std::max(longest, span->longest);
            calls += span->calls;
          }
          EXPECT_LE(longest, NoiseMapBuilder::kMaxSpanPoints) << what;
          // Not a call per cell: runs of cells, at most a worker's span.
          const int perCell = s == Surface::SeamlessPlane ? 4 : 1;
          EXPECT_EQ(longest, perCell * std::min(size.width, 1024)) << what;
          EXPECT_LE(calls, size.height * ((size.width + 1023) / 1024)) << what;
        }
      }
    }
  }
}

/// Records the threads that sample it; answers a value that depends on the
/// position only.
class ThreadRecordingModule : public noise::module::Module
{
public:
  ThreadRecordingModule() : noise::module::Module(0) {}
  int GetSourceModuleCount() const override { return 0; }
  double GetValue(double x, double, double z) const override
  {
    std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
    return x * 3.0 - z;
  }
  mutable std::mutex mutex;
  mutable std::set<std::thread::id> threads;
};

TEST(ParallelBuild, EachWorkerSamplesOnlyItsOwnModuleAndTheCallerIsTheFirst)
{
  const int threads = 4;
  std::vector<ThreadRecordingModule> modules(threads);
  NoiseMapBuilder::Sources sources;
  for (const auto& m : modules) {
    sources.push_back(&m);
  }
  NoiseMap map;
  Builder builder(Surface::Plane, Size{300, 400}, map);
  WorkControl work;
  ASSERT_TRUE(builder.plane.BuildMap(sources, work));

  EXPECT_EQ(modules[0].threads, std::set<std::thread::id>{std::this_thread::get_id()});
  std::set<std::thread::id> seen;
  for (const auto& m : modules) {
    EXPECT_LE(m.threads.size(), 1u) << "one module, one thread";
    seen.insert(m.threads.begin(), m.threads.end());
  }
  std::size_t sampledBy = 0;
  for (const auto& m : modules) {
    sampledBy += m.threads.size();
  }
  EXPECT_EQ(seen.size(), sampledBy) << "no thread samples two modules";
}

TEST(ParallelBuild, RefusesMissingSourcesBeforeTouchingMapOrProgress)
{
  ThreadRecordingModule module;
  const struct
  {
    const char* name;
    NoiseMapBuilder::Sources sources;
  } cases[] = {
      {"no source", {}},
      {"a null source", {&module, nullptr}},
  };
  for (const auto& c : cases) {
    for (Surface s : kSurfaces) {
      NoiseMap map;
      map.Resize(2, 2);
      map.SetValue(1, 1, 9.0f);
      Builder builder(s, Size{5, 5}, map);
      WorkControl work;
      EXPECT_THROW(builder.Get(s).BuildMap(c.sources, work), noise::ExceptionInvalidParam) << c.name;
      EXPECT_EQ(map.GetWidth(), 2) << c.name;
      EXPECT_EQ(map.GetValue(1, 1), 9.0f) << c.name;
      EXPECT_EQ(work.GetTotal(), 0) << c.name;
      EXPECT_TRUE(module.threads.empty()) << c.name;
    }
  }
}

/// Counts its samples across all its copies and asks the work to stop at
/// the stopAt-th; throws at the throwAt-th instead when that is set.
class StoppingModule : public noise::module::Module
{
public:
  StoppingModule(std::atomic<long>& count, WorkControl& work, long stopAt, long throwAt)
      : noise::module::Module(0), m_count(count), m_work(work), m_stopAt(stopAt), m_throwAt(throwAt)
  {
  }
  int GetSourceModuleCount() const override { return 0; }
  double GetValue(double x, double, double) const override
  {
    const long n = ++m_count;
    if (n == m_throwAt) {
      throw noise::ExceptionNoModule();
    }
    if (n == m_stopAt) {
      m_work.Cancel();
    }
    return x;
  }

private:
  std::atomic<long>& m_count;
  WorkControl& m_work;
  long m_stopAt;
  long m_throwAt;
};

TEST(ParallelBuild, CancelStopsEveryWorkerAfterItsCurrentSpan)
{
  const Size size{3000, 200};
  for (int threads : kThreadCounts) {
    std::atomic<long> count{0};
    WorkControl work;
    std::vector<std::unique_ptr<StoppingModule>> modules;
    NoiseMapBuilder::Sources sources;
    for (int i = 0; i < threads; ++i) {
      modules.push_back(std::make_unique<StoppingModule>(count, work, 5000, -1));
      sources.push_back(modules.back().get());
    }
    NoiseMap map;
    Builder builder(Surface::Plane, size, map);
    EXPECT_FALSE(builder.plane.BuildMap(sources, work)) << threads << " threads";
    // Every worker may finish the span it is on: at most one span (1024
    // cells) each beyond the cancel.
    EXPECT_LE(count.load(), 5000 + threads * 1024) << threads << " threads";
    EXPECT_LT(work.GetDone(), work.GetTotal());
    EXPECT_TRUE(work.IsCancelled());

    // A cancel request stands until the owner clears it: the next loop
    // does not start.
    count = 0;
    EXPECT_FALSE(builder.plane.BuildMap(sources, work));
    EXPECT_EQ(count.load(), 0);
    work.Reset();
    EXPECT_FALSE(work.IsCancelled());
    EXPECT_EQ(work.GetDone(), 0);
  }
}

TEST(ParallelBuild, AModuleThatThrowsStopsEveryWorkerAndTheCallerGetsItsException)
{
  for (int threads : kThreadCounts) {
    std::atomic<long> count{0};
    WorkControl work;
    std::vector<std::unique_ptr<StoppingModule>> modules;
    NoiseMapBuilder::Sources sources;
    for (int i = 0; i < threads; ++i) {
      modules.push_back(std::make_unique<StoppingModule>(count, work, -1, 3000));
      sources.push_back(modules.back().get());
    }
    NoiseMap map;
    const Size size{2000, 1000};
    Builder builder(Surface::Cylinder, size, map);
    EXPECT_THROW(builder.cylinder.BuildMap(sources, work), noise::ExceptionNoModule) << threads << " threads";
    // The other workers go on while the exception unwinds, which under the
    // sanitizers on a busy machine takes a few hundred spans; they must
    // still stop long before the map is done.
    EXPECT_LT(count.load(), static_cast<long>(size.width) * size.height / 2) << threads << " threads";
    EXPECT_FALSE(work.IsCancelled()) << "a failure is not the caller's cancel";
  }
}

/// A map with hills, plateaus and NaN-free edges to render.
const NoiseMap& MapToRender(const Size& size)
{
  static std::vector<std::pair<std::pair<int, int>, std::unique_ptr<NoiseMap>>> maps;
  for (auto& entry : maps) {
    if (entry.first == std::make_pair(size.width, size.height)) {
      return *entry.second;
    }
  }
  auto map = std::make_unique<NoiseMap>();
  NoiseGraph graph;
  Builder builder(Surface::Plane, size, *map);
  builder.plane.SetSource(graph.Top());
  NullProgress progress;
  builder.plane.BuildMap(progress);
  maps.emplace_back(std::make_pair(size.width, size.height), std::move(map));
  return *maps.back().second;
}

TEST(ParallelRender, TextureIsTheSingleThreadedOneBitForBit)
{
  for (const Size& size : kSizes) {
    const NoiseMap& map = MapToRender(size);
    for (bool wrap : {false, true}) {
      for (bool background : {false, true}) {
        ColorImage backgroundImage;
        backgroundImage.Resize(size.width, size.height);
        for (int y = 0; y < size.height; ++y) {
          for (int x = 0; x < size.width; ++x) {
            backgroundImage.SetValue(x, y, Color(x * 7 % 256, y * 13 % 256, (x + y) % 256, (x * y) % 256));
          }
        }
        auto configure = [&](TextureRenderer& r, ColorImage& target) {
          r.ClearColorPoints();
          r.AddColorPoint(-1.0, Color(0, 0, 80, 255));
          r.AddColorPoint(-0.1, Color(40, 90, 200, 128));
          r.AddColorPoint(0.2, Color(200, 180, 60, 255));
          r.AddColorPoint(1.0, Color(255, 255, 255, 20));
          r.EnableLight(true);
          r.SetLightAzimuth(120.0);
          r.SetLightColor(Color(255, 230, 200, 255));
          r.EnableWrap(wrap);
          r.SetSource(map);
          r.SetTarget(target);
          if (background) {
            r.SetBackgroundImage(backgroundImage);
          }
        };
        ColorImage expected;
        TextureRenderer serial;
        configure(serial, expected);
        NullProgress progress;
        serial.Render(progress);

        for (int threads : kThreadCounts) {
          ColorImage image;
          TextureRenderer parallel;
          configure(parallel, image);
          WorkControl work;
          EXPECT_TRUE(parallel.Render(work, threads));
          const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) +
                                   (wrap ? " wrapped" : "") + (background ? " over a background" : "") + ", " +
                                   std::to_string(threads) + " threads";
          EXPECT_TRUE(Bits(image) == Bits(expected)) << what;
          EXPECT_EQ(work.GetDone(), size.width * size.height) << what;
        }
      }
    }
  }
}

/// A packed RGB buffer with the picture view over it.
struct Picture
{
  Picture(int width, int height) : bytes(static_cast<std::size_t>(width) * height * 3, 0xAB)
  {
    view.data = bytes.data();
    view.width = width;
    view.height = height;
  }
  std::vector<unsigned char> bytes;
  RgbPicture view;
};

TEST(ParallelRender, NormalMapIsTheSingleThreadedOneBitForBit)
{
  for (const Size& size : kSizes) {
    const NoiseMap& map = MapToRender(size);
    for (bool wrap : {false, true}) {
      // A picture and an image smaller than the map get the cells they hold.
      for (int shrink : {0, 1}) {
        const int w = std::max(1, size.width - shrink);
        const int h = std::max(1, size.height - shrink);
        auto render = [&](int threads, ColorImage& image, Picture& picture) {
          image.Resize(w, h);
          NormalMapRenderer r;
          r.SetSource(map);
          r.SetTarget(image);
          r.SetWrap(wrap);
          r.SetBumpHeight(4.0);
          if (threads == 0) {
            NullProgress progress;
            r.Render(progress, picture.view);
            return true;
          }
          WorkControl work;
          const bool done = r.Render(work, threads, picture.view);
          EXPECT_EQ(work.GetDone(), size.width * size.height);
          return done;
        };
        ColorImage expectedImage;
        Picture expectedPicture(w, h);
        render(0, expectedImage, expectedPicture);
        for (int threads : kThreadCounts) {
          ColorImage image;
          Picture picture(w, h);
          const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height) +
                                   (wrap ? " wrapped" : "") + (shrink ? " into a smaller picture" : "") + ", " +
                                   std::to_string(threads) + " threads";
          EXPECT_TRUE(render(threads, image, picture)) << what;
          EXPECT_TRUE(Bits(image) == Bits(expectedImage)) << what;
          EXPECT_TRUE(picture.bytes == expectedPicture.bytes) << what;
        }
      }
    }
  }
}

TEST(ParallelRender, CancelledRenderersReportIt)
{
  const NoiseMap& map = MapToRender(Size{97, 31});
  WorkControl work;
  work.Cancel();
  ColorImage image;
  TextureRenderer texture;
  texture.SetSource(map);
  texture.SetTarget(image);
  EXPECT_FALSE(texture.Render(work, 2));
  EXPECT_EQ(work.GetDone(), 0);

  Picture picture(97, 31);
  const std::vector<unsigned char> untouched = picture.bytes;
  NormalMapRenderer normals;
  normals.SetSource(map);
  normals.SetTarget(image);
  EXPECT_FALSE(normals.Render(work, 3, picture.view));
  EXPECT_TRUE(picture.bytes == untouched);
}

} // namespace

namespace
{

#ifdef __linux__
int CurrentThreadNice()
{
  return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}
#endif

} // namespace

TEST(ParallelKeptThreads, EveryTaskRunsOnceWithSeveralCallersAtOnceAndNestedCalls)
{
  // Four callers at once, each with counts from 0 to 9, each task of the
  // larger counts starting a small call of its own.
  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int c = 0; c < 4; ++c) {
    callers.emplace_back([&failures] {
      for (int count = 0; count < 10; ++count) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        std::atomic<int> nestedRuns{0};
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id firstTaskThread;
        noise::utils::RunOnThreads(count, [&](int i) {
          runs[static_cast<std::size_t>(i)].fetch_add(1);
          if (i == 0) {
            firstTaskThread = std::this_thread::get_id();
          }
          if (count > 5) {
            noise::utils::RunOnThreads(3, [&](int) { nestedRuns.fetch_add(1); });
          }
        });
        for (const std::atomic<int>& r : runs) {
          failures += r.load() != 1;
        }
        failures += nestedRuns.load() != (count > 5 ? 3 * count : 0);
        failures += count > 0 && firstTaskThread != caller;
      }
    });
  }
  for (std::thread& t : callers) {
    t.join();
  }
  EXPECT_EQ(failures.load(), 0);
}

#ifdef __linux__
TEST(ParallelKeptThreads, TasksRunAtTheCallersPriority)
{
  // A caller that lowered its own priority: every task runs as low, as on
  // threads it had started itself.
  std::vector<int> seen(4, -100);
  int callerNice = 0;
  std::thread caller([&] {
    callerNice = std::min(CurrentThreadNice() + 3, 19);
    ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), callerNice), 0);
    noise::utils::RunOnThreads(4, [&](int i) {
      seen[static_cast<std::size_t>(i)] = CurrentThreadNice();
      // Long enough that every kept thread takes a task.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
  });
  caller.join();
  for (int nice : seen) {
    EXPECT_GE(nice, callerNice);
  }
  EXPECT_EQ(seen[0], callerNice);
}
#endif
