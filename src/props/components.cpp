// The scene-file names of the components in props/, and the resets of their process-wide state.
#include "system/components.h"

#include "platform/static_state.h"
#include "props/ani_control.h"
#include "props/game_controller.h"
#include "props/geiwei.h"
#include "props/stand_upright.h"
#include "props/weather_control.h"

namespace fc {

void RegisterPropsComponents() {
  RegisterComponent<AniControl>("AniControl");
  RegisterComponent<GameController>("GameController");
  RegisterComponent<Geiwei>("Geiwei");
  RegisterComponent<StandUpright>("StandUpright");
  RegisterComponent<WeatherControl>("WeatherControl");
  RegisterStaticReset(&WeatherControl::ResetProcessState);
}

}  // namespace fc
