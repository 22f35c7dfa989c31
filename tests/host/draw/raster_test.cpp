// The software rasteriser: shapes land where their projection says, the depth test, the
// camera picture's fill, and screen rectangles counted from the bottom left.
#include "host/draw/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using fc::host::Raster;
using fc::host::Rgb;
using fc::host::RgbImage;
using fc::host::Shading;

constexpr int kW = 160, kH = 120;  // not square, so swapped axes show
constexpr Rgb kBack{10, 20, 30}, kRed{200, 40, 40}, kBlue{40, 40, 200};

// Rows are counted from the top here, as the image stores them; tests that think from the bottom
// convert first.
Rgb PixelAt(const RgbImage& image, int x, int yFromTop) {
  const std::uint8_t* p = image.at(x, yFromTop);
  return {p[0], p[1], p[2]};
}

// A camera at (0, 0, -5) looking along +z, as the scene's cameras do.
glm::mat4 Perspective() {
  // Left-handed, so larger z is farther away, with clip depth from -1 to 1. From z = -5 the near
  // plane lies at z = -4.7 and the far one at z = 45.
  return glm::perspectiveLH_NO(glm::radians(60.0f), float(kW) / kH, 0.3f, 50.0f) *
         glm::lookAtLH(glm::vec3(0, 0, -5), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
}

// Shows 8 units across 160 pixels and 6 down 120, which is 20 pixels a unit both ways, so a circle
// stays a circle.
glm::mat4 Orthographic() {
  return glm::orthoLH_NO(-4.0f, 4.0f, -3.0f, 3.0f, 0.3f, 50.0f) *
         glm::lookAtLH(glm::vec3(0, 0, -5), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
}

// Where the point lands, in pixels from the left and from the top.
glm::dvec2 Project(const glm::mat4& clipFromWorld, const glm::vec3& world) {
  // Dividing by w gives -1 to 1 on each axis, which is then stretched to the screen; y is turned
  // over because clip space points up while rows count down. The world origin lands at (80, 60)
  // with the cameras above. The point must lie in front of the camera, as a negative w would
  // mirror it.
  const glm::vec4 clip = clipFromWorld * glm::vec4(world, 1);
  return {(clip.x / clip.w + 1) / 2 * kW, (1 - clip.y / clip.w) / 2 * kH};
}

// Builds the hull by the monotone chain method: sort the points by x, then y, walk them once
// forwards for one side and once backwards for the other. A point is dropped when the turn through
// it is not strictly positive, which also removes duplicates and points lying on an edge. The list
// must not be empty. InsideBy relies on the winding this gives.
std::vector<glm::dvec2> ConvexHull(std::vector<glm::dvec2> points) {
  std::sort(points.begin(), points.end(), [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](glm::dvec2 o, glm::dvec2 a, glm::dvec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<glm::dvec2> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The walk back starts at the last point but one, since the last already ends the first chain.
  // The bound `lower` stops the popping from eating into that chain.
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second chain ends on the point the first began with, so the repeated one is cut off.
  hull.resize(k - 1);
  return hull;
}

// The smallest signed distance of `p` to the hull's edges: positive inside.
double InsideBy(const std::vector<glm::dvec2>& hull, glm::dvec2 p) {
  // Takes the cross product of each edge with the vector to the point and divides by the edge's
  // length, giving the distance from that edge's line. In a hull (0,0), (10,0), (10,10), (0,10)
  // the point (3,5) yields 3. Outside, one edge at least gives a negative value and so decides the
  // minimum.
  double least = INFINITY;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const glm::dvec2 a = hull[i], b = hull[(i + 1) % hull.size()];
    const double side = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / glm::length(b - a);
    least = std::min(least, side);
  }
  return least;
}

// One pose to check: the camera turns world into clip space and the model places the unit box in
// the world. The name ends up in the test's name and its messages.
struct BoxCase {
  std::string name;
  glm::mat4 camera;
  glm::mat4 model;
};

class BoxCoverage : public testing::TestWithParam<BoxCase> {};

// A box is convex, so what it covers on screen is the hull of its projected corners.
TEST_P(BoxCoverage, CoversThePixelsItsCornersProjectTo) {
  const BoxCase& c = GetParam();
  Raster raster(kW, kH);
  raster.clear(kBack);
  raster.drawMesh(fc::host::boxMesh(), c.model, c.camera, kRed, Shading::Flat);
  // The mesh's corners lie at half a unit either side of the origin; all eight go through the same
  // matrices as the drawn box.
  std::vector<glm::dvec2> corners;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f}) corners.push_back(Project(c.camera, glm::vec3(c.model * glm::vec4(x, y, z, 1))));
  const auto hull = ConvexHull(corners);
  int inside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Pixels are judged by their centres, hence the added half.
      const double by = InsideBy(hull, {x + 0.5, y + 0.5});
      if (std::abs(by) < 0.75) continue;  // the edge pixels go either way
      inside += by > 0;
      // Stops at the first wrong pixel, where an EXPECT could print thousands of failures for one
      // misplaced box.
      ASSERT_EQ(PixelAt(raster.image(), x, y), by > 0 ? kRed : kBack) << c.name << " at " << x << "," << y;
    }
  // Without this a pose out of view would pass, as the whole screen would be expected to show the
  // background.
  EXPECT_GT(inside, 200) << "the box should be well in view";
}

// In the last pose the near face spans x from 3.1 to 4.1 at 4.5 units from the camera, where the
// view reaches only 4.5 * tan 30 * 4/3 = 3.46, so the screen's edge cuts through the box.
INSTANTIATE_TEST_SUITE_P(
    Poses, BoxCoverage,
    testing::Values(BoxCase{"facing", Perspective(), glm::mat4(1)},
                    BoxCase{"turned_and_off_centre", Perspective(),
                            glm::rotate(glm::rotate(glm::translate(glm::mat4(1), glm::vec3(1.2f, -0.6f, 1)), 0.5f,
                                                    glm::vec3(0, 1, 0)),
                                        0.4f, glm::vec3(1, 0, 0))},
                    BoxCase{"stretched_orthographic", Orthographic(),
                            glm::scale(glm::rotate(glm::mat4(1), 0.7f, glm::vec3(0, 0, 1)), glm::vec3(3, 1, 2))},
                    BoxCase{"partly_off_screen", Perspective(),
                            glm::translate(glm::mat4(1), glm::vec3(3.6f, 2.6f, 0))}),
    [](const auto& info) { return info.param.name; });

TEST(Raster, SphereCoversItsDisc) {
  Raster raster(kW, kH);
  raster.clear(kBack);
  raster.drawMesh(fc::host::sphereMesh(24, 48), glm::scale(glm::mat4(1), glm::vec3(4)), Orthographic(), kBlue,
                  Shading::Flat);
  // 2 * 120 / 6 makes 40 pixels.
  const double radius = 2.0 * kH / 6;  // 2 world units, 6 of them across the height
  // Flat facets cut inside the true sphere, so the outline may fall short of the circle. The
  // cosine of 7.5 degrees takes 40 to about 39.66; with the margin, distances from about 38.9 to
  // 40.75 are left unchecked.
  const double innermost = radius * std::cos(glm::pi<double>() / 24);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double r = std::hypot(x + 0.5 - kW / 2.0, y + 0.5 - kH / 2.0);
      if (r > innermost - 0.75 && r < radius + 0.75) continue;  // between the polygon and the true circle
      ASSERT_EQ(PixelAt(raster.image(), x, y), r < radius ? kBlue : kBack) << x << "," << y;
    }
}

TEST(Raster, KeepsTheNearerShapeWhicheverIsDrawnFirst) {
  const fc::host::Mesh quad = fc::host::quadMesh();
  // The camera stands at z = -5, so this quad is 4 units away and the other 6. The three probes
  // fall in columns 80, 48 and 102 of the middle row.
  const glm::mat4 nearQuad = glm::scale(glm::translate(glm::mat4(1), glm::vec3(-0.5f, 0, -1)), glm::vec3(2));
  const glm::mat4 farQuad = glm::scale(glm::translate(glm::mat4(1), glm::vec3(0.5f, 0, 1)), glm::vec3(2));
  const glm::dvec2 overlap = Project(Perspective(), {0, 0, 0}), nearOnly = Project(Perspective(), {-1.2f, 0, -1}),
                   farOnly = Project(Perspective(), {1.3f, 0, 1});
  for (bool nearFirst : {true, false}) {
    Raster raster(kW, kH);
    raster.clear(kBack);
    for (int i = 0; i < 2; ++i) {
      // True on the first turn when near goes first and on the second when it does not, so both
      // quads are drawn once in either order.
      const bool drawNear = (i == 0) == nearFirst;
      raster.drawMesh(quad, drawNear ? nearQuad : farQuad, Perspective(), drawNear ? kRed : kBlue, Shading::Flat);
    }
    auto at = [&](glm::dvec2 p) { return PixelAt(raster.image(), int(p.x), int(p.y)); };
    EXPECT_EQ(at(overlap), kRed) << "near first: " << nearFirst;
    EXPECT_EQ(at(nearOnly), kRed);
    EXPECT_EQ(at(farOnly), kBlue);
  }
}

TEST(Raster, StartingAFrameForgetsTheDepthOfTheLast) {
  Raster raster(kW, kH);
  raster.clear(kBack);
  // Leaves a near depth in the middle of the screen. The quad drawn later lies far behind, at z =
  // 10, and would lose the depth test there if clearing kept the old values.
  raster.drawMesh(fc::host::boxMesh(), glm::scale(glm::mat4(1), glm::vec3(3)), Perspective(), kRed, Shading::Flat);
  for (bool withPicture : {false, true}) {
    RgbImage picture(3, 3);
    // Both ways of starting a frame, by colour and by picture, must reset the depth.
    withPicture ? raster.clear(picture) : raster.clear(kBack);
    raster.drawMesh(fc::host::quadMesh(), glm::translate(glm::mat4(1), glm::vec3(0, 0, 10)), Perspective(), kBlue,
                    Shading::Flat);
    EXPECT_EQ(PixelAt(raster.image(), kW / 2, kH / 2), kBlue) << "after clearing with a picture: " << withPicture;
  }
}

// A floor reaching behind the camera: only the part in front of the near plane is drawn,
// so everything below the horizon is floor and nothing above it.
TEST(Raster, ClipsWhatLiesBehindTheCamera) {
  // The camera looks level from a height of 1, which puts the horizon on the middle of the screen.
  const glm::mat4 camera = glm::perspectiveLH_NO(glm::radians(60.0f), float(kW) / kH, 0.3f, 500.0f) *
                           glm::lookAtLH(glm::vec3(0, 1, 0), glm::vec3(0, 1, 1), glm::vec3(0, 1, 0));
  const glm::mat4 floor =
      glm::scale(glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(1, 0, 0)), glm::vec3(200));
  Raster raster(kW, kH);
  raster.clear(kBack);
  raster.drawMesh(fc::host::quadMesh(), floor, camera, kRed, Shading::Flat);
  // The lowest line of sight dips 30 degrees and meets the floor 1 / tan 30 = 1.73 units ahead,
  // beyond the near plane at 0.3, so floor is expected right down to the last row. Corners behind
  // the camera have a negative w and would land on the wrong side if they were divided without
  // clipping.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; x += 7) {
      // Leaves out rows 59 and 60, whose centres lie half a pixel from the horizon; rows 58 and 61
      // are checked.
      if (std::abs(y + 0.5 - kH / 2.0) < 1.5) continue;  // the horizon's row
      ASSERT_EQ(PixelAt(raster.image(), x, y), y > kH / 2 ? kRed : kBack) << x << "," << y;
    }
}

// The light comes from above, left and in front; a mirrored box is lit the same.
TEST(Raster, LightingFollowsTheFacesNotTheirCornerOrder) {
  const glm::mat4 camera = glm::perspectiveLH_NO(glm::radians(60.0f), float(kW) / kH, 0.3f, 50.0f) *
                           glm::lookAtLH(glm::vec3(2.5f, 3, -4), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  const std::vector<glm::vec3> faceCentres{{0, 1, 0}, {0, 0, -1}, {1, 0, 0}};  // top, front, right
  // One list for each box, plain then mirrored, holding the red value of the top, front and right
  // faces in that order.
  std::vector<std::vector<int>> red;
  for (float mirror : {1.0f, -1.0f}) {
    Raster raster(kW, kH);
    raster.clear(kBack);
    // Scaling x by -2 gives a box of the same shape but reverses the order in which each
    // triangle's corners run. Normals taken from that order alone would point inwards and change
    // the shading.
    raster.drawMesh(fc::host::boxMesh(), glm::scale(glm::mat4(1), glm::vec3(2 * mirror, 2, 2)), camera, {200, 200, 200},
                    Shading::Lit);
    red.emplace_back();
    for (const auto& centre : faceCentres) {
      const glm::dvec2 p = Project(camera, centre);
      red.back().push_back(PixelAt(raster.image(), int(p.x), int(p.y)).r);
    }
  }
  EXPECT_EQ(red[0], red[1]);
  // Top brighter than front and front brighter than right fixes the light's direction. The base
  // colour of 200 is the ceiling, so lighting may only darken the brightest face.
  EXPECT_GT(red[0][0], red[0][1]);
  EXPECT_GT(red[0][1], red[0][2]);
  EXPECT_LE(red[0][0], 200);
}

// Which pixels a rectangle should cover: centres inside it, y counted from the bottom.
bool Covers(const fc::host::ScreenRect& r, int x, int yFromTop) {
  // The lower edges belong to the rectangle and the upper ones do not, so two that touch share no
  // pixel. For x = 12.4 and width 10.2 the centres 12.5 to 22.5 qualify, which are columns 12 to
  // 22.
  const double cx = x + 0.5, cy = (kH - 1 - yFromTop) + 0.5;
  return cx >= r.x && cx < r.x + r.width && cy >= r.y && cy < r.y + r.height;
}

TEST(Raster, RectanglesCountFromTheBottomLeftAndLieOverEverything) {
  // Besides whole and fractional rectangles, some hang over the screen's edges: the one at -5, 100
  // must fill columns 0 to 14 of the top 20 rows. Those with zero or negative width must draw
  // nothing.
  const std::vector<fc::host::ScreenRect> rects{{10, 20, 30, 5},   {0, 0, 1, 1},     {12.4f, 7.6f, 10.2f, 3.9f},
                                                {-5, 100, 20, 50}, {150, -3, 40, 4}, {5, 5, 0, 9},
                                                {5, 5, -4, 9}};
  for (const auto& rect : rects) {
    Raster raster(kW, kH);
    raster.clear(kBack);
    raster.drawMesh(fc::host::boxMesh(), glm::scale(glm::mat4(1), glm::vec3(3)), Perspective(), kBlue, Shading::Flat);
    // A copy taken before the fill, so that pixels outside the rectangle can be compared with what
    // was there. The box beneath also shows that the fill ignores depth.
    const RgbImage under = raster.image();
    raster.fillRect(rect, kRed);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(PixelAt(raster.image(), x, y), Covers(rect, x, y) ? kRed : PixelAt(under, x, y))
            << "rect " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " at " << x << "," << y;
  }
  Raster raster(kW, kH);
  raster.clear(kBack);
  raster.fillRect({0, 0, 1, 1}, kRed);
  EXPECT_EQ(PixelAt(raster.image(), 0, kH - 1), kRed) << "the origin is the bottom-left pixel";
}

TEST(Raster, ImagesStretchOverTheirRectangleTopRowUp) {
  RgbImage picture(2, 2);
  picture.pixels = {255, 0, 0,   0,   255, 0,   // top: red, green
                    0,   0, 255, 255, 255, 0};  // bottom: blue, yellow
  Raster raster(kW, kH);
  raster.clear(kBack);
  // Each of the picture's pixels becomes 4 columns by 3 rows: columns 10 to 13 show its left half
  // and 14 to 17 its right, rows 20 to 22 from the bottom its lower half and 23 to 25 its upper.
  raster.drawImage({10, 20, 8, 6}, picture);
  auto at = [&](int x, int yFromBottom) { return PixelAt(raster.image(), x, kH - 1 - yFromBottom); };
  EXPECT_EQ(at(10, 25), (Rgb{255, 0, 0}));
  EXPECT_EQ(at(17, 23), (Rgb{0, 255, 0}));
  EXPECT_EQ(at(13, 20), (Rgb{0, 0, 255}));
  EXPECT_EQ(at(14, 22), (Rgb{255, 255, 0}));
  // Column 18 and row 26 are the first ones past the rectangle.
  EXPECT_EQ(at(18, 22), kBack);
  EXPECT_EQ(at(12, 26), kBack);
}

// The camera picture fills the screen keeping its proportions: centred, the overflow cut off.
TEST(Raster, CameraPictureFillsTheScreen) {
  RgbImage wide(3, 1), tall(1, 3);
  wide.pixels = tall.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  const Rgb r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255};
  Raster landscape(6, 4), portrait(4, 6);
  landscape.clear(wide);  // scaled 4 times to 12 x 4, 3 columns cut off each side
  portrait.clear(tall);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      // Screen column 0 is column 3 of the scaled picture, still in the first 4 and so red;
      // columns 1 to 4 fall in the green block and column 5 in the blue.
      EXPECT_EQ(PixelAt(landscape.image(), x, y), x == 0 ? r : x == 5 ? b : g) << x << "," << y;
      // The tall picture on the tall screen is the same case with the axes exchanged, so x runs
      // down the rows here.
      EXPECT_EQ(PixelAt(portrait.image(), y, x), x == 0 ? r : x == 5 ? b : g) << y << "," << x;
    }
  RgbImage same = wide;
  Raster exact(3, 1);
  // A picture of exactly the screen's size must come through unchanged.
  exact.clear(same);
  EXPECT_EQ(exact.image(), wide);
}

TEST(Raster, RefusesAnEmptyScreenBrokenImagesAndBrokenMeshes) {
  EXPECT_THROW(Raster(0, 10), std::invalid_argument);
  EXPECT_THROW(Raster(10, -1), std::invalid_argument);
  Raster raster(kW, kH);
  RgbImage truncated(4, 4);
  // Ten bytes where a 4x4 picture needs 48.
  truncated.pixels.resize(10);
  for (const RgbImage& bad : {RgbImage(), truncated}) {
    EXPECT_THROW(raster.clear(bad), std::invalid_argument);
    EXPECT_THROW(raster.drawImage({0, 0, 10, 10}, bad), std::invalid_argument);
  }
  // Two corners but three indices, so index 2 is the first one out of range.
  fc::host::Mesh broken{{{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}};
  EXPECT_THROW(raster.drawMesh(broken, glm::mat4(1), Perspective(), kRed, Shading::Flat), std::out_of_range);
  EXPECT_THROW(fc::host::sphereMesh(1, 8), std::invalid_argument);
}

}  // namespace
