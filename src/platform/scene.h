#pragma once
// Resources and scenes: object templates loaded by path and their instances; scenes loaded by
// name, at once or in the background with a hold.
#include <memory>
#include <string>
#include <string_view>

#include "platform/object.h"
#include "platform/scene_value.h"

namespace fc {

// An object template from the resource store; instances are full copies of it.
class Template {
 public:
  virtual ~Template() = default;
  virtual const std::string& path() const = 0;
};
std::shared_ptr<const Template> LoadTemplate(std::string_view path);  // null when none at path
GameObject Instantiate(const Template& tpl);                          // at the template's own pose
GameObject Instantiate(const Template& tpl, Vec3 position, Quat rotation);

template <>
struct SceneCodec<std::shared_ptr<const Template>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::shared_ptr<const Template>& out, std::string& e);
};

class SceneLoad {
 public:
  virtual ~SceneLoad() = default;
  virtual float progress() const = 0;   // 0..1; stops at 0.9 while held once loaded
  virtual bool isDone() const = 0;      // the loaded scene has taken over
  virtual void setHold(bool hold) = 0;  // held: the loaded scene waits to take over
};
std::shared_ptr<SceneLoad> LoadSceneInBackground(std::string_view name);  // null for an unknown name
bool LoadScene(std::string_view name);                                    // switches at this frame's scene-switch slot
std::string ActiveSceneName();

}  // namespace fc
