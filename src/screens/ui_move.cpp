/*
 * Button handlers that switch objects by their own flags, reporting missing references through
 * Required.
 */
#include "screens/ui_move.h"

#include "platform/required.h"

namespace fc {

void UiMove::ActiveOrNot(GameObject obj) {
  if (Required(*this, obj, "ActiveOrNot's object")) obj.setActive(!obj.activeSelf());
}

void UiMove::UnActive(GameObject obj) {
  if (Required(*this, obj, "UnActive's object") && obj.activeSelf()) obj.setActive(false);
}

void UiMove::ActiveArVr(GameObject VrPlan) {
  if (!Required(*this, VRGame, "VRGame")) return;
  // Unlike the check above, this one does not end the call. VRGame is indispensable because its
  // flag decides which way both objects are switched.
  Required(*this, VrPlan, "ActiveArVr's panel");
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

}  // namespace fc
