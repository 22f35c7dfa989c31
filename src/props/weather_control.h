#pragma once
// Weather buttons: each places a weather prop with its sound on the card found last, replacing
// the weather prop that any of these components placed before.
#include <string>

#include "platform/engine.h"

namespace fc {

class WeatherControl : public Component {
 public:
  // The weather prop placed last, shared by every WeatherControl for the whole process; it
  // counts as empty once its object is gone (the next weather call or the end of its scene).
  static GameObject prefabInstance;

  // Set by a scene whose camera stands apart from the cards: where a weather prop goes, at this
  // object's origin, while no card is tracked. Unset, the prop stays at its template's pose.
  GameObject stage;

  // The sound weather + "01" on the main player, then the template "daoju/" + weather under the
  // card object named by Move::sbName2, at that object's origin. Without such an object the prop
  // goes to the origin of `stage`, or without a stage stays where its template puts it.
  void CreatWeather(std::string weather);
  // Local position and rotation back to none, local scale to 1.
  void ChangjingGuiWei(GameObject kk);

  void Describe(Schema& s) override;

  static void ResetProcessState();  // no weather prop, as at process start (each new host)
};

}  // namespace fc
