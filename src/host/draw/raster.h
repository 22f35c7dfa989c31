#pragma once
// A software rasteriser drawing one RGB frame the size of the screen.
// Stands in for the engine's renderer where a frame has to exist as pixels (captures, frames
// written out for people to look at). It knows nothing of scene objects: the caller walks the
// scene and draws the camera picture, the shapes through the camera, then the UI on top.
// Limits: shapes in one flat colour per triangle (optionally lit by a fixed light); shaded meshes
// (models) textured with nearest-pixel sampling, perspective-correct, lit per vertex; nearest-pixel
// image sampling; transparency and anti-aliasing only for rounded rectangles and coverage masks
// (text). Shaded meshes share their rows out among the drawing threads it is given (the process's
// own by default; it starts none itself); the pixels are the same for any number of them.
// Depends on GLM for the matrices.
//
// Conventions: meshes reach clip space through the matrices given, with GLM's default depth
// range (-w to w, nearer is smaller) and any handedness. Triangles are drawn from both sides;
// the corner order that makes cross(b - a, c - a) point outward only steers the lighting.
// Screen rectangles are in pixels with the origin at the bottom left, y up; a pixel is covered
// when its centre lies inside (the left and bottom edges included, the right and top not).
#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "host/draw/mesh.h"
#include "host/draw/row_workers.h"
#include "host/image/coverage_mask.h"
#include "host/image/image.h"

namespace fc::host {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size, in pixels
};

enum class Shading {
  Flat,  // the colour as given
  Lit,   // darkened by how far each face turns from a light above, left and in front (-z)
};

// The pixels whose centres lie in [start, start + size) along one axis, cut to [0, limit).
std::pair<int, int> pixelRange(float start, float size, int limit);

// A corner of a shaded mesh, already in clip space, with its texture coordinates (0 to 1 across
// the texture, v down from its top row) and how much light it gets (1: the texel as it is).
struct ShadedVertex {
  glm::vec4 clip;
  glm::vec2 uv;
  float light = 1;
};

struct ShadedMesh {
  std::span<const ShadedVertex> vertices;
  std::span<const std::uint32_t> indices;  // three per triangle, each below vertices.size()
  const RgbImage* texture = nullptr;       // white when null
  glm::vec3 colour{1.0f};                  // multiplies the texel, 0 to 1 a channel
  bool frontCounterClockwise = true;       // the corner order of a front face seen on screen
};

// Sets `count` pixels from `row` on to `colour`.
void fillRun(std::uint8_t* row, int count, Rgb colour);

// Pixel position (from the left, from the bottom) and depth of a clip-space point.
glm::vec3 clipToScreen(const glm::vec4& clip, int width, int height);

class Raster {
 public:
  // Throws std::invalid_argument when not positive.
  Raster(int width, int height, RowWorkers& workers = RowWorkers::shared());
  int width() const { return image_.width; }
  int height() const { return image_.height; }

  // Both start a frame: every pixel set, the depth buffer emptied. Images given here and to
  // drawImage must hold pixels (std::invalid_argument otherwise).
  void clear(Rgb colour);
  void clear(const RgbImage& background);  // scaled to fill the screen, centred, overflow cut off

  // `model` takes the mesh's vertices to the world (identity for world-space vertices). An index
  // past the vertices throws std::out_of_range.
  void drawMesh(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProjection, Rgb colour, Shading shading);
  // Textured, lit, depth-tested; faces turned away are not drawn. An index past the vertices
  // throws std::out_of_range.
  void drawShaded(const ShadedMesh& mesh);
  // How many of the workers' threads draw shaded meshes at most (1 or more; the default is all).
  void setThreads(int threads);
  // Runs work(0) ... work(count - 1) on those threads, each once; for work whose parts are
  // independent, so the result does not depend on the threads (a mesh's vertices).
  void shareOut(int count, const std::function<void(int)>& work);

  // Over everything drawn so far, without a depth test.
  void fillRect(const ScreenRect& rect, Rgb colour);
  void drawImage(const ScreenRect& rect, const RgbImage& picture);  // stretched to the rectangle
  // Anti-aliased corners of `radius` pixels; `alpha` 255 is opaque.
  void fillRoundedRect(const ScreenRect& rect, float radius, Rgb colour, int alpha = 255);
  // A coverage mask (0 to 255 a pixel, rows top down) whose top-left pixel lies `left` pixels
  // from the left and `top` from the top, blended in `colour` at `alpha`, cut to `clip`.
  void blendCoverage(int left, int top, int width, int height, const std::uint8_t* coverage, Rgb colour, int alpha,
                     const ScreenRect& clip);
  // The same for a mask laid out for blending (a glyph's, kept): the same bytes, sooner.
  void blendCoverage(int left, int top, const CoverageMask& mask, Rgb colour, int alpha, const ScreenRect& clip);

  const RgbImage& image() const { return image_; }

 private:
  friend struct ShadedRows;   // the shaded triangles' rows (raster_shaded_rows.cpp)
  friend struct ShadedSetUp;  // and their setting up (raster_shaded.cpp)
  struct ScreenVertex {
    double x, y, z;  // pixels from the left and from the top, depth
  };
  void drawClipped(const glm::vec4 (&clip)[3], Rgb colour);
  void fillTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, Rgb colour);
  void markDepth(int x0, int x1, int y0, int y1);
  struct Area {
    int x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;  // inclusive; empty when x1 < x0
    void add(const Area& other);
  };
  // A shaded mesh's corner on screen: pixels from the left and from the top, and what it carries
  // divided by its w, so that it interpolates linearly on screen.
  struct ScreenCorner {
    double x, y;
    float z, inverseW, u, v, light;
  };
  // What every triangle sharing a vertex asks of it, worked out once a vertex.
  struct ProjectedVertex {
    ScreenCorner screen;  // where it lands, used when all three corners are inside the clip planes
    double ndcX, ndcY;    // x / w and y / w, which tell which way a face turns
    bool inside;          // inside every clip plane
  };
  // A shaded triangle on screen: its edge functions, its rows, what its corners carry and how
  // that changes from one column to the next.
  struct ShadedTriangle {
    double a[3], b[3], c[3];  // edge i: a x + b y + c, weighting corner i
    double inverseA[3];
    bool inclusive[3];
    double inverseArea;
    double z[3], inverseW[3], u[3], v[3], light[3];  // the corners' floats, widened once
    float dz, dw, du, dv, dl;
    int x0, x1, y0, y1;
  };
  void setUpShaded(const ShadedMesh& mesh, std::size_t triangle, std::vector<ShadedTriangle>& out, Area& area) const;
  ScreenCorner onScreen(const ShadedVertex& p) const;
  // A triangle of positive area on screen, kept in `out` unless it misses the screen.
  void addShaded(const ScreenCorner* const (&corners)[3], double turn, std::vector<ShadedTriangle>& out,
                 Area& area) const;
  static constexpr int kBandRows = 16;  // a shaded mesh's rows are shared out in bands this tall
  // The triangle's rows in [rowFrom, rowTo), at most kBandRows of them.
  void fillShadedRows(const ShadedTriangle& t, const ShadedMesh& mesh, int rowFrom, int rowTo);
  void resetDepth();

  RgbImage image_;
  std::vector<float> depth_;
  std::vector<int> columns_;        // the source column of each pixel of a row, kept between frames
  std::vector<int> cornerWeights_;  // a rounded rectangle's corner columns beside its straight edges
  std::vector<std::uint8_t> blendColour_, blendWeights_;   // a coverage mask's row, byte by byte
  std::vector<ProjectedVertex> projected_;                 // the vertices of the mesh being drawn
  std::vector<std::vector<ShadedTriangle>> chunks_;        // its triangles on screen, a chunk at a time
  std::vector<Area> chunkAreas_;                           // what each chunk covers
  std::vector<std::vector<const ShadedTriangle*>> bands_;  // each band's triangles, in drawing order
  RowWorkers* workers_;
  int threads_ = INT_MAX;
  Area dirty_;
};

}  // namespace fc::host
