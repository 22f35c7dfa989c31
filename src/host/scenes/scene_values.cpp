// How scene values become field and argument values. Numbers and flags also read from texts,
// since session scripts pass every argument as text.
#include <charconv>
#include <cmath>
#include <limits>

#include "host/loop/host.h"
#include "host/scenes/resources.h"
#include "platform/engine.h"

namespace fc {
namespace {

// Infinities and NaN (a text "inf" or "nan") are no numbers here.
bool number(const SceneValue& v, double& out, std::string& e) {
  if (const auto* d = std::get_if<double>(&v)) {
    out = *d;
    // A non-finite double cannot match the text branch either, so it ends at the error below.
    // `out` already holds it by then and means nothing after a false result.
    if (std::isfinite(out)) return true;
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    const char* end = s->data() + s->size();
    auto [ptr, ec] = std::from_chars(s->data(), end, out);
    // The text must be used up to its end: "12" passes, while "12px" stops at the p and " 12"
    // fails at the blank, since from_chars skips no whitespace.
    if (ec == std::errc() && ptr == end && !s->empty() && std::isfinite(out)) return true;
  }
  e = "expected a number";
  return false;
}

// Points into `v`, so the result is good only while `v` lives; null for any other kind of value.
const std::string* text(const SceneValue& v) { return std::get_if<std::string>(&v); }

}  // namespace

// Only the exact lowercase words count as flags; "True", "1" and the number 1 are refused.
bool SceneCodec<bool>::decode(const SceneValue& v, const SceneContext&, bool& out, std::string& e) {
  if (const auto* b = std::get_if<bool>(&v)) {
    out = *b;
    return true;
  }
  if (const auto* s = text(v); s && (*s == "true" || *s == "false")) {
    out = *s == "true";
    return true;
  }
  e = "expected true or false";
  return false;
}

bool SceneCodec<double>::decode(const SceneValue& v, const SceneContext&, double& out, std::string& e) {
  return number(v, out, e);
}

bool SceneCodec<float>::decode(const SceneValue& v, const SceneContext&, float& out, std::string& e) {
  double d;
  if (!number(v, d, e)) return false;
  // Checked before the cast, because converting a double outside float's range is undefined. The
  // text "1e39" is a finite double and still fails here.
  if (std::abs(d) > std::numeric_limits<float>::max()) {
    e = "expected a number from -3.4e38 to 3.4e38";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool SceneCodec<int>::decode(const SceneValue& v, const SceneContext&, int& out, std::string& e) {
  double d;
  if (!number(v, d, e)) return false;
  // Both limits are exact as doubles and are tested before the cast, which is undefined outside
  // them. 3.0 and "3" pass; 2.5 and 2147483648 do not.
  if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) {
    e = "expected a whole number";
    return false;
  }
  out = static_cast<int>(d);
  return true;
}

bool SceneCodec<std::uint32_t>::decode(const SceneValue& v, const SceneContext&, std::uint32_t& out, std::string& e) {
  double d;
  if (!number(v, d, e)) return false;
  if (d != std::floor(d) || d < 0 || d > 4294967295.0) {
    e = "expected a whole number from 0";
    return false;
  }
  out = static_cast<std::uint32_t>(d);
  return true;
}

// A null reads as the empty text, but numbers and flags are not turned into text.
bool SceneCodec<std::string>::decode(const SceneValue& v, const SceneContext&, std::string& out, std::string& e) {
  if (const auto* s = text(v)) {
    out = *s;
    return true;
  }
  if (std::holds_alternative<std::monostate>(v)) {
    out.clear();
    return true;
  }
  e = "expected a text";
  return false;
}

// A null clears the reference, while a path that finds nothing is an error and leaves `out` empty.
bool SceneCodec<GameObject>::decode(const SceneValue& v, const SceneContext& c, GameObject& out, std::string& e) {
  if (std::holds_alternative<std::monostate>(v)) {
    out = {};
    return true;
  }
  const auto* s = text(v);
  if (!s) {
    e = "expected an object path";
    return false;
  }
  out = c.resolveObject(*s);
  if (!out) {
    e = "no object at " + *s;
    return false;
  }
  return true;
}

bool SceneCodec<std::vector<GameObject>>::decode(const SceneValue& v, const SceneContext& c,
                                                 std::vector<GameObject>& out, std::string& e) {
  const auto* items = std::get_if<std::vector<std::string>>(&v);
  if (!items) {
    e = "expected a list of object paths";
    return false;
  }
  // One path that finds nothing fails the whole list, with `out` holding the objects before it.
  // Order and duplicates are kept, and unlike a single reference a null is refused.
  out.clear();
  for (const auto& path : *items) {
    GameObject object = c.resolveObject(path);
    if (!object) {
      e = "no object at " + path;
      return false;
    }
    out.push_back(object);
  }
  return true;
}

bool SceneCodec<std::shared_ptr<const Template>>::decode(const SceneValue& v, const SceneContext&,
                                                         std::shared_ptr<const Template>& out, std::string& e) {
  const auto* s = text(v);
  if (!s) {
    e = "expected a template path";
    return false;
  }
  // Templates come from the current host's store, not from the context. A failed load has already
  // replaced `out` with null.
  out = host::Host::current().resources().loadTemplate(*s);
  if (!out) {
    e = "no template at " + *s;
    return false;
  }
  return true;
}

}  // namespace fc
