// The map builders: sample a module over a plane, a cylinder or a sphere
// into a NoiseMap, reporting progress cell by cell.

#include "noisemap/map_builders.h"
#include "noisemap/noisemap_internal.h"

#include <libnoise/mathconsts.h>
#include <libnoise/module/modulebase.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace noise
{
namespace utils
{

namespace
{

const int kBuilderProgressPeriod = 1000;

/// The checks shared by the builders, in the order their failures are
/// reported. Written as "not less than" so that NaN bounds fail too.
void ValidateBuild(double lower1, double upper1, double lower2, double upper2, int width, int height,
                   bool hasSource, const NoiseMap* target)
{
  if (!(lower1 < upper1) || !(lower2 < upper2) || width <= 0 || height <= 0 || !hasSource || target == nullptr) {
    throw noise::ExceptionInvalidParam();
  }
}

/// The sampled positions along one side of the map. They advance by
/// repeated addition, so they carry the rounding of the running sums; a
/// worker starting at any row or column reads the very values a single
/// pass would have reached there.
std::vector<double> RunningSums(double lower, double upper, int count)
{
  std::vector<double> sums = detail::AllocateVector<double>(static_cast<std::size_t>(count));
  const double step = (upper - lower) / count;
  double at = lower;
  for (double& s : sums) {
    s = at;
    at += step;
  }
  return sums;
}

/// The grid's size, the bounds of its first and second coordinate, and
/// the columns and rows sampled (all when both lists are empty).
struct Area
{
  int width;
  int height;
  double lower1, upper1, lower2, upper2;
  const std::vector<int>& columns;
  const std::vector<int>& rows;
};

/// The positions of the listed indices, all inside 0..count-1; every
/// position when the list is empty.
std::vector<double> SampledPositions(double lower, double upper, int count, const std::vector<int>& listed)
{
  std::vector<double> all = RunningSums(lower, upper, count);
  if (listed.empty()) {
    return all;
  }
  std::vector<double> picked;
  picked.reserve(listed.size());
  for (int i : listed) {
    if (i < 0 || i >= count) {
      throw noise::ExceptionInvalidParam();
    }
    picked.push_back(all[static_cast<std::size_t>(i)]);
  }
  return picked;
}

template <typename List>
bool HasEverySource(const List& sources)
{
  return !sources.empty() && std::find(sources.begin(), sources.end(), nullptr) == sources.end();
}

/// The positions of the whole grid's listed columns (first) and rows
/// (second), after the checks every builder makes in the same order.
struct Positions
{
  int width;
  int height;
  std::vector<double> firsts;
  std::vector<double> seconds;
};

Positions PlanPositions(const Area& area)
{
  if (area.columns.empty() != area.rows.empty()) {
    throw noise::ExceptionInvalidParam();
  }
  const int width = area.columns.empty() ? area.width : static_cast<int>(area.columns.size());
  const int height = area.rows.empty() ? area.height : static_cast<int>(area.rows.size());
  // Too large a side is a bad parameter before anything is allocated, and
  // a listed cell outside the grid before the map is touched.
  // The grid may be larger than one map, when only a part of it is
  // sampled.
  const bool sampledInPart = !area.columns.empty();
  const int gridMaxWidth = sampledInPart ? GRID_MAX_SIDE : RASTER_MAX_WIDTH;
  const int gridMaxHeight = sampledInPart ? GRID_MAX_SIDE : RASTER_MAX_HEIGHT;
  if (area.width > gridMaxWidth || area.height > gridMaxHeight || width > RASTER_MAX_WIDTH ||
      height > RASTER_MAX_HEIGHT) {
    throw noise::ExceptionInvalidParam();
  }
  return Positions{width, height, SampledPositions(area.lower1, area.upper1, area.width, area.columns),
                   SampledPositions(area.lower2, area.upper2, area.height, area.rows)};
}

/// Room for the points and values of one span, per worker.
struct SpanScratch
{
  std::vector<double> x, y, z, values;
  SpanScratch()
      : x(detail::AllocateVector<double>(NoiseMapBuilder::kMaxSpanPoints)),
        y(detail::AllocateVector<double>(NoiseMapBuilder::kMaxSpanPoints)),
        z(detail::AllocateVector<double>(NoiseMapBuilder::kMaxSpanPoints)),
        values(detail::AllocateVector<double>(NoiseMapBuilder::kMaxSpanPoints))
  {
  }
};

/// The cells a builder hands a source at once: a quarter of its span room,
/// Seamless sampling four points a cell.
const int kCellsPerSpan = NoiseMapBuilder::kMaxSpanPoints / 4;

} // namespace

// --------------------------------------------------------- NoiseMapBuilder

NoiseMapBuilder::NoiseMapBuilder()
    : m_pCallback(nullptr), m_destHeight(0), m_destWidth(0), m_pDestNoiseMap(nullptr), m_pSourceModule(nullptr)
{
}

template <typename Rows>
bool NoiseMapBuilder::Build(Rows& rows, const SpanSources& sources, int cellsPerCall)
{
  ValidateBuild(m_lower1, m_upper1, m_lower2, m_upper2, m_destWidth, m_destHeight, HasEverySource(sources),
                m_pDestNoiseMap);
  const Positions positions =
    PlanPositions(Area{m_destWidth, m_destHeight, m_lower1, m_upper1, m_lower2, m_upper2, m_columns, m_rows});
  std::vector<SpanScratch> scratch(static_cast<std::size_t>(rows.Workers()));
  NoiseMap& map = *m_pDestNoiseMap;
  map.Resize(positions.width, positions.height);
  return rows.Run(positions.width, positions.height, [&](int worker, int y, int x0, int x1, const auto& step) {
    SpanScratch& room = scratch[static_cast<std::size_t>(worker)];
    float* cells = map.Row(y);
    SpanSource& source = *sources[static_cast<std::size_t>(worker)];
    const double second = positions.seconds[static_cast<std::size_t>(y)];
    if (cellsPerCall == 1) {
      // A module alone, cell by cell, its progress step before each.
      for (int c = x0; c < x1; ++c) {
        step();
        SampleSpan(source, positions.firsts.data() + c, 1, second, room.x.data(), room.y.data(), room.z.data(),
                   room.values.data(), cells + c);
      }
      return;
    }
    for (int c = x0; c < x1; c += cellsPerCall) {
      const int count = std::min(cellsPerCall, x1 - c);
      SampleSpan(source, positions.firsts.data() + c, count, second, room.x.data(), room.y.data(), room.z.data(),
                 room.values.data(), cells + c);
      for (int k = 0; k < count; ++k) {
        step();
      }
    }
  });
}

void NoiseMapBuilder::BuildMap(Progress& progress)
{
  detail::SerialRows rows(&progress, kBuilderProgressPeriod, m_pCallback);
  if (m_pSourceModule == nullptr) {
    Build(rows, SpanSources{nullptr}, 1);
    return;
  }
  ModuleSpanSource source(*m_pSourceModule);
  Build(rows, SpanSources{&source}, 1);
}

bool NoiseMapBuilder::BuildMap(const Sources& sources, WorkControl& work)
{
  std::vector<ModuleSpanSource> modules;
  SpanSources spans;
  if (HasEverySource(sources)) {
    modules.reserve(sources.size());
    for (const noise::module::Module* module : sources) {
      modules.emplace_back(*module);
    }
    for (ModuleSpanSource& module : modules) {
      spans.push_back(&module);
    }
  }
  detail::ParallelRows rows(work, static_cast<int>(sources.size()));
  return Build(rows, spans, 1);
}

void NoiseMapBuilder::SetBounds(double lower1, double upper1, double lower2, double upper2)
{
  // Written as "not less than" so that NaN bounds fail too.
  if (!(lower1 < upper1) || !(lower2 < upper2)) {
    throw noise::ExceptionInvalidParam();
  }
  m_lower1 = lower1;
  m_upper1 = upper1;
  m_lower2 = lower2;
  m_upper2 = upper2;
}

void NoiseMapBuilder::SampleInto(SpanSource& source, const double* x, const double* y, const double* z,
                                 double* values, float* cells, int count)
{
  source.GetValues(x, y, z, values, count);
  for (int i = 0; i < count; ++i) {
    cells[i] = static_cast<float>(values[i]);
  }
}

bool NoiseMapBuilder::BuildMap(const SpanSources& sources, WorkControl& work)
{
  detail::ParallelRows rows(work, static_cast<int>(sources.size()));
  return Build(rows, sources, kCellsPerSpan);
}

// ---------------------------------------------------- NoiseMapBuilderPlane

void NoiseMapBuilderPlane::SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x,
                                      double* y, double* z, double* values, float* cells) const
{
  if (!m_isSeamlessEnabled) {
    std::copy(firsts, firsts + count, x);
    std::fill(y, y + count, 0.0);
    std::fill(z, z + count, second);
    SampleInto(source, x, y, z, values, cells, count);
    return;
  }

  // Blends the sample with its copies one extent to the east, north and
  // north-east, so the left edge continues the right one and the top edge
  // the bottom one. The four samples of a cell lie count points apart:
  // south-west, south-east, north-west, north-east.
  const double xExtent = m_upper1 - m_lower1;
  const double zExtent = m_upper2 - m_lower2;
  const int n = 4 * count;
  for (int i = 0; i < count; ++i) {
    x[i] = firsts[i];
    z[i] = second;
    x[count + i] = firsts[i] + xExtent;
    z[count + i] = second;
    x[2 * count + i] = firsts[i];
    z[2 * count + i] = second + zExtent;
    x[3 * count + i] = firsts[i] + xExtent;
    z[3 * count + i] = second + zExtent;
  }
  std::fill(y, y + n, 0.0);
  source.GetValues(x, y, z, values, n);
  const double zBlend = 1.0 - ((second - m_lower2) / zExtent);
  for (int i = 0; i < count; ++i) {
    const double sw = values[i];
    const double se = values[count + i];
    const double nw = values[2 * count + i];
    const double ne = values[3 * count + i];
    const double xBlend = 1.0 - ((firsts[i] - m_lower1) / xExtent);
    const double z0 = (1.0 - xBlend) * sw + xBlend * se;
    const double z1 = (1.0 - xBlend) * nw + xBlend * ne;
    cells[i] = static_cast<float>((1.0 - zBlend) * z0 + zBlend * z1);
  }
}

// ------------------------------------------------- NoiseMapBuilderCylinder

void NoiseMapBuilderCylinder::SampleSpan(SpanSource& source, const double* firsts, int count, double second,
                                         double* x, double* y, double* z, double* values, float* cells) const
{
  for (int i = 0; i < count; ++i) {
    const double a = firsts[i] * noise::DEG_TO_RAD;
    x[i] = std::cos(a);
    y[i] = second;
    z[i] = std::sin(a);
  }
  SampleInto(source, x, y, z, values, cells, count);
}

// --------------------------------------------------- NoiseMapBuilderSphere

void NoiseMapBuilderSphere::SampleSpan(SpanSource& source, const double* firsts, int count, double second,
                                       double* x, double* y, double* z, double* values, float* cells) const
{
  const double latRad = second * noise::DEG_TO_RAD;
  const double r = std::cos(latRad);
  const double height = std::sin(latRad);
  for (int i = 0; i < count; ++i) {
    const double lonRad = firsts[i] * noise::DEG_TO_RAD;
    x[i] = r * std::cos(lonRad);
    y[i] = height;
    z[i] = r * std::sin(lonRad);
  }
  SampleInto(source, x, y, z, values, cells, count);
}

} // namespace utils
} // namespace noise
