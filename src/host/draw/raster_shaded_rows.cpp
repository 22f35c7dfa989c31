// The rows of a shaded triangle (see raster_shaded.cpp): for each row, the run of pixel centres
// inside it, then its pixels from the run's first on, each carried value stepped along the row.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "host/draw/processor_builds.h"
#include "host/draw/raster.h"

namespace fc::host {
namespace {

// Pixel centres exactly on an edge belong to one of the two triangles sharing it.
FLASHCARDS_INLINED bool inside(bool inclusive, double value) { return value > 0 || (value == 0 && inclusive); }

// The columns [from, to] within [x0, x1] whose centres lie inside all three edges on a row (empty
// when from > to), `rest` being each edge's b y + c there. Along a row an edge's value a x + rest,
// rounded as it is, only grows (a > 0) or only falls (a < 0), so the columns inside it are one
// run: from an estimate of where the edge crosses the row (`inverseA` is each 1 / a), the exact
// tests step to the run's end, so that the estimate changes no pixel.
FLASHCARDS_INLINED std::pair<int, int> coveredColumns(const double (&a)[3], const double (&inverseA)[3],
                                                      const bool (&inclusive)[3], const double (&rest)[3], int x0,
                                                      int x1) {
  int from = x0, to = x1;
  for (int i = 0; i < 3; ++i) {
    auto in = [&](int x) { return inside(inclusive[i], a[i] * (x + 0.5) + rest[i]); };
    if (a[i] == 0) {
      if (!in(from)) return {1, 0};
      continue;
    }
    // The column after the crossing: the first inside it, or the first outside it. NaN and
    // crossings far off the row land on the row's ends.
    const double crossing = -rest[i] * inverseA[i] - 0.5;
    int x = crossing >= from ? (crossing < to ? static_cast<int>(crossing) + 1 : to + 1) : from;
    if (a[i] > 0) {
      while (x > from && in(x - 1)) --x;
      while (x <= to && !in(x)) ++x;
      from = x;
    } else {
      while (x <= to && in(x)) ++x;
      while (x > from && !in(x - 1)) --x;
      to = x - 1;
    }
    if (from > to) return {1, 0};
  }
  return {from, to};
}

// Four floats or ints worked on at once, the fourth unused: a pixel's three channels each get
// the same arithmetic, lane by lane, as one at a time would give them.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

// A texel lit: its channels times the colour's scale and the light, rounded, at most 255.
FLASHCARDS_INLINED void shade(std::uint8_t* pixel, const std::uint8_t* texel, Float4 scale, float light) {
  const Int4 channels = {texel[0], texel[1], texel[2], 0};
  const Float4 value = __builtin_convertvector(channels, Float4) * (scale * light) + 0.5f;
  const Float4 top = {255.0f, 255.0f, 255.0f, 255.0f};
  const Int4 bytes = __builtin_convertvector(value < top ? value : top, Int4);
  pixel[0] = static_cast<std::uint8_t>(bytes[0]);
  pixel[1] = static_cast<std::uint8_t>(bytes[1]);
  pixel[2] = static_cast<std::uint8_t>(bytes[2]);
}

// The texel a coordinate falls on, scaled to the texture's size; NaN and overflow land on an edge.
FLASHCARDS_INLINED int texelIndex(float scaled, int size, float sizeAsFloat) {
  return scaled > 0 ? (scaled < sizeAsFloat ? static_cast<int>(scaled) : size - 1) : 0;
}

}  // namespace

// A shaded triangle's rows of a band, for Raster::fillShadedRows: a function of its own, so that
// it can be built for more than one processor (host/draw/processor_builds.h).
struct ShadedRows {
  FLASHCARDS_ALSO_FOR_AVX2 static void fill(Raster& raster, const Raster::ShadedTriangle& t, const ShadedMesh& mesh,
                                            int rowFrom, int rowTo) {
    // Everything the pixels read is copied to locals first: the pixels are bytes, which may alias
    // anything, so what lies in memory would be read again after every pixel written.
    const RgbImage* texture = mesh.texture;
    const std::uint8_t* texels = texture ? texture->pixels.data() : nullptr;
    const int columns = texture ? texture->width : 1, lines = texture ? texture->height : 1;
    const float width = float(columns), height = float(lines);
    const float dz = t.dz, dw = t.dw, du = t.du, dv = t.dv, dl = t.dl;
    const glm::vec3 scale = mesh.colour * (texture ? 1.0f : 255.0f);
    const Float4 scale4 = {scale.x, scale.y, scale.z, 0.0f};
    // Each row's run and its first pixel's values first, then the pixels: the runs of different
    // rows do not wait on one another, so the processor works on several at once, where a run
    // found between two rows' pixels waits for them.
    struct Row {
      int y, from, to;
      float z, w, u, v, l;
    };
    Row rows[Raster::kBandRows];
    int count = 0;
    for (int y = std::max(rowFrom, t.y0); y < std::min(rowTo, t.y1 + 1); ++y) {
      const double py = y + 0.5;
      double rest[3];
      for (int i = 0; i < 3; ++i) rest[i] = t.b[i] * py + t.c[i];
      const std::pair<int, int> run = coveredColumns(t.a, t.inverseA, t.inclusive, rest, t.x0, t.x1);
      const int from = run.first, to = run.second;
      if (from > to) continue;
      const double px = from + 0.5;
      double weight[3];
      for (int i = 0; i < 3; ++i) weight[i] = (t.a[i] * px + rest[i]) * t.inverseArea;
      auto at = [&weight](const double(&value)[3]) {
        return static_cast<float>(weight[0] * value[0] + weight[1] * value[1] + weight[2] * value[2]);
      };
      rows[count++] = {y, from, to, at(t.z), at(t.inverseW), at(t.u), at(t.v), at(t.light)};
    }
    for (const Row& row : std::span(rows, static_cast<std::size_t>(count))) {
      const int y = row.y, from = row.from, to = row.to;
      float z = row.z, w = row.w, u = row.u, v = row.v, l = row.l;
      float* depth = raster.depth_.data() + static_cast<std::size_t>(y) * raster.image_.width;
      std::uint8_t* pixel = raster.image_.at(from, y);
      // The row's pixels with their texel: the same steps with a texture or without one.
      auto fill = [&](auto texelAt) {
        for (int x = from; x <= to; ++x, pixel += 3, z += dz, w += dw, u += du, v += dv, l += dl) {
          if (!(z < depth[x])) continue;
          depth[x] = z;
          const float perspective = 1.0f / w;
          const float light = l * perspective;
          shade(pixel, texelAt(perspective), scale4, light);
        }
      };
      if (texture) {
        fill([&](float perspective) {
          const int column = texelIndex(u * perspective * width, columns, width);
          const int line = texelIndex(v * perspective * height, lines, height);
          return texels + (static_cast<std::size_t>(line) * columns + column) * 3;
        });
      } else {
        static constexpr std::uint8_t kWhite[3] = {1, 1, 1};
        fill([](float) { return kWhite; });
      }
    }
  }
};

void Raster::fillShadedRows(const ShadedTriangle& t, const ShadedMesh& mesh, int rowFrom, int rowTo) {
  ShadedRows::fill(*this, t, mesh, rowFrom, rowTo);
}

}  // namespace fc::host
