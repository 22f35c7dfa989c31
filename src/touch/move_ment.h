#pragma once
// A prop that follows the finger: each tap on its object's collider starts a drag that lasts
// until the primary pointer is released (the content spawner attaches it to the prop it places for a found card).
#include "touch/tap_drag.h"

namespace fc {

class MoveMent : public TapDragged {};

}  // namespace fc
