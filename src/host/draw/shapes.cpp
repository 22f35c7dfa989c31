// Shapes and the camera background (platform/graphics.h): what scene files set on them and how
// their colours and kinds are written. Stands in for the engine's mesh renderers and its camera
// picture; both are drawn by the drawing service, which the first of them makes.
// Limits: three unit shapes in one colour each. Depends on the drawing service.
#include <charconv>
#include <string>

#include "host/draw/drawing.h"
#include "host/loop/host.h"
#include "platform/graphics.h"

namespace fc {
namespace {

const char* kindName(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::Box:
      return "box";
    case ShapeKind::Sphere:
      return "sphere";
    case ShapeKind::Quad:
      return "quad";
  }
  return "box";
}

bool channel(const std::string& text, std::uint8_t& out) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 255) return false;
  out = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

bool SceneCodec<Colour>::decode(const SceneValue& v, const SceneContext&, Colour& out, std::string& e) {
  const auto* items = std::get_if<std::vector<std::string>>(&v);
  Colour c;
  if (!items || items->size() != 3 || !channel((*items)[0], c.r) || !channel((*items)[1], c.g) ||
      !channel((*items)[2], c.b)) {
    e = "expected a colour [r, g, b] of whole numbers from 0 to 255";
    return false;
  }
  out = c;
  return true;
}

bool SceneCodec<ShapeKind>::decode(const SceneValue& v, const SceneContext&, ShapeKind& out, std::string& e) {
  const auto* text = std::get_if<std::string>(&v);
  for (ShapeKind kind : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Quad})
    if (text && *text == kindName(kind)) {
      out = kind;
      return true;
    }
  e = "expected the shape \"box\", \"sphere\" or \"quad\"";
  return false;
}

void Shape::OnCreate() { host::Host::current().service<host::Drawing>(); }

void Shape::Describe(Schema& s) {
  s.field("shape", kind_);
  s.field("colour", colour_);
  s.field("lit", lit_);
}

void Shape::DumpState(StateWriter& w) const {
  w.write("shape", kindName(kind_));
  w.write("colour", Vec3(colour_.r, colour_.g, colour_.b));
}

void CameraBackground::OnCreate() { host::Host::current().service<host::Drawing>(); }

void CameraBackground::Describe(Schema& s) {
  s.field("image", image_);
  s.field("colour", colour_);
}

}  // namespace fc
