// Graphs of a size or a cost far past the usual: a chain of modules as
// long as a settings file can hold, and a graph whose every sample costs
// about 2^40 evaluations, which only a cancel can end.

#include "evaluator/vector_evaluator.h"
#include "tests/support/cancel_after_looks.h"

#include <gtest/gtest.h>

#include <libnoise/noise.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using texmill::VectorEvaluator;

/// Longer than any chain a settings file can hold (the reader's limit on
/// elements and attributes lets about 125,000 modules through).
constexpr int kLongestChain = 166000;

struct Graph
{
  std::vector<std::unique_ptr<noise::module::Module>> modules;
  const noise::module::Module* top = nullptr;

  template <class T>
  T& Add()
  {
    modules.push_back(std::make_unique<T>());
    top = modules.back().get();
    return static_cast<T&>(*modules.back());
  }
};

/// A Perlin, then Abs and Add (of the module before and a zero Const) in
/// turn: every value is the Perlin's absolute value, bit for bit.
Graph LongChain(int length)
{
  Graph g;
  noise::module::Perlin& perlin = g.Add<noise::module::Perlin>();
  perlin.SetOctaveCount(3);
  const noise::module::Module* zero = &g.Add<noise::module::Const>();
  static_cast<noise::module::Const&>(*g.modules.back()).SetConstValue(0.0);
  const noise::module::Module* previous = &perlin;
  for (int i = 2; i < length; ++i) {
    if (i % 2 == 0) {
      g.Add<noise::module::Abs>().SetSourceModule(0, *previous);
    } else {
      noise::module::Add& add = g.Add<noise::module::Add>();
      add.SetSourceModule(0, *previous);
      add.SetSourceModule(1, *zero);
    }
    previous = g.top;
  }
  return g;
}

/// Each Add reads the module before it twice: 2^count evaluations of the
/// Perlin a sample, as libnoise counts them.
Graph Doubling(int count)
{
  Graph g;
  const noise::module::Module* previous = &g.Add<noise::module::Perlin>();
  for (int i = 0; i < count; ++i) {
    noise::module::Add& add = g.Add<noise::module::Add>();
    add.SetSourceModule(0, *previous);
    add.SetSourceModule(1, *previous);
    previous = &add;
  }
  return g;
}

TEST(VectorEvaluatorGraphs, AChainAsLongAsAFileHoldsGivesLibnoisesBits)
{
  const Graph chain = LongChain(kLongestChain);
  const noise::module::Module& perlin = *chain.modules.front();
  VectorEvaluator evaluator(*chain.top);
  EXPECT_EQ(evaluator.GetScalarModuleCount(), 0);
  EXPECT_EQ(evaluator.GetVectorModuleCount(), kLongestChain);
  // So many nodes work in short spans: a longer run crosses several.
  EXPECT_LT(evaluator.GetSpanLength(), 300);
  EXPECT_GE(evaluator.GetSpanLength(), 1);

  std::vector<double> x, y, z;
  for (int i = 0; i < 301; ++i) {
    x.push_back(-2.0 + i * 0.013);
    y.push_back(0.5 - i * 0.007);
    z.push_back(i % 3 == 0 ? -1.0 : 1.25);
  }
  std::vector<double> out(x.size());
  evaluator.GetValues(x.data(), y.data(), z.data(), out.data(), static_cast<int>(x.size()));
  int differences = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double expected = std::fabs(perlin.GetValue(x[i], y[i], z[i]));
    if (std::memcmp(&expected, &out[i], sizeof expected) != 0 && ++differences <= 3) {
      ADD_FAILURE() << "at point " << i << ": " << out[i] << " instead of " << expected;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(VectorEvaluatorGraphs, ACancelEndsAnEvaluationBetweenModules)
{
  const Graph doubling = Doubling(40);
  VectorEvaluator evaluator(*doubling.top);
  const double x[2] = {0.25, 1.5};
  const double y[2] = {-0.5, 0.75};
  const double z[2] = {2.0, 0.0};
  double out[2] = {};

  // Answered "cancelled" at the thousandth look: the evaluation stops
  // there, where without the request it would go on for days.
  texmill_test::CancelAfterLooks work(1000);
  evaluator.SetWorkControl(&work);
  evaluator.GetValues(x, y, z, out, 2);
  EXPECT_EQ(work.Looks(), 1001);

  // Cancelled from another thread while it runs.
  noise::utils::WorkControl control;
  evaluator.SetWorkControl(&control);
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    double values[2];
    evaluator.GetValues(x, y, z, values, 2);
    ended = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(ended.load());
  control.Cancel();
  worker.join();
  EXPECT_TRUE(ended.load());

  // A cheap graph evaluated with a control that is never cancelled gives
  // its values, and the evaluator is used again after a cancel.
  const Graph small = Doubling(3);
  VectorEvaluator smallEvaluator(*small.top);
  noise::utils::WorkControl idle;
  smallEvaluator.SetWorkControl(&idle);
  smallEvaluator.GetValues(x, y, z, out, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(out[i], small.top->GetValue(x[i], y[i], z[i]));
  }
}

} // namespace
