#include "random_graphs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace texmill
{
namespace testing
{

using namespace noise::module;

namespace
{

const char* const kNames[] = {"Perlin",     "Billow",    "RidgedMulti", "Voronoi",   "Spheres",   "Cylinders",
                              "Checkerboard", "Const",   "ScalePoint",  "TranslatePoint", "RotatePoint",
                              "Turbulence", "Displace",  "Abs",         "Clamp",     "Curve",     "Exponent",
                              "Invert",     "ScaleBias", "Terrace",     "Add",       "Max",       "Min",
                              "Multiply",   "Power",     "Select",      "Blend",     "Cache"};

class Maker
{
public:
  Maker(Chooser& choose, RandomGraph& graph) : m_choose(choose), m_graph(graph) {}

  template <class T>
  T& Own()
  {
    m_graph.modules.push_back(std::make_unique<T>());
    return static_cast<T&>(*m_graph.modules.back());
  }

  int Seed()
  {
    // Seeds near the ends of the int range too: the octaves' seeds wrap.
    switch (m_choose.next(4)) {
    case 0:
      return INT_MAX - static_cast<int>(m_choose.next(40));
    case 1:
      return INT_MIN + static_cast<int>(m_choose.next(40));
    default:
      return static_cast<int>(m_choose.next(0xffffffffu)) ;
    }
  }

  double Frequency() { return m_choose.next(8) == 0 ? m_choose.real(50.0, 500.0) : m_choose.real(0.01, 6.0); }

  template <class T>
  void Fractal(T& m, bool persistence)
  {
    m.SetFrequency(Frequency());
    m.SetLacunarity(m_choose.real(1.2, 3.8));
    if constexpr (!std::is_same_v<T, RidgedMulti>) {
      if (persistence) {
        m.SetPersistence(m_choose.real(0.0, 1.2));
      }
    }
    // Up to the most octaves libnoise takes, now and then.
    m.SetOctaveCount(m_choose.next(10) == 0 ? 30 : 1 + static_cast<int>(m_choose.next(10)));
    m.SetSeed(Seed());
    m.SetNoiseQuality(static_cast<noise::NoiseQuality>(m_choose.next(3)));
  }

  /// A random generator.
  const Module& Generator()
  {
    static const ModuleKind kGenerators[] = {ModuleKind::Perlin,    ModuleKind::Billow,    ModuleKind::RidgedMulti,
                                             ModuleKind::Voronoi,   ModuleKind::Spheres,   ModuleKind::Cylinders,
                                             ModuleKind::Checkerboard, ModuleKind::Const};
    return Make(kGenerators[m_choose.next(8)], 0);
  }

  const Module& Source(int depth)
  {
    if (depth <= 0 || m_choose.next(3) == 0) {
      return Generator();
    }
    return Make(static_cast<ModuleKind>(m_choose.next(static_cast<std::uint32_t>(ModuleKind::Count))), depth - 1);
  }

  const Module& Make(ModuleKind kind, int depth)
  {
    switch (kind) {
    case ModuleKind::Perlin: {
      auto& m = Own<Perlin>();
      Fractal(m, true);
      return m;
    }
    case ModuleKind::Billow: {
      auto& m = Own<Billow>();
      Fractal(m, true);
      return m;
    }
    case ModuleKind::RidgedMulti: {
      auto& m = Own<RidgedMulti>();
      Fractal(m, false);
      return m;
    }
    case ModuleKind::Voronoi: {
      auto& m = Own<Voronoi>();
      m.SetFrequency(Frequency());
      m.SetDisplacement(m_choose.real(-2.0, 2.0));
      m.SetSeed(Seed());
      m.EnableDistance(m_choose.next(2) == 0);
      return m;
    }
    case ModuleKind::Spheres: {
      auto& m = Own<Spheres>();
      m.SetFrequency(Frequency());
      return m;
    }
    case ModuleKind::Cylinders: {
      auto& m = Own<Cylinders>();
      m.SetFrequency(Frequency());
      return m;
    }
    case ModuleKind::Checkerboard:
      return Own<Checkerboard>();
    case ModuleKind::Const: {
      auto& m = Own<Const>();
      m.SetConstValue(m_choose.real(-2.0, 2.0));
      return m;
    }
    case ModuleKind::ScalePoint: {
      auto& m = Own<ScalePoint>();
      m.SetXScale(m_choose.real(-4.0, 4.0));
      m.SetYScale(m_choose.real(-4.0, 4.0));
      m.SetZScale(m_choose.real(-4.0, 4.0));
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::TranslatePoint: {
      auto& m = Own<TranslatePoint>();
      m.SetTranslation(m_choose.real(-100.0, 100.0), m_choose.real(-100.0, 100.0), m_choose.real(-100.0, 100.0));
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::RotatePoint: {
      auto& m = Own<RotatePoint>();
      m.SetAngles(m_choose.real(-360.0, 360.0), m_choose.real(-360.0, 360.0), m_choose.real(-360.0, 360.0));
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Turbulence: {
      auto& m = Own<Turbulence>();
      m.SetFrequency(Frequency());
      m.SetPower(m_choose.real(-2.0, 2.0));
      m.SetRoughness(1 + static_cast<int>(m_choose.next(8)));
      m.SetSeed(Seed());
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Displace: {
      auto& m = Own<Displace>();
      m.SetSourceModule(0, Source(depth));
      m.SetSourceModule(1, Source(depth));
      m.SetSourceModule(2, Source(depth));
      m.SetSourceModule(3, Source(depth));
      return m;
    }
    case ModuleKind::Abs: {
      auto& m = Own<Abs>();
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Clamp: {
      auto& m = Own<Clamp>();
      const double a = m_choose.real(-1.5, 1.5);
      m.SetBounds(a, a + 0.01 + m_choose.real(0.0, 2.0));
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Curve: {
      auto& m = Own<Curve>();
      const int count = 4 + static_cast<int>(m_choose.next(m_choose.next(4) == 0 ? 200 : 12));
      std::set<double> inputs;
      while (static_cast<int>(inputs.size()) < count) {
        inputs.insert(m_choose.real(-1.5, 1.5));
      }
      for (double input : inputs) {
        m.AddControlPoint(input, m_choose.real(-1.5, 1.5));
      }
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Exponent: {
      auto& m = Own<Exponent>();
      m.SetExponent(m_choose.real(0.1, 4.0));
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Invert: {
      auto& m = Own<Invert>();
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::ScaleBias: {
      auto& m = Own<ScaleBias>();
      m.SetScale(m_choose.real(-3.0, 3.0));
      m.SetBias(m_choose.real(-1.0, 1.0));
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Terrace: {
      auto& m = Own<Terrace>();
      const int count = 2 + static_cast<int>(m_choose.next(m_choose.next(4) == 0 ? 200 : 12));
      std::set<double> points;
      while (static_cast<int>(points.size()) < count) {
        points.insert(m_choose.real(-1.5, 1.5));
      }
      for (double point : points) {
        m.AddControlPoint(point);
      }
      m.InvertTerraces(m_choose.next(2) == 0);
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    case ModuleKind::Add:
      return Two(Own<noise::module::Add>(), depth);
    case ModuleKind::Max:
      return Two(Own<Max>(), depth);
    case ModuleKind::Min:
      return Two(Own<Min>(), depth);
    case ModuleKind::Multiply:
      return Two(Own<Multiply>(), depth);
    case ModuleKind::Power:
      return Two(Own<Power>(), depth);
    case ModuleKind::Select: {
      auto& m = Own<Select>();
      m.SetSourceModule(0, Source(depth));
      m.SetSourceModule(1, Source(depth));
      m.SetControlModule(Source(depth));
      const double lower = m_choose.real(-1.2, 1.0);
      m.SetBounds(lower, lower + 0.01 + m_choose.real(0.0, 1.5));
      m.SetEdgeFalloff(m_choose.next(3) == 0 ? 0.0 : m_choose.real(0.0, 1.0));
      return m;
    }
    case ModuleKind::Blend: {
      auto& m = Own<Blend>();
      m.SetSourceModule(0, Source(depth));
      m.SetSourceModule(1, Source(depth));
      m.SetControlModule(Source(depth));
      return m;
    }
    case ModuleKind::Cache:
    case ModuleKind::Count: {
      auto& m = Own<Cache>();
      m.SetSourceModule(0, Source(depth));
      return m;
    }
    }
    return Generator();
  }

private:
  const Module& Two(Module& m, int depth)
  {
    m.SetSourceModule(0, Source(depth));
    m.SetSourceModule(1, Source(depth));
    return m;
  }

  Chooser& m_choose;
  RandomGraph& m_graph;
};

} // namespace

std::string KindName(ModuleKind kind)
{
  return kNames[static_cast<int>(kind)];
}

RandomGraph MakeGraph(ModuleKind kind, Chooser& choose, int depth)
{
  RandomGraph graph;
  Maker maker(choose, graph);
  graph.top = &maker.Make(kind, depth);
  return graph;
}

RandomGraph MakeSharedCacheGraph(Chooser& choose)
{
  RandomGraph graph;
  Maker maker(choose, graph);
  auto& cache = maker.Own<Cache>();
  cache.SetSourceModule(0, maker.Source(1));
  auto& moved = maker.Own<TranslatePoint>();
  moved.SetTranslation(choose.real(-2.0, 2.0), 0.0, choose.real(-2.0, 2.0));
  moved.SetSourceModule(0, cache);
  auto& bias = maker.Own<ScaleBias>();
  bias.SetScale(choose.real(-2.0, 2.0));
  bias.SetSourceModule(0, cache);
  auto& select = maker.Own<Select>();
  select.SetSourceModule(0, bias);
  select.SetSourceModule(1, moved);
  select.SetControlModule(cache);
  select.SetBounds(-0.3, 0.4);
  select.SetEdgeFalloff(choose.real(0.0, 0.3));
  auto& sum = maker.Own<noise::module::Add>();
  sum.SetSourceModule(0, select);
  sum.SetSourceModule(1, cache);
  graph.top = &sum;
  return graph;
}

} // namespace testing
} // namespace texmill
