#pragma once
// The content spawner: one per card scene, shared by every card target. A found card's prop goes
// under the prop holder with a drag component; its lost-card model goes under the lost-card
// holder, hidden until the card is lost, with a turn-and-scale component.
#include <string>

#include "platform/engine.h"

namespace fc {

class GameControl : public Component {
 public:
  GameObject GongJu;  // the prop holder; set in the scene
  GameObject Lost;    // the lost-card holder; set in the scene

  // `name`: the prop's template under "daoju/"; `name1`: the lost-card model's template path.
  void AddObject(std::string name, std::string name1);
  void LostObject();  // shows Lost with the model it holds

  void Describe(Schema& schema) override;

 private:
  void placeProp(const Template* prop);
  void placeModel(const std::string& name1);
};

}  // namespace fc
