// map_builders.h: sample a module over a plane, a cylinder or a sphere into a
// NoiseMap, on one thread or several, through the module itself or a
// source of values at runs of points.

#ifndef TEXMILL_NOISEMAP_MAP_BUILDERS_H
#define TEXMILL_NOISEMAP_MAP_BUILDERS_H

#include "noisemap/maps.h"
#include "noisemap/work_control.h"

#include <libnoise/module/modulebase.h>

#include <vector>

namespace noise
{
namespace utils
{

/// Gives a module's values at runs of points: the map builders hand their
/// points over a span at a time, so that an evaluator can work on many at
/// once. Not shared between threads.
class SpanSource
{
public:
  virtual ~SpanSource() = default;
  /// out[i] = the value at (x[i], y[i], z[i]), for i < count.
  virtual void GetValues(const double* x, const double* y, const double* z, double* out, int count) = 0;
};

/// A module's own GetValue, point after point.
class ModuleSpanSource : public SpanSource
{
public:
  explicit ModuleSpanSource(const noise::module::Module& module) : m_module(module) {}
  void GetValues(const double* x, const double* y, const double* z, double* out, int count) override
  {
    for (int i = 0; i < count; ++i) {
      out[i] = m_module.GetValue(x[i], y[i], z[i]);
    }
  }

private:
  const noise::module::Module& m_module;
};

/// Samples a module over a surface into a NoiseMap.
class NoiseMapBuilder
{
public:
  typedef void (*NoiseMapCallback)(int row);

  NoiseMapBuilder();
  virtual ~NoiseMapBuilder() = default;

  void SetSource(const noise::module::Module& sourceModule) { m_pSourceModule = &sourceModule; }
  void SetTarget(NoiseMap& destNoiseMap) { m_pDestNoiseMap = &destNoiseMap; }
  void SetTargetSize(int width, int height)
  {
    m_destWidth = width;
    m_destHeight = height;
  }
  void SetRowCallback(NoiseMapCallback callback) { m_pCallback = callback; }
  /// Samples only some cells of the width x height grid set by
  /// SetTargetSize: the listed columns of the listed rows, in the lists'
  /// order (repeats allowed), each at the very position the whole grid
  /// samples it at. The map then has columns.size() x rows.size() cells.
  /// This is how a part of a picture is made that equals the same part of
  /// the whole. Two empty lists (the default) sample the whole grid; a
  /// listed cell outside the grid, or one list alone, is a bad
  /// configuration.
  void SetSampledCells(std::vector<int> columns, std::vector<int> rows)
  {
    m_columns = std::move(columns);
    m_rows = std::move(rows);
  }

  typedef std::vector<const noise::module::Module*> Sources;

  /// Fills the target map; throws ExceptionInvalidParam on a bad configuration.
  void BuildMap(Progress& progress);

  /// Fills the target map on sources.size() threads, the calling one among
  /// them, in spans of rows handed out in order; thread i samples sources[i]
  /// alone, so each needs its own modules (libnoise modules keep state, such
  /// as Cache's). The map equals the one BuildMap(Progress&) makes, bit for
  /// bit, whatever the number of threads. The source set with SetSource and
  /// the row callback are not used. Returns false when work.IsCancelled()
  /// stopped it (the map then holds some cells only). Throws
  /// ExceptionInvalidParam on a bad configuration (no source, or a null
  /// one), before touching work or map; an exception thrown by a module
  /// stops every thread and is thrown again here.
  bool BuildMap(const Sources& sources, WorkControl& work);

  typedef std::vector<SpanSource*> SpanSources;

  /// The same through span sources, thread i sampling sources[i]; the map
  /// equals the one the modules give when each source gives the values
  /// its module gives.
  bool BuildMap(const SpanSources& sources, WorkControl& work);

  /// The most points a builder hands a span source at once.
  static constexpr int kMaxSpanPoints = 4 * 1024;

protected:
  /// Keeps the bounds of the cells' first and second coordinates, the
  /// surface's own SetArea in the order both are sampled in. Throws
  /// ExceptionInvalidParam (bounds unchanged) unless lower1 < upper1 and
  /// lower2 < upper2.
  void SetBounds(double lower1, double upper1, double lower2, double upper2);

  /// Samples count cells of one row (count at most kMaxSpanPoints / 4):
  /// firsts are the cells' first coordinates, second the row's. x, y, z
  /// and values have room for kMaxSpanPoints each.
  virtual void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                          double* z, double* values, float* cells) const = 0;

  /// The values at the count points x, y, z into cells, one a point.
  static void SampleInto(SpanSource& source, const double* x, const double* y, const double* z, double* values,
                         float* cells, int count);

private:
  /// Hands each source cellsPerCall cells at a time; 1 samples a module
  /// cell after cell, as libnoise's own builders do.
  template <typename Rows>
  bool Build(Rows& rows, const SpanSources& sources, int cellsPerCall);

protected:
  double m_lower1 = 0.0;
  double m_upper1 = 0.0;
  double m_lower2 = 0.0;
  double m_upper2 = 0.0;
  std::vector<int> m_columns;
  std::vector<int> m_rows;
  NoiseMapCallback m_pCallback;
  int m_destHeight;
  int m_destWidth;
  NoiseMap* m_pDestNoiseMap;
  const noise::module::Module* m_pSourceModule;
};

/// Samples the x/z plane at y = 0, optionally blended to tile seamlessly:
/// columns run over x, rows over z.
class NoiseMapBuilderPlane : public NoiseMapBuilder
{
public:
  /// Throws ExceptionInvalidParam unless lowerX < upperX and lowerZ < upperZ.
  void SetArea(double lowerXBound, double upperXBound, double lowerZBound, double upperZBound)
  {
    SetBounds(lowerXBound, upperXBound, lowerZBound, upperZBound);
  }
  void SetSeamless(bool enable = true) { m_isSeamlessEnabled = enable; }
  bool IsSeamlessEnabled() const { return m_isSeamlessEnabled; }
  double GetLowerXBound() const { return m_lower1; }
  double GetUpperXBound() const { return m_upper1; }
  double GetLowerZBound() const { return m_lower2; }
  double GetUpperZBound() const { return m_upper2; }

protected:
  void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                  double* z, double* values, float* cells) const override;

private:
  bool m_isSeamlessEnabled = false;
};

/// Samples the side of a unit cylinder; angles in degrees. Columns run over
/// the angle, rows over the height.
class NoiseMapBuilderCylinder : public NoiseMapBuilder
{
public:
  /// Throws ExceptionInvalidParam unless lowerAngle < upperAngle and lowerHeight < upperHeight.
  void SetArea(double lowerAngleBound, double upperAngleBound, double lowerHeightBound, double upperHeightBound)
  {
    SetBounds(lowerAngleBound, upperAngleBound, lowerHeightBound, upperHeightBound);
  }
  double GetLowerAngleBound() const { return m_lower1; }
  double GetUpperAngleBound() const { return m_upper1; }
  double GetLowerHeightBound() const { return m_lower2; }
  double GetUpperHeightBound() const { return m_upper2; }

protected:
  void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                  double* z, double* values, float* cells) const override;
};

/// Samples the surface of a unit sphere; latitudes and longitudes in
/// degrees. Columns run over the longitude, rows over the latitude.
class NoiseMapBuilderSphere : public NoiseMapBuilder
{
public:
  /// Throws ExceptionInvalidParam unless southLat < northLat and westLon < eastLon.
  void SetArea(double southLatBound, double northLatBound, double westLonBound, double eastLonBound)
  {
    SetBounds(westLonBound, eastLonBound, southLatBound, northLatBound);
  }
  double GetEastLonBound() const { return m_upper1; }
  double GetNorthLatBound() const { return m_upper2; }
  double GetSouthLatBound() const { return m_lower2; }
  double GetWestLonBound() const { return m_lower1; }

protected:
  void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                  double* z, double* values, float* cells) const override;
};

} // namespace utils
} // namespace noise

#endif
