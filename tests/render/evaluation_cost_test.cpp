// What a sample of a module graph costs, the warning a costly graph gets,
// and a render of such a graph ended by a cancel.

#include "render/evaluation_cost.h"
#include "render/render_job.h"
#include "tests/support/memory_render_view.h"

#include <gtest/gtest.h>

#include <libnoise/noise.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

// A graph written as its modules' sources, by index: {} for a generator.
// A negative first entry makes a Cache of the source -entry - 1.
struct Shape
{
  const char* what;
  std::vector<std::vector<int>> sources;
  double perSample;
  int cacheAfter;
};

ModuleGraph MakeGraph(const std::vector<std::vector<int>>& sources)
{
  ModuleGraph graph;
  for (const std::vector<int>& links : sources) {
    std::unique_ptr<noise::module::Module> module;
    if (links.empty()) {
      module = std::make_unique<noise::module::Perlin>();
    } else if (links.size() == 1 && links[0] < 0) {
      module = std::make_unique<noise::module::Cache>();
      module->SetSourceModule(0, *graph.GetModule(static_cast<std::size_t>(-links[0] - 1)));
    } else if (links.size() == 1) {
      module = std::make_unique<noise::module::Abs>();
      module->SetSourceModule(0, *graph.GetModule(static_cast<std::size_t>(links[0])));
    } else {
      module = std::make_unique<noise::module::Add>();
      module->SetSourceModule(0, *graph.GetModule(static_cast<std::size_t>(links[0])));
      module->SetSourceModule(1, *graph.GetModule(static_cast<std::size_t>(links[1])));
    }
    graph.Append(std::move(module));
  }
  return graph;
}

// Perlin, then count Adds each reading the one before twice.
std::vector<std::vector<int>> Doubling(int count)
{
  std::vector<std::vector<int>> sources{{}};
  for (int i = 0; i < count; ++i) {
    sources.push_back({i, i});
  }
  return sources;
}

TEST(EvaluationCost, CountsEveryWayDownAndSuggestsTheCacheThatSavesMost)
{
  const Shape shapes[] = {
    {"a generator", {{}}, 1.0, -1},
    {"a chain", {{}, {0}, {1}, {2}}, 4.0, -1},
    {"a generator read twice", {{}, {0, 0}}, 3.0, -1},
    // Abs is evaluated twice, each time with its Perlin: a Cache after it
    // leaves one of each and costs two of its own.
    {"a chain read twice", {{}, {0}, {1, 1}}, 5.0, -1},
    {"a longer chain read twice", {{}, {0}, {1}, {2}, {3, 3}}, 9.0, 3},
    {"three doublings", Doubling(3), 15.0, 1},
    // Every Add reads through the Cache: the Perlin once a sample.
    {"a doubling over a cache", {{}, {-1}, {1, 1}, {2, 2}}, 1.0 + 1.0 + 2.0 + 4.0, 2},
    {"unread modules cost nothing", {{}, {0, 0}, {}}, 1.0, -1},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const ModuleGraph graph = MakeGraph(shape.sources);
    const EvaluationCost cost = EstimateEvaluationCost(graph);
    EXPECT_EQ(cost.perSample, shape.perSample);
    EXPECT_EQ(cost.cacheAfter, shape.cacheAfter);
  }

  // Forty doublings: 2^41 - 1 evaluations. A Cache half way down saves
  // the most, both halves of the chain then costing about 2^20.
  const EvaluationCost forty = EstimateEvaluationCost(MakeGraph(Doubling(40)));
  EXPECT_EQ(forty.perSample, 2199023255551.0);
  EXPECT_EQ(forty.cacheAfter, 20);

  // Too many to count: kept at the most counted, still with a suggestion.
  const EvaluationCost endless = EstimateEvaluationCost(MakeGraph(Doubling(1100)));
  EXPECT_EQ(endless.perSample, kMostCounted);
  EXPECT_GE(endless.cacheAfter, 1);
}

TEST(EvaluationCost, TheLongestChainOfSourcesCountsTheTargetsDepth)
{
  const struct
  {
    const char* what;
    std::vector<std::vector<int>> sources;
    std::size_t chain;
  } shapes[] = {
    {"a generator", {{}}, 1},
    {"a chain", {{}, {0}, {1}, {2}}, 4},
    {"two ways of different lengths", {{}, {0}, {1}, {2}, {0, 3}}, 5},
    {"doublings", Doubling(30), 31},
  };
  for (const auto& shape : shapes) {
    EXPECT_EQ(LongestSourceChain(MakeGraph(shape.sources)), shape.chain) << shape.what;
  }
}

TEST(EvaluationCost, ACostlyGraphIsNamedWithItsCountAndTheModuleToCache)
{
  wxArrayString names;
  names.Add("Perlin");
  for (int i = 0; i < 40; ++i) {
    names.Add("Add");
  }
  EXPECT_EQ(EvaluationCostWarning(MakeGraph(Doubling(40)), names),
            "Each cell needs about 2.2e12 module evaluations: put a Cache after 20 Add.");
  // Below the threshold: nothing said.
  EXPECT_EQ(EvaluationCostWarning(MakeGraph(Doubling(18)), names), "");
  EXPECT_EQ(EvaluationCostWarning(MakeGraph(Doubling(20)), names),
            "Each cell needs about 2.1e6 module evaluations: put a Cache after 10 Add.");

  const struct
  {
    double count;
    const char* text;
  } counts[] = {{1.0, "1.0e0"}, {1049.0, "1.0e3"}, {9.96e5, "1.0e6"}, {1.1e12, "1.1e12"}, {2.5e300, "1.0e300"}};
  for (const auto& c : counts) {
    EXPECT_EQ(EvaluationCountText(c.count), c.text) << c.count;
  }
}

// A Progress that runs a function at every yield, as the event loop would.
class HandlerProgress : public noise::utils::Progress
{
public:
  explicit HandlerProgress(std::function<void()> handler) : m_handler(std::move(handler)) {}
  void SetValue(int) override {}
  void SetRange(int) override {}
  void Yield() override { m_handler(); }

private:
  std::function<void()> m_handler;
};

// Forty Adds, each reading the one before twice, after the default
// project's Perlin: no render of it could end, but a cancel ends it.
TEST(EvaluationCost, TheWindowsRenderOfACostlyProjectWarnsAndEndsOnCancel)
{
  MemoryRenderView view;
  RenderState state;
  const TreeItem modules = view.tree.GetFirstChild(view.tree.GetRoot());
  for (int i = 0; i < 40; ++i) {
    const wxString source = i == 0 ? wxString("0 Perlin") : wxString::Format("%d Add", i);
    const TreeItem add = view.tree.AppendItem(modules, "Add");
    view.tree.SetBold(add);
    view.tree.AppendItem(add, "SourceModule=" + source);
    view.tree.AppendItem(add, "SourceModule=" + source);
  }
  HandlerProgress progress([&view] { view.runner.GetWorkControl().Cancel(); });
  view.progress = &progress;
  RenderSelectedNode(RenderMode::Texture, state, view);

  EXPECT_EQ(view.status.GetStatusText(), "Render cancelled.");
  const std::vector<wxString>& lines = view.status.GetHistory();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Building Planar Map ... Each cell needs about 2.2e12 module evaluations: put a Cache after "
                      "20 Add."),
            lines.end());
  EXPECT_FALSE(state.rendering);
}

} // namespace
