#pragma once
// The scene's settings for recognising cards in the camera picture, on any object (the demo puts
// it on its main camera, the AR camera whose field of view poses the cards):
//   foundAfter  a card counts as found once seen in this many consecutive pictures (2)
//   lostAfter   and as lost after this many consecutive pictures without it (4)
// Both are at least 2, so a card seen in one stray picture, or missed in one, changes nothing;
// values out of range (2 to 120) are refused with an error line and the default kept. The first
// CardTracking of the live scene counts; without one the defaults hold.
#include "platform/engine.h"

namespace fc::host {

class CardTracking : public Component {
 public:
  static constexpr int kDefaultFoundAfter = 2;
  static constexpr int kDefaultLostAfter = 4;
  int foundAfter() const { return foundAfter_; }
  int lostAfter() const { return lostAfter_; }
  void OnCreate() override;
  void Describe(Schema& schema) override;
  void DumpState(StateWriter& out) const override;

 private:
  int foundAfter_ = kDefaultFoundAfter;
  int lostAfter_ = kDefaultLostAfter;
};

}  // namespace fc::host
