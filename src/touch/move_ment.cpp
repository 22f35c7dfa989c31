// The drag-to-move component (see move_ment.h).
#include "touch/move_ment.h"

namespace fc {

FC_REGISTER_COMPONENT(MoveMent);

void MoveMent::OnCreate() { _trans = gameObject(); }

void MoveMent::OnTapped() { StartTask(TapDrag(drag(), 0)); }

void MoveMent::DumpState(StateWriter& out) const {
  out.write("drags", static_cast<double>(runningTasks()));
  out.write("grabOffset", _vec3Offset);
}

}  // namespace fc
