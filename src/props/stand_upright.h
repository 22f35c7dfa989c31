#pragma once
// Keeps a prop standing up whichever way its card faces: in every frame its object's up is the
// world's up and its front faces the main camera, turned `heading` degrees about the up (a
// three-quarter view shows a body and a tail). A card held up to the camera would otherwise
// show its prop from above, lying on its back, and a weather's snow would fall at the viewer.
// The object keeps its place; only its rotation is set.
#include "platform/engine.h"

namespace fc {

class StandUpright : public Component {
 public:
  double heading = 0;  // degrees about the up, from facing the camera; positive turns it to its left

  void OnFrame() override;

  void Describe(Schema& s) override;
};

}  // namespace fc
