// The app's component lists, gathered (see components.h).
#include "system/components.h"

namespace fc {

void RegisterSystemComponents() {
  RegisterTouchComponents();
  RegisterNavigationComponents();
  RegisterAudioComponents();
  RegisterCardsComponents();
  RegisterScreensComponents();
  RegisterPropsComponents();
  RegisterLanguageComponents();
}

}  // namespace fc
