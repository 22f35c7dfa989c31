#pragma once
// Panel buttons that show and hide the objects they are given, and the switch between the VR
// game and its panel. Shown means the object's own flag is set, whatever its parents' flags.
#include "platform/engine.h"

namespace fc {

class UiMove : public Component {
 public:
  GameObject VRGame;  // set by the scene: the object ActiveArVr toggles

  void ActiveOrNot(GameObject obj);  // flips obj's own flag
  void UnActive(GameObject obj);     // hides obj; a hidden obj is left alone
  // Gives VrPlan and VRGame the opposite of VRGame's present flag: showing VrPlan first, or
  // hiding VRGame first, so what reacts on VRGame finds VrPlan already switched on.
  void ActiveArVr(GameObject VrPlan);

  void Describe(Schema& s) override;
};

}  // namespace fc
