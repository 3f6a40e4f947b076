// noiseutils.h: the noise-map layer. Samples a libnoise module over a
// surface into a grid of values, sums the grid up, and turns it into
// coloured, lit textures, normal maps and height-field files.
//
// Depends on libnoise, and in its sources only on libpng, libtiff and
// OpenEXR for the 16-bit PNG, float TIFF and EXR height maps. Errors are reported only by throwing libnoise's
// exception classes (noise::ExceptionInvalidParam, noise::ExceptionOutOfMemory,
// noise::ExceptionUnknown), and a cancelled writer by ExceptionCancelled,
// one of them too. Objects of this layer never own what they are
// given: modules, maps and images stay with their creator.

#ifndef TEXMILL_NOISEMAP_NOISEUTILS_H
#define TEXMILL_NOISEMAP_NOISEUTILS_H

#include <libnoise/noise.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace noise
{
namespace utils
{

/// Largest width or height of a NoiseMap or ColorImage.
const int RASTER_MAX_WIDTH = 32767;
const int RASTER_MAX_HEIGHT = 32767;

/// Receives the progress of a long loop. The window implements it with its
/// gauge and the event loop; tests record the calls.
///
/// Protocol: SetValue(0), SetRange(cells), then per cell exactly one of
/// SetValue(k) (every period-th cell) or Yield() (every other cell).
class Progress
{
public:
  virtual ~Progress() {}
  virtual void SetValue(int value) = 0;
  virtual void SetRange(int range) = 0;
  /// Lets pending user-interface events run.
  virtual void Yield() = 0;
};

/// A Progress that does nothing.
class NullProgress : public Progress
{
public:
  void SetValue(int) override {}
  void SetRange(int) override {}
  void Yield() override {}
};

/// Shared by the caller and the worker threads of a parallel loop: how many
/// cells the loop has finished out of how many, and a request to stop it.
/// Every member may be called from any thread at any time.
class WorkControl
{
public:
  virtual ~WorkControl() = default;

  /// Asks the running loop, and every later one, to stop: each worker
  /// finishes the span of cells it is on and takes no other.
  void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
  /// Looked at once per span of cells, band of rows or written row, so
  /// that a cancel is seen within milliseconds whatever the map's size.
  /// Virtual so that a test can stand in a request that comes at a chosen
  /// point of a loop.
  virtual bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
  /// Clears the cancel request and the counts, for the next piece of work.
  void Reset();

  int GetDone() const { return m_done.load(std::memory_order_relaxed); }
  int GetTotal() const { return m_total.load(std::memory_order_relaxed); }

  /// For the loops: a new loop over total cells starts.
  void Start(int total);
  /// For the loops: cells more are done.
  void Add(int cells) { m_done.fetch_add(cells, std::memory_order_relaxed); }

private:
  std::atomic<bool> m_cancelled{false};
  std::atomic<int> m_done{0};
  std::atomic<int> m_total{0};
};

/// Thrown by a writer given a WorkControl that was cancelled before the
/// file was complete: the file then holds a part of the map only, and the
/// caller must not keep it. The writer leaves it where it is, as it cannot
/// tell a file it may remove from a device or pipe it was handed.
class ExceptionCancelled : public noise::Exception
{
};

/// The number of threads the processor runs at once; at least 1.
int HardwareThreadCount();

/// Runs task(i) for every i from 0 to count - 1 and returns once all have
/// returned: task(0) on the calling thread, the others on threads kept for
/// the purpose, which are started when first needed and then wait for the
/// next call (starting a thread takes up to milliseconds, a good part of a
/// small render). Each task runs at the caller's priority, as on a thread
/// the caller started (where the system gives threads priorities of their
/// own; one that a kept thread gave up for an earlier call may not be had
/// back, and it then runs lower). Several calls may run at once, from any
/// threads; a caller does what no kept thread has taken up, so a call never
/// waits on another. task must not throw.
void RunOnThreads(int count, const std::function<void(int)>& task);

/// A picture that receives red, green and blue pixel by pixel: a view of a
/// packed RGB buffer (3 bytes a pixel, rows without padding), such as the
/// data of the window's image. Pixels outside it are ignored.
struct RgbPicture
{
  unsigned char* data = nullptr;
  int width = 0;
  int height = 0;

  void SetRGB(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
  {
    if (data == nullptr || x < 0 || y < 0 || x >= width || y >= height) {
      return;
    }
    unsigned char* p = data + (static_cast<std::size_t>(y) * width + x) * 3;
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
};

/// RGBA colour, 8 bits a channel; alpha 255 is opaque.
class Color
{
public:
  Color() : alpha(0), blue(0), green(0), red(0) {}
  Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
      : alpha(a), blue(b), green(g), red(r)
  {
  }
  bool operator==(const Color& o) const
  {
    return alpha == o.alpha && blue == o.blue && green == o.green && red == o.red;
  }
  bool operator!=(const Color& o) const { return !(*this == o); }

  std::uint8_t alpha;
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
};

/// A grid of cells, row after row, each row padded to a multiple of 4
/// cells; cell (x, y) is at y * stride + x. The common form of NoiseMap and
/// ColorImage.
template <typename T>
class Raster
{
public:
  Raster();
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  /// Throws ExceptionInvalidParam for a side below 0 or above 32767 (grid
  /// unchanged), ExceptionOutOfMemory when the cells cannot be allocated
  /// (grid left empty). A side of 0 empties the grid. A buffer that is large
  /// enough is kept, contents and all; the cells of a new one are not set.
  void Resize(int width, int height);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetStride() const { return m_stride; }
  /// Number of cells the buffer holds.
  int GetCapacity() const { return m_capacity; }

  T* Row(int y) { return m_pCells + static_cast<std::size_t>(y) * m_stride; }
  const T* Row(int y) const { return m_pCells + static_cast<std::size_t>(y) * m_stride; }

  /// The cell, or the border value outside the grid.
  T GetValue(int x, int y) const;
  void SetValue(int x, int y, const T& value);
  T GetBorderValue() const { return m_borderValue; }
  void SetBorderValue(const T& borderValue) { m_borderValue = borderValue; }

private:
  void Reset();

  T m_borderValue;
  int m_height;
  int m_capacity;
  T* m_pCells;
  int m_stride;
  int m_width;
};

extern template class Raster<float>;
extern template class Raster<Color>;

/// Grid of single-precision noise values; border value 0.0.
class NoiseMap : public Raster<float>
{
};

/// Grid of colours; border colour all channels 0.
class ColorImage : public Raster<Color>
{
};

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
  /// The bounds of the first and the second coordinate of the cells.
  virtual void GetArea(double& lower1, double& upper1, double& lower2, double& upper2) const = 0;

  /// Samples count cells of one row (count at most kMaxSpanPoints / 4):
  /// firsts are the cells' first coordinates, second the row's. x, y, z
  /// and values have room for kMaxSpanPoints each.
  virtual void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                          double* z, double* values, float* cells) const = 0;

private:
  /// Hands each source cellsPerCall cells at a time; 1 samples a module
  /// cell after cell, as libnoise's own builders do.
  template <typename Rows>
  bool Build(Rows& rows, const SpanSources& sources, int cellsPerCall);

protected:
  std::vector<int> m_columns;
  std::vector<int> m_rows;
  NoiseMapCallback m_pCallback;
  int m_destHeight;
  int m_destWidth;
  NoiseMap* m_pDestNoiseMap;
  const noise::module::Module* m_pSourceModule;
};

/// Samples the x/z plane at y = 0, optionally blended to tile seamlessly.
class NoiseMapBuilderPlane : public NoiseMapBuilder
{
public:
  NoiseMapBuilderPlane();
  /// Throws ExceptionInvalidParam unless lowerX < upperX and lowerZ < upperZ.
  void SetArea(double lowerXBound, double upperXBound, double lowerZBound, double upperZBound);
  void SetSeamless(bool enable = true) { m_isSeamlessEnabled = enable; }
  bool IsSeamlessEnabled() const { return m_isSeamlessEnabled; }
  double GetLowerXBound() const { return m_lowerXBound; }
  double GetUpperXBound() const { return m_upperXBound; }
  double GetLowerZBound() const { return m_lowerZBound; }
  double GetUpperZBound() const { return m_upperZBound; }

protected:
  void GetArea(double& lower1, double& upper1, double& lower2, double& upper2) const override;
  void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                  double* z, double* values, float* cells) const override;

private:

  bool m_isSeamlessEnabled;
  double m_lowerXBound;
  double m_lowerZBound;
  double m_upperXBound;
  double m_upperZBound;
};

/// Samples the side of a unit cylinder; angles in degrees.
class NoiseMapBuilderCylinder : public NoiseMapBuilder
{
public:
  NoiseMapBuilderCylinder();
  /// Throws ExceptionInvalidParam unless lowerAngle < upperAngle and lowerHeight < upperHeight.
  void SetArea(double lowerAngleBound, double upperAngleBound, double lowerHeightBound,
               double upperHeightBound);
  double GetLowerAngleBound() const { return m_lowerAngleBound; }
  double GetUpperAngleBound() const { return m_upperAngleBound; }
  double GetLowerHeightBound() const { return m_lowerHeightBound; }
  double GetUpperHeightBound() const { return m_upperHeightBound; }

protected:
  void GetArea(double& lower1, double& upper1, double& lower2, double& upper2) const override;
  void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                  double* z, double* values, float* cells) const override;

private:

  double m_lowerAngleBound;
  double m_lowerHeightBound;
  double m_upperAngleBound;
  double m_upperHeightBound;
};

/// Samples the surface of a unit sphere; latitudes and longitudes in degrees.
class NoiseMapBuilderSphere : public NoiseMapBuilder
{
public:
  NoiseMapBuilderSphere();
  /// Throws ExceptionInvalidParam unless southLat < northLat and westLon < eastLon.
  void SetArea(double southLatBound, double northLatBound, double westLonBound, double eastLonBound);
  double GetEastLonBound() const { return m_eastLonBound; }
  double GetNorthLatBound() const { return m_northLatBound; }
  double GetSouthLatBound() const { return m_southLatBound; }
  double GetWestLonBound() const { return m_westLonBound; }

protected:
  void GetArea(double& lower1, double& upper1, double& lower2, double& upper2) const override;
  void SampleSpan(SpanSource& source, const double* firsts, int count, double second, double* x, double* y,
                  double* z, double* values, float* cells) const override;

private:

  double m_eastLonBound;
  double m_northLatBound;
  double m_southLatBound;
  double m_westLonBound;
};

/// One point of a colour gradient.
struct GradientPoint
{
  double pos;
  Color color;
};

/// Colour gradient: points sorted by strictly increasing position, colours
/// interpolated linearly between them.
class GradientColor
{
public:
  GradientColor();
  ~GradientColor();
  GradientColor(const GradientColor&) = delete;
  GradientColor& operator=(const GradientColor&) = delete;

  /// Throws ExceptionInvalidParam (gradient unchanged) when a point already
  /// has this exact position. Points added in increasing order take constant
  /// time each.
  void AddPoint(double gradientPos, const Color& gradientColor);
  void ClearPoints();
  /// Needs at least two points. The reference is valid until the next call.
  const Color& GetColor(double gradientPos) const;

  int GetPointCount() const { return m_gradientPointCount; }
  const GradientPoint* GetPointArray() const { return m_pGradientPoints; }

private:
  int m_gradientPointCount;
  GradientPoint* m_pGradientPoints;
  int m_capacity; ///< points the array can hold
  mutable Color m_workingColor;
};

/// Renders a NoiseMap into a ColorImage through a colour gradient, lit by a
/// directional light computed from the slope of the map.
class VedodirRenderer
{
public:
  VedodirRenderer();

  void AddColorPoint(double gradientPos, const Color& color) { m_gradient.AddPoint(gradientPos, color); }
  void ClearColorPoints() { m_gradient.ClearPoints(); }
  const GradientColor& GetGradient() const { return m_gradient; }

  void EnableLight(bool enable = true) { m_isLightEnabled = enable; }
  void SetLightEnabled(bool enable) { m_isLightEnabled = enable; }
  bool IsLightEnabled() const { return m_isLightEnabled; }
  void EnableWrap(bool enable = true) { m_isWrapEnabled = enable; }
  bool IsWrapEnabled() const { return m_isWrapEnabled; }

  void SetLightAzimuth(double lightAzimuth);
  void SetLightBrightness(double lightBrightness);
  void SetLightColor(const Color& lightColor) { m_lightColor = lightColor; }
  /// Throws ExceptionInvalidParam when lightContrast <= 0.
  void SetLightContrast(double lightContrast);
  void SetLightElevation(double lightElev);
  /// Throws ExceptionInvalidParam when lightIntensity < 0.
  void SetLightIntensity(double lightIntensity);

  double GetLightAzimuth() const { return m_lightAzimuth; }
  double GetLightBrightness() const { return m_lightBrightness; }
  Color GetLightColor() const { return m_lightColor; }
  double GetLightContrast() const { return m_lightContrast; }
  double GetLightElevation() const { return m_lightElev; }
  double GetLightIntensity() const { return m_lightIntensity; }

  void SetBackgroundImage(const ColorImage& backgroundImage) { m_pBackgroundImage = &backgroundImage; }
  void SetSource(const NoiseMap& sourceNoiseMap) { m_pSourceNoiseMap = &sourceNoiseMap; }
  void SetTarget(ColorImage& destImage) { m_pDestImage = &destImage; }

  /// Throws ExceptionInvalidParam (before touching progress or target) when
  /// the source or target is missing, the source is empty or the gradient has
  /// fewer than two points.
  void Render(Progress& progress);
  /// The same picture, bit for bit, made on up to threads threads (the
  /// calling one among them), with the cells counted in work. Returns false
  /// when work.IsCancelled() stopped it.
  bool Render(WorkControl& work, int threads);

private:
  template <typename Loop>
  bool RenderRows(Loop& loop);
  double CalcLightIntensity(double left, double right, double down, double up) const;

  mutable double m_cosAzimuth;
  mutable double m_cosElev;
  GradientColor m_gradient;
  bool m_isLightEnabled;
  bool m_isWrapEnabled;
  double m_lightAzimuth;
  double m_lightBrightness;
  Color m_lightColor;
  double m_lightContrast;
  double m_lightElev;
  double m_lightIntensity;
  const ColorImage* m_pBackgroundImage;
  ColorImage* m_pDestImage;
  const NoiseMap* m_pSourceNoiseMap;
  mutable bool m_recalcLightValues;
  mutable double m_sinAzimuth;
  mutable double m_sinElev;
};

/// Encodes the surface normal of each cell of a NoiseMap as a colour.
class NormalMapRenderer
{
public:
  NormalMapRenderer();

  void SetBumpHeight(double bumpHeight) { m_bumpHeight = bumpHeight; }
  double GetBumpHeight() const { return m_bumpHeight; }
  void SetWrap(bool enable) { m_isWrapEnabled = enable; }
  void EnableWrap(bool enable = true) { m_isWrapEnabled = enable; }
  bool IsWrapEnabled() const { return m_isWrapEnabled; }
  void SetSource(const NoiseMap& sourceNoiseMap) { m_pSourceNoiseMap = &sourceNoiseMap; }
  void SetTarget(ColorImage& destImage) { m_pDestImage = &destImage; }

  /// Writes every cell to the target image (which must already have the
  /// map's size) and its red, green and blue to the picture. Reports no
  /// progress. Throws ExceptionInvalidParam when the source or target is
  /// missing or the source is empty.
  void Render(Progress& progress, RgbPicture& picture);
  /// The same, bit for bit, on up to threads threads (the calling one among
  /// them), with the cells counted in work. Returns false when
  /// work.IsCancelled() stopped it.
  bool Render(WorkControl& work, int threads, RgbPicture& picture);

private:
  template <typename Loop>
  bool RenderRows(Loop& loop, RgbPicture& picture);
  double m_bumpHeight;
  bool m_isWrapEnabled;
  ColorImage* m_pDestImage;
  const NoiseMap* m_pSourceNoiseMap;
};

/// What a 16-bit height-field writer put into its file: the lowest and the
/// highest sample and how many different samples there were.
struct WrittenSamples
{
  int lowest = 0;
  int highest = 0;
  int levels = 0;
};

/// Writes a NoiseMap as a TerraGen terrain file (.ter).
class TerrainWriter
{
public:
  TerrainWriter();

  void SetFileName(const std::string& filename) { m_destFilename = filename; }
  void SetSpacing(float metersPerPoint) { m_metersPerPoint = metersPerPoint; }
  void SetSource(const NoiseMap& sourceNoiseMap) { m_pSourceNoiseMap = &sourceNoiseMap; }
  std::string GetFileName() const { return m_destFilename; }
  float GetSpacing() const { return m_metersPerPoint; }

  /// Throws ExceptionInvalidParam without a source, ExceptionOutOfMemory when
  /// the row buffer cannot be allocated, ExceptionUnknown when the file
  /// cannot be opened or written, ExceptionCancelled when work (if given)
  /// is cancelled before the last row is written; it is looked at before
  /// each row.
  void Write(const WorkControl* work = nullptr);
  /// The elevations the last successful Write stored.
  const WrittenSamples& GetWrittenSamples() const { return m_written; }

private:
  WrittenSamples m_written;
  std::string m_destFilename;
  float m_metersPerPoint;
  const NoiseMap* m_pSourceNoiseMap;
};

/// Writes width x height big-endian signed 16-bit samples (the floor of each
/// value, -32768 where that is out of range or not a number) with no header.
/// Cells beyond the map's own size give its border value. Throws
/// ExceptionInvalidParam for a negative width or height (no file is touched),
/// ExceptionOutOfMemory when the row buffer cannot be allocated,
/// ExceptionUnknown when the file cannot be opened or written,
/// ExceptionCancelled as TerrainWriter::Write. Returns the samples it stored.
WrittenSamples WriteRawHeightField(const NoiseMap& noiseMap, const std::string& filename, int width, int height,
                                   const WorkControl* work = nullptr);

// ------------------------------------------------------------ Statistics

/// Number of bins of a map's histogram.
const int MAP_HISTOGRAM_BINS = 64;

/// A summary of the values of a map. Cells that are not finite (NaN or
/// infinite) are counted apart and left out of everything else.
struct MapStatistics
{
  /// Finite cells.
  std::int64_t cells = 0;
  /// Cells holding NaN or an infinity.
  std::int64_t nonFinite = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  /// Of the finite cells as the whole population (divided by their count).
  double standardDeviation = 0.0;
  /// Bin k counts the values v with k <= (v - minimum) * (64 / (maximum -
  /// minimum)) < k + 1, in double precision; the maximum itself counts in
  /// the last bin. In a flat map (minimum = maximum) every finite cell
  /// counts in bin 0.
  std::array<std::int64_t, MAP_HISTOGRAM_BINS> histogram{};

  bool IsEmpty() const { return cells == 0; }
  bool IsFlat() const { return cells > 0 && minimum == maximum; }
};

/// A rectangle of a map's cells; the parts outside the map are left out.
struct MapArea
{
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  static MapArea Whole(const NoiseMap& map) { return MapArea{0, 0, map.GetWidth(), map.GetHeight()}; }
  /// Whole rows firstRow to endRow - 1: a band.
  static MapArea Rows(const NoiseMap& map, int firstRow, int endRow)
  {
    return MapArea{0, firstRow, map.GetWidth(), endRow - firstRow};
  }
};

/// The first sweep of the statistics over an area: range, count and sum.
/// Partials of disjoint areas merge into those of their union, so bands
/// can be summed apart (on several threads) and merged in any order.
struct MapRangeSum
{
  std::int64_t cells = 0;
  std::int64_t nonFinite = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double sum = 0.0;

  void Add(const NoiseMap& map, const MapArea& area);
  void Merge(const MapRangeSum& other);
};

/// The second sweep over an area: the squared deviations from the mean and
/// the histogram, both of which need the first sweep over everything the
/// statistics cover. Partials of disjoint areas merge.
struct MapSpread
{
  double squares = 0.0;
  std::array<std::int64_t, MAP_HISTOGRAM_BINS> histogram{};

  void Add(const NoiseMap& map, const MapArea& area, const MapRangeSum& whole);
  void Merge(const MapSpread& other);
};

/// The statistics from the two sweeps.
MapStatistics FinishMapStatistics(const MapRangeSum& whole, const MapSpread& spread);

/// Both sweeps over the area, by default the whole map.
MapStatistics ComputeMapStatistics(const NoiseMap& map);
MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area);
/// The same, a few rows at a time, ending early (its figures then of part
/// of the area) once work is cancelled: a sweep of a large map takes seconds.
MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area, const WorkControl& work);
/// The same on up to threads threads (see RunOnThreads), to the bit.
MapStatistics ComputeMapStatistics(const NoiseMap& map, const MapArea& area, const WorkControl& work, int threads);

// ----------------------------------------------------------- Height maps

/// The values a 16-bit height map stretches over its whole scale: low is
/// stored as 0, high as 65535, linearly in between (rounded to the nearest
/// step); values outside are clamped, NaN is stored as 0. A flat range (low
/// = high) stores every cell as 0.
struct HeightRange
{
  double low = 0.0;
  double high = 0.0;
};

/// Maps values to 16-bit heights through a HeightRange.
class HeightScale
{
public:
  /// Throws ExceptionInvalidParam when low > high or either is not finite.
  explicit HeightScale(const HeightRange& range);

  std::uint16_t operator()(float value) const
  {
    // Written so that NaN takes the first branch.
    const double t = (static_cast<double>(value) - m_low) * m_factor + 0.5;
    if (!(t >= 1.0)) {
      return 0;
    }
    if (t >= 65535.0) {
      return 65535;
    }
    return static_cast<std::uint16_t>(t);
  }

private:
  double m_low;
  double m_factor;
};

/// What a 16-bit height map writer did with the cells it was given.
struct HeightWriteReport
{
  /// Cells below the range (stored as 0) and above it (stored as 65535).
  std::int64_t below = 0;
  std::int64_t above = 0;
  /// Cells holding NaN, stored as 0.
  std::int64_t notANumber = 0;
};

/// Writes the map as a grayscale PNG of 16 bits a pixel, one channel, row 0
/// at the top. Throws ExceptionInvalidParam for an empty map or a bad range
/// (no file is touched), ExceptionOutOfMemory when buffers cannot be had,
/// ExceptionUnknown when the file cannot be opened or written,
/// ExceptionCancelled when work (if given) is cancelled before the last row
/// is written; it is looked at before each row.
HeightWriteReport WriteHeightMapPng16(const NoiseMap& noiseMap, const std::string& filename,
                                      const HeightRange& range, const WorkControl* work = nullptr);

/// Writes the map as bare unsigned 16-bit little-endian samples, width per
/// row, row 0 first, no header. Errors as WriteHeightMapPng16.
HeightWriteReport WriteHeightMapR16(const NoiseMap& noiseMap, const std::string& filename,
                                    const HeightRange& range, const WorkControl* work = nullptr);

/// Writes the map's values unchanged as a TIFF of one 32-bit IEEE float
/// sample a pixel, row 0 at the top, uncompressed; BigTIFF where the data
/// would not fit in a classic TIFF. Errors as WriteHeightMapPng16.
void WriteHeightMapFloatTiff(const NoiseMap& noiseMap, const std::string& filename,
                             const WorkControl* work = nullptr);

/// The channel of an OpenEXR height map: a single luminance channel, which
/// image tools show as grey.
const char* const kExrHeightChannel = "Y";

/// Writes the map's values unchanged as an OpenEXR image of one 32-bit
/// float channel (kExrHeightChannel), row 0 at the top, compressed
/// losslessly (ZIP). Errors as WriteHeightMapPng16.
void WriteHeightMapFloatExr(const NoiseMap& noiseMap, const std::string& filename,
                            const WorkControl* work = nullptr);

} // namespace utils
} // namespace noise

#endif
