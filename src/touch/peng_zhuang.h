#pragma once
// A scene object that follows the finger, like MoveMent: each tap on its object's collider
// starts a drag that lasts until the primary pointer is released. Scenes put it on their own
// objects; the content spawner uses MoveMent for the props it places.
#include "platform/engine.h"
#include "touch/tap_drag.h"

namespace fc {

class PengZhuang : public Component {
 public:
  void OnCreate() override;
  void OnTapped() override;
  void DumpState(StateWriter& out) const override;

 private:
  TapDragFields drag() { return {_vec3TargetScreenSpace, _vec3TargetWorldSpace, _trans, _vec3MouseScreenSpace, _vec3Offset}; }

  Vec3 _vec3TargetScreenSpace{0, 0, 0};
  Vec3 _vec3TargetWorldSpace{0, 0, 0};
  GameObject _trans;
  Vec3 _vec3MouseScreenSpace{0, 0, 0};
  Vec3 _vec3Offset{0, 0, 0};
};

}  // namespace fc
