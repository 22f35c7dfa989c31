#pragma once
// The stand-by picture: hidden until the watched card target has been seen once, then shown in
// every frame in which the target is hidden and hidden in every frame in which it is shown.
// Put it on an object of its own: hiding the object that carries it would stop its watch.
#include "platform/engine.h"

namespace fc {

class RemoveImage : public Component {
 public:
  GameObject ModelOfAugmenter;  // set by the scene: the stand-by object
  GameObject ImageTarget;       // set by the scene: the watched object (a card target)
  bool HasFound = false;        // the watched object has been shown; never turns back

  void OnFirstFrame() override;
  void OnFrame() override;

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;
};

}  // namespace fc
