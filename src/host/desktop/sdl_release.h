#pragma once
// The window and the sound device each start the part of SDL they use; whichever ends last ends
// SDL too, so that nothing it holds (its hints, its D-Bus connection) outlives them.
#include <SDL2/SDL.h>

namespace fc::host {

inline void ReleaseSdl(Uint32 subsystem) {
  SDL_QuitSubSystem(subsystem);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace fc::host
