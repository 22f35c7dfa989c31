// The turn-and-scale component (see roate_and_scale.h).
#include "touch/roate_and_scale.h"

#include <glm/geometric.hpp>

namespace fc {

void RoateAndScale::OnCreate() { _trans = gameObject(); }

void RoateAndScale::OnFrame() {
  const std::size_t touches = TouchCount();
  if (touches == 0) return;
  if (touches == 1) {
    turn(GetTouch(0));
    return;
  }
  // Touches are paired by index: fingers beyond the first two are ignored.
  Touch t0 = GetTouch(0), t1 = GetTouch(1);
  if (t1.phase == TouchPhase::Began) {
    // A pinch is measured from the moment the second finger lands.
    oldTouch2 = t1;
    oldTouch1 = t0;
    return;
  }
  pinch(t0, t1);
}

void RoateAndScale::turn(const Touch& t0) {
  if (t0.phase != TouchPhase::Moved) return;
  float degrees = t0.deltaPosition.x * FrameTime() * kTurnPerPixelSecond;
  _trans.rotateLocal(Vec3(0, 0, 1), degrees);
}

void RoateAndScale::pinch(const Touch& t0, const Touch& t1) {
  float before = glm::distance(oldTouch1.position, oldTouch2.position);
  float now = glm::distance(t0.position, t1.position);
  float step = (now - before) / kPixelsPerScale;
  Vec3 scale = _trans.localScale() + step;
  // A step that would leave the band is dropped, not clamped; the stored pair still advances,
  // so it is not made up later.
  if (glm::all(glm::greaterThan(scale, Vec3(kMinScale))) && glm::all(glm::lessThan(scale, Vec3(kMaxScale))))
    _trans.setLocalScale(scale);
  oldTouch1 = t0;
  oldTouch2 = t1;
}

void RoateAndScale::OnTapped() { StartTask(TapDrag(_trans, drag_, 2)); }

void RoateAndScale::DumpState(StateWriter& out) const { drag_.dump(out, *this); }

}  // namespace fc
