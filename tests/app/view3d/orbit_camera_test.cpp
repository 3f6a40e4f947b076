// The 3D view's camera without a window: framing, orbit, pan, zoom, Home,
// and its light.

#include "app/view3d/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace texmill;

namespace
{

const double kPi = 3.14159265358979323846;

TerrainBounds Bounds(float x, float y, float z, float radius)
{
  TerrainBounds b;
  b.centre[0] = x;
  b.centre[1] = y;
  b.centre[2] = z;
  b.radius = radius;
  return b;
}

TEST(OrbitCamera, FramingPutsTheCentreInTheMiddleAndTheWholeSphereInView)
{
  struct Case
  {
    int width, height;
    double pitch;
  };
  for (const Case& c : {Case{640, 480, 45.0}, Case{300, 900, 20.0}, Case{800, 200, 90.0}, Case{500, 500, -30.0}}) {
    OrbitCamera camera;
    const TerrainBounds bounds = Bounds(0.5f, -0.25f, 2.0f, 1.5f);
    camera.Frame(bounds, c.pitch, static_cast<double>(c.width) / c.height);
    double x = 0, y = 0;
    ASSERT_TRUE(camera.Project({0.5f, -0.25f, 2.0f}, c.width, c.height, x, y));
    EXPECT_NEAR(x, c.width / 2.0, 1e-3) << c.width;
    EXPECT_NEAR(y, c.height / 2.0, 1e-3) << c.width;
    // Points all over the sphere's surface project inside the view.
    for (int i = 0; i < 24; ++i) {
      for (int j = -5; j <= 5; ++j) {
        const double lon = i * kPi / 12.0;
        const double lat = j * kPi / 12.0;
        const Vec3f p{static_cast<float>(0.5 + 1.5 * std::cos(lat) * std::cos(lon)),
                      static_cast<float>(-0.25 + 1.5 * std::sin(lat)),
                      static_cast<float>(2.0 + 1.5 * std::cos(lat) * std::sin(lon))};
        ASSERT_TRUE(camera.Project(p, c.width, c.height, x, y));
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x, c.width);
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, c.height);
      }
    }
  }
}

TEST(OrbitCamera, SeenFromStraightAboveTheFarSideIsAtTheTop)
{
  OrbitCamera camera;
  camera.Frame(Bounds(0, 0, 0, 1), 90.0, 1.0);
  EXPECT_DOUBLE_EQ(camera.GetPitch(), kPi / 2.0);
  double x = 0, y = 0;
  ASSERT_TRUE(camera.Project({0.0f, 0.0f, -0.5f}, 400, 400, x, y));
  EXPECT_NEAR(x, 200.0, 1e-3);
  EXPECT_LT(y, 190.0);
  ASSERT_TRUE(camera.Project({0.5f, 0.0f, 0.0f}, 400, 400, x, y));
  EXPECT_GT(x, 210.0);
  EXPECT_NEAR(y, 200.0, 1e-3);
}

TEST(OrbitCamera, DragsTurnTiltPanAndTheWheelZooms)
{
  OrbitCamera camera;
  camera.Frame(Bounds(0, 0, 0, 1), 30.0, 1.0);
  const double home = camera.GetDistance();

  // A drag to the right turns the scene with the mouse: a point on the
  // right of the target turns away from the camera.
  const Vec3f right{0.5f, 0.0f, 0.0f};
  const Vec3f eye = camera.Eye();
  const auto distanceTo = [](const Vec3f& a, const Vec3f& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  };
  const double before = distanceTo(right, eye);
  camera.Orbit(40, 0);
  EXPECT_NEAR(camera.GetYaw(), -0.4, 1e-12);
  EXPECT_GT(distanceTo(right, camera.Eye()), before);
  camera.Orbit(-40, 0);
  EXPECT_NEAR(camera.GetYaw(), 0.0, 1e-12);

  // Down tilts the camera up over the target, at most straight above.
  camera.Orbit(0, 10);
  EXPECT_NEAR(camera.GetPitch(), 30.0 * kPi / 180.0 + 0.1, 1e-12);
  camera.Orbit(0, 1000);
  EXPECT_DOUBLE_EQ(camera.GetPitch(), kPi / 2.0);
  camera.Orbit(0, -5000);
  EXPECT_DOUBLE_EQ(camera.GetPitch(), -kPi / 2.0);

  // A pan moves what was under the mouse with it.
  camera.Home();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const Vec3f target = camera.GetTarget();
  ASSERT_TRUE(camera.Project(target, 600, 400, x0, y0));
  camera.Pan(25, -15, 400);
  ASSERT_TRUE(camera.Project(target, 600, 400, x1, y1));
  EXPECT_NEAR(x1 - x0, 25.0, 0.05);
  EXPECT_NEAR(y1 - y0, -15.0, 0.05);

  // The wheel: closer by a factor per notch, within limits either way.
  camera.Zoom(2);
  EXPECT_NEAR(camera.GetDistance(), home * OrbitCamera::kZoomPerNotch * OrbitCamera::kZoomPerNotch, 1e-9);
  camera.Zoom(-2);
  EXPECT_NEAR(camera.GetDistance(), home, 1e-9);
  camera.Zoom(1000);
  EXPECT_NEAR(camera.GetDistance(), home * 1e-3, 1e-12);
  camera.Zoom(-10000);
  EXPECT_NEAR(camera.GetDistance(), home * 100.0, 1e-9);

  // Home undoes it all.
  camera.Orbit(33, 21);
  camera.Home();
  EXPECT_EQ(camera.GetYaw(), 0.0);
  EXPECT_DOUBLE_EQ(camera.GetPitch(), 30.0 * kPi / 180.0);
  EXPECT_EQ(camera.GetDistance(), home);
  EXPECT_EQ(camera.GetTarget(), (Vec3f{0.0f, 0.0f, 0.0f}));
}

TEST(OrbitCamera, PixelsPerUnitAreThoseAtTheNearestPointOfTheBounds)
{
  OrbitCamera camera;
  const TerrainBounds bounds = Bounds(0.0f, 0.0f, 0.0f, 1.0f);
  camera.Frame(bounds, 0.0, 640.0 / 480.0);
  // A short stretch across the view at the bounds' front, facing the camera.
  const float front = 1.0f;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(camera.Project({-0.005f, 0.0f, front}, 640, 480, x0, y0));
  ASSERT_TRUE(camera.Project({0.005f, 0.0f, front}, 640, 480, x1, y1));
  EXPECT_NEAR(camera.PixelsPerUnitNearest(bounds, 480) * 0.01, x1 - x0, 1e-3 * (x1 - x0));
  // Twice the view's height, twice the pixels.
  EXPECT_NEAR(camera.PixelsPerUnitNearest(bounds, 960), 2.0 * camera.PixelsPerUnitNearest(bounds, 480), 1e-9);
  // Zoomed in, nearer; inside the bounds, as near as a tenth of the radius.
  const double framed = camera.PixelsPerUnitNearest(bounds, 480);
  camera.Zoom(2.0);
  EXPECT_GT(camera.PixelsPerUnitNearest(bounds, 480), framed);
  camera.Zoom(40.0);
  ASSERT_LT(camera.GetDistance(), 1.0);
  const double inside = camera.PixelsPerUnitNearest(bounds, 480);
  EXPECT_TRUE(std::isfinite(inside));
  EXPECT_NEAR(inside, 240.0 / (std::tan(0.5 * OrbitCamera::kFieldOfView * kPi / 180.0) * 0.1), 1e-6);
}

TEST(OrbitCamera, SetHomeLeavesTheCameraWhereItIs)
{
  OrbitCamera camera;
  camera.Frame(Bounds(0, 0, 0, 1), 30.0, 1.0);
  camera.Orbit(50, 0);
  const double yaw = camera.GetYaw();
  camera.SetHome(Bounds(0, 1, 0, 2), 45.0, 1.0);
  EXPECT_EQ(camera.GetYaw(), yaw);
  camera.Home();
  EXPECT_EQ(camera.GetTarget(), (Vec3f{0.0f, 1.0f, 0.0f}));
  EXPECT_DOUBLE_EQ(camera.GetPitch(), kPi / 4.0);
}

TEST(TerrainLight, FacingTheCameraShowsThePictureAsItIsAndFacingAwayOnlyTheAmbient)
{
  OrbitCamera camera;
  camera.Frame(Bounds(0, 0, 0, 1), 90.0, 1.0);
  // From straight above, a level surface faces the camera.
  EXPECT_NEAR(TerrainShade(camera, {0.0f, 1.0f, 0.0f}), 1.0f, 1e-6);
  EXPECT_NEAR(TerrainShade(camera, {0.0f, -1.0f, 0.0f}), kTerrainAmbient, 1e-6);
  // Lit from over the viewer's left: a slope facing left is brighter than
  // one facing right.
  const float s = std::sqrt(0.5f);
  EXPECT_GT(TerrainShade(camera, {-s, s, 0.0f}), TerrainShade(camera, {s, s, 0.0f}));
  camera.SetAngles(0.0, 0.0);
  EXPECT_NEAR(TerrainShade(camera, {0.0f, 0.0f, 1.0f}), 1.0f, 1e-6);
}

} // namespace
