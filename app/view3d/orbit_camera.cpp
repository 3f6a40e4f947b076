/*
 * Places a camera on a sphere around a target and turns that into the view's matrices, pixel
 * positions and light. The mouse moves change only the target, yaw, pitch and distance; Right, Up
 * and Back derive the axes from the angles on each call, and the matrices and the light build on
 * them. SetHome should come first: its radius, target and distance also set the clipping planes in
 * Projection and the limits of Zoom, not just where Home returns.
 */
#include "app/view3d/orbit_camera.h"

#include <algorithm>
#include <cmath>

namespace texmill
{

namespace
{

const double kPi = 3.14159265358979323846;
const double kDegrees = kPi / 180.0;

// The light in the camera's frame: right, up and back toward the viewer.
const double kLightRight = -0.35;
const double kLightUp = 0.45;
const double kLightBack = 0.82;

double LightLength()
{
  return std::sqrt(kLightRight * kLightRight + kLightUp * kLightUp + kLightBack * kLightBack);
}

float Dot(const Vec3f& a, const Vec3f& b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void OrbitCamera::Frame(const TerrainBounds& bounds, double pitchDegrees, double aspect)
{
  SetHome(bounds, pitchDegrees, aspect);
  Home();
}

void OrbitCamera::SetHome(const TerrainBounds& bounds, double pitchDegrees, double aspect)
{
  m_homeTarget = {bounds.centre[0], bounds.centre[1], bounds.centre[2]};
  m_radius = std::max(bounds.radius, 1e-3f);
  m_homeYaw = 0.0;
  m_homePitch = std::min(std::max(pitchDegrees, -90.0), 90.0) * kDegrees;
  // The sphere fits the narrower of the two fields of view, with a margin.
  const double halfHeight = 0.5 * kFieldOfView * kDegrees;
  // The half width follows from the half height of 20 degrees. At aspect 1 both are 20 and the
  // distance is 1.08 / sin 20, about 3.16 radii; at aspect 0.5 the half width is about 10.3
  // degrees and the distance about 6.03 radii.
  const double halfWidth = std::atan(std::tan(halfHeight) * std::max(aspect, 1e-3));
  m_homeDistance = 1.08 * m_radius / std::sin(std::min(halfHeight, halfWidth));
}

void OrbitCamera::Home()
{
  m_target = m_homeTarget;
  m_yaw = m_homeYaw;
  m_pitch = m_homePitch;
  m_distance = m_homeDistance;
}

void OrbitCamera::Orbit(double dx, double dy)
{
  // remainder keeps the yaw within -pi to pi, so long turning costs no precision.
  m_yaw = std::remainder(m_yaw - dx * kTurnPerPixel, 2.0 * kPi);
  m_pitch = std::min(std::max(m_pitch + dy * kTurnPerPixel, -0.5 * kPi), 0.5 * kPi);
}

void OrbitCamera::Pan(double dx, double dy, int viewportHeight)
{
  // World units one pixel spans at the target's distance: 3.0 away in a 600 pixel view, about
  // 0.0036. What lies at that depth keeps under the mouse; nearer things move faster.
  const double perPixel =
    2.0 * m_distance * std::tan(0.5 * kFieldOfView * kDegrees) / std::max(1, viewportHeight);
  const Vec3f right = Right();
  const Vec3f up = Up();
  for (int k = 0; k < 3; ++k) {
    m_target[k] += static_cast<float>((-dx * right[k] + dy * up[k]) * perPixel);
  }
}

void OrbitCamera::Zoom(double notches)
{
  // Each notch multiplies, so steps out undo steps in: two notches from 3.0 give 3.0 * 0.7225,
  // about 2.17.
  const double distance = m_distance * std::pow(kZoomPerNotch, notches);
  m_distance = std::min(std::max(distance, m_homeDistance * 1e-3), m_homeDistance * 100.0);
}

void OrbitCamera::SetAngles(double yawDegrees, double pitchDegrees)
{
  m_yaw = yawDegrees * kDegrees;
  m_pitch = std::min(std::max(pitchDegrees, -90.0), 90.0) * kDegrees;
}

Vec3f OrbitCamera::Back() const
{
  return {static_cast<float>(std::cos(m_pitch) * std::sin(m_yaw)), static_cast<float>(std::sin(m_pitch)),
          static_cast<float>(std::cos(m_pitch) * std::cos(m_yaw))};
}

// Independent of the pitch, so the axis stays level and is defined even straight up or down, where
// a cross product with the world's up would vanish.
Vec3f OrbitCamera::Right() const
{
  return {static_cast<float>(std::cos(m_yaw)), 0.0f, static_cast<float>(-std::sin(m_yaw))};
}

Vec3f OrbitCamera::Up() const
{
  // Back x Right, never degenerate, even looking straight down.
  return {static_cast<float>(-std::sin(m_pitch) * std::sin(m_yaw)), static_cast<float>(std::cos(m_pitch)),
          static_cast<float>(-std::sin(m_pitch) * std::cos(m_yaw))};
}

Vec3f OrbitCamera::Eye() const
{
  const Vec3f back = Back();
  return {m_target[0] + static_cast<float>(m_distance) * back[0],
          m_target[1] + static_cast<float>(m_distance) * back[1],
          m_target[2] + static_cast<float>(m_distance) * back[2]};
}

Mat4f OrbitCamera::View() const
{
  const Vec3f r = Right();
  const Vec3f u = Up();
  const Vec3f b = Back();
  const Vec3f e = Eye();
  // The axes fill the rows of the rotation, whose inverse is its transpose; the last column moves
  // the eye to the origin.
  return {r[0], u[0], b[0], 0.0f, r[1], u[1], b[1], 0.0f, r[2], u[2], b[2], 0.0f,
          -Dot(r, e), -Dot(u, e), -Dot(b, e), 1.0f};
}

Mat4f OrbitCamera::Projection(double aspect) const
{
  // The framed sphere lies between these wherever the target has moved
  // to; the near plane never comes closer than the depth buffer resolves.
  const double reach = m_radius * 2.0;
  const double far = m_distance + reach + Length(m_target, m_homeTarget);
  // On the framing of a unit sphere at aspect 1, far is about 5.16 and near 1.16; zoomed in close
  // the difference turns negative and far * 1e-4 takes over.
  const double near = std::max(far * 1e-4, m_distance - reach - Length(m_target, m_homeTarget));
  const double f = 1.0 / std::tan(0.5 * kFieldOfView * kDegrees);
  const double a = std::max(aspect, 1e-6);
  Mat4f m{};
  m[0] = static_cast<float>(f / a);
  m[5] = static_cast<float>(f);
  m[10] = static_cast<float>((far + near) / (near - far));
  m[11] = -1.0f;
  m[14] = static_cast<float>(2.0 * far * near / (near - far));
  return m;
}

double OrbitCamera::Length(const Vec3f& a, const Vec3f& b)
{
  const double x = a[0] - b[0];
  const double y = a[1] - b[1];
  const double z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

Mat4f OrbitCamera::ViewProjection(double aspect) const
{
  return Multiply(Projection(aspect), View());
}

bool OrbitCamera::Project(const Vec3f& point, int width, int height, double& x, double& y) const
{
  const Mat4f m = ViewProjection(static_cast<double>(width) / std::max(1, height));
  double clip[4];
  for (int row = 0; row < 4; ++row) {
    clip[row] = m[row] * point[0] + m[4 + row] * point[1] + m[8 + row] * point[2] + m[12 + row];
  }
  // Written as a negation so that NaN fails too; x and y are then left untouched.
  if (!(clip[3] > 0.0)) {
    return false;
  }
  x = (clip[0] / clip[3] * 0.5 + 0.5) * width;
  y = (0.5 - clip[1] / clip[3] * 0.5) * height;
  return true;
}

double OrbitCamera::PixelsPerUnitNearest(const TerrainBounds& bounds, int viewportHeight) const
{
  const Vec3f eye = Eye();
  const Vec3f centre{bounds.centre[0], bounds.centre[1], bounds.centre[2]};
  const double nearest = std::max(Length(eye, centre) - bounds.radius, 0.1 * bounds.radius);
  return 0.5 * std::max(1, viewportHeight) / (std::tan(0.5 * kFieldOfView * kDegrees) * nearest);
}

Mat4f Multiply(const Mat4f& a, const Mat4f& b)
{
  Mat4f m{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        sum += a[k * 4 + row] * b[column * 4 + k];
      }
      m[column * 4 + row] = sum;
    }
  }
  return m;
}

Vec3f TerrainLight(const OrbitCamera& camera)
{
  const Vec3f r = camera.Right();
  const Vec3f u = camera.Up();
  const Vec3f b = camera.Back();
  const double n = LightLength();
  Vec3f light{};
  for (int k = 0; k < 3; ++k) {
    light[k] = static_cast<float>((kLightRight * r[k] + kLightUp * u[k] + kLightBack * b[k]) / n);
  }
  return light;
}

float TerrainLightFacing()
{
  return static_cast<float>(kLightBack / LightLength());
}

float TerrainShade(const OrbitCamera& camera, const Vec3f& normal)
{
  // A normal toward the camera gives exactly the facing value and so 1. One straight at the light
  // gives about 0.3 + 0.7 * 1.22 = 1.15, so the result can pass 1.
  const float lit = std::max(0.0f, Dot(normal, TerrainLight(camera))) / TerrainLightFacing();
  return kTerrainAmbient + (1.0f - kTerrainAmbient) * lit;
}

} // namespace texmill
