#include "screens/ui_move.h"

namespace fc {

void UiMove::ActiveOrNot(GameObject obj) { obj.setActive(!obj.activeSelf()); }

void UiMove::UnActive(GameObject obj) {
  if (obj.activeSelf()) obj.setActive(false);
}

void UiMove::ActiveArVr(GameObject VrPlan) {
  if (!VRGame) {
    LogError("UiMove on " + gameObject().name() + ": VRGame is not set");
    return;
  }
  if (!VRGame.activeSelf()) {
    VrPlan.setActive(true);
    VRGame.setActive(true);
  } else {
    VRGame.setActive(false);
    VrPlan.setActive(false);
  }
}

void UiMove::Describe(Schema& s) {
  s.field("VRGame", VRGame);
  s.operation("ActiveOrNot", &UiMove::ActiveOrNot);
  s.operation("UnActive", &UiMove::UnActive);
  s.operation("ActiveArVr", &UiMove::ActiveArVr);
}

FC_REGISTER_COMPONENT(UiMove);

}  // namespace fc
