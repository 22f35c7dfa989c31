// The session script's tracking lines: `found NAME` and `lost NAME` queue an event for the card
// target whose object is named NAME (a word, or a quoted text for names with blanks). Every such
// line before one `wait` is raised in that frame's tracking step, in script order. Whether the
// events alternate can only be known while running (a scene switch brings new targets), so a
// second found for a tracked card is reported then, as a failed line.
// Depends on: the script runner's table of commands and the host's Tracker.
#include "host/loop/host.h"
#include "host/session/script.h"
#include "host/tracking/tracker.h"

namespace fc::host {
namespace {

std::string targetName(const ScriptLine& line, const char* command) {
  const std::string usage = std::string("expected ") + command + " NAME (the card target's object name)";
  const std::string& rest = line.rest;
  if (rest.starts_with('"')) {
    if (rest.size() < 3 || !rest.ends_with('"') || rest.find('"', 1) != rest.size() - 1) throw ScriptError(usage);
    return rest.substr(1, rest.size() - 2);
  }
  if (line.words.size() != 1) throw ScriptError(usage);
  return line.words[0];
}

ScriptParser tracking(TrackingEvent event, const char* command) {
  return [event, command](const ScriptLine& line) {
    std::string name = targetName(line, command);
    // The run outlives the frames it queues events for.
    return [event, name](ScriptRun& run, const ScriptCommand& written) {
      run.host().service<Tracker>().queue(
          event, name, written.where,
          [&run](const std::string& where, const std::string& what) { run.fail(where, what); });
      run.expectFrame();
    };
  };
}

}  // namespace

bool AddTrackingCommands() {
  AddScriptCommand("found", tracking(TrackingEvent::Found, "found"));
  AddScriptCommand("lost", tracking(TrackingEvent::Lost, "lost"));
  return true;
}

}  // namespace fc::host
