#pragma once
// Scene and template files: JSON descriptions of object trees (format in docs/scenes.md).
// Parsing checks the shape of the file and names the file and the place that is wrong.
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fc::host {

// How deep objects may nest in a scene or template file (a scene's objects are at depth 1); a
// deeper file is refused whole. Readers and builders of the tree recurse at most this deep.
inline constexpr int kMaxObjectNesting = 256;

struct ComponentDesc {
  std::string type;
  std::vector<std::pair<std::string, SceneValue>> fields;  // in file order
  // Button bindings: object path, component type, operation, argument.
  struct Binding {
    std::string object, component, operation;
    SceneValue argument;
  };
  std::vector<Binding> onClick;
};

struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{0, 0, 0};
  Vec3 rotation{0, 0, 0};  // Euler angles in degrees
  Vec3 scale{1, 1, 1};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
};

struct SceneDesc {
  std::string name;
  std::vector<ObjectDesc> objects;
};

class SceneFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SceneFileError naming `source` (a file name) and the place in it.
SceneDesc ParseSceneText(const std::string& text, const std::string& source);
ObjectDesc ParseTemplateText(const std::string& text, const std::string& source);
std::string ReadTextFile(const std::filesystem::path& file);  // throws SceneFileError

// A parsed template as the resource store hands it out.
class FileTemplate : public Template {
 public:
  FileTemplate(std::string path, ObjectDesc desc) : path_(std::move(path)), desc_(std::move(desc)) {}
  const std::string& path() const override { return path_; }
  const ObjectDesc& desc() const { return desc_; }

 private:
  std::string path_;
  ObjectDesc desc_;
};

}  // namespace fc::host
