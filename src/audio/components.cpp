// The scene-file names of the components in audio/.
#include "system/components.h"

#include "audio/music_manger.h"

namespace fc {

void RegisterAudioComponents() {
  RegisterComponent<MusicManger>("MusicManger");
}

}  // namespace fc
