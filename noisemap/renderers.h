// renderers.h: turn a NoiseMap into pictures: a coloured and lit texture through a
// colour gradient, or a normal map.

#ifndef TEXMILL_NOISEMAP_RENDERERS_H
#define TEXMILL_NOISEMAP_RENDERERS_H

#include "noisemap/maps.h"
#include "noisemap/work_control.h"

namespace noise
{
namespace utils
{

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
class TextureRenderer
{
public:
  TextureRenderer();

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

} // namespace utils
} // namespace noise

#endif
