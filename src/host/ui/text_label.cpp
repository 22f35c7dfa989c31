// Text labels (platform/ui.h): their scene fields; the drawing service draws them.
#include <array>
#include <utility>

#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "host/world/registry.h"
#include "platform/ui.h"

namespace fc {
namespace {

// Matching is exact and case-sensitive, and the first equal name wins. `out` is written only on a
// match and `e` only on a failure, so a refused value leaves `out` as it was.
template <class E, std::size_t N>
bool decodeName(const SceneValue& v, const std::array<std::pair<const char*, E>, N>& names, E& out, std::string& e) {
  // Null when the scene value isn't a string; the loop then matches nothing, and such a value gets
  // the same error as an unknown name.
  const auto* text = std::get_if<std::string>(&v);
  for (const auto& [name, value] : names)
    if (text && *text == name) {
      out = value;
      return true;
    }
  e = "expected one of";
  // The first name follows a space and the later ones a comma, giving for the overflow names:
  // expected one of "shrink", "clip".
  for (std::size_t i = 0; i < N; ++i) e += std::string(i ? ", \"" : " \"") + names[i].first + "\"";
  return false;
}

}  // namespace

// Only the spelling "centre" is accepted; "center" fails to decode.
template <>
struct SceneCodec<TextLabel::Align> {
  static bool decode(const SceneValue& v, const SceneContext&, TextLabel::Align& out, std::string& e) {
    using A = TextLabel::Align;
    return decodeName(
        v, std::array{std::pair{"left", A::Left}, std::pair{"centre", A::Centre}, std::pair{"right", A::Right}}, out,
        e);
  }
};
template <>
struct SceneCodec<TextLabel::VerticalAlign> {
  static bool decode(const SceneValue& v, const SceneContext&, TextLabel::VerticalAlign& out, std::string& e) {
    using A = TextLabel::VerticalAlign;
    return decodeName(
        v, std::array{std::pair{"top", A::Top}, std::pair{"middle", A::Middle}, std::pair{"bottom", A::Bottom}}, out,
        e);
  }
};
template <>
struct SceneCodec<TextLabel::Overflow> {
  static bool decode(const SceneValue& v, const SceneContext&, TextLabel::Overflow& out, std::string& e) {
    using O = TextLabel::Overflow;
    return decodeName(v, std::array{std::pair{"shrink", O::Shrink}, std::pair{"clip", O::Clip}}, out, e);
  }
};

// Labels are drawn by the drawing service, made with the first one.
void TextLabel::OnCreate() { host::Host::current().service<host::Drawing>(); }

void TextLabel::Describe(Schema& s) {
  s.field("text", text_);
  s.field("rect", rect_);
  s.field("fontSize", fontSize_);
  s.field("colour", colour_);
  s.field("alpha", alpha_);
  s.field("align", align_);
  s.field("verticalAlign", verticalAlign_);
  s.field("wrap", wrap_);
  s.field("overflow", overflow_);
  s.field("bold", bold_);
  s.field("font", font_);
  // Registers setText under the name a Button binding gives as its operation, so a press can
  // change the label's text. Renaming it here breaks bindings that use the old name.
  s.operation("SetText", &TextLabel::setText);
}

// Only the text is dumped, so a change to another field, such as the colour, doesn't show in the
// state.
void TextLabel::DumpState(StateWriter& w) const { w.write("text", text_); }

}  // namespace fc
