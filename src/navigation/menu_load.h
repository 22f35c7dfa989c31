#pragma once
// The menu screen: its background music, a few panel and link buttons, and the loading screen that
// loads the next scene behind a read-out counting up by at most one percent a frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace fc {

class MenuLoad : public Component {
 public:
  std::vector<GameObject> UILoadGame;  // loading panels; Loading shows the one at index 1
  GameObject loadImage;
  std::shared_ptr<SoundClip> backMusic;
  Ref<TextLabel> jinduText;  // shows the read-out, "57%"

  void OnCreate() override;
  void OnFrame() override;  // the progress step
  void Loading(std::string zz);
  void StopMusic();
  void Active(GameObject gameobj);
  void LoadUrl();

  void Describe(Schema& s) override;

 private:
  Task loadScene(std::string zz);

  std::shared_ptr<SceneLoad> async;  // the load under way; absent until Loading starts one
  bool isOn = true;
  std::uint32_t _nowprocess = 0;
  float mm = 0;
};

}  // namespace fc
