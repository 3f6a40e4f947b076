// random_graphs.h: random libnoise module graphs of every type, for the
// evaluator's differential tests and its fuzz target.

#ifndef TEXMILL_TESTS_EVALUATOR_RANDOM_GRAPHS_H
#define TEXMILL_TESTS_EVALUATOR_RANDOM_GRAPHS_H

#include <libnoise/noise.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace texmill
{
namespace testing
{

/// The module types a graph's top may have.
enum class ModuleKind
{
  Perlin,
  Billow,
  RidgedMulti,
  Voronoi,
  Spheres,
  Cylinders,
  Checkerboard,
  Const,
  ScalePoint,
  TranslatePoint,
  RotatePoint,
  Turbulence,
  Displace,
  Abs,
  Clamp,
  Curve,
  Exponent,
  Invert,
  ScaleBias,
  Terrace,
  Add,
  Max,
  Min,
  Multiply,
  Power,
  Select,
  Blend,
  Cache,
  Count
};

std::string KindName(ModuleKind kind);

/// Where the random choices come from: next(n) gives 0..n-1, real(lo, hi)
/// a double in [lo, hi].
struct Chooser
{
  std::function<std::uint32_t(std::uint32_t)> next;
  std::function<double(double, double)> real;
};

/// A graph of modules; owns them. Top is the module to sample.
struct RandomGraph
{
  std::vector<std::unique_ptr<noise::module::Module>> modules;
  const noise::module::Module* top = nullptr;
};

/// A graph whose top module is of the kind given, its parameters and
/// sources chosen at random; sources are graphs of their own up to depth
/// levels down.
RandomGraph MakeGraph(ModuleKind kind, Chooser& choose, int depth);

/// A graph where one Cache is read by two modules (through a transformer
/// on one side, so that it is asked for other points too).
RandomGraph MakeSharedCacheGraph(Chooser& choose);

} // namespace testing
} // namespace texmill

#endif
