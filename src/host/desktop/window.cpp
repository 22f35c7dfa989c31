// The live window: stands in for the phone's screen and touch panel on a desktop. Each drawn
// frame is shown scaled to fit the window with its aspect kept (black bars around it); the window
// can be resized and made full screen (F11). The frame is scaled here (downscale.h) straight into
// the window's own framebuffer, which SDL then hands to the display as it is: one pass over the
// shown pixels, no texture upload and no GPU draw in between. Its events become input at the
// frame's input slot: touch-screen fingers as touches with their own numbers, the mouse as
// fingers (mouse_fingers.h), Escape and Backspace (and a phone's back key) as the back key, Space
// and Enter as themselves; closing the window quits.
// Limits: one window; SDL's video must be usable (a display, Xvfb, or SDL's offscreen driver).
// Depends on SDL2 (video), the host's input state and its quit.
#include "host/desktop/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string_view>

#include "host/desktop/downscale.h"
#include "host/desktop/sdl_release.h"
#include "host/input/input_state.h"
#include "host/loop/host.h"

namespace fc::host {
namespace {

constexpr const char* kTitle =
    "flashcards - left: finger 0 | right: pinch/turn | shift+right: two-finger drag | wheel: pinch | Esc: back | F11: "
    "full screen";

std::pair<int, int> defaultSize(int screenWidth, int screenHeight) {
  SDL_Rect usable{0, 0, screenWidth, screenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {screenWidth, screenHeight};
  const double scale = std::min({1.0, 0.9 * usable.w / screenWidth, 0.9 * usable.h / screenHeight});
  return {std::max(1, int(screenWidth * scale)), std::max(1, int(screenHeight * scale))};
}

// Video drivers with a framebuffer of their own that the display shows as it is (X11's shared
// memory image, the offscreen driver's memory). SDL would put a GPU texture in its place there,
// which only adds an upload and a draw for a frame that arrives at the window's size; elsewhere
// (Wayland) that texture is the only framebuffer there is.
bool hasOwnFramebuffer(const char* driver) {
  const std::string_view name = driver ? driver : "";
  return name == "x11" || name == "offscreen";
}

}  // namespace

LiveWindow::LiveWindow(Host& host, WindowOptions options)
    : host_(host),
      screenWidth_(host.config().screenWidth),
      screenHeight_(host.config().screenHeight),
      mouse_(fingers_, glm::vec2(screenWidth_, screenHeight_)) {
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  if (hasOwnFramebuffer(SDL_GetCurrentVideoDriver())) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto [width, height] =
      options.width > 0 ? std::pair{options.width, options.height} : defaultSize(screenWidth_, screenHeight_);
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    std::string why = SDL_GetError();
    close();
    throw WindowError("cannot open a window: " + why);
  }
}

LiveWindow::~LiveWindow() { close(); }

void LiveWindow::close() {
  if (staging_) SDL_FreeSurface(staging_);
  if (window_) SDL_DestroyWindow(window_);
  staging_ = nullptr, window_ = nullptr;
  ReleaseSdl(SDL_INIT_VIDEO);
}

std::pair<int, int> LiveWindow::size() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return {width, height};
}

void LiveWindow::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Letterbox LiveWindow::letterbox() const {
  auto [width, height] = size();
  return Letterbox::fit(width, height, screenWidth_, screenHeight_);
}

std::optional<glm::vec2> LiveWindow::onScreen(glm::vec2 window) const {
  return letterbox().toScreen(window, screenWidth_, screenHeight_);
}

glm::vec2 LiveWindow::clamped(glm::vec2 window) const {
  return letterbox().toScreenClamped(window, screenWidth_, screenHeight_);
}

bool LiveWindow::write(const RgbImage& picture, std::uint64_t, std::string& error) {
  SDL_Surface* framebuffer = SDL_GetWindowSurface(window_);  // made anew by SDL after a resize
  if (!framebuffer || !show(picture, *framebuffer) || SDL_UpdateWindowSurface(window_) != 0) {
    error = std::string("cannot show the frame in the window: ") + SDL_GetError();
    return false;
  }
  return true;
}

// The bars black and the frame scaled between them; each pixel of the framebuffer written once.
bool LiveWindow::show(const RgbImage& picture, SDL_Surface& framebuffer) {
  const int width = framebuffer.w, height = framebuffer.h;
  SDL_Surface* target = framebuffer.format->format == SDL_PIXELFORMAT_RGB888 ? &framebuffer : staging(width, height);
  if (!target) return false;
  const Letterbox box = Letterbox::fit(width, height, screenWidth_, screenHeight_);
  const SDL_Rect bars[] = {{0, 0, width, box.y},
                           {0, box.y + box.height, width, height - box.y - box.height},
                           {0, box.y, box.x, box.height},
                           {box.x + box.width, box.y, width - box.x - box.width, box.height}};
  if (SDL_FillRects(target, bars, 4, 0) != 0 || SDL_LockSurface(target) != 0) return false;
  const std::ptrdiff_t pitch = target->pitch / 4;
  auto* pixels = static_cast<std::uint32_t*>(target->pixels) + box.y * pitch + box.x;
  ToWindowPixels(picture, {pixels, box.width, box.height, pitch});
  SDL_UnlockSurface(target);
  return target == &framebuffer || SDL_BlitSurface(target, nullptr, &framebuffer, nullptr) == 0;
}

SDL_Surface* LiveWindow::staging(int width, int height) {
  if (staging_ && staging_->w == width && staging_->h == height) return staging_;
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  return staging_;
}

void LiveWindow::poll(InputState& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT)
      host_.requestQuit();
    else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
      handleKey(event, input);
    else
      handle(event);
  }
  mouse_.frame();
  fingers_.feed(input);
}

void LiveWindow::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return handleMouse(event);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return handleFinger(event);
    default:
      return;
  }
}

void LiveWindow::handleMouse(const SDL_Event& event) {
  if (event.type == SDL_MOUSEWHEEL) {
    if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    const float notches = float(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
    return mouse_.wheel(notches, clamped({float(x), float(y)}));
  }
  if (event.type == SDL_MOUSEMOTION) {
    if (event.motion.which != SDL_TOUCH_MOUSEID) mouse_.moved(clamped({float(event.motion.x), float(event.motion.y)}));
    return;
  }
  const SDL_MouseButtonEvent& button = event.button;
  if (button.which == SDL_TOUCH_MOUSEID) return;  // made up by SDL from a finger, which comes on its own
  const glm::vec2 at{float(button.x), float(button.y)};
  if (event.type == SDL_MOUSEBUTTONUP) {
    if (button.button != mouseButton_) return;
    mouse_.buttonUp(clamped(at));
    mouseButton_ = 0;
    return;
  }
  auto point = onScreen(at);
  if (!point || mouseButton_ != 0) return;
  mouseButton_ = button.button;
  if (button.button == SDL_BUTTON_LEFT)
    mouse_.leftDown(*point);
  else if (button.button == SDL_BUTTON_RIGHT)
    mouse_.rightDown(*point, (SDL_GetModState() & KMOD_SHIFT) != 0);
  else if (button.button == SDL_BUTTON_MIDDLE)
    mouse_.rightDown(*point, true);
  else
    mouseButton_ = 0;
}

void LiveWindow::handleFinger(const SDL_Event& event) {
  const SDL_TouchFingerEvent& touch = event.tfinger;
  auto [width, height] = size();
  const glm::vec2 at{touch.x * float(width), touch.y * float(height)};
  const auto key = std::pair<std::int64_t, std::int64_t>(touch.touchId, touch.fingerId);
  auto known = touchFingers_.find(key);
  if (event.type == SDL_FINGERDOWN) {
    auto point = onScreen(at);
    if (!point || known != touchFingers_.end()) return;
    const int finger = fingers_.freeFinger();
    touchFingers_[key] = finger;
    return fingers_.down(finger, *point);
  }
  if (known == touchFingers_.end()) return;
  if (event.type == SDL_FINGERMOTION) return fingers_.move(known->second, clamped(at));
  fingers_.up(known->second, clamped(at));
  touchFingers_.erase(known);
}

void LiveWindow::handleKey(const SDL_Event& event, InputState& input) {
  if (event.key.repeat) return;
  const bool down = event.type == SDL_KEYDOWN;
  std::optional<Key> key;
  switch (event.key.keysym.sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      key = Key::Escape;
      break;
    case SDLK_SPACE:
      key = Key::Space;
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      key = Key::Enter;
      break;
    case SDLK_F11:
      if (down) toggleFullScreen();
      return;
    default:
      return;
  }
  if (down)
    input.keyDown(*key);
  else
    input.keyUp(*key);
}

}  // namespace fc::host
