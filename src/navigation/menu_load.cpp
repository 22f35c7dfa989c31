/*
 * Runs the menu's music and its loading screen. Loading shows the panel and starts loadScene,
 * which stores the scene load in `async` and holds it; from then on OnFrame polls it, advances the
 * read-out and lifts the hold when the count reaches 100.
 */
#include "navigation/menu_load.h"

#include "audio/music_manger.h"
#include "navigation/product_page.h"
#include "platform/android.h"
#include "platform/required.h"

namespace fc {

// A screen without backMusic is a quiet one: the music of the screen before it stops.
void MenuLoad::OnCreate() { MusicManger::Play03(backMusic, true); }

void MenuLoad::OnFrame() {
  if (!async) return;
  const float progress = async->progress();
  LogInfo(FormatNumber(progress * 100.0f));
  // Progress of 0.25 gives a target of 25, and anything from 0.9 up gives 100. The count climbs
  // one per frame towards it, so even an instant load takes a hundred frames from zero.
  const std::uint32_t target = progress < 0.9f ? static_cast<std::uint32_t>(progress * 100.0f) : 100u;
  if (_nowprocess < target) ++_nowprocess;
  mm = static_cast<float>(_nowprocess);
  if (TextLabel* label = jinduText.get()) label->setText(FormatNumber(mm) + "%");
  if (_nowprocess == 100) async->setHold(false);
}

void MenuLoad::Loading(std::string zz) {
  if (Required(*this, loadImage, "loadImage")) loadImage.setActive(true);
  Required(*this, jinduText, "jinduText");  // said once here: the read-out would skip it every frame
  if (UILoadGame.size() > 1)
    UILoadGame[1].setActive(true);
  else
    LogError("MenuLoad: UILoadGame has no panel at index 1");
  StartTask(loadScene(std::move(zz)));
}

Task MenuLoad::loadScene(std::string zz) {
  async = LoadSceneInBackground(zz);
  if (!async) co_return;
  async->setHold(true);
  // The lambda holds its own reference, so the wait does not depend on the member `async`.
  std::shared_ptr<SceneLoad> load = async;
  auto loaded = [load] { return load->isDone(); };
  co_await WaitUntil(loaded);
}

void MenuLoad::StopMusic() {
  // `isOn` starts true because OnCreate has already asked for the music.
  if (isOn) {
    MusicManger::Stop2();
    isOn = false;
  } else {
    Required(*this, backMusic, "backMusic");  // the music button then turns nothing on
    MusicManger::Play03(backMusic, true);
    isOn = true;
  }
}

void MenuLoad::Active(GameObject gameobj) { gameobj.setActive(!gameobj.activeSelf()); }

void MenuLoad::LoadUrl() { OpenUrl(kProductPage); }

void MenuLoad::Describe(Schema& s) {
  s.field("UILoadGame", UILoadGame);
  s.field("loadImage", loadImage);
  s.field("backMusic", backMusic);
  s.field("jinduText", jinduText);
  s.operation("Loading", &MenuLoad::Loading);
  s.operation("StopMusic", &MenuLoad::StopMusic);
  s.operation("Active", &MenuLoad::Active);
  s.operation("LoadUrl", &MenuLoad::LoadUrl);
}

}  // namespace fc
