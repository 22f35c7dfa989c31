/*
 * The ten operations all go through placeAt and differ only in the position they pass: 0.012 up
 * for the first, the parent's origin for the other nine.
 */
#include "props/geiwei.h"

namespace fc {

void Geiwei::placeAt(Vec3 localPosition) const {
  gameObject().setLocalPosition(localPosition);
  // Zero angles are relative to the parent, so the prop takes on the parent's orientation, not a
  // world direction.
  gameObject().setLocalEulerAngles({0, 0, 0});
}

void Geiwei::Dingwei() { placeAt({0, 0.012f, 0}); }
void Geiwei::Dingwei2() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei3() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei4() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei5() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei6() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei7() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei8() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei9() { placeAt({0, 0, 0}); }
void Geiwei::Dingwei10() { placeAt({0, 0, 0}); }

void Geiwei::Describe(Schema& s) {
  // The compiler does not check that a string matches its method, so each pair must be kept in
  // step by hand.
  s.operation("Dingwei", &Geiwei::Dingwei);
  s.operation("Dingwei2", &Geiwei::Dingwei2);
  s.operation("Dingwei3", &Geiwei::Dingwei3);
  s.operation("Dingwei4", &Geiwei::Dingwei4);
  s.operation("Dingwei5", &Geiwei::Dingwei5);
  s.operation("Dingwei6", &Geiwei::Dingwei6);
  s.operation("Dingwei7", &Geiwei::Dingwei7);
  s.operation("Dingwei8", &Geiwei::Dingwei8);
  s.operation("Dingwei9", &Geiwei::Dingwei9);
  s.operation("Dingwei10", &Geiwei::Dingwei10);
}

}  // namespace fc
