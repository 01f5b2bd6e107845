// The lit look, pass by pass: sun shadows, baked ambient occlusion, materials, sky, edge
// smoothing. Each scene is small and built so the feature under test is the only thing
// that changes the pixels measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <filesystem>

#include "engine/render/AmbientOcclusion.h"
#include "engine/render/NoiseTexture.h"
#include "engine/render/SkyPass.h"
#include "tests/engine/render/RenderFixture.h"

using namespace eng;
using namespace eng::test;

namespace {

double brightness(Rgb c) { return (c.r + c.g + c.b) / 3.0; }

/// Mean brightness of a block of pixels.
double meanIn(const Frame& f, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += brightness(f.at(x, y));
  return sum / double((x1 - x0) * (y1 - y0));
}

/// Mean difference between pixels two apart, across and down a block: fine detail, not gradients.
double grainIn(const Frame& f, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1 - 2; ++x)
      sum += std::fabs(brightness(f.at(x, y)) - brightness(f.at(x + 2, y))) +
             std::fabs(brightness(f.at(x, y)) - brightness(f.at(x, y + 2)));
  return sum / double((x1 - x0 - 2) * (y1 - y0));
}

/// Pixels per metre on the ground of a camera `height` metres above it, looking down with
/// a vertical field of view of `fov` degrees, in a 180 px tall picture.
double pixelsPerMetre(double height, double fov = 60) {
  return 180.0 / (2 * height * std::tan(fov * 3.14159265 / 360));
}

double deviationIn(const Frame& f, int x0, int y0, int x1, int y1) {
  const double mean = meanIn(f, x0, y0, x1, y1);
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += std::pow(brightness(f.at(x, y)) - mean, 2);
  return std::sqrt(sum / double((x1 - x0) * (y1 - y0)));
}

class LightingTest : public RenderTest {
 protected:
  /// With SM_SAVE_FRAMES=1, writes the last frame as NAME.png into the test temp folder.
  void save(const std::string& name) {
    const char* on = std::getenv("SM_SAVE_FRAMES");
    std::string error;
    if (on && std::string(on) == "1") display->screenshot(::testing::TempDir() + name + ".png", error);
  }
  /// A sun whose light travels along `direction` (not normalised).
  void addSun(Vec3 direction) {
    Object& sun = engine.createObject("Sun");
    sun.setRotation(Quat::lookRotation(direction.normalized(), Vec3::up()));
    sun.addComponent<Light>();
  }
  /// A camera straight above `at`, looking down, with +Z at the top of the picture.
  void topCamera(Vec3 at, float fov = 60) {
    Camera& cam = addCamera("Main Camera", at);
    cam.object().setRotation(Quat::euler(90, 0, 0));
    cam.fieldOfView = fov;
  }
};

// A box on a plane, the sun low from the west (-X) and the camera above: the ground east of
// the box lies in its shadow at quality 1 and 2 and not at quality 0. The shade keeps
// 40-55 % of the sunlit colour, the sunlit ground is even (no self-shadowing stripes), and
// the shadow starts right at the box's foot.
TEST_F(LightingTest, BoxCastsASoftShadowAwayFromTheSunAtHighQualityOnly) {
  if (!open()) return;
  addSun({1, -1, 0});
  topCamera({0, 12, 0});
  addMesh("Floor", MeshShape::Plane, {0, 0, 0}, {40, 1, 40}, Color::rgb(180, 180, 180), true);
  addMesh("Box", MeshShape::Box, {-2, 1, 0}, {2, 2, 2}, Color::rgb(200, 60, 60), true);
  // The box covers x -3..-1 m; its shadow reaches 2 m past its east face.
  const double ppm = pixelsPerMetre(12);
  auto px = [&](float metresX) { return int(160 + metresX * ppm); };
  const int ys = 80, ye = 100;  // across the box's middle
  auto measure = [&](int quality) {
    engine.app().setQualityLevel(quality);
    Frame f = renderFrame();
    struct {
      double lit, shade, foot, litSpread;
    } m{meanIn(f, px(2.5f), ys, px(4.5f), ye), meanIn(f, px(-0.5f), ys, px(0.4f), ye),
        meanIn(f, px(-0.95f), ys, px(-0.8f), ye), deviationIn(f, px(2.5f), ys, px(4.5f), ye)};
    return m;
  };
  // Quality 0 frees the maps and the shadowed programs; coming back makes them again, and
  // the campus map must be drawn anew into the fresh map.
  double firstHighShade = 0;
  for (int quality : {1, 2, 0, 2, 1}) {
    auto m = measure(quality);
    SCOPED_TRACE("quality " + std::to_string(quality));
    if (quality == 0) {
      EXPECT_GT(m.shade / m.lit, 0.9) << "quality 0 has no shadow maps";
      continue;
    }
    EXPECT_GT(m.shade / m.lit, 0.40) << "shade " << m.shade << " against sunlit " << m.lit << ": too dark";
    EXPECT_LT(m.shade / m.lit, 0.60) << "shade " << m.shade << " against sunlit " << m.lit << ": no shadow";
    EXPECT_LT(m.foot, m.lit * 0.7) << "the shadow leaves a lit gap at the box's foot";
    EXPECT_LT(m.litSpread, 3.0) << "stripes on the sunlit ground";
    if (quality == 2 && firstHighShade == 0) {
      firstHighShade = m.shade;
    } else if (quality == 2) {
      EXPECT_NEAR(m.shade, firstHighShade, 0.5) << "the remade shadow differs from the first";
    }
  }
}

// Moving things are drawn into the near map every frame; the campus map is drawn once for
// an unchanged static set, and again when the set changes.
TEST_F(LightingTest, MovingCastersShadowEachFrameWhileTheCampusMapIsKept) {
  if (!open()) return;
  addSun({1, -1, 0});
  topCamera({0, 12, 0});
  addMesh("Floor", MeshShape::Plane, {0, 0, 0}, {40, 1, 40}, Color::rgb(180, 180, 180), true);
  MeshRenderer& mover = addMesh("Mover", MeshShape::Box, {-2, 1, 3}, {1.5f, 2, 1.5f}, Color::rgb(60, 60, 200));
  engine.app().setQualityLevel(2);
  // The mover's shadow, east of it at z = 3 m.
  const int y0 = int(90 - 3.4 * pixelsPerMetre(12)), y1 = int(90 - 2.6 * pixelsPerMetre(12));
  const int x0 = int(160 - 0.9 * pixelsPerMetre(12)), x1 = int(160 - 0.1 * pixelsPerMetre(12));
  Frame before = renderFrame();
  const int draws = renderer().stats().campusShadowDraws;
  mover.object().setPosition({-2, 1, -3});
  Frame after = renderFrame();
  save("moving-after");
  EXPECT_LT(meanIn(before, x0, y0, x1, y1), meanIn(after, x0, y0, x1, y1) * 0.7)
      << "the shadow should leave with the moving box";
  EXPECT_EQ(renderer().stats().campusShadowDraws, draws) << "moving meshes do not redraw the campus map";
  addMesh("Post", MeshShape::Box, {4, 1, 4}, {0.5f, 2, 0.5f}, Color::rgb(90, 90, 90), true);
  renderFrame();
  EXPECT_EQ(renderer().stats().campusShadowDraws, draws + 1);
}

// A room corner with the sun straight above (so no wall shadows the floor): the floor in
// the corner is darker than in the middle of the room, from the baked occlusion alone.
TEST_F(LightingTest, InnerCornerOfARoomIsDarkerThanTheMiddleOfItsFloor) {
  if (!open()) return;
  addSun({0.001f, -1, 0.001f});
  topCamera({0, 9, 0});
  addMesh("Floor", MeshShape::Plane, {0, 0, 0}, {10, 1, 10}, Color::rgb(200, 200, 200), true);
  addMesh("WallWest", MeshShape::Box, {-3.15f, 1.5f, 0}, {0.3f, 3, 6.6f}, Color::rgb(200, 200, 200), true);
  addMesh("WallNorth", MeshShape::Box, {0, 1.5f, 3.15f}, {6.6f, 3, 0.3f}, Color::rgb(200, 200, 200), true);
  engine.app().setQualityLevel(2);
  Frame f = renderFrame();
  save("corner");
  // The floor within 25 cm of the inner corner at (-3, 3) m, and round the room's middle.
  const double ppm = pixelsPerMetre(9);
  const int cx = int(160 - 2.85 * ppm), cy = int(90 - 2.85 * ppm);
  const double corner = meanIn(f, cx - 2, cy - 2, cx + 2, cy + 2), middle = meanIn(f, 150, 80, 170, 100);
  EXPECT_LT(corner, middle * 0.9) << "corner " << corner << ", middle " << middle;
  EXPECT_EQ(renderer().stats().occlusionSource, int(render::AoSource::Baked));
}

// The same wall in bare colour and in brick and plaster: the materials' patterns make the
// pixels vary, the bare colour stays even.
TEST_F(LightingTest, TexturedWallsVaryWhereABareColourIsEven) {
  if (!open()) return;
  addSun({0.3f, -1, 0.6f});
  addCamera("Main Camera", {0, 1.5f, -3});
  MeshRenderer& wall = addMesh("Wall", MeshShape::Box, {0, 1.5f, 1}, {8, 4, 0.3f}, Color::rgb(200, 120, 90), true);
  auto spread = [&](Material m) {
    wall.material = m;
    Frame f = renderFrame();
    save(std::string("wall-") + std::string(materialName(m)));
    return grainIn(f, 100, 50, 220, 130);
  };
  const double plain = spread(Material::Plain);
  EXPECT_LT(plain, 0.5);
  for (Material m : {Material::Brick, Material::Plaster, Material::FloorTiles, Material::Wood})
    EXPECT_GT(spread(m), plain + 0.8) << materialName(m);
}

// Looking towards the sun shows its bright disc where the light comes from; clouds break
// up the sky at high quality, and the low quality sky is the plain gradient.
TEST_F(LightingTest, SkyShowsTheSunWhereTheLightComesFromAndCloudsAtHighQuality) {
  if (!open()) return;
  addSun({0, -1, 1});  // from the south, 45° up
  Camera& cam = addCamera("Main Camera", {0, 1, 0});
  cam.object().setRotation(Quat::euler(-45, 180, 0));  // facing the sun
  engine.app().setQualityLevel(2);
  Frame f = renderFrame();
  save("sun");
  int bx = 0, by = 0;
  double best = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (brightness(f.at(x, y)) > best) best = brightness(f.at(x, y)), bx = x, by = y;
  EXPECT_NEAR(bx, 160, 6);
  EXPECT_NEAR(by, 90, 6);
  EXPECT_GE(best, 240);
  cam.object().setRotation(Quat::euler(-50, 0, 0));  // high up, away from the sun
  const Frame cloudy = renderFrame();
  save("clouds");
  engine.app().setQualityLevel(0);
  const Frame plain = renderFrame();
  int whiter = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) whiter += brightness(cloudy.at(x, y)) > brightness(plain.at(x, y)) + 12;
  EXPECT_GT(whiter, 320 * 180 / 20) << "clouds should cover part of the sky";
}

// The cloud layer repeats across the sky: its texture must run on across its own edges
// with no seam, and hold both clouds and clear gaps between them.
TEST(CloudTexelsTest, TileWithoutSeamsAndHoldCloudsAndGaps) {
  const std::vector<uint8_t> t = render::makeCloudTexels(render::makeNoiseTexels());
  constexpr int n = render::kCloudSize;
  ASSERT_EQ(t.size(), size_t(n) * n);
  auto at = [&](int x, int y) { return int(t[size_t(y) * n + size_t(x)]); };
  int inside = 0, across = 0, cloud = 0, clear = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      if (x + 1 < n) inside = std::max(inside, std::abs(at(x + 1, y) - at(x, y)));
      if (y + 1 < n) inside = std::max(inside, std::abs(at(x, y + 1) - at(x, y)));
      cloud += at(x, y) > 0.6 * 255;   // more than half cover in the sky shader
      clear += at(x, y) < 0.45 * 255;  // no cover
    }
  for (int i = 0; i < n; ++i)
    across = std::max({across, std::abs(at(0, i) - at(n - 1, i)), std::abs(at(i, 0) - at(i, n - 1))});
  EXPECT_LE(across, inside) << "the step across the texture's edge is larger than any inside it";
  EXPECT_GT(cloud, n * n / 50);
  EXPECT_GT(clear, n * n / 5);
}

// The sky is drawn after the geometry: it never paints over what stands in front of it.
TEST_F(LightingTest, SkyStaysBehindGeometry) {
  if (!open()) return;
  addCamera();
  addMesh("Screen", MeshShape::Box, {0, 1.6f, 20}, {80, 60, 1}, Color::rgb(220, 20, 20), true);
  Frame f = renderFrame();
  save("screen");
  EXPECT_EQ(f.count(0, 0, 320, 180, [](Rgb c) { return c.r > c.b + 60; }), 320 * 180);
}

// A slanted edge of a bright box on a dark background: at quality 2 the edge pixels blend
// the two colours, at quality 1 every pixel is one or the other.
TEST_F(LightingTest, EdgesAreSmoothedAtQualityTwo) {
  if (!open()) return;
  addSun({0, -1, 1});
  Camera& cam = addCamera("Main Camera", {0, 0, -5});
  cam.object().setRotation(Quat::identity());
  cam.clearColor = Color::rgb(0, 0, 0);
  Object& o = engine.createObject("Box");
  o.setPosition({0, 0, 0});
  o.setRotation(Quat::euler(0, 0, 20));
  auto& box = o.addComponent<MeshRenderer>();
  box.size = {2, 2, 2};
  box.color = Color::rgb(255, 255, 255);
  auto between = [&](int quality) {
    engine.app().setQualityLevel(quality);
    Frame f = renderFrame();
    const double inside = brightness(f.at(160, 90)), outside = brightness(f.at(5, 5));
    return f.count(60, 20, 260, 160, [&](Rgb c) {
      double b = brightness(c);
      return b > outside + (inside - outside) * 0.2 && b < outside + (inside - outside) * 0.8;
    });
  };
  const int hard = between(1), smooth = between(2);
  EXPECT_GT(smooth, hard + 60) << "blended edge pixels: " << hard << " at quality 1, " << smooth << " at quality 2";
}

// The frame drawn straight into the window stays readable after the swap, the same picture.
TEST_F(LightingTest, FrameReadAfterTheSwapMatchesTheOneBefore) {
  if (!open()) return;
  addSun({1, -1, 0.5f});
  addCamera();
  addMesh("Floor", MeshShape::Plane, {0, 0, 0}, {30, 1, 30}, Color::rgb(120, 160, 90), true);
  addMesh("Box", MeshShape::Box, {1, 0.5f, 2}, {1, 1, 1}, Color::rgb(200, 40, 40));
  Frame before = renderFrame();
  display->present();
  Frame after;
  ASSERT_TRUE(renderer().readFrame(after.pixels, after.width, after.height));
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  int differ = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) differ += std::abs(before.pixels[i] - after.pixels[i]) > 2;
  EXPECT_LT(differ, 50);
}

}  // namespace
