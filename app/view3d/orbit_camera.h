// orbit_camera.h: the 3D view's camera, which circles a target point: its
// matrices and the moves the mouse makes, without any widget or graphics
// library.

#ifndef TEXMILL_APP_VIEW3D_ORBIT_CAMERA_H
#define TEXMILL_APP_VIEW3D_ORBIT_CAMERA_H

#include "render/terrain_map.h"

#include <array>

namespace texmill
{

using Vec3f = std::array<float, 3>;
/// Column after column, as OpenGL takes it.
using Mat4f = std::array<float, 16>;

class OrbitCamera
{
public:
  /// The vertical field of view, in degrees.
  static constexpr double kFieldOfView = 40.0;
  /// Radians of turn per pixel the mouse moves.
  static constexpr double kTurnPerPixel = 0.01;
  /// The distance shrinks by this factor per wheel notch toward the target.
  static constexpr double kZoomPerNotch = 0.85;

  /// Looks at the bounds' centre from the south (+z), pitchDegrees above
  /// the horizon, from where the whole sphere of the bounds fits the
  /// view of the aspect (width / height).
  void Frame(const TerrainBounds& bounds, double pitchDegrees, double aspect);
  /// As Frame, but the camera stays where it is; only Home goes there.
  void SetHome(const TerrainBounds& bounds, double pitchDegrees, double aspect);
  /// Back to the last Frame.
  void Home();

  /// A drag of (dx, dy) pixels: right turns the scene right (the camera
  /// left), down tilts the camera up over the target. The pitch stays
  /// within -90 to 90 degrees.
  void Orbit(double dx, double dy);
  /// A drag of (dx, dy) pixels in a view viewportHeight pixels high: the
  /// target moves with the mouse, so the scene follows it.
  void Pan(double dx, double dy, int viewportHeight);
  /// Wheel notches: positive come closer. The distance stays between a
  /// thousandth and a hundred times the framed one.
  void Zoom(double notches);

  void SetAngles(double yawDegrees, double pitchDegrees);
  double GetYaw() const { return m_yaw; }
  double GetPitch() const { return m_pitch; }
  double GetDistance() const { return m_distance; }
  const Vec3f& GetTarget() const { return m_target; }

  Vec3f Eye() const;
  /// Unit vectors of the camera: to its right, its up, and from the target
  /// toward the eye.
  Vec3f Right() const;
  Vec3f Up() const;
  Vec3f Back() const;

  Mat4f View() const;
  /// Perspective of the aspect (width / height), with near and far planes
  /// around the framed sphere wherever the camera is.
  Mat4f Projection(double aspect) const;
  /// Projection() times View().
  Mat4f ViewProjection(double aspect) const;

  /// How many pixels of a view viewportHeight pixels high a unit facing
  /// the camera covers at the bounds' point nearest to it (as many as at
  /// a tenth of the bounds' radius when the camera is closer or inside).
  double PixelsPerUnitNearest(const TerrainBounds& bounds, int viewportHeight) const;

  /// Window pixel (x right, y down from the top left) of a point in a
  /// width x height view; false when it lies behind the camera.
  bool Project(const Vec3f& point, int width, int height, double& x, double& y) const;

private:
  static double Length(const Vec3f& a, const Vec3f& b);

  Vec3f m_target{0.0f, 0.0f, 0.0f};
  /// Radians; yaw 0 looks from +z, a positive yaw from +x.
  double m_yaw = 0.0;
  double m_pitch = 0.6;
  double m_distance = 3.0;
  float m_radius = 1.0f;

  Vec3f m_homeTarget{0.0f, 0.0f, 0.0f};
  double m_homeYaw = 0.0;
  double m_homePitch = 0.6;
  double m_homeDistance = 3.0;
};

/// Matrix product a * b.
Mat4f Multiply(const Mat4f& a, const Mat4f& b);

/// How bright the 3D view's own light makes a surface of unit normal
/// (world space) seen by the camera: 1 where it faces the camera, down to
/// kTerrainAmbient where it faces away from the light. The light comes
/// from over the viewer's left shoulder.
const float kTerrainAmbient = 0.3f;
float TerrainShade(const OrbitCamera& camera, const Vec3f& normal);
/// The light's direction (toward the light, world space) and the
/// brightness divisor that TerrainShade uses.
Vec3f TerrainLight(const OrbitCamera& camera);
float TerrainLightFacing();

} // namespace texmill

#endif
