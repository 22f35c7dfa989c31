// The scene-file names of the components in props/.
#include "system/components.h"

#include "props/ani_control.h"
#include "props/game_controller.h"
#include "props/geiwei.h"
#include "props/weather_control.h"

namespace fc {

void RegisterPropsComponents() {
  RegisterComponent<AniControl>("AniControl");
  RegisterComponent<GameController>("GameController");
  RegisterComponent<Geiwei>("Geiwei");
  RegisterComponent<WeatherControl>("WeatherControl");
}

}  // namespace fc
