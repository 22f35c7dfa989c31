// The rasteriser's shaded meshes (see raster.h): each vertex projected once, the triangles clipped
// in clip space, culled by the way they turn on screen, set up a chunk at a time, binned into
// bands of rows in drawing order, and the bands filled (raster_shaded_rows.cpp). Each of the
// three steps is shared out among the raster's threads; each part writes only its own vertices,
// chunk or rows, and every value a pixel gets is worked out from that pixel's row alone, so how
// the work is shared out never changes a byte. The build keeps the compiler from fusing
// multiplies and adds for the same reason (-ffp-contract=off), which keeps compilers and
// optimisation levels byte-identical too.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "host/draw/processor_builds.h"
#include "host/draw/raster.h"

namespace fc::host {
namespace {

constexpr std::size_t kVertexBlock = 1024;  // vertices projected at a time
constexpr std::size_t kChunk = 512;         // triangles set up at a time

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

// A triangle with a corner outside the planes, cut by each in turn.
ShadedPolygon clipped(const ShadedVertex (&corners)[3]) {
  ShadedPolygon polygon;
  polygon.count = 3;
  std::copy(std::begin(corners), std::end(corners), polygon.v.begin());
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

int parts(std::size_t count, std::size_t each) { return static_cast<int>((count + each - 1) / each); }

}  // namespace

// A chunk of a shaded mesh's triangles set up, for drawShaded: a function of its own, so that it
// can be built for more than one processor (host/draw/processor_builds.h).
struct ShadedSetUp {
  FLASHCARDS_ALSO_FOR_AVX2 static void chunk(const Raster& raster, const ShadedMesh& mesh, std::size_t from,
                                             std::size_t to, std::vector<Raster::ShadedTriangle>& out,
                                             Raster::Area& area);
};

void Raster::Area::add(const Area& other) {
  x0 = std::min(x0, other.x0), x1 = std::max(x1, other.x1), y0 = std::min(y0, other.y0), y1 = std::max(y1, other.y1);
}

void Raster::setThreads(int threads) {
  if (threads < 1) throw std::invalid_argument("raster: at least one thread draws");
  threads_ = threads;
}

void Raster::shareOut(int count, const std::function<void(int)>& work) { workers_->run(count, work, threads_); }

void Raster::drawShaded(const ShadedMesh& mesh) {
  const std::size_t vertexCount = mesh.vertices.size();
  if (std::any_of(mesh.indices.begin(), mesh.indices.end(),
                  [vertexCount](std::uint32_t i) { return i >= vertexCount; }))
    throw std::out_of_range("raster: a triangle names a missing vertex");
  projected_.resize(vertexCount);
  shareOut(parts(vertexCount, kVertexBlock), [&](int block) {
    const std::size_t end = std::min(vertexCount, (static_cast<std::size_t>(block) + 1) * kVertexBlock);
    for (std::size_t i = static_cast<std::size_t>(block) * kVertexBlock; i < end; ++i) {
      const ShadedVertex& p = mesh.vertices[i];
      projected_[i] = {onScreen(p), double(p.clip.x) / p.clip.w, double(p.clip.y) / p.clip.w, insideAll(p.clip)};
    }
  });
  const std::size_t triangles = mesh.indices.size() / 3;
  const int chunkCount = parts(triangles, kChunk);
  if (chunks_.size() < static_cast<std::size_t>(chunkCount)) chunks_.resize(static_cast<std::size_t>(chunkCount));
  chunkAreas_.assign(static_cast<std::size_t>(chunkCount), Area{});
  shareOut(chunkCount, [&](int chunk) {
    // The chunk's triangles and area are made in the thread's own variables and stored once:
    // the chunks' vectors and areas lie side by side, and threads writing beside one another
    // pass the memory between their cores on every write.
    std::vector<ShadedTriangle> out = std::move(chunks_[static_cast<std::size_t>(chunk)]);
    Area area;
    out.clear();
    const std::size_t from = static_cast<std::size_t>(chunk) * kChunk;
    ShadedSetUp::chunk(*this, mesh, from, std::min(triangles, from + kChunk), out, area);
    chunks_[static_cast<std::size_t>(chunk)] = std::move(out);
    chunkAreas_[static_cast<std::size_t>(chunk)] = area;
  });
  const int bandCount = (image_.height + kBandRows - 1) / kBandRows;
  bands_.resize(static_cast<std::size_t>(bandCount));
  for (auto& band : bands_) band.clear();
  for (int chunk = 0; chunk < chunkCount; ++chunk) {
    dirty_.add(chunkAreas_[static_cast<std::size_t>(chunk)]);
    for (const ShadedTriangle& t : chunks_[static_cast<std::size_t>(chunk)])
      for (int band = t.y0 / kBandRows; band <= t.y1 / kBandRows; ++band)
        bands_[static_cast<std::size_t>(band)].push_back(&t);
  }
  shareOut(bandCount, [&](int band) {
    const int from = band * kBandRows, to = std::min(image_.height, from + kBandRows);
    for (const ShadedTriangle* t : bands_[static_cast<std::size_t>(band)]) fillShadedRows(*t, mesh, from, to);
  });
}

FLASHCARDS_INLINED Raster::ScreenCorner Raster::onScreen(const ShadedVertex& p) const {
  const float inverseW = 1.0f / p.clip.w;
  const double x = (double(p.clip.x) * inverseW + 1) * 0.5 * image_.width;
  const double y = image_.height - (double(p.clip.y) * inverseW + 1) * 0.5 * image_.height;
  return {x, y, p.clip.z * inverseW, inverseW, p.uv.x * inverseW, p.uv.y * inverseW, p.light * inverseW};
}

FLASHCARDS_INLINED void Raster::setUpShaded(const ShadedMesh& mesh, std::size_t triangle,
                                            std::vector<ShadedTriangle>& out, Area& area) const {
  const std::uint32_t* index = &mesh.indices[triangle * 3];
  const ShadedVertex* c[3] = {&mesh.vertices[index[0]], &mesh.vertices[index[1]], &mesh.vertices[index[2]]};
  const ProjectedVertex* p[3] = {&projected_[index[0]], &projected_[index[1]], &projected_[index[2]]};
  // Seen from the front (w > 0 at every corner), a face turned away is known before any clipping:
  // the same test on the projected corners as addShaded's, made early.
  if (c[0]->clip.w > 0 && c[1]->clip.w > 0 && c[2]->clip.w > 0) {
    const double bx = p[1]->ndcX - p[0]->ndcX, by = p[1]->ndcY - p[0]->ndcY;
    const double cx = p[2]->ndcX - p[0]->ndcX, cy = p[2]->ndcY - p[0]->ndcY;
    const double turn = bx * cy - by * cx;  // y up here: counter-clockwise is positive
    if (turn != 0 && (turn > 0) != mesh.frontCounterClockwise) return;
  }
  std::array<ScreenCorner, 9> screen;
  int count = 3;
  if (p[0]->inside && p[1]->inside && p[2]->inside) {
    for (int i = 0; i < 3; ++i) screen[static_cast<std::size_t>(i)] = p[i]->screen;
  } else {
    const ShadedVertex corners[3] = {*c[0], *c[1], *c[2]};
    const ShadedPolygon polygon = clipped(corners);
    count = polygon.count;
    for (int i = 0; i < count; ++i)
      screen[static_cast<std::size_t>(i)] = onScreen(polygon.v[static_cast<std::size_t>(i)]);
  }
  for (int k = 1; k + 1 < count; ++k) {
    const ScreenCorner* q[3] = {&screen[0], &screen[static_cast<std::size_t>(k)],
                                &screen[static_cast<std::size_t>(k + 1)]};
    // With y down the screen, a counter-clockwise turn as seen has a negative cross product.
    const double turn = (q[1]->x - q[0]->x) * (q[2]->y - q[0]->y) - (q[1]->y - q[0]->y) * (q[2]->x - q[0]->x);
    if (!(turn != 0) || !std::isfinite(turn) || ((turn < 0) != mesh.frontCounterClockwise)) continue;
    if (turn < 0) std::swap(q[1], q[2]);  // the edge functions want a positive area
    addShaded(q, turn, out, area);
  }
}

FLASHCARDS_INLINED void Raster::addShaded(const ScreenCorner* const (&p)[3], double turn,
                                          std::vector<ShadedTriangle>& out, Area& area) const {
  ShadedTriangle t;
  for (int i = 0; i < 3; ++i) {
    const ScreenCorner& from = *p[(i + 1) % 3];
    const ScreenCorner& to = *p[(i + 2) % 3];
    t.a[i] = from.y - to.y;
    t.b[i] = to.x - from.x;
    t.c[i] = from.x * to.y - from.y * to.x;
    t.inverseA[i] = 1 / t.a[i];
    t.inclusive[i] = t.a[i] > 0 || (t.a[i] == 0 && t.b[i] > 0);
    t.z[i] = p[i]->z, t.inverseW[i] = p[i]->inverseW, t.u[i] = p[i]->u, t.v[i] = p[i]->v, t.light[i] = p[i]->light;
  }
  t.inverseArea = 1 / std::abs(turn);
  t.x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0]->x, p[1]->x, p[2]->x}))));
  t.x1 = std::min(image_.width - 1, static_cast<int>(std::ceil(std::max({p[0]->x, p[1]->x, p[2]->x}))));
  t.y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0]->y, p[1]->y, p[2]->y}))));
  t.y1 = std::min(image_.height - 1, static_cast<int>(std::ceil(std::max({p[0]->y, p[1]->y, p[2]->y}))));
  if (t.x0 > t.x1 || t.y0 > t.y1) return;
  // How each carried value changes from one column to the next, the same all over the triangle.
  auto step = [&t](const double(&value)[3]) {
    return static_cast<float>((t.a[0] * value[0] + t.a[1] * value[1] + t.a[2] * value[2]) * t.inverseArea);
  };
  t.dz = step(t.z), t.dw = step(t.inverseW), t.du = step(t.u), t.dv = step(t.v), t.dl = step(t.light);
  area.add({t.x0, t.x1, t.y0, t.y1});
  out.push_back(t);
}

FLASHCARDS_ALSO_FOR_AVX2 void ShadedSetUp::chunk(const Raster& raster, const ShadedMesh& mesh, std::size_t from,
                                                 std::size_t to, std::vector<Raster::ShadedTriangle>& out,
                                                 Raster::Area& area) {
  for (std::size_t t = from; t < to; ++t) raster.setUpShaded(mesh, t, out, area);
}

}  // namespace fc::host
