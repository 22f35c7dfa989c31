// Overlap tests for the trigger contacts: stands in for the physics engine's contact pairs. Each
// collider becomes a ball or a block (a parallelepiped, so boxes under sheared parents stay
// exact) in world space, and two volumes overlap unless an axis separates them: the faces and
// edge pairs of two blocks, the faces, edges and corners of a block against a ball.
// Limits: planes (and boxes of size 0 on an axis) have no thickness, so they get a skin of
// 0.0001 units each side; a box or plane whose object is scaled to nothing takes no part, as ray
// casts never meet it; computed in doubles from the world's float transforms.
// Depends on: the world's transforms and the collider shapes of platform/physics.h.
#include "host/physics/overlap.h"

#include <cmath>
#include <limits>

#include "host/loop/host.h"
#include "host/world/world.h"

namespace fc::host {
namespace {

constexpr double kSkin = 1e-4;  // half the thickness given to a flat shape
constexpr double kTiny = 1e-12;

// How far the volume reaches from its centre along the unit axis; endless when it runs on.
double reach(const Volume& v, const glm::dvec3& axis) {
  if (v.kind == Volume::Kind::Ball) return v.radius;
  double r = 0;
  for (int i = 0; i < 3; ++i) {
    double along = std::abs(glm::dot(v.half[i], axis));
    if (!v.unbounded[i])
      r += along;
    else if (along > 1e-9)
      return std::numeric_limits<double>::infinity();
  }
  return r;
}

bool separates(const Volume& a, const Volume& b, glm::dvec3 axis) {
  const double length = glm::length(axis);
  if (length < kTiny) return false;
  axis /= length;
  return std::abs(glm::dot(b.centre - a.centre, axis)) > reach(a, axis) + reach(b, axis);
}

std::array<glm::dvec3, 3> directions(const Volume& v) {
  return {glm::normalize(v.half[0]), glm::normalize(v.half[1]), glm::normalize(v.half[2])};
}

bool blocksOverlap(const Volume& a, const Volume& b) {
  const auto da = directions(a), db = directions(b);
  for (const auto& d : {da, db})
    for (int i = 0; i < 3; ++i)
      if (separates(a, b, glm::cross(d[(i + 1) % 3], d[(i + 2) % 3]))) return false;
  for (const auto& x : da)
    for (const auto& y : db)
      if (separates(a, b, glm::cross(x, y))) return false;
  return true;
}

// The nearest point of the block to the ball's centre lies inside a face, inside an edge or at
// a corner, so the faces' normals, the perpendiculars from the centre to the edges' lines and
// the directions from the corners to the centre are all the axes there are to try.
bool ballMeetsBlock(const Volume& ball, const Volume& block) {
  const auto d = directions(block);
  for (int i = 0; i < 3; ++i)
    if (separates(ball, block, glm::cross(d[(i + 1) % 3], d[(i + 2) % 3]))) return false;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    if (block.unbounded[j] || block.unbounded[k]) continue;  // no edges run along axis i
    for (double sj : {-1.0, 1.0})
      for (double sk : {-1.0, 1.0}) {
        const glm::dvec3 onEdge = block.centre + sj * block.half[j] + sk * block.half[k];
        const glm::dvec3 off = ball.centre - onEdge;
        if (separates(ball, block, off - glm::dot(off, d[i]) * d[i])) return false;
        if (block.unbounded[i]) continue;
        for (double si : {-1.0, 1.0})
          if (separates(ball, block, off - si * block.half[i])) return false;
      }
  }
  return true;
}

// A shape flat on one axis gets a skin along the other two's normal; flat on more, nothing.
std::optional<Volume> withSkin(Volume v) {
  int flat = -1;
  for (int i = 0; i < 3; ++i) {
    if (v.unbounded[i] || glm::length(v.half[i]) >= kTiny) continue;
    if (flat >= 0) return std::nullopt;
    flat = i;
  }
  if (flat >= 0) v.half[flat] = glm::normalize(glm::cross(v.half[(flat + 1) % 3], v.half[(flat + 2) % 3])) * kSkin;
  return v;
}

// A side of a plane: its size along the transformed unit axis, or endless where the size is 0.
void planeSide(Volume& v, int i, const glm::dvec3& axis, double size) {
  v.unbounded[i] = size <= 0;
  v.half[i] = v.unbounded[i] ? glm::normalize(axis) : axis * (size / 2);
}

}  // namespace

std::optional<Volume> WorldVolume(const Collider& collider) {
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    const double radius = sphere->worldRadius();
    if (radius <= 0) return std::nullopt;
    return Volume{Volume::Kind::Ball, glm::dvec3(sphere->worldCenter()), radius};
  }
  const glm::mat4 toWorld = Host::current().world().localToWorld(collider.gameObject());
  if (std::abs(glm::determinant(toWorld)) < 1e-12f) return std::nullopt;  // as ray casts: never met
  const glm::dmat3 linear{glm::dmat4(toWorld)};
  Volume v;
  v.kind = Volume::Kind::Block;
  v.centre = glm::dvec3(glm::dmat4(toWorld) * glm::dvec4(glm::dvec3(collider.center()), 1));
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    for (int i = 0; i < 3; ++i) v.half[i] = linear[i] * (box->size()[i] / 2.0);
  } else if (const auto* plane = dynamic_cast<const PlaneCollider*>(&collider)) {
    planeSide(v, 0, linear[0], plane->size().x);
    planeSide(v, 2, linear[2], plane->size().y);
  } else {
    return std::nullopt;
  }
  return withSkin(v);
}

bool Overlap(const Volume& a, const Volume& b) {
  using Kind = Volume::Kind;
  if (a.kind == Kind::Ball && b.kind == Kind::Ball) return glm::distance(a.centre, b.centre) <= a.radius + b.radius;
  if (a.kind == Kind::Ball) return ballMeetsBlock(a, b);
  if (b.kind == Kind::Ball) return ballMeetsBlock(b, a);
  return blocksOverlap(a, b);
}

}  // namespace fc::host
