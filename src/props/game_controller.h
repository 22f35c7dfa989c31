#pragma once
// Tap-to-walk for a holder of animal models, one shown at a time: a tap (or a held finger) on
// any collider turns the holder, level, towards the point and walks it there at 2 units a
// second; it stops once less than 0.1 from it. The shown animal's animator hears "Move": 2 for
// walking, 0 for standing. NextAni, bound to a button, shows the next of the 14 animals.

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace fc {

class GameController : public Component {
 public:
  static constexpr int kAnimals = 14;  // the cycle's length, whatever the holder holds

  void OnFirstFrame() override;
  void OnFrame() override;
  // A number with no child shows none (an error line names the holder) and leaves no animator.
  void NextAni();

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  void aimAt(Vec2 screenPoint);
  void setMove(int value) const;
  Ref<StateAnimator> animatorOf(std::size_t child) const;

  float MoveSpeed = 0;
  Ray ray{{0, 0, 0}, {0, 0, 0}};
  RaycastHit hit;
  Vec3 endPosition{0, 0, 0};
  Ref<StateAnimator> ani;  // absent while the shown child has none
  int Number = 1;
  bool noCameraLogged_ = false;  // one error line per spell without a main camera
};

}  // namespace fc
