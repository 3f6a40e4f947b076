// Fakes and helpers shared by the noise-map layer's tests.

#ifndef TEXMILL_TESTS_NOISEMAP_TEST_SUPPORT_H
#define TEXMILL_TESTS_NOISEMAP_TEST_SUPPORT_H

#include "noisemap/noiseutils.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace texmill_test
{

/// One call seen by a recording fake. Kinds: 'S' SetValue, 'R' SetRange,
/// 'Y' Yield, 'V' a module sample, 'C' a row callback.
struct Event
{
  char kind;
  int value;
  bool operator==(const Event& o) const { return kind == o.kind && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
  return os << e.kind << e.value;
}

typedef std::vector<Event> EventLog;

/// Records every progress call into a log it may share with other fakes.
class RecordingProgress : public noise::utils::Progress
{
public:
  explicit RecordingProgress(EventLog* log = nullptr) : m_log(log != nullptr ? log : &m_own) {}
  void SetValue(int value) override { m_log->push_back({'S', value}); }
  void SetRange(int range) override { m_log->push_back({'R', range}); }
  void Yield() override { m_log->push_back({'Y', 0}); }
  const EventLog& Log() const { return *m_log; }

private:
  EventLog m_own;
  EventLog* m_log;
};

struct Point
{
  double x, y, z;
};

/// A source module that records where it is sampled and answers value(x, y, z)
/// (x by default).
class RecordingModule : public noise::module::Module
{
public:
  explicit RecordingModule(EventLog* log = nullptr) : noise::module::Module(0), m_log(log) {}
  int GetSourceModuleCount() const override { return 0; }
  double GetValue(double x, double y, double z) const override
  {
    points.push_back({x, y, z});
    if (m_log != nullptr) {
      m_log->push_back({'V', 0});
    }
    return value ? value(x, y, z) : x;
  }

  std::function<double(double, double, double)> value;
  mutable std::vector<Point> points;

private:
  EventLog* m_log;
};

/// The events of one loop of the progress protocol over cells cells, with
/// samplesPerCell module samples after each cell's progress call and, when
/// width > 0, a row callback after every width cells.
inline EventLog ExpectedProtocol(int cells, int period, int samplesPerCell = 0, int width = 0)
{
  EventLog log{{'S', 0}, {'R', cells}};
  for (int k = 0; k < cells; ++k) {
    log.push_back(k % period == 0 ? Event{'S', k} : Event{'Y', 0});
    for (int s = 0; s < samplesPerCell; ++s) {
      log.push_back({'V', 0});
    }
    if (width > 0 && (k + 1) % width == 0) {
      log.push_back({'C', k / width});
    }
  }
  return log;
}

/// Resizes map to width x height and fills it row by row from values.
inline void FillMap(noise::utils::NoiseMap& map, int width, int height, std::vector<float> values)
{
  map.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      map.SetValue(x, y, values.at(static_cast<std::size_t>(y) * width + x));
    }
  }
}

inline void FillMap(noise::utils::NoiseMap& map, int width, int height, float value)
{
  FillMap(map, width, height, std::vector<float>(static_cast<std::size_t>(width) * height, value));
}

} // namespace texmill_test

namespace noise
{
namespace utils
{
inline std::ostream& operator<<(std::ostream& os, const Color& c)
{
  return os << "rgba(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << "," << int(c.alpha) << ")";
}
} // namespace utils
} // namespace noise

#endif
