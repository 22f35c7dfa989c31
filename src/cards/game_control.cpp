#include "cards/game_control.h"

#include "touch/move_ment.h"
#include "touch/roate_and_scale.h"

namespace fc {
namespace {

void setLocalPose(GameObject object, Vec3 position, Vec3 eulerDegrees) {
  object.setLocalPosition(position);
  object.setLocalScale({1, 1, 1});
  object.setLocalEulerAngles(eulerDegrees);
}

// Destroyed in the frame's next destruction pass, so they still count until then.
void destroyChildren(GameObject holder) {
  for (GameObject child : holder.children()) Destroy(child);
}

}  // namespace

void GameControl::AddObject(std::string name, std::string name1) {
  if (Lost) setLocalPose(Lost, {0, 0, 0}, {0, 0, 0});
  std::shared_ptr<const Template> prop = LoadTemplate("daoju/" + name);
  placeProp(prop.get());
  placeModel(name1);
  if (Lost) Lost.setActive(false);
}

void GameControl::placeProp(const Template* prop) {
  if (!GongJu) {
    LogError(gameObject().name() + ": GongJu is not set");
    return;
  }
  destroyChildren(GongJu);
  if (!prop) return;  // a card without a prop: nothing to place, and nothing to report
  GameObject instance = Instantiate(*prop, gameObject().position(), gameObject().rotation());
  instance.setParent(GongJu);
  setLocalPose(instance, {0, 0, 0}, {-90, 0, 0});
  instance.addComponent<MoveMent>();
}

void GameControl::placeModel(const std::string& name1) {
  if (!Lost) {
    LogError(gameObject().name() + ": Lost is not set");
    return;
  }
  std::shared_ptr<const Template> model = LoadTemplate(name1);
  if (!model) {
    // The holder keeps the model it had.
    LogError("no lost-card template at " + name1);
    return;
  }
  GameObject instance = Instantiate(*model, gameObject().position(), gameObject().rotation());
  destroyChildren(Lost);  // the new model is no child of Lost yet, so it stays
  instance.setParent(Lost);
  setLocalPose(instance, {0.119f, -0.23f, 1.6f}, {81.014f, -20.487f, 1});
  instance.addComponent<RoateAndScale>();
}

void GameControl::LostObject() {
  if (Lost)
    Lost.setActive(true);
  else
    LogError(gameObject().name() + ": Lost is not set");
}

void GameControl::Describe(Schema& schema) {
  schema.field("GongJu", GongJu);
  schema.field("Lost", Lost);
  schema.operation("LostObject", &GameControl::LostObject);
}

}  // namespace fc
