#pragma once
// The app in a desktop window (see window.cpp): shows every drawn frame letterboxed and feeds
// the window's mouse, touch and key events to the host's input. Hand it to the frame output as
// a frame sink and to the input state as an input source.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/input/finger_feed.h"
#include "host/input/letterbox.h"
#include "host/input/mouse_fingers.h"
#include "host/draw/frame_sink.h"
#include "host/input/input_source.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace fc::host {

class Host;

// A window that cannot be opened: no display, or SDL's reason.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  int width = 0, height = 0;  // 0: the screen's size, scaled down to fit the desktop
  bool fullScreen = false;
};

class LiveWindow : public InputSource, public FrameSink {
 public:
  LiveWindow(Host& host, WindowOptions options);  // throws WindowError
  ~LiveWindow() override;
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  void poll(InputState& input) override;  // closing the window quits as the app's quit does
  bool write(const RgbImage& picture, std::uint64_t frame, std::string& error) override;
  void toggleFullScreen();
  std::pair<int, int> size() const;  // the window's size in its own coordinates

 private:
  void close();  // releases what the constructor made, the video subsystem too
  void handle(const SDL_Event& event);
  void handleMouse(const SDL_Event& event);
  void handleFinger(const SDL_Event& event);
  void handleKey(const SDL_Event& event, InputState& input);
  bool show(const RgbImage& picture, SDL_Surface& framebuffer);
  SDL_Surface* staging(int width, int height);  // for a framebuffer not in 0x00RRGGBB; made anew at a new size
  Letterbox letterbox() const;
  std::optional<glm::vec2> onScreen(glm::vec2 window) const;
  glm::vec2 clamped(glm::vec2 window) const;

  Host& host_;
  int screenWidth_, screenHeight_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  FingerFeed fingers_;
  MouseFingers mouse_;
  int mouseButton_ = 0;  // the button that began the mouse's gesture; 0: none
  std::map<std::pair<std::int64_t, std::int64_t>, int> touchFingers_;  // (device, SDL finger) to finger
};

}  // namespace fc::host
