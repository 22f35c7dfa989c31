// The scene-file names of the components in cards/.
#include "system/components.h"

#include "cards/game_control.h"
#include "cards/image_target_controller.h"
#include "cards/move.h"

namespace fc {

void RegisterCardsComponents() {
  RegisterComponent<GameControl>("GameControl");
  RegisterComponent<ImageTargetController>("ImageTargetController");
  RegisterComponent<Move>("Move");
}

}  // namespace fc
