// UI controls (platform/ui.h) and the UI host: labels, switchable images and buttons whose
// bindings name an object path, a component type and an operation with at most one argument.
#include "platform/ui.h"

#include <charconv>
#include <cmath>

#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/scenes.h"
#include "host/ui/ui_host.h"
#include "host/ui/ui_layout.h"
#include "host/world/registry.h"
#include "host/world/world.h"
#include "platform/input.h"

namespace fc {

namespace {
// Rectangles are screen pixels: far beyond any screen, and the drawing's whole-pixel sums stay in range.
constexpr double kFarthestPixel = 1000000;

// A list of any other length gives a default Rect; decode below has already refused such lists.
Rect rectFrom(const std::vector<double>& v) {
  return v.size() == 4 ? Rect{float(v[0]), float(v[1]), float(v[2]), float(v[3])} : Rect{};
}
}  // namespace

bool SceneCodec<Rect>::decode(const SceneValue& v, const SceneContext&, Rect& out, std::string& e) {
  const auto* items = std::get_if<std::vector<std::string>>(&v);
  if (!items || items->size() != 4) {
    e = "expected [x, y, width, height]";
    return false;
  }
  std::vector<double> n;
  for (const auto& s : *items) {
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) {
      e = "expected [x, y, width, height] as numbers, not \"" + s + "\"";
      return false;
    }
    if (!(std::abs(value) <= kFarthestPixel)) {
      e = "expected [x, y, width, height] from -1000000 to 1000000, not \"" + s + "\"";
      return false;
    }
    n.push_back(value);
  }
  out = rectFrom(n);
  return true;
}

// Controls are drawn by the drawing service, made with the first one.
void ImageControl::OnCreate() { host::Host::current().service<host::Drawing>(); }

void ImageControl::Describe(Schema& s) {
  s.field("enabled", enabled_);
  s.field("rect", rect_);
  s.field("image", image_);
  s.field("colour", colour_);
  s.field("cornerRadius", cornerRadius_);
  s.field("material", material_);
}
void ImageControl::DumpState(StateWriter& w) const { w.write("enabled", enabled_); }

// Runs the bindings in order, looking up each path and component at the moment of the click. A
// binding that fails is logged and the next one still runs.
void Button::Click() {
  host::Host& host = host::Host::current();
  host::PathContext context(host, host.world().allRoots());
  for (const auto& b : bindings_) {
    GameObject target = context.resolveObject(b.object);
    Component* component = nullptr;
    if (target)
      for (Component* c : target.components())
        if (c->typeName() == b.component) {
          // The first component with a matching type name takes the call; further ones of that
          // type on the object are passed over.
          component = c;
          break;
        }
    std::string error;
    // An object path that doesn't resolve also ends here, since `component` then stays null.
    if (!component)
      error = "no " + b.component + " on " + b.object;
    else if (host::InvokeOperation(*component, b.operation, b.argument, context, error))
      continue;
    host.log().error("button " + gameObject().name() + ": " + error);
  }
}

void Button::Describe(Schema& s) { s.field("rect", rect_); }

void Button::DumpState(StateWriter& w) const { w.write("bindings", static_cast<double>(bindings_.size())); }

}  // namespace fc

namespace fc::host {

Ui::Ui(Host& host) : host_(host) {
  host.addHook(Host::Slot::Taps, *this, [this] { pressSlot(); });
}

void Ui::pressSlot() {
  if (!PointerPressed()) return;
  const Vec2 at = CurrentUiLayout(host_.world(), host_.config().screenWidth, host_.config().screenHeight)
                      .toDesign(PointerPosition());
  // The button drawn last lies on top.
  const std::vector<Button*> buttons = host_.world().allOf<Button>();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    Button* button = *it;
    if (button->gameObject().activeInHierarchy() && button->rect().contains(at)) {
      button->Click();
      return;
    }
  }
}

}  // namespace fc::host
