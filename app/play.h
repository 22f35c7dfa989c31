#pragma once
// `flashcards play`: a session of the app in a desktop window, paced by the wall clock, with the
// mouse, touch screen, keys and speakers of this computer (see play.cpp).
#include <functional>
#include <iosfwd>

#include "host/desktop/window.h"
#include "run.h"

namespace fc::app {

// Runs `options` live: the window shows every frame, its events are the input, the mix goes to
// the default sound device as well as to --audio-out. The script, if any, runs on the same
// timeline; after it the session goes on until the window closes, the app quits or a `quit`
// line. `setUp` sees the host once it is made. The sound's underruns are reported on `report`.
RunResult RunPlay(RunOptions options, const host::WindowOptions& window, const std::function<void(host::Host&)>& setUp,
                  std::ostream& report);

}  // namespace fc::app
