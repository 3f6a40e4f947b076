// The map builders: sample a module over a plane, a cylinder or a sphere
// into a NoiseMap, reporting progress cell by cell.

#include "noisemap/noiseutils.h"
#include "noisemap/noisemap_internal.h"

#include <cmath>

namespace noise
{
namespace utils
{

namespace
{

const double kDegToRad = 0.017453292519943295;
const int kBuilderProgressPeriod = 1000;

/// The checks shared by the builders, in the order their failures are
/// reported. Written as "not less than" so that NaN bounds fail too.
void ValidateBuild(double lower1, double upper1, double lower2, double upper2, int width, int height,
                   const noise::module::Module* source, const NoiseMap* target)
{
  if (!(lower1 < upper1) || !(lower2 < upper2) || width <= 0 || height <= 0 || source == nullptr ||
      target == nullptr) {
    throw noise::ExceptionInvalidParam();
  }
}

void ValidateArea(double lower1, double upper1, double lower2, double upper2)
{
  if (!(lower1 < upper1) || !(lower2 < upper2)) {
    throw noise::ExceptionInvalidParam();
  }
}

/// The loop shared by the builders. Coordinates advance by repeated
/// addition, so sampled positions carry the rounding of the running sums;
/// sample(first, second) gives the cell's value in double precision.
template <typename Sample>
void FillMap(NoiseMap& map, int width, int height, double lower1, double upper1, double lower2,
             double upper2, Progress& progress, NoiseMapBuilder::NoiseMapCallback callback,
             Sample sample)
{
  map.Resize(width, height);

  const double step1 = (upper1 - lower1) / width;
  const double step2 = (upper2 - lower2) / height;

  detail::ProgressTicker ticker(progress, width * height, kBuilderProgressPeriod);
  double second = lower2;
  for (int r = 0; r < height; ++r) {
    float* cell = map.Row(r);
    double first = lower1;
    for (int c = 0; c < width; ++c) {
      ticker.Step();
      cell[c] = static_cast<float>(sample(first, second));
      first += step1;
    }
    second += step2;
    if (callback != nullptr) {
      callback(r);
    }
  }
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
  ValidateBuild(m_lowerXBound, m_upperXBound, m_lowerZBound, m_upperZBound, m_destWidth, m_destHeight,
                m_pSourceModule, m_pDestNoiseMap);

  const noise::module::Module& source = *m_pSourceModule;
  if (!m_isSeamlessEnabled) {
    FillMap(*m_pDestNoiseMap, m_destWidth, m_destHeight, m_lowerXBound, m_upperXBound, m_lowerZBound,
            m_upperZBound, progress, m_pCallback,
            [&source](double x, double z) { return source.GetValue(x, 0.0, z); });
    return;
  }

  // Blends the sample with its copies one extent to the east, north and
  // north-east, so the left edge continues the right one and the top edge
  // the bottom one.
  const double lowerX = m_lowerXBound;
  const double lowerZ = m_lowerZBound;
  const double xExtent = m_upperXBound - m_lowerXBound;
  const double zExtent = m_upperZBound - m_lowerZBound;
  FillMap(*m_pDestNoiseMap, m_destWidth, m_destHeight, m_lowerXBound, m_upperXBound, m_lowerZBound,
          m_upperZBound, progress, m_pCallback, [&](double x, double z) {
            const double sw = source.GetValue(x, 0.0, z);
            const double se = source.GetValue(x + xExtent, 0.0, z);
            const double nw = source.GetValue(x, 0.0, z + zExtent);
            const double ne = source.GetValue(x + xExtent, 0.0, z + zExtent);
            const double xBlend = 1.0 - ((x - lowerX) / xExtent);
            const double zBlend = 1.0 - ((z - lowerZ) / zExtent);
            const double z0 = (1.0 - xBlend) * sw + xBlend * se;
            const double z1 = (1.0 - xBlend) * nw + xBlend * ne;
            return (1.0 - zBlend) * z0 + zBlend * z1;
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
  ValidateBuild(m_lowerAngleBound, m_upperAngleBound, m_lowerHeightBound, m_upperHeightBound, m_destWidth,
                m_destHeight, m_pSourceModule, m_pDestNoiseMap);

  const noise::module::Module& source = *m_pSourceModule;
  FillMap(*m_pDestNoiseMap, m_destWidth, m_destHeight, m_lowerAngleBound, m_upperAngleBound,
          m_lowerHeightBound, m_upperHeightBound, progress, m_pCallback, [&source](double angle, double height) {
            const double a = angle * kDegToRad;
            return source.GetValue(std::cos(a), height, std::sin(a));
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
  // Columns run over the longitude, rows over the latitude.
  ValidateBuild(m_westLonBound, m_eastLonBound, m_southLatBound, m_northLatBound, m_destWidth, m_destHeight,
                m_pSourceModule, m_pDestNoiseMap);

  const noise::module::Module& source = *m_pSourceModule;
  FillMap(*m_pDestNoiseMap, m_destWidth, m_destHeight, m_westLonBound, m_eastLonBound, m_southLatBound,
          m_northLatBound, progress, m_pCallback, [&source](double lon, double lat) {
            const double latRad = lat * kDegToRad;
            const double lonRad = lon * kDegToRad;
            const double r = std::cos(latRad);
            return source.GetValue(r * std::cos(lonRad), std::sin(latRad), r * std::sin(lonRad));
          });
}

} // namespace utils
} // namespace noise
