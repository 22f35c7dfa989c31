// The live session (see play.h): the run of run.cpp with the window as input source and frame
// sink and the sound device as audio sink, then frames until the person is done.
#include "play.h"

#include <memory>
#include <ostream>

#include "host/audio/audio_system.h"
#include "host/desktop/sound_device.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"

namespace fc::app {

RunResult RunPlay(RunOptions options, const host::WindowOptions& window, const std::function<void(host::Host&)>& setUp,
                  std::ostream& report) {
  options.host.realtime = true;
  host::WallClockPacer pacer;  // a browser's or a phone's frame callback would pace instead
  options.pacer = &pacer;
  std::shared_ptr<host::LiveWindow> shown;
  std::shared_ptr<host::SoundDevice> sound;
  bool quitLine = false;
  RunObserver observer;
  observer.started = [&](host::Host& host) {
    if (setUp) setUp(host);
    shown = std::make_shared<host::LiveWindow>(host, window);
    host.service<host::InputState>().addSource(shown);
    host.service<host::FrameOutput>().addSink(shown);
    sound = host::SoundDevice::open(host.log(), host.config().fps);
    if (sound) host.service<host::AudioSystem>().addSink(sound);
  };
  observer.beforeCommand = [&](host::Host&, const host::ScriptCommand& command) { quitLine = command.text == "quit"; };
  observer.afterScript = [&](host::Host& host) {
    while (!quitLine && !host.quitRequested()) pacer.step(host);
  };
  RunResult result = RunSession(options, observer);
  if (sound)
    report << "flashcards: sound: " << sound->underruns() << " underrun(s), " << sound->overruns()
           << " frame(s) lost to a full buffer\n";
  return result;
}

}  // namespace fc::app
