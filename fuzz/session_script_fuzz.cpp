// Session scripts, whatever they hold: read whole as `flashcards run` reads them, then carried
// out on a small scene of a button that hides a label, and a card target. Waits take one frame
// each; dumps and frame captures are left out, since their file names would come from the input.
// What must hold: a bad script is refused with an error naming the script and its line, and a
// good one keeps its commands in line order, each the text of its line.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_host.h"
#include "host/session/script.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "ActiveOrUnactive", "PicturePlane": "Canvas/Label"}], "children": [
    {"name": "Label", "components": [{"type": "TextLabel", "text": "ready"}]},
    {"name": "Go", "components": [{"type": "Button", "rect": [0, 0, 200, 100],
      "onClick": [{"object": "Canvas", "component": "ActiveOrUnactive", "operation": "ClosePicture"}]}]}]},
  {"name": "catTarget", "components": [{"type": "CardTarget", "imageName": "cat"}]}
]})";

const std::string kSource = "fuzz.script";

std::string FirstWord(const std::string& text) { return text.substr(0, text.find_first_of(" \t")); }

void CheckCommands(const fc::host::Script& script, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int number = 0, last = 0;
  for (const auto& command : script.commands) {
    if (command.where.rfind(kSource + ":", 0) != 0) fc::fuzz::Fail("a command placed at " + command.where);
    const int at = std::stoi(command.where.substr(kSource.size() + 1));
    if (at <= last) fc::fuzz::Fail("commands out of line order at " + command.where);
    while (number < at && std::getline(in, line)) ++number;
    if (number != at || line.find(command.text) == std::string::npos || command.text.empty() || command.text[0] == '#')
      fc::fuzz::Fail("the command at " + command.where + " is not its line's text: " + command.text);
    last = at;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fc::fuzz::FuzzHost rig("session_script_fuzz", {{"Session", kScene}});
  const std::string text(reinterpret_cast<const char*>(data), size);
  fc::host::Script script;
  try {
    script = fc::host::ParseScript(text, kSource);
  } catch (const fc::host::ScriptError& e) {
    if (std::string(e.what()).rfind(kSource + ":", 0) != 0)
      fc::fuzz::Fail("an error without its line: " + std::string(e.what()));
    return 0;
  }
  CheckCommands(script, text);

  rig.run([&](fc::host::Host& host) {
    fc::host::ScriptRun run(host, {});
    for (const auto& command : script.commands) {
      if (run.finished()) break;
      const std::string word = FirstWord(command.text);
      if (word == "wait")
        run.stepFrames(1);
      else if (word != "dump" && word != "frame")
        command.apply(run, command);
    }
    run.finish();
  });
  return 0;
}
