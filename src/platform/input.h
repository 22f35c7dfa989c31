#pragma once
// Touch, pointer and key input as the current frame sees it. Positions are screen pixels with the
// origin at the bottom left; movements are pixels since the previous frame.
#include <cstddef>

#include "platform/engine.h"

namespace fc {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};  // movement since the previous frame
};

enum class Key { Escape, Space, Enter };  // the phone's back key reports as Escape

std::size_t TouchCount();
Touch GetTouch(std::size_t index);  // by index in this frame's touches; default when out of range

bool PointerHeld();     // the primary pointer (mouse button or first finger) is down
bool PointerPressed();  // it went down during this frame
Vec2 PointerPosition();

bool KeyHeld(Key key);
bool KeyPressed(Key key);   // went down during this frame
bool KeyReleased(Key key);  // came up during this frame

}  // namespace fc
