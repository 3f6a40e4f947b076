// The colour gradient and the lit texture renderer.

#include "noisemap/noiseutils.h"
#include "noisemap/noisemap_internal.h"

#include <algorithm>
#include <cmath>

namespace noise
{
namespace utils
{

namespace
{

const double kDegToRad = 0.017453292519943295;
const double kSqrt2 = 1.4142135623730951;
const int kRendererProgressPeriod = 100;

} // namespace

// ----------------------------------------------------------- GradientColor

GradientColor::GradientColor() : m_gradientPointCount(0), m_pGradientPoints(nullptr), m_workingColor()
{
}

GradientColor::~GradientColor()
{
  delete[] m_pGradientPoints;
}

void GradientColor::AddPoint(double gradientPos, const Color& gradientColor)
{
  int insertionPos = 0;
  for (; insertionPos < m_gradientPointCount; ++insertionPos) {
    const double pos = m_pGradientPoints[insertionPos].pos;
    if (gradientPos < pos) {
      break;
    }
    if (gradientPos == pos) {
      throw noise::ExceptionInvalidParam();
    }
  }

  GradientPoint* points = detail::AllocateCells<GradientPoint>(static_cast<std::size_t>(m_gradientPointCount) + 1);
  std::copy(m_pGradientPoints, m_pGradientPoints + insertionPos, points);
  points[insertionPos].pos = gradientPos;
  points[insertionPos].color = gradientColor;
  std::copy(m_pGradientPoints + insertionPos, m_pGradientPoints + m_gradientPointCount, points + insertionPos + 1);

  delete[] m_pGradientPoints;
  m_pGradientPoints = points;
  ++m_gradientPointCount;
}

void GradientColor::ClearPoints()
{
  delete[] m_pGradientPoints;
  m_pGradientPoints = nullptr;
  m_gradientPointCount = 0;
}

const Color& GradientColor::GetColor(double gradientPos) const
{
  if (m_gradientPointCount == 0) {
    // Callers need two points; answer something harmless rather than read
    // outside the array.
    m_workingColor = Color();
    return m_workingColor;
  }

  int i = 0;
  while (i < m_gradientPointCount && !(m_pGradientPoints[i].pos > gradientPos)) {
    ++i;
  }
  const int last = m_gradientPointCount - 1;
  const int index0 = std::clamp(i - 1, 0, last);
  const int index1 = std::clamp(i, 0, last);
  const GradientPoint& p0 = m_pGradientPoints[index0];
  const GradientPoint& p1 = m_pGradientPoints[index1];
  if (index0 == index1) {
    m_workingColor = p1.color;
    return m_workingColor;
  }

  const double t = static_cast<float>((gradientPos - p0.pos) / (p1.pos - p0.pos));
  auto blend = [t](std::uint8_t c0, std::uint8_t c1) {
    return detail::TruncToByte(((c1 / 255.0) * t + (c0 / 255.0) * (1.0 - t)) * 255.0);
  };
  m_workingColor.red = blend(p0.color.red, p1.color.red);
  m_workingColor.green = blend(p0.color.green, p1.color.green);
  m_workingColor.blue = blend(p0.color.blue, p1.color.blue);
  m_workingColor.alpha = blend(p0.color.alpha, p1.color.alpha);
  return m_workingColor;
}

// --------------------------------------------------------- VedodirRenderer

VedodirRenderer::VedodirRenderer()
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

void VedodirRenderer::SetLightAzimuth(double lightAzimuth)
{
  m_lightAzimuth = lightAzimuth;
  m_recalcLightValues = true;
}

void VedodirRenderer::SetLightBrightness(double lightBrightness)
{
  m_lightBrightness = lightBrightness;
  m_recalcLightValues = true;
}

void VedodirRenderer::SetLightContrast(double lightContrast)
{
  if (lightContrast <= 0.0) {
    throw noise::ExceptionInvalidParam();
  }
  m_lightContrast = lightContrast;
  m_recalcLightValues = true;
}

void VedodirRenderer::SetLightElevation(double lightElev)
{
  m_lightElev = lightElev;
  m_recalcLightValues = true;
}

void VedodirRenderer::SetLightIntensity(double lightIntensity)
{
  if (lightIntensity < 0.0) {
    throw noise::ExceptionInvalidParam();
  }
  m_lightIntensity = lightIntensity;
  m_recalcLightValues = true;
}

double VedodirRenderer::CalcLightIntensity(double left, double right, double down, double up) const
{
  if (m_recalcLightValues) {
    m_cosAzimuth = std::cos(m_lightAzimuth * kDegToRad);
    m_sinAzimuth = std::sin(m_lightAzimuth * kDegToRad);
    m_cosElev = std::cos(m_lightElev * kDegToRad);
    m_sinElev = std::sin(m_lightElev * kDegToRad);
    m_recalcLightValues = false;
  }

  const double io = m_sinElev * kSqrt2 * 0.5;
  const double k = (1.0 - io) * m_lightContrast * kSqrt2 * m_cosElev;
  const double ix = k * m_cosAzimuth;
  const double iy = k * m_sinAzimuth;
  const double intensity = ix * (left - right) + iy * (down - up) + io;
  return intensity < 0.0 ? 0.0 : intensity;
}

void VedodirRenderer::Render(Progress& progress)
{
  if (m_pSourceNoiseMap == nullptr || m_pDestImage == nullptr || m_pSourceNoiseMap->GetWidth() <= 0 ||
      m_pSourceNoiseMap->GetHeight() <= 0 || m_gradient.GetPointCount() < 2) {
    throw noise::ExceptionInvalidParam();
  }
  const NoiseMap& source = *m_pSourceNoiseMap;
  const int width = source.GetWidth();
  const int height = source.GetHeight();
  if (m_pBackgroundImage != nullptr &&
      (m_pBackgroundImage->GetWidth() != width || m_pBackgroundImage->GetHeight() != height)) {
    throw noise::ExceptionInvalidParam();
  }
  if (m_pDestImage != m_pBackgroundImage) {
    m_pDestImage->Resize(width, height);
  }
  ColorImage& dest = *m_pDestImage;

  // Without a background image each cell is blended over white, alpha 0.
  const Color white(255, 255, 255, 0);
  const double lightRed = m_lightColor.red;
  const double lightGreen = m_lightColor.green;
  const double lightBlue = m_lightColor.blue;

  detail::ProgressTicker ticker(progress, width * height, kRendererProgressPeriod);
  for (int y = 0; y < height; ++y) {
    // A neighbour outside the map is the cell itself, or with wrap the cell
    // at the opposite edge.
    const float* row = source.Row(y);
    const float* rowDown = y > 0 ? source.Row(y - 1) : (m_isWrapEnabled ? source.Row(height - 1) : row);
    const float* rowUp = y < height - 1 ? source.Row(y + 1) : (m_isWrapEnabled ? source.Row(0) : row);
    const Color* background = m_pBackgroundImage != nullptr ? m_pBackgroundImage->Row(y) : nullptr;
    Color* out = dest.Row(y);

    for (int x = 0; x < width; ++x) {
      ticker.Step();

      const Color src = m_gradient.GetColor(row[x]);

      double light = 1.0;
      if (m_isLightEnabled) {
        const int xLeft = x > 0 ? x - 1 : (m_isWrapEnabled ? width - 1 : x);
        const int xRight = x < width - 1 ? x + 1 : (m_isWrapEnabled ? 0 : x);
        light = CalcLightIntensity(row[xLeft], row[xRight], rowDown[x], rowUp[x]) * m_lightBrightness;
      }

      const Color bg = background != nullptr ? background[x] : white;
      const double a = src.alpha / 255.0;
      double red = (1.0 - a) * (bg.red / 255.0) + a * (src.red / 255.0);
      double green = (1.0 - a) * (bg.green / 255.0) + a * (src.green / 255.0);
      double blue = (1.0 - a) * (bg.blue / 255.0) + a * (src.blue / 255.0);
      if (m_isLightEnabled) {
        red *= light * lightRed / 255.0;
        green *= light * lightGreen / 255.0;
        blue *= light * lightBlue / 255.0;
      }

      // Saturates below 0 and above 1; NaN (from a NaN map value) gives 0.
      out[x] = Color(detail::TruncToByte(red * 255.0), detail::TruncToByte(green * 255.0),
                     detail::TruncToByte(blue * 255.0), std::max(src.alpha, bg.alpha));
    }
  }
}

} // namespace utils
} // namespace noise
