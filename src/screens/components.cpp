// The scene-file names of the components in screens/, and the resets of their process-wide state.
#include "system/components.h"

#include "platform/static_state.h"
#include "screens/active_or_unactive.h"
#include "screens/card_hint.h"
#include "screens/game_camera.h"
#include "screens/instruce_contronal.h"
#include "screens/remove_image.h"
#include "screens/take_photo.h"
#include "screens/ui_move.h"

namespace fc {

void RegisterScreensComponents() {
  RegisterComponent<ActiveOrUnactive>("ActiveOrUnactive");
  RegisterComponent<CardHint>("CardHint");
  RegisterComponent<GameCamera>("GameCamera");
  RegisterComponent<InstruceContronal>("InstruceContronal");
  RegisterComponent<RemoveImage>("RemoveImage");
  RegisterComponent<TakePhoto>("TakePhoto");
  RegisterComponent<UiMove>("UiMove");
  RegisterStaticReset(&TakePhoto::ResetProcessState);
}

}  // namespace fc
