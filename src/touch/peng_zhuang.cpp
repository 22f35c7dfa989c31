// The drag-to-move component (see peng_zhuang.h).
#include "touch/peng_zhuang.h"

namespace fc {

FC_REGISTER_COMPONENT(PengZhuang);

void PengZhuang::OnCreate() { _trans = gameObject(); }

void PengZhuang::OnTapped() { StartTask(TapDrag(drag(), 0)); }

void PengZhuang::DumpState(StateWriter& out) const {
  out.write("drags", static_cast<double>(runningTasks()));
  out.write("grabOffset", _vec3Offset);
}

}  // namespace fc
