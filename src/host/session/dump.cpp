// The scene dump (see dump.h), written with nlohmann-json.
#include "host/session/dump.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/formats/output_file.h"
#include "host/loop/host.h"
#include "host/phone/android_services.h"
#include "host/scenes/scenes.h"
#include "host/world/world.h"

namespace fc::host {
namespace {

// Keys stay in the order written, so each object reads name first.
using json = nlohmann::ordered_json;

// Numbers kept as doubles get 6 decimals; vectors are floats, whose last digits (and those of
// angles taken back out of a rotation) are noise, so they get 4.
double rounded(double v, double scale = 1e6) {
  double r = std::round(v * scale) / scale;
  return r == 0 ? 0.0 : r;  // no "-0" in dumps
}

json vec(Vec3 v) { return json::array({rounded(v.x, 1e4), rounded(v.y, 1e4), rounded(v.z, 1e4)}); }

class JsonState : public StateWriter {
 public:
  explicit JsonState(json& out) : out_(out) {}
  void write(std::string_view key, double value) override { out_[std::string(key)] = rounded(value); }
  void write(std::string_view key, bool value) override { out_[std::string(key)] = value; }
  void write(std::string_view key, std::string_view value) override { out_[std::string(key)] = std::string(value); }
  void write(std::string_view key, Vec3 value) override { out_[std::string(key)] = vec(value); }
  using StateWriter::write;

 private:
  json& out_;
};

json component(const Component& c) {
  json state = json::object();
  JsonState writer(state);
  c.DumpState(writer);
  return {{"type", c.typeName()}, {"state", std::move(state)}};
}

json object(GameObject o) {
  json components = json::array();
  for (const Component* c : o.components()) components.push_back(component(*c));
  json children = json::array();
  for (GameObject child : o.children()) children.push_back(object(child));
  return {{"name", o.name()},
          {"tag", o.tag()},
          {"active", o.activeSelf()},
          {"localPosition", vec(o.localPosition())},
          {"localRotation", vec(o.localEulerAngles())},
          {"localScale", vec(o.localScale())},
          {"worldPosition", vec(o.position())},
          {"components", std::move(components)},
          {"children", std::move(children)}};
}

std::string text(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Deeper levels are indented no further, so a deep tree's dump grows with its objects only.
constexpr int kMaxIndentLevels = 32;

std::string indent(int depth) { return std::string(2 * std::min(depth, kMaxIndentLevels), ' '); }

// Indented like json::dump(2), but a list of plain values (a position, say) stays on one line.
void pretty(const json& j, int depth, std::string& out) {
  if (!j.is_structured() || j.empty()) {
    out += text(j);
    return;
  }
  if (j.is_array() && std::all_of(j.begin(), j.end(), [](const json& item) { return item.is_primitive(); })) {
    out += "[";
    for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + text(j[i]);
    out += "]";
    return;
  }
  const std::string inner = indent(depth + 1);
  out += j.is_object() ? "{\n" : "[\n";
  std::size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out += inner + (j.is_object() ? text(it.key()) + ": " : "");
    pretty(*it, depth + 1, out);
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  out += indent(depth) + (j.is_object() ? "}" : "]");
}

}  // namespace

std::string DumpScenes(Host& host, bool indented) {
  json scenes = json::array();
  for (const auto& [name, id] : host.scenes().loaded()) {
    json objects = json::array();
    for (GameObject root : host.world().roots(id)) objects.push_back(object(root));
    scenes.push_back({{"name", name}, {"active", id == host.scenes().activeScene()}, {"objects", std::move(objects)}});
  }
  json scans = json::array();
  if (const auto* android = host.findService<AndroidServices>())
    for (const auto& scan : android->scans()) scans.push_back({{"frame", scan.frame}, {"paths", scan.paths}});
  json dump = {{"frame", host.frame()},
               {"time", rounded(host.time())},
               {"scenes", std::move(scenes)},
               {"mediaScans", std::move(scans)}};
  if (!indented) return text(dump);
  std::string out;
  pretty(dump, 0, out);
  return out;
}

void WriteDump(Host& host, const std::filesystem::path& file) {
  std::string why;
  if (!WriteFileWhole(file, DumpScenes(host, true) + '\n', why))
    throw std::runtime_error("cannot write the dump " + file.string() + ": " + why);
}

}  // namespace fc::host
