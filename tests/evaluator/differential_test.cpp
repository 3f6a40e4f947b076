// The vector evaluator against libnoise's GetValue: every value's bits.

#include "evaluator/kernels.h"
#include "evaluator/vector_evaluator.h"
#include "random_graphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using texmill::VectorEvaluator;
using texmill::testing::Chooser;
using texmill::testing::ModuleKind;
using texmill::testing::RandomGraph;

/// Equal bits; any NaN equals any NaN (which NaN an operation passes on
/// depends on the order the compiler put its operands in).
bool SameBits(double a, double b)
{
  if (std::isnan(a) && std::isnan(b)) {
    return true;
  }
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Bits(double v)
{
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  std::ostringstream out;
  out.precision(17);
  out << v << " (0x" << std::hex << u << ")";
  return out.str();
}

struct Points
{
  std::vector<double> x, y, z;
  void Add(double a, double b, double c)
  {
    x.push_back(a);
    y.push_back(b);
    z.push_back(c);
  }
  int Count() const { return static_cast<int>(x.size()); }
};

/// Points of every kind the maps give and some they rarely do: small and
/// large, exact integers (negative ones land on libnoise's odd cell
/// rule), zero, and beyond 2^30 where libnoise folds the coordinates.
/// An odd count, so that the last vector is a partial one.
Points MakePoints(std::mt19937& random)
{
  Points p;
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 40; ++i) {
    p.Add(unit(random) * 4.0, unit(random) * 4.0, unit(random) * 4.0);
  }
  for (int i = 0; i < 12; ++i) {
    p.Add(unit(random) * 5000.0, unit(random) * 5000.0, unit(random) * 5000.0);
  }
  p.Add(0.0, 0.0, 0.0);
  p.Add(-1.0, -2.0, -3.0);
  p.Add(1.0, 2.0, 3.0);
  p.Add(-0.0, 0.5, -0.5);
  p.Add(1073741824.0, -1073741824.0, 5.5);
  p.Add(3.0e9, -7.5e11, 1.0e15);
  p.Add(-2.5e12, 4.0e10, -1.0e9);
  p.Add(1.0e300, 0.25, -3.0);
  for (int i = 0; i < 5; ++i) {
    p.Add(unit(random) * 4.0e12, unit(random) * 3.0e9, unit(random) * 2.0e10);
  }
  return p;
}

Chooser ChooserOf(std::mt19937& random)
{
  Chooser c;
  c.next = [&random](std::uint32_t n) {
    return n == 0 ? 0u : static_cast<std::uint32_t>(std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random));
  };
  c.real = [&random](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  return c;
}

/// Counts the points whose value differs from libnoise's, reporting the
/// first few.
int CompareGraph(const RandomGraph& graph, const Points& points, const std::string& what)
{
  VectorEvaluator evaluator(*graph.top);
  std::vector<double> out(points.x.size());
  evaluator.GetValues(points.x.data(), points.y.data(), points.z.data(), out.data(), points.Count());
  int differences = 0;
  for (int i = 0; i < points.Count(); ++i) {
    const double expected = graph.top->GetValue(points.x[i], points.y[i], points.z[i]);
    if (!SameBits(expected, out[i])) {
      if (++differences <= 3) {
        ADD_FAILURE() << what << " at (" << points.x[i] << ", " << points.y[i] << ", " << points.z[i]
                      << "): libnoise " << Bits(expected) << ", vector " << Bits(out[i]);
      }
    }
  }
  return differences;
}

/// graphs random graphs of each module type, alone and as the top of
/// chains; returns the differences.
int CompareEveryType(std::uint32_t seed, int graphs, const std::string& target)
{
  int differences = 0;
  for (int k = 0; k < static_cast<int>(ModuleKind::Count); ++k) {
    const ModuleKind kind = static_cast<ModuleKind>(k);
    std::mt19937 random(seed + static_cast<std::uint32_t>(k) * 7919u);
    Chooser choose = ChooserOf(random);
    for (int g = 0; g < graphs; ++g) {
      const int depth = g % 4;
      const RandomGraph graph = texmill::testing::MakeGraph(kind, choose, depth);
      const Points points = MakePoints(random);
      differences += CompareGraph(graph, points,
                                  target + " " + texmill::testing::KindName(kind) + " graph " + std::to_string(g) +
                                    " depth " + std::to_string(depth));
    }
  }
  return differences;
}

class ForcedTarget
{
public:
  explicit ForcedTarget(std::int64_t target) { texmill::evaluator::ForceTarget(target); }
  ~ForcedTarget() { texmill::evaluator::ForceTarget(0); }
};

TEST(VectorEvaluator, EveryModuleTypeGivesLibnoisesBitsOnTheWidestInstructionSet)
{
  EXPECT_EQ(CompareEveryType(20261216u, 150, texmill::evaluator::CurrentTargetName()), 0);
}

TEST(VectorEvaluator, EveryInstructionSetGivesTheSameBits)
{
  const std::vector<std::int64_t> targets = texmill::evaluator::UsableTargets();
  ASSERT_FALSE(targets.empty());
  for (std::int64_t target : targets) {
    ForcedTarget forced(target);
    ASSERT_EQ(texmill::evaluator::CurrentTargetName(), texmill::evaluator::TargetName(target));
    EXPECT_EQ(CompareEveryType(777u + static_cast<std::uint32_t>(target % 1000), 25,
                               texmill::evaluator::TargetName(target)),
              0)
      << texmill::evaluator::TargetName(target);
  }
}

TEST(VectorEvaluator, CacheReadByTwoModulesGivesLibnoisesBits)
{
  std::mt19937 random(99);
  Chooser choose = ChooserOf(random);
  int differences = 0;
  for (int g = 0; g < 100; ++g) {
    const RandomGraph graph = texmill::testing::MakeSharedCacheGraph(choose);
    differences += CompareGraph(graph, MakePoints(random), "shared cache graph " + std::to_string(g));
  }
  EXPECT_EQ(differences, 0);
}

// A map row's worth of points, over many spans: nodes keep buffers and a
// Cache keeps the last span, which must not leak into the next one.
TEST(VectorEvaluator, LongRunsAcrossSpansGiveLibnoisesBits)
{
  std::mt19937 random(5);
  Chooser choose = ChooserOf(random);
  for (const ModuleKind kind : {ModuleKind::Perlin, ModuleKind::Cache, ModuleKind::Select, ModuleKind::Turbulence}) {
    const RandomGraph graph = texmill::testing::MakeGraph(kind, choose, 2);
    Points points;
    for (int i = 0; i < 2 * texmill::evaluator::kMaxSpan + 77; ++i) {
      points.Add(-3.0 + i * 0.01, 0.0, 1.5 + (i % 5) * 0.25);
    }
    EXPECT_EQ(CompareGraph(graph, points, texmill::testing::KindName(kind) + " long run"), 0);
    // The same spans once more: a Cache hands back what it kept.
    EXPECT_EQ(CompareGraph(graph, points, texmill::testing::KindName(kind) + " long run again"), 0);
  }
}

// Voronoi over the points maps give: neighbouring points share their
// cells, or lie a few cells apart, or far apart, depending on the
// frequency; rows along one axis and curves through all three, near the
// origin and near the largest cell numbers the vector code takes.
TEST(VectorEvaluator, VoronoiOverMapRowsGivesLibnoisesBitsOnEveryInstructionSet)
{
  struct Row
  {
    const char* what;
    double x0, y0, z0;    // start
    double dx, dy, dz;    // step
    double curve;         // the step turns by this angle (radians) each point
  };
  const Row rows[] = {
    {"plane row", -1.0, 0.0, 0.25, 2.0 / 512.0, 0.0, 0.0, 0.0},
    {"plane row below zero", -7.0, 0.0, -3.0, 3.0 / 700.0, 0.0, 0.0, 0.0},
    {"on integers", -4.0, 1.0, -2.0, 0.5, 0.0, 0.0, 0.0},
    {"cylinder ring", 0.8, -0.3, 0.0, 0.01, 0.002, 0.0, 0.004},
    {"sphere path", 0.3, 0.9, -0.2, 0.004, -0.003, 0.005, 0.01},
    {"near the largest cells", 1073741800.0, -1073741790.0, 5.0, 0.04, 0.0, 0.0, 0.0},
  };
  const double frequencies[] = {0.5, 1.0, 3.7, 20.0, 150.0, 3000.0};
  const std::vector<std::int64_t> targets = texmill::evaluator::UsableTargets();
  int differences = 0;
  int seed = -3;
  for (const double frequency : frequencies) {
    for (const bool distance : {false, true}) {
      noise::module::Voronoi voronoi;
      voronoi.SetFrequency(frequency);
      voronoi.SetSeed(seed);
      voronoi.SetDisplacement(distance ? 1.0 : -0.75);
      voronoi.EnableDistance(distance);
      seed += 7;
      for (const Row& row : rows) {
        Points points;
        double x = row.x0 / frequency, y = row.y0 / frequency, z = row.z0 / frequency;
        double dx = row.dx, dz = row.dz;
        for (int i = 0; i < 203; ++i) {
          points.Add(x, y, z);
          x += dx;
          y += row.dy;
          z += dz;
          const double turned = dx * std::cos(row.curve) - dz * std::sin(row.curve);
          dz = dx * std::sin(row.curve) + dz * std::cos(row.curve);
          dx = turned;
        }
        std::vector<double> expected(points.x.size());
        for (int i = 0; i < points.Count(); ++i) {
          expected[i] = voronoi.GetValue(points.x[i], points.y[i], points.z[i]);
        }
        for (std::int64_t target : targets) {
          ForcedTarget forced(target);
          VectorEvaluator evaluator(voronoi);
          std::vector<double> out(points.x.size());
          evaluator.GetValues(points.x.data(), points.y.data(), points.z.data(), out.data(), points.Count());
          for (int i = 0; i < points.Count(); ++i) {
            if (!SameBits(expected[i], out[i]) && ++differences <= 3) {
              ADD_FAILURE() << texmill::evaluator::TargetName(target) << " " << row.what << " at frequency "
                            << frequency << " at (" << points.x[i] << ", " << points.y[i] << ", " << points.z[i]
                            << "): libnoise " << Bits(expected[i]) << ", vector " << Bits(out[i]);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(VectorEvaluator, EveryTypeHasAVectorForm)
{
  std::mt19937 random(3);
  Chooser choose = ChooserOf(random);
  for (int k = 0; k < static_cast<int>(ModuleKind::Count); ++k) {
    const RandomGraph graph = texmill::testing::MakeGraph(static_cast<ModuleKind>(k), choose, 1);
    VectorEvaluator evaluator(*graph.top);
    EXPECT_EQ(evaluator.GetScalarModuleCount(), 0) << texmill::testing::KindName(static_cast<ModuleKind>(k));
    EXPECT_GT(evaluator.GetVectorModuleCount(), 0);
  }
}

/// A module type the evaluator does not know: it runs libnoise's way.
class Ramp : public noise::module::Module
{
public:
  Ramp() : Module(1) {}
  int GetSourceModuleCount() const override { return 1; }
  double GetValue(double x, double y, double z) const override
  {
    return GetSourceModule(0).GetValue(z, x, y) * 0.5 + x * 0.001;
  }
};

TEST(VectorEvaluator, ModuleWithoutVectorFormRunsItsOwnCodeInsideTheGraph)
{
  std::mt19937 random(11);
  Chooser choose = ChooserOf(random);
  RandomGraph graph = texmill::testing::MakeGraph(ModuleKind::Billow, choose, 0);
  auto ramp = std::make_unique<Ramp>();
  ramp->SetSourceModule(0, *graph.top);
  auto sum = std::make_unique<noise::module::Add>();
  sum->SetSourceModule(0, *ramp);
  sum->SetSourceModule(1, *graph.top);
  graph.top = sum.get();
  graph.modules.push_back(std::move(ramp));
  graph.modules.push_back(std::move(sum));

  VectorEvaluator evaluator(*graph.top);
  EXPECT_EQ(evaluator.GetScalarModuleCount(), 1);
  EXPECT_EQ(evaluator.GetVectorModuleCount(), 2);
  EXPECT_EQ(CompareGraph(graph, MakePoints(random), "graph with a module of its own"), 0);
}

} // namespace
