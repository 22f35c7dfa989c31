#pragma once
// User-interface controls: text labels, image controls that switch on and off, buttons whose
// bindings come from the scene file. Rectangles are screen pixels, origin at the bottom left.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"

namespace fc {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Text drawn in its rectangle (see docs/scenes.md for the fields and their defaults).
class TextLabel : public Component {
 public:
  enum class Align { Left, Centre, Right };
  enum class VerticalAlign { Top, Middle, Bottom };
  enum class Overflow { Shrink, Clip };  // text that does not fit is made smaller, or cut off
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }  // also "SetText" for buttons
  const Rect& rect() const { return rect_; }
  float fontSize() const { return fontSize_; }  // screen pixels per em
  Colour colour() const { return colour_; }
  double alpha() const { return alpha_; }  // 0 (unseen) to 1 (opaque)
  Align align() const { return align_; }
  VerticalAlign verticalAlign() const { return verticalAlign_; }
  bool wrap() const { return wrap_; }
  Overflow overflow() const { return overflow_; }
  bool bold() const { return bold_; }
  const std::string& font() const { return font_; }  // a font file's resource path, or empty
  void OnCreate() override;
  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  std::string text_;
  Rect rect_;
  float fontSize_ = 48;
  Colour colour_{0, 0, 0};
  double alpha_ = 1;
  Align align_ = Align::Centre;
  VerticalAlign verticalAlign_ = VerticalAlign::Middle;
  bool wrap_ = true;
  Overflow overflow_ = Overflow::Shrink;
  bool bold_ = false;
  std::string font_;
};

// A picture on screen; switching it off hides it without hiding its object. It shows its
// material's main texture once there is one, else its image (a resource path), else its colour.
class ImageControl : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  const Rect& rect() const { return rect_; }
  void setRect(Rect r) { rect_ = r; }
  const std::string& image() const { return image_; }
  Colour colour() const { return colour_; }
  const std::shared_ptr<Material>& material() const { return material_; }
  // The corners of a plain colour's rectangle; negative: a fifth of the shorter side, at most 32.
  float cornerRadius() const { return cornerRadius_; }
  void OnCreate() override;
  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  bool enabled_ = true;
  Rect rect_;
  std::string image_;
  Colour colour_;
  float cornerRadius_ = -1;
  std::shared_ptr<Material> material_;
};

// Fires its scene-file bindings when a press lands in its rectangle while its object is shown.
class Button : public Component {
 public:
  struct Binding {
    std::string object, component, operation;
    SceneValue argument;
  };
  const Rect& rect() const { return rect_; }
  const std::vector<Binding>& bindings() const { return bindings_; }
  void addBinding(Binding b) { bindings_.push_back(std::move(b)); }
  void setRect(Rect r) { rect_ = r; }
  void Click();  // fires every binding in order
  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  Rect rect_;
  std::vector<Binding> bindings_;
};

// The screen size a scene's controls are laid out for, on the scene's canvas. On a screen of
// another size every rectangle and font is scaled by one factor, the smaller of the two sides'
// ratios, and the layout is centred across the width or height left over (ui_layout.h).
class DesignScreen : public Component {
 public:
  float designWidth() const { return designWidth_; }
  float designHeight() const { return designHeight_; }
  void Describe(Schema& s) override;

 private:
  float designWidth_ = 0, designHeight_ = 0;  // none: the screen's own pixels
};

template <>
struct SceneCodec<Rect> {
  static bool decode(const SceneValue& v, const SceneContext&, Rect& out, std::string& e);
};

}  // namespace fc
