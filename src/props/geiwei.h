#pragma once
// Snap-back buttons for a prop that touch may have dragged or turned: each puts the prop's own
// object back at a fixed place under its parent, unrotated, keeping its scale and its parent.
#include "platform/engine.h"

namespace fc {

class Geiwei : public Component {
 public:
  void Dingwei();  // (0, 0.012, 0): just above the parent's origin
  // At the parent's origin. The numbering starts at 2: there is no Dingwei1.
  void Dingwei2();
  void Dingwei3();
  void Dingwei4();
  void Dingwei5();
  void Dingwei6();
  void Dingwei7();
  void Dingwei8();
  void Dingwei9();
  void Dingwei10();

  void Describe(Schema& s) override;

 private:
  void placeAt(Vec3 localPosition) const;
};

}  // namespace fc
