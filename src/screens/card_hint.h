#pragma once
// The "point the camera at a card" hint: shown in every frame in which none of the listed card
// targets is tracked, hidden in every frame in which any of them is. With `whileTracked` it is
// the other way round, for controls that act on the card in view (hearing its name again). Put
// it on an object of its own: hiding the object that carries it would stop it.
#include <vector>

#include "platform/engine.h"

namespace fc {

class CardHint : public Component {
 public:
  GameObject hint;                  // set by the scene: the object shown while no card is tracked
  std::vector<GameObject> targets;  // set by the scene: objects that carry a CardTarget
  bool whileTracked = false;        // shows `hint` while a listed card is tracked instead

  void OnFirstFrame() override;  // says once what the scene left out
  void OnFrame() override;

  void Describe(Schema& s) override;

 private:
  bool anyTracked() const;
};

}  // namespace fc
