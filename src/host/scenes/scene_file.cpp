// Scene and template files: parses the JSON object trees of docs/scenes.md into descs.
// Depends on nlohmann-json; every shape error names the file and the JSON path of the fault.
#include "host/scenes/scene_file.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/quote.h"

namespace fc::host {
namespace {

using nlohmann::json;

// Being noreturn lets readValue end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& source, const std::string& where, const std::string& what) {
  throw SceneFileError(source + ": " + where + ": " + what);
}

Vec3 readVec3(const json& j, const std::string& source, const std::string& where) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
    fail(source, where, "expected three numbers");
  // The range is checked while the numbers are still doubles, because converting one that a float
  // cannot hold is undefined: 1e39 is refused here instead of reaching the conversion below.
  for (const json& n : j)
    if (std::abs(n.get<double>()) > std::numeric_limits<float>::max())
      fail(source, where, "numbers must be from -3.4e38 to 3.4e38");
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// Each JSON kind maps to one alternative of SceneValue. Whole numbers become doubles too, and an
// object is refused, as is a list inside a list.
SceneValue readValue(const json& j, const std::string& source, const std::string& where) {
  if (j.is_null()) return std::monostate{};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return j.get<std::string>();
  if (j.is_array()) {
    std::vector<std::string> items;
    // Lists hold texts only, so a number is kept as its JSON text: [1, "a", 2.5] gives "1", "a",
    // "2.5". An empty list stays an empty list.
    for (const auto& item : j) {
      if (item.is_string())
        items.push_back(item.get<std::string>());
      else if (item.is_number())
        items.push_back(item.dump());
      else
        fail(source, where, "list items must be texts or numbers");
    }
    return items;
  }
  fail(source, where, "unsupported value");
}

ComponentDesc readComponent(const json& j, const std::string& source, const std::string& where) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    fail(source, where, "a component needs a \"type\" text");
  ComponentDesc desc;
  desc.type = j["type"].get<std::string>();
  // The JSON library keeps an object's keys sorted, so the fields come out in key order, not in
  // the order the file wrote them.
  for (const auto& [key, value] : j.items()) {
    std::string at = where + "." + key;
    if (key == "type") continue;
    if (key == "onClick") {
      if (!value.is_array()) fail(source, at, "expected a list of bindings");
      for (std::size_t i = 0; i < value.size(); ++i) {
        const json& b = value[i];
        std::string bat = at + "[" + std::to_string(i) + "]";
        // The null default makes a missing key and one of the wrong type fail the same test.
        // is_object must come first, since value() throws its own exception on anything but an
        // object.
        if (!b.is_object() || !b.value("object", json()).is_string() || !b.value("component", json()).is_string() ||
            !b.value("operation", json()).is_string())
          fail(source, bat, "a binding needs \"object\", \"component\" and \"operation\" texts");
        desc.onClick.push_back(
            {b["object"], b["component"], b["operation"],
             b.contains("argument") ? readValue(b["argument"], source, bat + ".argument") : SceneValue{}});
      }
      continue;
    }
    // Any other key is taken as a field under its own name, unchecked here, whereas readObject
    // refuses keys it does not know.
    desc.fields.emplace_back(key, readValue(value, source, at));
  }
  return desc;
}

// `depth` counts the objects from the top, 1 for a scene's objects and a template's root.
ObjectDesc readObject(const json& j, const std::string& source, const std::string& where, int depth) {
  // Checked before anything is read, so the recursion through children is bounded: depth
  // kMaxObjectNesting is still accepted, one more throws.
  if (depth > kMaxObjectNesting)
    throw SceneFileError(source + ": objects nested deeper than " + std::to_string(kMaxObjectNesting));
  if (!j.is_object()) fail(source, where, "an object must be a JSON object");
  if (!j.contains("name") || !j["name"].is_string()) fail(source, where, "an object needs a \"name\" text");
  ObjectDesc desc;
  desc.name = j["name"].get<std::string>();
  // From here on the path carries the object's name beside its index, and the children's paths are
  // built on it.
  std::string at = where + "(" + Quote(desc.name) + ")";
  for (const auto& [key, value] : j.items()) {
    if (key == "name")
      continue;
    else if (key == "tag") {
      if (!value.is_string()) fail(source, at + ".tag", "expected a text");
      desc.tag = value.get<std::string>();
    } else if (key == "active") {
      if (!value.is_boolean()) fail(source, at + ".active", "expected true or false");
      desc.active = value.get<bool>();
    } else if (key == "position")
      desc.position = readVec3(value, source, at + ".position");
    else if (key == "rotation")
      desc.rotation = readVec3(value, source, at + ".rotation");
    else if (key == "scale")
      desc.scale = readVec3(value, source, at + ".scale");
    else if (key == "components") {
      if (!value.is_array()) fail(source, at + ".components", "expected a list");
      for (std::size_t i = 0; i < value.size(); ++i)
        desc.components.push_back(readComponent(value[i], source, at + ".components[" + std::to_string(i) + "]"));
    } else if (key == "children") {
      if (!value.is_array()) fail(source, at + ".children", "expected a list");
      for (std::size_t i = 0; i < value.size(); ++i)
        desc.children.push_back(readObject(value[i], source, at + ".children[" + std::to_string(i) + "]", depth + 1));
    } else
      fail(source, at, "unknown key \"" + Quote(key) + "\"");
  }
  return desc;
}

// Each object level is two JSON levels (the object and its children list) below the top's two.
constexpr int kMaxJsonDepth = 2 * kMaxObjectNesting + 8;

// The parser stops at the first value nested deeper than an object tree may go, before it is built.
json parse(const std::string& text, const std::string& source) {
  // The parser counts its top value as depth 0, so a scene's object at nesting n starts at 2n. The
  // deepest legal value below it, an item in a binding's argument list, lies at 2n + 6, within the
  // limit of 2n + 8. This bound is the looser one; readObject applies the exact one.
  const json::parser_callback_t bounded = [&source](int depth, json::parse_event_t, json&) {
    if (depth > kMaxJsonDepth)
      throw SceneFileError(source + ": objects nested deeper than " + std::to_string(kMaxObjectNesting));
    // True keeps the value; false would silently drop it from the tree.
    return true;
  };
  try {
    return json::parse(text, bounded);
  } catch (const json::exception& e) {  // parse errors, and numbers too large for a double
    throw SceneFileError(source + ": not valid JSON: " + e.what());
  }
}

}  // namespace

// The "objects" list is required but may be empty, and "name" is optional. Other keys at the top
// are ignored, unlike those of an object.
SceneDesc ParseSceneText(const std::string& text, const std::string& source) {
  json j = parse(text, source);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    fail(source, "top", "a scene needs an \"objects\" list");
  SceneDesc scene;
  if (j.contains("name")) {
    if (!j["name"].is_string()) fail(source, "name", "expected a text");
    scene.name = j["name"].get<std::string>();
  }
  const json& objects = j["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i)
    scene.objects.push_back(readObject(objects[i], source, "objects[" + std::to_string(i) + "]", 1));
  return scene;
}

// A template is a single object at the top of its file, with no list around it, and counts as
// depth 1 like a scene's objects.
ObjectDesc ParseTemplateText(const std::string& text, const std::string& source) {
  return readObject(parse(text, source), source, "top", 1);
}

std::string ReadTextFile(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are, with no translation of line ends.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneFileError("cannot read " + file.string());
  std::ostringstream out;
  // An empty file comes back as an empty text, which parse then refuses as invalid JSON.
  out << in.rdbuf();
  return out.str();
}

}  // namespace fc::host
