// The worklet sound: stands in for the phone's speaker in a browser. The sound ring
// (sound_ring.h), in the program's shared memory, is offered to the page, whose audio worklet
// (sound_worklet.js) empties it on the browser's audio thread, 128 frames at a time, reading and
// moving on the ring's counters with atomics.
// Limits: 48 kHz stereo; the page's audio context runs at 48 kHz. Depends on emscripten.
#include "host/web/worklet_sound.h"

#include <emscripten.h>

namespace fc::host {
namespace {

EM_JS(void, offer_ring, (const void* counters, const float* ring, int frames), {
  const page = globalThis.flashcardsPage;
  if (page && page.offerSound) page.offerSound({buffer : wasmMemory.buffer, counters : counters, ring : ring, frames : frames});
});

EM_JS(void, withdraw_ring, (), {
  const page = globalThis.flashcardsPage;
  if (page && page.withdrawSound) page.withdrawSound();
});

}  // namespace

WorkletSound::WorkletSound(int fps) : SoundRing(fps) { offer_ring(&counters(), samples(), int(frames())); }

WorkletSound::~WorkletSound() { withdraw_ring(); }

}  // namespace fc::host
