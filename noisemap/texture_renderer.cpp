// The colour gradient and the lit texture renderer.

#include "noisemap/renderers.h"
#include "noisemap/noisemap_internal.h"
#include "noisemap/texture_cells.h"

#include <libnoise/mathconsts.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__) && !defined(TEXMILL_NOISEMAP_PORTABLE)
#include <emmintrin.h>
#endif

namespace noise
{
namespace utils
{

namespace
{

const double kSqrt2 = 1.4142135623730951;
const int kRendererProgressPeriod = 100;

/// The four bytes of a Color in its memory order (alpha, blue, green, red),
/// moved as one word: copying a Color byte by byte costs several
/// instructions per cell in the render loop.
typedef std::uint32_t PackedColor;

static_assert(sizeof(Color) == 4 && offsetof(Color, alpha) == 0 && offsetof(Color, blue) == 1 &&
                  offsetof(Color, green) == 2 && offsetof(Color, red) == 3,
              "the channel lanes below follow Color's memory order");

inline PackedColor PackedOf(const Color& c)
{
  PackedColor p;
  std::memcpy(&p, static_cast<const void*>(&c), sizeof p);
  return p;
}

inline Color ColorOf(PackedColor p)
{
  Color c;
  std::memcpy(static_cast<void*>(&c), &p, sizeof p);
  return c;
}

/// A colour's channels as fractions c / 255, in Color's memory order.
struct ChannelUnits
{
  double v[4];
};

inline ChannelUnits UnitsOf(const Color& c)
{
  return {{detail::ByteToUnit(c.alpha), detail::ByteToUnit(c.blue), detail::ByteToUnit(c.green),
           detail::ByteToUnit(c.red)}};
}

// Four channel values worked on together, with SSE2 two at a time. Every
// lane gets the same IEEE operations as the scalar version, so the results
// do not depend on the path taken.
#if defined(__SSE2__) && !defined(TEXMILL_NOISEMAP_PORTABLE)
struct Channels
{
  __m128d ab; // alpha, blue
  __m128d gr; // green, red
};

inline Channels Load(const ChannelUnits& u)
{
  return {_mm_loadu_pd(u.v), _mm_loadu_pd(u.v + 2)};
}

/// u1 * t + u0 * s
inline Channels Mix(const Channels& u0, const Channels& u1, double t, double s)
{
  const __m128d vt = _mm_set1_pd(t);
  const __m128d vs = _mm_set1_pd(s);
  return {_mm_add_pd(_mm_mul_pd(u1.ab, vt), _mm_mul_pd(u0.ab, vs)),
          _mm_add_pd(_mm_mul_pd(u1.gr, vt), _mm_mul_pd(u0.gr, vs))};
}

/// c * (f * k), lane by lane
inline Channels Scale(const Channels& c, const Channels& f, double k)
{
  const __m128d vk = _mm_set1_pd(k);
  return {_mm_mul_pd(c.ab, _mm_mul_pd(f.ab, vk)), _mm_mul_pd(c.gr, _mm_mul_pd(f.gr, vk))};
}

inline Channels WithAlpha(const Channels& c, double alpha)
{
  return {_mm_move_sd(c.ab, _mm_set_sd(alpha)), c.gr};
}

/// Each channel trunc(c * 255), saturated to 0..255; NaN gives 0.
inline PackedColor ToPacked(const Channels& c)
{
  const __m128d k255 = _mm_set1_pd(255.0);
  const __m128d zero = _mm_setzero_pd();
  // maxpd answers its second operand when either is NaN.
  auto truncate = [&](__m128d v) { return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(v, k255), zero), k255)); };
  const __m128i words = _mm_unpacklo_epi64(truncate(c.ab), truncate(c.gr));
  const __m128i halves = _mm_packs_epi32(words, words);
  const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(halves, halves));
  PackedColor p;
  std::memcpy(&p, &bytes, sizeof p);
  return p;
}
#else
struct Channels
{
  double v[4];
};

inline Channels Load(const ChannelUnits& u)
{
  return {{u.v[0], u.v[1], u.v[2], u.v[3]}};
}

inline Channels Mix(const Channels& u0, const Channels& u1, double t, double s)
{
  Channels r;
  for (int i = 0; i < 4; ++i) {
    r.v[i] = u1.v[i] * t + u0.v[i] * s;
  }
  return r;
}

inline Channels Scale(const Channels& c, const Channels& f, double k)
{
  Channels r;
  for (int i = 0; i < 4; ++i) {
    r.v[i] = c.v[i] * (f.v[i] * k);
  }
  return r;
}

inline Channels WithAlpha(Channels c, double alpha)
{
  c.v[0] = alpha;
  return c;
}

inline PackedColor ToPacked(const Channels& c)
{
  return PackedOf(Color(detail::TruncToByte(c.v[3] * 255.0), detail::TruncToByte(c.v[2] * 255.0),
                        detail::TruncToByte(c.v[1] * 255.0), detail::TruncToByte(c.v[0] * 255.0)));
}
#endif

/// The gradient's colour at a position: between the two points around it,
/// each channel trunc(((c1 / 255) * t + (c0 / 255) * (1 - t)) * 255) with t
/// rounded to single precision; below the first point or at or above the
/// last, that point's colour. unitsAt(i) gives the ChannelUnits of point i.
/// Shared by GetColor and the renderer's loop, where it is inlined.
template <typename UnitsAt>
inline PackedColor LookUpGradient(const GradientPoint* points, int count, double pos, const UnitsAt& unitsAt)
{
  if (count == 0) {
    // Callers need two points; answer something harmless rather than read
    // outside the array.
    return PackedOf(Color());
  }

  // The first point beyond pos (none for NaN), found by halving: a long
  // gradient is looked up for every cell.
  const int i = static_cast<int>(
      std::upper_bound(points, points + count, pos, [](double v, const GradientPoint& p) { return v < p.pos; }) -
      points);
  const int last = count - 1;
  const int index0 = std::clamp(i - 1, 0, last);
  const int index1 = std::clamp(i, 0, last);
  if (index0 == index1) {
    return PackedOf(points[index1].color);
  }

  const double p0 = points[index0].pos;
  const double t = static_cast<float>((pos - p0) / (points[index1].pos - p0));
  return ToPacked(Mix(Load(unitsAt(index0)), Load(unitsAt(index1)), t, 1.0 - t));
}

/// Whether the renderer's cells go through the vector code: over white
/// (the background image's blend stays with the cell-by-cell code), with a
/// gradient short enough that trying every point per cell pays.
bool UseVectorCells(const ColorImage* backgroundImage, int pointCount)
{
#if defined(TEXMILL_NOISEMAP_PORTABLE) || !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
  // The vector code writes a Color as a little-endian word.
  (void)backgroundImage;
  (void)pointCount;
  return false;
#else
  return backgroundImage == nullptr && pointCount >= 2 && pointCount <= detail::kTextureCellsMaxPoints;
#endif
}

/// The directional light reduced to three factors, which stay the same for
/// every cell of a render.
struct LightTerms
{
  LightTerms(double cosAzimuth, double sinAzimuth, double cosElev, double sinElev, double contrast)
  {
    io = sinElev * kSqrt2 * 0.5;
    const double k = (1.0 - io) * contrast * kSqrt2 * cosElev;
    ix = k * cosAzimuth;
    iy = k * sinAzimuth;
  }

  /// Brighter where the ground falls towards higher x and higher rows; never
  /// negative, with no upper limit.
  double Intensity(double left, double right, double down, double up) const
  {
    const double intensity = ix * (left - right) + iy * (down - up) + io;
    return intensity < 0.0 ? 0.0 : intensity;
  }

  double io;
  double ix;
  double iy;
};

} // namespace

// ----------------------------------------------------------- GradientColor

GradientColor::GradientColor()
    : m_gradientPointCount(0), m_pGradientPoints(nullptr), m_capacity(0), m_workingColor()
{
}

GradientColor::~GradientColor()
{
  delete[] m_pGradientPoints;
}

void GradientColor::AddPoint(double gradientPos, const Color& gradientColor)
{
  // The first point with a larger position; the one before it must differ.
  GradientPoint* const end = m_pGradientPoints + m_gradientPointCount;
  GradientPoint* const at = std::upper_bound(m_pGradientPoints, end, gradientPos,
                                             [](double pos, const GradientPoint& p) { return pos < p.pos; });
  if (at != m_pGradientPoints && (at - 1)->pos == gradientPos) {
    throw noise::ExceptionInvalidParam();
  }
  const int insertionPos = static_cast<int>(at - m_pGradientPoints);

  // The array grows by doubling, so a long list is not copied on every
  // insert.
  if (m_gradientPointCount == m_capacity) {
    const int capacity = m_capacity == 0 ? 8 : m_capacity * 2;
    GradientPoint* points = detail::AllocateCells<GradientPoint>(static_cast<std::size_t>(capacity));
    std::copy(m_pGradientPoints, end, points);
    delete[] m_pGradientPoints;
    m_pGradientPoints = points;
    m_capacity = capacity;
  }
  GradientPoint* const points = m_pGradientPoints;
  std::copy_backward(points + insertionPos, points + m_gradientPointCount, points + m_gradientPointCount + 1);
  points[insertionPos].pos = gradientPos;
  points[insertionPos].color = gradientColor;
  ++m_gradientPointCount;
}

void GradientColor::ClearPoints()
{
  delete[] m_pGradientPoints;
  m_pGradientPoints = nullptr;
  m_gradientPointCount = 0;
  m_capacity = 0;
}

const Color& GradientColor::GetColor(double gradientPos) const
{
  const GradientPoint* points = m_pGradientPoints;
  m_workingColor = ColorOf(
      LookUpGradient(points, m_gradientPointCount, gradientPos, [points](int i) { return UnitsOf(points[i].color); }));
  return m_workingColor;
}

// --------------------------------------------------------- TextureRenderer

TextureRenderer::TextureRenderer()
    : m_cosAzimuth(0.0),
      m_cosElev(0.0),
      m_gradient(),
      m_isLightEnabled(false),
      m_isWrapEnabled(false),
      m_lightAzimuth(45.0),
      m_lightBrightness(1.0),
      m_lightColor(255, 255, 255, 255),
      m_lightContrast(1.0),
      m_lightElev(45.0),
      m_lightIntensity(1.0),
      m_pBackgroundImage(nullptr),
      m_pDestImage(nullptr),
      m_pSourceNoiseMap(nullptr),
      m_recalcLightValues(true),
      m_sinAzimuth(0.0),
      m_sinElev(0.0)
{
  m_gradient.AddPoint(-1.0, Color(0, 0, 0, 255));
  m_gradient.AddPoint(1.0, Color(255, 255, 255, 255));
}

void TextureRenderer::SetLightAzimuth(double lightAzimuth)
{
  m_lightAzimuth = lightAzimuth;
  m_recalcLightValues = true;
}

void TextureRenderer::SetLightBrightness(double lightBrightness)
{
  m_lightBrightness = lightBrightness;
  m_recalcLightValues = true;
}

void TextureRenderer::SetLightContrast(double lightContrast)
{
  if (lightContrast <= 0.0) {
    throw noise::ExceptionInvalidParam();
  }
  m_lightContrast = lightContrast;
  m_recalcLightValues = true;
}

void TextureRenderer::SetLightElevation(double lightElev)
{
  m_lightElev = lightElev;
  m_recalcLightValues = true;
}

void TextureRenderer::SetLightIntensity(double lightIntensity)
{
  if (lightIntensity < 0.0) {
    throw noise::ExceptionInvalidParam();
  }
  m_lightIntensity = lightIntensity;
  m_recalcLightValues = true;
}

double TextureRenderer::CalcLightIntensity(double left, double right, double down, double up) const
{
  if (m_recalcLightValues) {
    m_cosAzimuth = std::cos(m_lightAzimuth * noise::DEG_TO_RAD);
    m_sinAzimuth = std::sin(m_lightAzimuth * noise::DEG_TO_RAD);
    m_cosElev = std::cos(m_lightElev * noise::DEG_TO_RAD);
    m_sinElev = std::sin(m_lightElev * noise::DEG_TO_RAD);
    m_recalcLightValues = false;
  }
  return LightTerms(m_cosAzimuth, m_sinAzimuth, m_cosElev, m_sinElev, m_lightContrast)
      .Intensity(left, right, down, up);
}

void TextureRenderer::Render(Progress& progress)
{
  detail::SerialRows rows(&progress, kRendererProgressPeriod);
  RenderRows(rows);
}

bool TextureRenderer::Render(WorkControl& work, int threads)
{
  detail::ParallelRows rows(work, threads);
  return RenderRows(rows);
}

template <typename Rows>
bool TextureRenderer::RenderRows(Rows& rows)
{
  if (m_pSourceNoiseMap == nullptr || m_pDestImage == nullptr || m_pSourceNoiseMap->GetWidth() <= 0 ||
      m_pSourceNoiseMap->GetHeight() <= 0 || m_gradient.GetPointCount() < 2) {
    throw noise::ExceptionInvalidParam();
  }
  const NoiseMap& source = *m_pSourceNoiseMap;
  const int width = source.GetWidth();
  const int height = source.GetHeight();
  const ColorImage* backgroundImage = m_pBackgroundImage;
  if (backgroundImage != nullptr &&
      (backgroundImage->GetWidth() != width || backgroundImage->GetHeight() != height)) {
    throw noise::ExceptionInvalidParam();
  }
  if (m_pDestImage != backgroundImage) {
    m_pDestImage->Resize(width, height);
  }
  ColorImage& dest = *m_pDestImage;

  // Without a background image each cell is blended over white, alpha 0.
  const Color white(255, 255, 255, 0);
  const GradientPoint* points = m_gradient.GetPointArray();
  const int pointCount = m_gradient.GetPointCount();
  const bool lit = m_isLightEnabled;
  const bool wrap = m_isWrapEnabled;
  // The light colour as fractions, taken once per render: each lit channel
  // is c * (light channel / 255 * L). Its alpha lane is never used.
  const Channels lightUnits = Load(UnitsOf(m_lightColor));
  const double brightness = m_lightBrightness;
  // Brings the cached sines and cosines up to date, so that the loop can
  // work from the three light factors alone (and the workers never touch
  // the cache).
  if (lit) {
    CalcLightIntensity(0.0, 0.0, 0.0, 0.0);
  }
  const LightTerms light(m_cosAzimuth, m_sinAzimuth, m_cosElev, m_sinElev, m_lightContrast);
  std::vector<ChannelUnits> units = detail::AllocateVector<ChannelUnits>(pointCount);
  for (int i = 0; i < pointCount; ++i) {
    units[i] = UnitsOf(points[i].color);
  }
  const auto unitsAt = [&units](int i) -> const ChannelUnits& { return units[i]; };

  // A cell with its gradient colour looked up: over the background, lit.
  const auto shade = [&](int x, PackedColor gradientColour, const float* row, const float* rowDown,
                         const float* rowUp, const Color* background) -> PackedColor {
    const Color colour = ColorOf(gradientColour);
    const Color bg = background != nullptr ? background[x] : white;
    // Blended over the background: (1 - a) * background + a * colour. For
    // a = 1 that is the colour itself, exactly, without the arithmetic.
    Channels c = Load(UnitsOf(colour));
    if (colour.alpha != 255) {
      const double a = detail::ByteToUnit(colour.alpha);
      c = Mix(Load(UnitsOf(bg)), c, a, 1.0 - a);
    }

    if (lit) {
      const int xLeft = x > 0 ? x - 1 : (wrap ? width - 1 : x);
      const int xRight = x < width - 1 ? x + 1 : (wrap ? 0 : x);
      const double l = light.Intensity(row[xLeft], row[xRight], rowDown[x], rowUp[x]) * brightness;
      c = Scale(c, lightUnits, l);
    }

    // The alpha is the greater of the two; (a / 255) * 255 truncates back
    // to a for every byte a, so it can ride in its lane. The colour
    // channels saturate below 0 and above 1; NaN (from a NaN map value)
    // gives 0.
    c = WithAlpha(c, detail::ByteToUnit(std::max(colour.alpha, bg.alpha)));
    return ToPacked(c);
  };
  const auto neighbourRows = [&](int y, const float*& rowDown, const float*& rowUp) {
    // A neighbour outside the map is the cell itself, or with wrap the cell
    // at the opposite edge.
    const float* row = source.Row(y);
    rowDown = y > 0 ? source.Row(y - 1) : (wrap ? source.Row(height - 1) : row);
    rowUp = y < height - 1 ? source.Row(y + 1) : (wrap ? source.Row(0) : row);
  };

  if (UseVectorCells(backgroundImage, pointCount)) {
    // Over white, with a gradient of a few points: the cells go through
    // the vector code several at a time, except those whose neighbours
    // wrap or repeat at the map's left and right edges and the last few of
    // a span, which take the same steps one by one here.
    std::vector<double> columns = detail::AllocateVector<double>(static_cast<std::size_t>(pointCount) * 5);
    double* positions = columns.data();
    double* blue = positions + pointCount;
    double* green = blue + pointCount;
    double* red = green + pointCount;
    double* alpha = red + pointCount;
    for (int i = 0; i < pointCount; ++i) {
      positions[i] = points[i].pos;
      const ChannelUnits u = UnitsOf(points[i].color);
      alpha[i] = u.v[0];
      blue[i] = u.v[1];
      green[i] = u.v[2];
      red[i] = u.v[3];
    }
    detail::TextureCellParams params;
    params.positions = positions;
    params.pointCount = pointCount;
    params.blue = blue;
    params.green = green;
    params.red = red;
    params.alpha = alpha;
    params.lit = lit;
    params.ix = light.ix;
    params.iy = light.iy;
    params.io = light.io;
    params.brightness = brightness;
    const ChannelUnits lightChannels = UnitsOf(m_lightColor);
    params.lightBlue = lightChannels.v[1];
    params.lightGreen = lightChannels.v[2];
    params.lightRed = lightChannels.v[3];

    return rows.Run(width, height, [&](int /*worker*/, int y, int x0, int x1, const auto& step) {
      // No cell's work starts before its progress step.
      for (int x = x0; x < x1; ++x) {
        step();
      }
      const float* row = source.Row(y);
      const float* rowDown = nullptr;
      const float* rowUp = nullptr;
      neighbourRows(y, rowDown, rowUp);
      Color* out = dest.Row(y);
      const auto oneByOne = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
          const PackedColor result = shade(x, LookUpGradient(points, pointCount, row[x], unitsAt), row, rowDown,
                                           rowUp, nullptr);
          std::memcpy(static_cast<void*>(out + x), &result, sizeof result);
        }
      };
      const int first = lit ? std::max(x0, 1) : x0;
      const int end = lit ? std::min(x1, width - 1) : x1;
      if (first >= end) {
        oneByOne(x0, x1);
        return;
      }
      oneByOne(x0, first);
      static_assert(sizeof(Color) == sizeof(std::uint32_t), "a cell is one word");
      const int done =
          detail::RenderTextureCells(params, row, rowDown, rowUp, first, end, reinterpret_cast<std::uint32_t*>(out));
      oneByOne(done, x1);
    });
  }

  // Each span goes in two passes: the progress step and the gradient
  // lookup of every cell, then light and blending. The lookup is a long
  // chain of dependent arithmetic; a tight first pass lets the processor
  // overlap it across cells. No cell's work starts before its progress
  // step. Each worker has its own stretch of the lookup buffer.
  const int maxSpan = rows.MaxSpan(width);
  std::vector<PackedColor> gradientSpans =
      detail::AllocateVector<PackedColor>(static_cast<std::size_t>(maxSpan) * rows.Workers());

  return rows.Run(width, height, [&](int worker, int y, int x0, int x1, const auto& step) {
    const float* row = source.Row(y);
    PackedColor* src = gradientSpans.data() + static_cast<std::size_t>(worker) * maxSpan;
    for (int x = x0; x < x1; ++x) {
      step();
      // The one gradient lookup of the cell, as GetColor makes it.
      src[x - x0] = LookUpGradient(points, pointCount, row[x], unitsAt);
    }

    const float* rowDown = nullptr;
    const float* rowUp = nullptr;
    neighbourRows(y, rowDown, rowUp);
    const Color* background = backgroundImage != nullptr ? backgroundImage->Row(y) : nullptr;
    Color* out = dest.Row(y);
    for (int x = x0; x < x1; ++x) {
      const PackedColor result = shade(x, src[x - x0], row, rowDown, rowUp, background);
      std::memcpy(static_cast<void*>(out + x), &result, sizeof result);
    }
  });
}

} // namespace utils
} // namespace noise
