#pragma once
// A scene object that follows the finger, like MoveMent: each tap on its object's collider
// starts a drag that lasts until the primary pointer is released. Scenes put it on their own
// objects; the content spawner uses MoveMent for the props it places.
#include "touch/tap_drag.h"

namespace fc {

class PengZhuang : public TapDragged {};

}  // namespace fc
