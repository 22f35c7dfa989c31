// The store of read models (see model_store.h).
#include "host/models/model_store.h"

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/resources.h"

namespace fc::host {

const Model* ModelStore::find(std::string_view path) {
  if (auto it = models_.find(path); it != models_.end()) return it->second.get();
  std::unique_ptr<Model> model;
  auto file = host_.resources().find(path, {".glb"});
  if (!file) {
    host_.log().error("cannot load the model " + std::string(path) + ": no such model file");
  } else {
    try {
      model = std::make_unique<Model>(readModelFile(*file));
    } catch (const ModelError& e) {
      host_.log().error("cannot load the model " + std::string(path) + " (" + file->string() + "): " + e.what());
    }
  }
  return models_.emplace(std::string(path), std::move(model)).first->second.get();
}

}  // namespace fc::host
