// Software rasteriser (see raster.h).
#include "host/draw/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace fc::host {

namespace {

// Vertices of a polygon clipped from a triangle: each of the six planes adds at most one.
struct Polygon {
  std::array<glm::vec4, 9> v;
  int count = 0;
};

// The planes that bound what is drawn, as dot(plane, clip) >= 0: near and far (together they
// keep w positive), and a guard band twice the screen's size around it, which keeps pixel
// coordinates small enough for the edge functions to be exact.
constexpr float kGuard = 2.0f;
constexpr std::array<glm::vec4, 6> kPlanes{glm::vec4(0, 0, 1, 1),       glm::vec4(0, 0, -1, 1),
                                           glm::vec4(-1, 0, 0, kGuard), glm::vec4(1, 0, 0, kGuard),
                                           glm::vec4(0, -1, 0, kGuard), glm::vec4(0, 1, 0, kGuard)};

float planeDistance(int plane, const glm::vec4& p) { return glm::dot(kPlanes[plane], p); }

bool insideAll(const glm::vec4& p) {
  return std::all_of(kPlanes.begin(), kPlanes.end(), [&p](const glm::vec4& plane) { return glm::dot(plane, p) >= 0; });
}

Polygon clipToPlane(const Polygon& in, int plane) {
  Polygon out;
  for (int i = 0; i < in.count; ++i) {
    const glm::vec4& a = in.v[i];
    const glm::vec4& b = in.v[(i + 1) % in.count];
    float da = planeDistance(plane, a), db = planeDistance(plane, b);
    if (da >= 0) out.v[out.count++] = a;
    if ((da >= 0) != (db >= 0)) out.v[out.count++] = a + (b - a) * (da / (da - db));
  }
  return out;
}

// An edge function, positive on the inside of a triangle with positive area. Pixel centres
// exactly on an edge belong to one of the two triangles sharing it: the one for which the
// edge's normal points to +x (or +y when it is horizontal).
struct Edge {
  double a, b, c;
  bool inclusive;
  Edge(double px, double py, double qx, double qy)
      : a(py - qy), b(qx - px), c(px * qy - py * qx), inclusive(a > 0 || (a == 0 && b > 0)) {}
  double at(double x, double y) const { return a * x + (b * y + c); }
  bool inside(double value) const { return value > 0 || (value == 0 && inclusive); }
};
using Triangle = std::array<Edge, 3>;

// The three edge functions along the row at `py`: at a column centre `px` each is the sum Edge::at
// makes, its row part (b * py + c) worked out once for the row.
struct RowEdges {
  RowEdges(const Triangle& triangle, double py)
      : edges(triangle),
        rest{edges[0].b * py + edges[0].c, edges[1].b * py + edges[1].c, edges[2].b * py + edges[2].c} {}
  double at(int i, double px) const { return edges[i].a * px + rest[i]; }
  bool covers(int x) const {
    const double px = x + 0.5;
    return edges[0].inside(at(0, px)) && edges[1].inside(at(1, px)) && edges[2].inside(at(2, px));
  }
  const Triangle& edges;
  std::array<double, 3> rest;
};

// The columns in [x0, x1] whose centres on the row the triangle covers, as [from, to] (empty when
// from > to). Covered centres of a row form one run since a triangle is convex.
std::pair<int, int> coveredRun(const RowEdges& row, int x0, int x1) {
  double lo = x0, hi = x1;
  for (int i = 0; i < 3; ++i) {
    const Edge& e = row.edges[i];
    // Roughly where the edge crosses the row; the exact tests below settle the ends.
    const double crossing = -row.rest[i] / e.a - 0.5;
    if (e.a > 0)
      lo = std::max(lo, std::floor(crossing) - 1);
    else if (e.a < 0)
      hi = std::min(hi, std::ceil(crossing) + 1);
    else if (!e.inside(row.at(i, 0)))
      return {1, 0};
  }
  int from = static_cast<int>(lo), to = static_cast<int>(hi);
  while (from <= to && !row.covers(from)) ++from;
  while (to >= from && !row.covers(to)) --to;
  return {from, to};
}

// Pixels [first, end) whose centres lie in [start, start + size), within [0, limit).
}  // namespace

std::pair<int, int> pixelRange(float start, float size, int limit) {
  if (!(size > 0)) return {0, 0};
  auto clampTo = [limit](double v) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit))); };
  return {clampTo(std::ceil(double(start) - 0.5)), clampTo(std::ceil(double(start) + size - 0.5))};
}

// One pixel, then the filled part copied onto the rest, doubling each time: a few long copies
// instead of a store per byte.
void fillRun(std::uint8_t* row, int count, Rgb colour) {
  if (count <= 0) return;
  row[0] = colour.r, row[1] = colour.g, row[2] = colour.b;
  const std::size_t total = static_cast<std::size_t>(count) * 3;
  for (std::size_t done = 3; done < total; done *= 2) std::memcpy(row + done, row, std::min(done, total - done));
}

namespace {

Rgb lit(Rgb colour, const glm::vec3& normal) {
  static const glm::vec3 toLight = glm::normalize(glm::vec3(-0.4f, 0.8f, -0.45f));
  float intensity = 0.5f + 0.5f * std::max(0.0f, glm::dot(normal, toLight));
  auto scale = [intensity](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * intensity)); };
  return {scale(colour.r), scale(colour.g), scale(colour.b)};
}

void checkPicture(const RgbImage& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3)
    throw std::invalid_argument("raster: an image to draw is empty or its pixels do not match its size");
}

}  // namespace

glm::vec3 clipToScreen(const glm::vec4& clip, int width, int height) {
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f * width, (ndc.y + 1) * 0.5f * height, ndc.z};
}

Raster::Raster(int width, int height, RowWorkers& workers) : workers_(&workers) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("raster: the screen size must be positive");
  image_ = RgbImage(width, height);
  depth_.assign(static_cast<std::size_t>(width) * height, INFINITY);
}

void Raster::clear(Rgb colour) {
  fillRun(image_.pixels.data(), image_.width, colour);
  const std::size_t rowBytes = static_cast<std::size_t>(image_.width) * 3;
  for (int y = 1; y < image_.height; ++y) std::memcpy(image_.at(0, y), image_.pixels.data(), rowBytes);
  resetDepth();
}

void Raster::clear(const RgbImage& background) {
  checkPicture(background);
  if (background.width == image_.width && background.height == image_.height) {
    image_.pixels = background.pixels;
    return resetDepth();
  }
  const double scale = std::max(double(image_.width) / background.width, double(image_.height) / background.height);
  const double offsetX = (background.width * scale - image_.width) / 2;
  const double offsetY = (background.height * scale - image_.height) / 2;
  auto source = [scale](double screen, double offset, int limit) {
    return std::clamp(static_cast<int>((screen + 0.5 + offset) / scale), 0, limit - 1);
  };
  columns_.resize(std::size_t(image_.width));
  for (int x = 0; x < image_.width; ++x) columns_[std::size_t(x)] = source(x, offsetX, background.width) * 3;
  const std::size_t rowBytes = static_cast<std::size_t>(image_.width) * 3;
  for (int y = 0, last = -1; y < image_.height; ++y) {
    // A picture smaller than the screen gives several rows from one of its own: made once, copied.
    const int row = source(y, offsetY, background.height);
    std::uint8_t* to = image_.at(0, y);
    if (row == last) {
      std::memcpy(to, to - rowBytes, rowBytes);
      continue;
    }
    last = row;
    // Four bytes a pixel, the fourth overwritten by the next one's; the row's last pixel, and all of
    // the picture's last row (whose last pixel ends the picture), three bytes.
    const std::uint8_t* from = background.at(0, row);
    const std::size_t wide = row + 1 < background.height ? columns_.size() - 1 : 0;
    for (std::size_t x = 0; x < wide; ++x, to += 3) std::memcpy(to, from + columns_[x], 4);
    for (std::size_t x = wide; x < columns_.size(); ++x, to += 3) std::memcpy(to, from + columns_[x], 3);
  }
  resetDepth();
}

void Raster::drawMesh(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProjection, Rgb colour,
                      Shading shading) {
  std::vector<glm::vec3> world(mesh.vertices.size());
  std::vector<glm::vec4> clip(mesh.vertices.size());
  for (std::size_t i = 0; i < world.size(); ++i) {
    world[i] = glm::vec3(model * glm::vec4(mesh.vertices[i], 1));
    clip[i] = viewProjection * glm::vec4(world[i], 1);
  }
  const float handedness = glm::determinant(glm::mat3(model)) < 0 ? -1.0f : 1.0f;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    if (std::max({i0, i1, i2}) >= world.size()) throw std::out_of_range("raster: a triangle names a missing vertex");
    Rgb face = colour;
    if (shading == Shading::Lit) {
      glm::vec3 normal = glm::cross(world[i1] - world[i0], world[i2] - world[i0]) * handedness;
      if (glm::dot(normal, normal) > 0) face = lit(colour, glm::normalize(normal));
    }
    const glm::vec4 corners[3] = {clip[i0], clip[i1], clip[i2]};
    drawClipped(corners, face);
  }
}

void Raster::drawClipped(const glm::vec4 (&clip)[3], Rgb colour) {
  Polygon polygon;
  polygon.count = 3;
  std::copy(std::begin(clip), std::end(clip), polygon.v.begin());
  if (!(insideAll(clip[0]) && insideAll(clip[1]) && insideAll(clip[2])))
    for (int plane = 0; plane < static_cast<int>(kPlanes.size()) && polygon.count >= 3; ++plane)
      polygon = clipToPlane(polygon, plane);
  if (polygon.count < 3) return;
  std::array<ScreenVertex, 9> screen;
  for (int i = 0; i < polygon.count; ++i) {
    glm::vec3 s = clipToScreen(polygon.v[i], image_.width, image_.height);
    screen[i] = {s.x, image_.height - double(s.y), s.z};
  }
  for (int i = 1; i + 1 < polygon.count; ++i) fillTriangle(screen[0], screen[i], screen[i + 1], colour);
}

void Raster::fillTriangle(const ScreenVertex& a, const ScreenVertex& b0, const ScreenVertex& c0, Rgb colour) {
  double area = Edge(a.x, a.y, b0.x, b0.y).at(c0.x, c0.y);
  if (area == 0 || !std::isfinite(area)) return;
  const ScreenVertex& b = area > 0 ? b0 : c0;
  const ScreenVertex& c = area > 0 ? c0 : b0;
  const double invArea = 1 / std::abs(area);
  const Triangle edges{Edge(b.x, b.y, c.x, c.y), Edge(c.x, c.y, a.x, a.y), Edge(a.x, a.y, b.x, b.y)};
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(image_.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(image_.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  if (x0 > x1 || y0 > y1) return;
  markDepth(x0, x1, y0, y1);
  // Depth is linear in screen space: the corners' depths weighted by the edge functions.
  const double zPerX = (edges[0].a * a.z + edges[1].a * b.z + edges[2].a * c.z) * invArea;
  for (int y = y0; y <= y1; ++y) {
    const RowEdges row(edges, y + 0.5);
    const auto [from, to] = coveredRun(row, x0, x1);
    if (from > to) continue;
    const double px = from + 0.5;
    double z = (row.at(0, px) * a.z + row.at(1, px) * b.z + row.at(2, px) * c.z) * invArea;
    float* depth = depth_.data() + static_cast<std::size_t>(y) * image_.width;
    std::uint8_t* p = image_.at(from, y);
    for (int x = from; x <= to; ++x, z += zPerX, p += 3) {
      if (!(static_cast<float>(z) < depth[x])) continue;
      depth[x] = static_cast<float>(z);
      p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
    }
  }
}

void Raster::markDepth(int x0, int x1, int y0, int y1) {
  dirty_ = {std::min(dirty_.x0, x0), std::max(dirty_.x1, x1), std::min(dirty_.y0, y0), std::max(dirty_.y1, y1)};
}

// Only the part written since the last frame start needs emptying: shapes rarely cover much.
void Raster::resetDepth() {
  for (int y = dirty_.y0; y <= dirty_.y1; ++y) {
    float* row = depth_.data() + static_cast<std::size_t>(y) * image_.width;
    std::fill(row + dirty_.x0, row + dirty_.x1 + 1, INFINITY);
  }
  dirty_ = {};
}

void Raster::fillRect(const ScreenRect& rect, Rgb colour) {
  auto [x0, x1] = pixelRange(rect.x, rect.width, image_.width);
  auto [b0, b1] = pixelRange(rect.y, rect.height, image_.height);
  for (int fromBottom = b0; fromBottom < b1; ++fromBottom)
    fillRun(image_.at(x0, image_.height - 1 - fromBottom), x1 - x0, colour);
}

void Raster::drawImage(const ScreenRect& rect, const RgbImage& picture) {
  checkPicture(picture);
  auto [x0, x1] = pixelRange(rect.x, rect.width, image_.width);
  auto [b0, b1] = pixelRange(rect.y, rect.height, image_.height);
  auto source = [](double offset, float size, int limit) {
    return std::clamp(static_cast<int>(offset / size * limit), 0, limit - 1);
  };
  std::vector<int> columns(std::max(0, x1 - x0));
  for (int x = x0; x < x1; ++x) columns[x - x0] = source(x + 0.5 - rect.x, rect.width, picture.width);
  for (int fromBottom = b0; fromBottom < b1; ++fromBottom) {
    // The picture's top row goes to the rectangle's top.
    const int sourceRow = source(rect.y + rect.height - (fromBottom + 0.5), rect.height, picture.height);
    const std::uint8_t* from = picture.at(0, sourceRow);
    std::uint8_t* to = image_.at(x0, image_.height - 1 - fromBottom);
    for (int x = x0; x < x1; ++x, to += 3) std::memcpy(to, from + columns[x - x0] * 3, 3);
  }
}

}  // namespace fc::host
