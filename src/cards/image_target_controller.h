#pragma once
// The system's card target: at creation it picks its handlers by its object's name. The scene
// card "changjingka" puts the tracked general card's scene prop onto it; "wuqiAnimal" and
// "tianqi" are left alone; every other target is a general card, whose found handler places the
// card's content, plays its sound effect and speaks its name.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/tracking.h"

namespace fc {

class GameControl;

class ImageTargetController : public CardTarget {
 public:
  GameObject gameControl;     // carries the content spawner; set in the scene
  GameObject prefabInstance;  // the scene card's prop from its last found

  // A general card's base name: the object name less its last six characters, or less seven
  // when the seventh from the end is "2". Characters are Unicode code points of the UTF-8 text.
  // None for names shorter than seven characters.
  static std::optional<std::string> BaseName(std::string_view objectName);

  void OnCreate() override;
  void OnCardFound();
  void OnCardLost();
  void OnSceneCardFound();
  void OnSceneCardLost();
  Task XuanZe(std::string shibieName);  // speaks the card's name in the chosen language

  void Describe(Schema& schema) override;

 private:
  GameControl* spawner() const;  // logs when the scene gave none
  void addContent(const std::string& baseName);
  void playEffect(const std::string& baseName);
};

}  // namespace fc
