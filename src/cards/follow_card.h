#pragma once
// Keeps its object on a printed card. While one of the listed card targets is tracked, the
// object takes that target's world pose in every frame: its position (moved by `offset`, in the
// card's own axes), its rotation, and a uniform scale of the card's width over `designWidth`, so
// whatever hangs under the object covers the same share of the card at every distance. With
// several cards tracked it follows the one whose found notification came last, the card whose
// content the scene shows. When that card is lost the object stays where the card was last
// seen; only another found moves it on.
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/tracking.h"

namespace fc {

class FollowCard : public Component {
 public:
  std::vector<GameObject> targets;  // set by the scene: objects that carry a CardTarget
  Vec3 offset{0, 0, 0};             // from the card's centre, at designWidth; along the card's x, y (its normal), z
  double designWidth = 1;           // the card width, in scene units, at which the object's scale is 1

  void OnCreate() override;  // listens to every listed target's found notification
  void OnFrame() override;   // takes the followed card's pose while it is tracked

  GameObject following() const;  // the card target found last; absent before the first found

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  // Shared with the targets' handlers, which outlive this component when it goes first.
  struct Followed {
    GameObject object;
    Ref<CardTarget> target;
  };
  void takePose(const CardTarget& card) const;

  std::shared_ptr<Followed> followed_ = std::make_shared<Followed>();
};

}  // namespace fc
