#pragma once
// Where input comes from: the seam between the host's input state and a keyboard, mouse or touch
// screen. At the start of each frame's input slot the input state polls its sources, on the main
// thread; each feeds what happened since the last poll (touches, the pointer, keys) through the
// InputState calls, which then take effect for that frame. The host's own source is the session
// script, which feeds the same calls between frames instead of being polled; a window is a
// polled source.
namespace fc::host {

class InputState;

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void poll(InputState& input) = 0;
};

}  // namespace fc::host
