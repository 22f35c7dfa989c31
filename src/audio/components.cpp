// The scene-file names of the components in audio/, and the resets of their process-wide state.
#include "system/components.h"

#include "audio/music_manger.h"
#include "platform/static_state.h"

namespace fc {

void RegisterAudioComponents() {
  RegisterComponent<MusicManger>("MusicManger");
  RegisterStaticReset(&MusicManger::ResetProcessState);
}

}  // namespace fc
