#include "props/weather_control.h"

#include <memory>

#include "audio/music_manger.h"
#include "cards/move.h"
#include "platform/audio.h"

namespace fc {

GameObject WeatherControl::prefabInstance;

void WeatherControl::CreatWeather(std::string weather) {
  if (prefabInstance) Destroy(prefabInstance);
  prefabInstance = {};  // gone already for this frame, though its object lasts to the destruction pass

  std::shared_ptr<SoundClip> clip = LoadClip(weather + "01");
  if (!clip) LogError("WeatherControl: no sound clip at " + weather + "01");
  MusicManger::Play(clip, false);

  // An empty record means no general card is tracked; no object is looked up by the empty name.
  GameObject card = Move::sbName2.empty() ? GameObject{} : FindObject(Move::sbName2);

  std::shared_ptr<const Template> prop = LoadTemplate("daoju/" + weather);
  if (!prop) {
    LogError("WeatherControl: no template at daoju/" + weather);
    return;
  }
  prefabInstance = Instantiate(*prop);

  GameObject place = card ? card : stage;
  if (!place) return;
  prefabInstance.setParent(place, true);
  ChangjingGuiWei(prefabInstance);
}

void WeatherControl::ChangjingGuiWei(GameObject kk) {
  kk.setLocalPosition({0, 0, 0});
  kk.setLocalEulerAngles({0, 0, 0});
  kk.setLocalScale({1, 1, 1});
}

void WeatherControl::Describe(Schema& s) {
  s.field("stage", stage);
  s.operation("CreatWeather", &WeatherControl::CreatWeather);
  s.operation("ChangjingGuiWei", &WeatherControl::ChangjingGuiWei);
}

void WeatherControl::ResetProcessState() { prefabInstance = {}; }

}  // namespace fc
