// The scene-file names of the components in cards/, and the resets of their process-wide state.
#include "system/components.h"

#include "cards/card_word.h"
#include "cards/follow_card.h"
#include "cards/game_control.h"
#include "cards/image_target_controller.h"
#include "cards/move.h"
#include "platform/static_state.h"

namespace fc {

void RegisterCardsComponents() {
  RegisterComponent<CardWord>("CardWord");
  RegisterComponent<FollowCard>("FollowCard");
  RegisterComponent<GameControl>("GameControl");
  RegisterComponent<ImageTargetController>("ImageTargetController");
  RegisterComponent<Move>("Move");
  RegisterStaticReset(&Move::ResetProcessState);
}

}  // namespace fc
