// The page's input: stands in for the phone's touch panel and back key in a browser. Touches on
// the canvas become fingers with numbers of their own, the mouse becomes fingers as in the
// desktop window (mouse_fingers.h), Escape and Backspace are the back key, Space and Enter
// themselves. Points are mapped from the page onto the phone's screen through the canvas's box
// as CSS lays it out, so the page may scale the canvas freely; a gesture that leaves the canvas
// still ends (its moves and release are taken from the whole window). Events come from the
// browser between frames, on the main thread, and take effect at the next frame's input slot.
// Limits: one canvas. Depends on emscripten's html5.h and the host's input state.
#include "host/web/page_input.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "host/input/input_state.h"
#include "host/input/letterbox.h"

namespace fc::host {
namespace {

enum Phase { kDown, kMove, kUp };

// The canvas's box in client pixels: left, top, width, height.
EM_JS(void, canvas_box, (const char* selector, double* box), {
  const canvas = document.querySelector(UTF8ToString(selector));
  const rect = canvas ? canvas.getBoundingClientRect() : {left : 0, top : 0, width : 1, height : 1};
  HEAPF64[box >> 3] = rect.left;
  HEAPF64[(box >> 3) + 1] = rect.top;
  HEAPF64[(box >> 3) + 2] = rect.width;
  HEAPF64[(box >> 3) + 3] = rect.height;
});

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  const int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART ? kDown : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? kMove : kUp;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& point = event->touches[i];
    if (point.isChanged)
      static_cast<PageInput*>(self)->touch(phase, point.identifier,
                                           {float(point.clientX), float(point.clientY)});
  }
  return EM_TRUE;  // no mouse events made up from the touch, no scrolling
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  const int phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? kDown : type == EMSCRIPTEN_EVENT_MOUSEMOVE ? kMove : kUp;
  static_cast<PageInput*>(self)->mouse(phase, event->button, event->shiftKey,
                                       {float(event->clientX), float(event->clientY)});
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* self) {
  static_cast<PageInput*>(self)->wheel(event->deltaY, {float(event->mouse.clientX), float(event->mouse.clientY)});
  return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self) {
  if (event->repeat) return EM_FALSE;
  const std::string code = event->code;
  std::optional<Key> key;
  if (code == "Escape" || code == "Backspace" || code == "BrowserBack")
    key = Key::Escape;
  else if (code == "Space")
    key = Key::Space;
  else if (code == "Enter" || code == "NumpadEnter")
    key = Key::Enter;
  if (!key) return EM_FALSE;
  static_cast<PageInput*>(self)->key(type == EMSCRIPTEN_EVENT_KEYDOWN, *key);
  return EM_TRUE;
}

}  // namespace

PageInput::PageInput(std::string canvas, int width, int height)
    : canvas_(std::move(canvas)), width_(width), height_(height), mouse_(fingers_, glm::vec2(width, height)) {
  listen(this);
}

PageInput::~PageInput() { listen(nullptr); }

// Touches and the wheel are the canvas's; a press that began on it is followed (and keys are
// taken) over the whole window. A null `self` takes every listener away again.
void PageInput::listen(PageInput* self) {
  const char* target = canvas_.c_str();
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  auto handler = [self](auto callback) { return self ? callback : nullptr; };
  emscripten_set_touchstart_callback(target, self, EM_TRUE, handler(onTouch));
  emscripten_set_touchmove_callback(target, self, EM_TRUE, handler(onTouch));
  emscripten_set_touchend_callback(target, self, EM_TRUE, handler(onTouch));
  emscripten_set_touchcancel_callback(target, self, EM_TRUE, handler(onTouch));
  emscripten_set_mousedown_callback(target, self, EM_TRUE, handler(onMouse));
  emscripten_set_mousemove_callback(window, self, EM_TRUE, handler(onMouse));
  emscripten_set_mouseup_callback(window, self, EM_TRUE, handler(onMouse));
  emscripten_set_wheel_callback(target, self, EM_TRUE, handler(onWheel));
  emscripten_set_keydown_callback(window, self, EM_TRUE, handler(onKey));
  emscripten_set_keyup_callback(window, self, EM_TRUE, handler(onKey));
}

std::optional<glm::vec2> PageInput::onScreen(glm::vec2 client) const {
  double box[4];
  canvas_box(canvas_.c_str(), box);
  const Letterbox fit = Letterbox::fit(int(box[2]), int(box[3]), width_, height_);
  return fit.toScreen(client - glm::vec2(float(box[0]), float(box[1])), width_, height_);
}

glm::vec2 PageInput::clamped(glm::vec2 client) const {
  double box[4];
  canvas_box(canvas_.c_str(), box);
  const Letterbox fit = Letterbox::fit(int(box[2]), int(box[3]), width_, height_);
  return fit.toScreenClamped(client - glm::vec2(float(box[0]), float(box[1])), width_, height_);
}

void PageInput::touch(int phase, long identifier, glm::vec2 client) {
  auto known = touchFingers_.find(identifier);
  if (phase == kDown) {
    auto point = onScreen(client);
    if (!point || known != touchFingers_.end()) return;
    const int finger = fingers_.freeFinger();
    touchFingers_[identifier] = finger;
    return fingers_.down(finger, *point);
  }
  if (known == touchFingers_.end()) return;
  if (phase == kMove) return fingers_.move(known->second, clamped(client));
  fingers_.up(known->second, clamped(client));
  touchFingers_.erase(known);
}

// Buttons as the browser numbers them: 0 left, 1 middle, 2 right.
void PageInput::mouse(int phase, int button, bool shift, glm::vec2 client) {
  if (phase == kMove) {
    if (mouseButton_ >= 0) mouse_.moved(clamped(client));
    return;
  }
  if (phase == kUp) {
    if (button != mouseButton_) return;
    mouse_.buttonUp(clamped(client));
    mouseButton_ = -1;
    return;
  }
  auto point = onScreen(client);
  if (!point || mouseButton_ >= 0) return;
  mouseButton_ = button;
  if (button == 0)
    mouse_.leftDown(*point);
  else if (button == 2)
    mouse_.rightDown(*point, shift);
  else if (button == 1)
    mouse_.rightDown(*point, true);
  else
    mouseButton_ = -1;
}

void PageInput::wheel(double deltaY, glm::vec2 client) {
  if (deltaY == 0) return;
  if (auto point = onScreen(client)) mouse_.wheel(deltaY < 0 ? 1.0f : -1.0f, *point);
}

void PageInput::poll(InputState& input) {
  for (const KeyEvent& event : keys_) event.down ? input.keyDown(event.key) : input.keyUp(event.key);
  keys_.clear();
  mouse_.frame();
  fingers_.feed(input);
}

}  // namespace fc::host
