// The map builders: sample a module over a plane, a cylinder or a sphere
// into a NoiseMap, reporting progress cell by cell.

#include "noisemap/noiseutils.h"
#include "noisemap/noisemap_internal.h"

#include <libnoise/mathconsts.h>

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

void ValidateArea(double lower1, double upper1, double lower2, double upper2)
{
  if (!(lower1 < upper1) || !(lower2 < upper2)) {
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

bool HasEverySource(const NoiseMapBuilder::Sources& sources)
{
  return !sources.empty() && std::find(sources.begin(), sources.end(), nullptr) == sources.end();
}

/// The loop shared by the builders: worker i samples sources[i] through
/// makeSample(module), which gives a function of (first, second) returning
/// the cell's value in double precision.
template <typename Rows, typename MakeSample>
bool FillMap(Rows& rows, const NoiseMapBuilder::Sources& sources, NoiseMap& map, const Area& area,
             MakeSample makeSample)
{
  if (area.columns.empty() != area.rows.empty()) {
    throw noise::ExceptionInvalidParam();
  }
  const int width = area.columns.empty() ? area.width : static_cast<int>(area.columns.size());
  const int height = area.rows.empty() ? area.height : static_cast<int>(area.rows.size());
  // Too large a side is a bad parameter before anything is allocated, and
  // a listed cell outside the grid before the map is touched.
  if (area.width > RASTER_MAX_WIDTH || area.height > RASTER_MAX_HEIGHT || width > RASTER_MAX_WIDTH ||
      height > RASTER_MAX_HEIGHT) {
    throw noise::ExceptionInvalidParam();
  }
  const std::vector<double> firsts = SampledPositions(area.lower1, area.upper1, area.width, area.columns);
  const std::vector<double> seconds = SampledPositions(area.lower2, area.upper2, area.height, area.rows);
  map.Resize(width, height);
  return rows.Run(width, height, [&](int worker, int y, int x0, int x1, const auto& step) {
    const auto sample = makeSample(*sources[worker]);
    float* cell = map.Row(y);
    const double second = seconds[y];
    for (int c = x0; c < x1; ++c) {
      step();
      cell[c] = static_cast<float>(sample(firsts[c], second));
    }
  });
}

} // namespace

// --------------------------------------------------------- NoiseMapBuilder

NoiseMapBuilder::NoiseMapBuilder()
    : m_pCallback(nullptr), m_destHeight(0), m_destWidth(0), m_pDestNoiseMap(nullptr), m_pSourceModule(nullptr)
{
}

// ---------------------------------------------------- NoiseMapBuilderPlane

NoiseMapBuilderPlane::NoiseMapBuilderPlane()
    : m_isSeamlessEnabled(false), m_lowerXBound(0.0), m_lowerZBound(0.0), m_upperXBound(0.0), m_upperZBound(0.0)
{
}

void NoiseMapBuilderPlane::SetArea(double lowerXBound, double upperXBound, double lowerZBound, double upperZBound)
{
  ValidateArea(lowerXBound, upperXBound, lowerZBound, upperZBound);
  m_lowerXBound = lowerXBound;
  m_upperXBound = upperXBound;
  m_lowerZBound = lowerZBound;
  m_upperZBound = upperZBound;
}

void NoiseMapBuilderPlane::BuildMap(Progress& progress)
{
  detail::SerialRows rows(&progress, kBuilderProgressPeriod, m_pCallback);
  Build(rows, Sources{m_pSourceModule});
}

bool NoiseMapBuilderPlane::BuildMap(const Sources& sources, WorkControl& work)
{
  detail::ParallelRows rows(work, static_cast<int>(sources.size()));
  return Build(rows, sources);
}

template <typename Rows>
bool NoiseMapBuilderPlane::Build(Rows& rows, const Sources& sources)
{
  ValidateBuild(m_lowerXBound, m_upperXBound, m_lowerZBound, m_upperZBound, m_destWidth, m_destHeight,
                HasEverySource(sources), m_pDestNoiseMap);
  const Area area{m_destWidth,  m_destHeight,  m_lowerXBound, m_upperXBound,
                  m_lowerZBound, m_upperZBound, m_columns,     m_rows};
  if (!m_isSeamlessEnabled) {
    return FillMap(rows, sources, *m_pDestNoiseMap, area, [](const noise::module::Module& source) {
      return [&source](double x, double z) { return source.GetValue(x, 0.0, z); };
    });
  }

  // Blends the sample with its copies one extent to the east, north and
  // north-east, so the left edge continues the right one and the top edge
  // the bottom one.
  const double lowerX = m_lowerXBound;
  const double lowerZ = m_lowerZBound;
  const double xExtent = m_upperXBound - m_lowerXBound;
  const double zExtent = m_upperZBound - m_lowerZBound;
  return FillMap(rows, sources, *m_pDestNoiseMap, area, [=](const noise::module::Module& source) {
    return [=, &source](double x, double z) {
      const double sw = source.GetValue(x, 0.0, z);
      const double se = source.GetValue(x + xExtent, 0.0, z);
      const double nw = source.GetValue(x, 0.0, z + zExtent);
      const double ne = source.GetValue(x + xExtent, 0.0, z + zExtent);
      const double xBlend = 1.0 - ((x - lowerX) / xExtent);
      const double zBlend = 1.0 - ((z - lowerZ) / zExtent);
      const double z0 = (1.0 - xBlend) * sw + xBlend * se;
      const double z1 = (1.0 - xBlend) * nw + xBlend * ne;
      return (1.0 - zBlend) * z0 + zBlend * z1;
    };
  });
}

// ------------------------------------------------- NoiseMapBuilderCylinder

NoiseMapBuilderCylinder::NoiseMapBuilderCylinder()
    : m_lowerAngleBound(0.0), m_lowerHeightBound(0.0), m_upperAngleBound(0.0), m_upperHeightBound(0.0)
{
}

void NoiseMapBuilderCylinder::SetArea(double lowerAngleBound, double upperAngleBound, double lowerHeightBound,
                                      double upperHeightBound)
{
  ValidateArea(lowerAngleBound, upperAngleBound, lowerHeightBound, upperHeightBound);
  m_lowerAngleBound = lowerAngleBound;
  m_upperAngleBound = upperAngleBound;
  m_lowerHeightBound = lowerHeightBound;
  m_upperHeightBound = upperHeightBound;
}

void NoiseMapBuilderCylinder::BuildMap(Progress& progress)
{
  detail::SerialRows rows(&progress, kBuilderProgressPeriod, m_pCallback);
  Build(rows, Sources{m_pSourceModule});
}

bool NoiseMapBuilderCylinder::BuildMap(const Sources& sources, WorkControl& work)
{
  detail::ParallelRows rows(work, static_cast<int>(sources.size()));
  return Build(rows, sources);
}

template <typename Rows>
bool NoiseMapBuilderCylinder::Build(Rows& rows, const Sources& sources)
{
  ValidateBuild(m_lowerAngleBound, m_upperAngleBound, m_lowerHeightBound, m_upperHeightBound, m_destWidth,
                m_destHeight, HasEverySource(sources), m_pDestNoiseMap);
  const Area area{m_destWidth,       m_destHeight,       m_lowerAngleBound, m_upperAngleBound,
                  m_lowerHeightBound, m_upperHeightBound, m_columns,         m_rows};
  return FillMap(rows, sources, *m_pDestNoiseMap, area, [](const noise::module::Module& source) {
    return [&source](double angle, double height) {
      const double a = angle * noise::DEG_TO_RAD;
      return source.GetValue(std::cos(a), height, std::sin(a));
    };
  });
}

// --------------------------------------------------- NoiseMapBuilderSphere

NoiseMapBuilderSphere::NoiseMapBuilderSphere()
    : m_eastLonBound(0.0), m_northLatBound(0.0), m_southLatBound(0.0), m_westLonBound(0.0)
{
}

void NoiseMapBuilderSphere::SetArea(double southLatBound, double northLatBound, double westLonBound,
                                    double eastLonBound)
{
  ValidateArea(southLatBound, northLatBound, westLonBound, eastLonBound);
  m_southLatBound = southLatBound;
  m_northLatBound = northLatBound;
  m_westLonBound = westLonBound;
  m_eastLonBound = eastLonBound;
}

void NoiseMapBuilderSphere::BuildMap(Progress& progress)
{
  detail::SerialRows rows(&progress, kBuilderProgressPeriod, m_pCallback);
  Build(rows, Sources{m_pSourceModule});
}

bool NoiseMapBuilderSphere::BuildMap(const Sources& sources, WorkControl& work)
{
  detail::ParallelRows rows(work, static_cast<int>(sources.size()));
  return Build(rows, sources);
}

template <typename Rows>
bool NoiseMapBuilderSphere::Build(Rows& rows, const Sources& sources)
{
  // Columns run over the longitude, rows over the latitude.
  ValidateBuild(m_westLonBound, m_eastLonBound, m_southLatBound, m_northLatBound, m_destWidth, m_destHeight,
                HasEverySource(sources), m_pDestNoiseMap);
  const Area area{m_destWidth,    m_destHeight,    m_westLonBound, m_eastLonBound,
                  m_southLatBound, m_northLatBound, m_columns,      m_rows};
  return FillMap(rows, sources, *m_pDestNoiseMap, area, [](const noise::module::Module& source) {
    return [&source](double lon, double lat) {
      const double latRad = lat * noise::DEG_TO_RAD;
      const double lonRad = lon * noise::DEG_TO_RAD;
      const double r = std::cos(latRad);
      return source.GetValue(r * std::cos(lonRad), std::sin(latRad), r * std::sin(lonRad));
    };
  });
}

} // namespace utils
} // namespace noise
