// The bytes are a small module graph and the points to sample it at: the
// vector evaluator must give libnoise's value at every point, bit for bit
// (any NaN for a NaN).
//
// Byte 0 picks the top module's type, byte 1 the depth of its sources
// (0 to 2) and byte 2 the number of points (1 to 24). The graph's other
// choices come from the bytes that follow, four a choice; each point is
// then three raw doubles, so any coordinate at all is tried. Bytes run out
// into a generator seeded by them.

#include "evaluator/vector_evaluator.h"
#include "fuzz_support.h"
#include "tests/evaluator/random_graphs.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace
{

class Bytes
{
public:
  Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
  {
    std::uint32_t seed = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
      seed = (seed ^ data[i]) * 16777619u;
    }
    m_random.seed(seed);
  }

  std::uint32_t Word()
  {
    if (m_at + 4 <= m_size) {
      std::uint32_t w;
      std::memcpy(&w, m_data + m_at, 4);
      m_at += 4;
      return w;
    }
    return static_cast<std::uint32_t>(m_random());
  }

  double Raw()
  {
    if (m_at + 8 <= m_size) {
      double d;
      std::memcpy(&d, m_data + m_at, 8);
      m_at += 8;
      return d;
    }
    return std::uniform_real_distribution<double>(-8.0, 8.0)(m_random);
  }

  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
  std::mt19937 m_random;
};

bool SameValue(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  using namespace texmill::testing;
  Bytes bytes(data, size);
  const auto kind = static_cast<ModuleKind>(bytes.Byte() % static_cast<int>(ModuleKind::Count));
  const int depth = bytes.Byte() % 3;
  const int count = 1 + bytes.Byte() % 24;
  Chooser choose;
  choose.next = [&bytes](std::uint32_t n) { return n == 0 ? 0u : bytes.Word() % n; };
  choose.real = [&bytes](double lo, double hi) { return lo + (hi - lo) * (bytes.Word() / 4294967295.0); };
  const RandomGraph graph = MakeGraph(kind, choose, depth);

  std::vector<double> x, y, z;
  for (int i = 0; i < count; ++i) {
    x.push_back(bytes.Raw());
    y.push_back(bytes.Raw());
    z.push_back(bytes.Raw());
  }
  texmill::VectorEvaluator evaluator(*graph.top);
  std::vector<double> out(x.size());
  evaluator.GetValues(x.data(), y.data(), z.data(), out.data(), count);
  for (int i = 0; i < count; ++i) {
    const double expected = graph.top->GetValue(x[i], y[i], z[i]);
    if (!SameValue(expected, out[i])) {
      std::ostringstream what;
      what.precision(17);
      what << KindName(kind) << " graph at (" << x[i] << ", " << y[i] << ", " << z[i] << "): libnoise " << expected
           << ", vector " << out[i];
      texmill::fuzz::Fail(what.str());
    }
  }
  return 0;
}
