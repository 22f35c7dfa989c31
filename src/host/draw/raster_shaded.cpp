// The rasteriser's shaded meshes (see raster.h): triangles clipped in clip space, culled by the
// way they turn on screen, set up once, binned into bands of rows, and the bands filled on the
// raster's threads. Every value a pixel gets is worked out from that pixel's row alone (the
// row's first covered pixel, then steps along it), so how the bands are shared out never
// changes a byte; the build keeps the compiler from fusing multiplies and adds for the same
// reason (-ffp-contract=off), which keeps compilers and optimisation levels byte-identical too.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "host/draw/raster.h"

namespace fc::host {
namespace {

constexpr int kBandRows = 16;

// Near and far, and a guard band twice the screen's size: pixel coordinates stay small enough
// for the edge functions to be exact.
constexpr std::array<glm::vec4, 6> kClipPlanes{glm::vec4(0, 0, 1, 1),     glm::vec4(0, 0, -1, 1),
                                               glm::vec4(-1, 0, 0, 2.0f), glm::vec4(1, 0, 0, 2.0f),
                                               glm::vec4(0, -1, 0, 2.0f), glm::vec4(0, 1, 0, 2.0f)};

// Six planes cut a triangle into at most nine corners. Rounding (or a corner far outside the
// planes) can leave a cut polygon that is not quite convex, which a plane may then cross more
// than twice: a polygon that outgrows the room is not drawn rather than written past its end.
struct ShadedPolygon {
  std::array<ShadedVertex, 9> v;
  int count = 0;
  bool add(const ShadedVertex& corner) {
    if (count == static_cast<int>(v.size())) return false;
    v[static_cast<std::size_t>(count++)] = corner;
    return true;
  }
};

ShadedVertex between(const ShadedVertex& a, const ShadedVertex& b, float t) {
  return {a.clip + (b.clip - a.clip) * t, a.uv + (b.uv - a.uv) * t, a.light + (b.light - a.light) * t};
}

bool insideAll(const glm::vec4& p) {
  return std::all_of(kClipPlanes.begin(), kClipPlanes.end(),
                     [&p](const glm::vec4& plane) { return glm::dot(plane, p) >= 0; });
}

ShadedPolygon clipped(const ShadedVertex (&corners)[3]) {
  ShadedPolygon polygon;
  polygon.count = 3;
  std::copy(std::begin(corners), std::end(corners), polygon.v.begin());
  if (insideAll(corners[0].clip) && insideAll(corners[1].clip) && insideAll(corners[2].clip)) return polygon;
  for (const glm::vec4& plane : kClipPlanes) {
    ShadedPolygon out;
    for (int i = 0; i < polygon.count; ++i) {
      const ShadedVertex& a = polygon.v[i];
      const ShadedVertex& b = polygon.v[i + 1 < polygon.count ? i + 1 : 0];
      const float da = glm::dot(plane, a.clip), db = glm::dot(plane, b.clip);
      if (da >= 0 && !out.add(a)) return {};
      if ((da >= 0) != (db >= 0) && !out.add(between(a, b, da / (da - db)))) return {};
    }
    polygon = out;
    if (polygon.count < 3) break;
  }
  return polygon;
}

struct ScreenCorner {
  double x, y;  // pixels from the left and from the top
  float z, inverseW, u, v, light;
};

ScreenCorner onScreen(const ShadedVertex& p, int width, int height) {
  const float inverseW = 1.0f / p.clip.w;
  const double x = (double(p.clip.x) * inverseW + 1) * 0.5 * width;
  const double y = height - (double(p.clip.y) * inverseW + 1) * 0.5 * height;
  return {x, y, p.clip.z * inverseW, inverseW, p.uv.x * inverseW, p.uv.y * inverseW, p.light * inverseW};
}

// The texel a coordinate falls on, scaled to the texture's size; NaN and overflow land on an edge.
int texelIndex(float scaled, int size) {
  return scaled > 0 ? (scaled < float(size) ? static_cast<int>(scaled) : size - 1) : 0;
}

// Pixel centres exactly on an edge belong to one of the two triangles sharing it.
bool inside(const bool (&inclusive)[3], int i, double value) { return value > 0 || (value == 0 && inclusive[i]); }

}  // namespace

void Raster::setThreads(int threads) {
  if (threads < 1) throw std::invalid_argument("raster: at least one thread draws");
  if (!workers_ || workers_->threads() != threads) workers_ = std::make_unique<RowWorkers>(threads);
}

void Raster::shareOut(int count, const std::function<void(int)>& work) {
  if (!workers_) setThreads(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
  workers_->run(count, work);
}

void Raster::drawShaded(const ShadedMesh& mesh) {
  if (!workers_) setThreads(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
  const int bandCount = (image_.height + kBandRows - 1) / kBandRows;
  bands_.resize(static_cast<std::size_t>(bandCount));
  for (auto& band : bands_) band.clear();
  shaded_.clear();
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    if (std::max({i0, i1, i2}) >= mesh.vertices.size())
      throw std::out_of_range("raster: a triangle names a missing vertex");
    const ShadedVertex corners[3] = {mesh.vertices[i0], mesh.vertices[i1], mesh.vertices[i2]};
    setUpShaded(mesh, corners);
  }
  workers_->run(bandCount, [&](int band) {
    const int from = band * kBandRows, to = std::min(image_.height, from + kBandRows);
    for (std::uint32_t t : bands_[static_cast<std::size_t>(band)]) fillShadedRows(shaded_[t], mesh, from, to);
  });
}

// Seen from the front (w > 0 at every corner), a face turned away is known before any clipping:
// the same test on the projected corners as below, made early.
bool turnedAway(const ShadedVertex (&c)[3], bool frontCounterClockwise) {
  if (!(c[0].clip.w > 0 && c[1].clip.w > 0 && c[2].clip.w > 0)) return false;
  const double ax = double(c[0].clip.x) / c[0].clip.w, ay = double(c[0].clip.y) / c[0].clip.w;
  const double bx = double(c[1].clip.x) / c[1].clip.w - ax, by = double(c[1].clip.y) / c[1].clip.w - ay;
  const double cx = double(c[2].clip.x) / c[2].clip.w - ax, cy = double(c[2].clip.y) / c[2].clip.w - ay;
  const double turn = bx * cy - by * cx;  // y up here: counter-clockwise is positive
  return turn != 0 && (turn > 0) != frontCounterClockwise;
}

void Raster::setUpShaded(const ShadedMesh& mesh, const ShadedVertex (&corners)[3]) {
  if (turnedAway(corners, mesh.frontCounterClockwise)) return;
  const ShadedPolygon polygon = clipped(corners);
  if (polygon.count < 3) return;
  std::array<ScreenCorner, 9> screen;
  for (int i = 0; i < polygon.count; ++i) screen[i] = onScreen(polygon.v[i], image_.width, image_.height);
  for (int k = 1; k + 1 < polygon.count; ++k) {
    const ScreenCorner* p[3] = {&screen[0], &screen[k], &screen[k + 1]};
    // With y down the screen, a counter-clockwise turn as seen has a negative cross product.
    const double turn = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x);
    if (!(turn != 0) || !std::isfinite(turn) || ((turn < 0) != mesh.frontCounterClockwise)) continue;
    if (turn < 0) std::swap(p[1], p[2]);  // the edge functions below want a positive area
    ShadedTriangle t;
    for (int i = 0; i < 3; ++i) {
      const ScreenCorner& from = *p[(i + 1) % 3];
      const ScreenCorner& to = *p[(i + 2) % 3];
      t.a[i] = from.y - to.y;
      t.b[i] = to.x - from.x;
      t.c[i] = from.x * to.y - from.y * to.x;
      t.inclusive[i] = t.a[i] > 0 || (t.a[i] == 0 && t.b[i] > 0);
      t.z[i] = p[i]->z, t.inverseW[i] = p[i]->inverseW, t.u[i] = p[i]->u, t.v[i] = p[i]->v, t.light[i] = p[i]->light;
    }
    t.inverseArea = 1 / std::abs(turn);
    t.x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0]->x, p[1]->x, p[2]->x}))));
    t.x1 = std::min(image_.width - 1, static_cast<int>(std::ceil(std::max({p[0]->x, p[1]->x, p[2]->x}))));
    t.y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0]->y, p[1]->y, p[2]->y}))));
    t.y1 = std::min(image_.height - 1, static_cast<int>(std::ceil(std::max({p[0]->y, p[1]->y, p[2]->y}))));
    if (t.x0 > t.x1 || t.y0 > t.y1) continue;
    markDepth(t.x0, t.x1, t.y0, t.y1);
    const auto index = static_cast<std::uint32_t>(shaded_.size());
    shaded_.push_back(t);
    for (int band = t.y0 / kBandRows; band <= t.y1 / kBandRows; ++band)
      bands_[static_cast<std::size_t>(band)].push_back(index);
  }
}

void Raster::fillShadedRows(const ShadedTriangle& t, const ShadedMesh& mesh, int rowFrom, int rowTo) {
  const RgbImage* texture = mesh.texture;
  const float width = texture ? float(texture->width) : 1, height = texture ? float(texture->height) : 1;
  const glm::vec3 scale = mesh.colour * (texture ? 1.0f : 255.0f);
  auto step = [&t](const float(&value)[3]) {
    return static_cast<float>((t.a[0] * value[0] + t.a[1] * value[1] + t.a[2] * value[2]) * t.inverseArea);
  };
  const float dz = step(t.z), dw = step(t.inverseW), du = step(t.u), dv = step(t.v), dl = step(t.light);
  for (int y = std::max(rowFrom, t.y0); y < std::min(rowTo, t.y1 + 1); ++y) {
    const double py = y + 0.5;
    double rest[3];
    for (int i = 0; i < 3; ++i) rest[i] = t.b[i] * py + t.c[i];
    auto covers = [&](int x) {
      const double px = x + 0.5;
      return inside(t.inclusive, 0, t.a[0] * px + rest[0]) && inside(t.inclusive, 1, t.a[1] * px + rest[1]) &&
             inside(t.inclusive, 2, t.a[2] * px + rest[2]);
    };
    double lo = t.x0, hi = t.x1;
    for (int i = 0; i < 3; ++i) {
      if (t.a[i] == 0) continue;
      const double crossing = -rest[i] / t.a[i] - 0.5;
      if (t.a[i] > 0)
        lo = std::max(lo, std::floor(crossing) - 1);
      else
        hi = std::min(hi, std::ceil(crossing) + 1);
    }
    // A crossing far off the screen would not fit an int: the row's ends stay within the box.
    int from = static_cast<int>(std::min(lo, t.x1 + 1.0)), to = static_cast<int>(std::max(hi, t.x0 - 1.0));
    while (from <= to && !covers(from)) ++from;
    while (to >= from && !covers(to)) --to;
    if (from > to) continue;
    const double px = from + 0.5;
    double weight[3];
    for (int i = 0; i < 3; ++i) weight[i] = (t.a[i] * px + rest[i]) * t.inverseArea;
    auto at = [&weight](const float(&value)[3]) {
      return static_cast<float>(weight[0] * value[0] + weight[1] * value[1] + weight[2] * value[2]);
    };
    float z = at(t.z), w = at(t.inverseW), u = at(t.u), v = at(t.v), l = at(t.light);
    float* depth = depth_.data() + static_cast<std::size_t>(y) * image_.width;
    std::uint8_t* pixel = image_.at(from, y);
    for (int x = from; x <= to; ++x, pixel += 3, z += dz, w += dw, u += du, v += dv, l += dl) {
      if (!(z < depth[x])) continue;
      depth[x] = z;
      const float perspective = 1.0f / w;
      const float light = l * perspective;
      const std::uint8_t* texel = nullptr;
      static constexpr std::uint8_t kWhite[3] = {1, 1, 1};
      if (texture) {
        texel = texture->at(texelIndex(u * perspective * width, texture->width),
                            texelIndex(v * perspective * height, texture->height));
      } else {
        texel = kWhite;
      }
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>(std::min(255.0f, texel[c] * (scale[c] * light) + 0.5f));
    }
  }
}

}  // namespace fc::host
