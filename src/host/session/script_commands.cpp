// The built-in session script commands: waits, touches, the pointer, keys, clicks, calls, dumps
// and quit. Each parser checks its line completely, so a run never starts on a line it cannot do;
// what can only be known during the run (an object missing by then) is logged as a failed line.
#include <charconv>
#include <cmath>
#include <map>

#include "host/camera/camera_command.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"
#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "host/session/script.h"
#include "host/world/registry.h"
#include "host/world/world.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace fc::host {
namespace {

using Apply = std::function<void(ScriptRun&, const ScriptCommand&)>;

// Longest waits a line may ask for: about 46 hours at 60 frames a second, and a day.
constexpr std::uint64_t kMostWaitFrames = 10'000'000;
constexpr double kMostWaitSeconds = 86'400;
// Screen positions beyond this are no screen's, and would lose all precision as floats.
constexpr double kMostPosition = 1'000'000;

// Counts only the words after the command word, so `wait 5` has one. Parsers that index `words`
// call this first, because the indexing itself is unchecked.
void expectWords(const ScriptLine& line, std::size_t count, const char* usage) {
  if (line.words.size() != count) throw ScriptError(std::string("expected ") + usage);
}

// Reads the whole word or throws, with `what` naming the value in the message. from_chars ignores
// the locale and takes neither a leading blank nor a plus sign.
double number(const std::string& word, const char* what) {
  double value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Three ways to fail: nothing readable or out of range (an empty word, `1e999`), text left over
  // (`12px` stops at the p), and `inf` or `nan`, which from_chars accepts. The last test matters
  // to inRange, whose comparisons are both false for a NaN and would let it through.
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
    throw ScriptError(std::string(what) + " must be a number, not '" + word + "'");
  return value;
}

// For an unsigned type from_chars knows no minus sign, so `-1` is refused instead of wrapping
// round to a huge count. `1.5` is refused too, since reading stops at the dot, and so is a number
// beyond 64 bits.
std::uint64_t wholeNumber(const std::string& word, const char* what) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size())
    throw ScriptError(std::string(what) + " must be a whole number from 0, not '" + word + "'");
  return value;
}

// Both ends are allowed. `word` is passed along only so that the message quotes what was written,
// not the parsed value.
double inRange(double value, double least, double most, const char* what, const std::string& word) {
  if (value < least || value > most)
    throw ScriptError(std::string(what) + " must be from " + FormatNumber(least) + " to " + FormatNumber(most) +
                      ", not '" + word + "'");
  return value;
}

float coordinate(const std::string& word, const char* what) {
  // The range is checked on the double, before narrowing. Near the limit of 1,000,000 neighbouring
  // floats are 0.0625 apart, so fractions of a unit still survive the cast.
  return static_cast<float>(inRange(number(word, what), -kMostPosition, kMostPosition, what, word));
}

// Reads the words at `first` and `first + 1`; the caller must have checked the word count already.
Vec2 position(const ScriptLine& line, std::size_t first) {
  return {coordinate(line.words[first], "X"), coordinate(line.words[first + 1], "Y")};
}

// An object path: one word, or a quoted text for names with blanks. `rest` keeps what follows.
std::string takePath(std::string_view& rest) {
  std::string path;
  if (rest.starts_with('"')) {
    std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) throw ScriptError("the quoted object path has no closing quote");
    // For `"A B/C" x` the closing quote is at 6, so the path is the 5 characters from 1, `A B/C`,
    // and dropping 7 characters leaves ` x`. There is no escape, so a quoted path cannot itself
    // contain a double quote.
    path = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
  } else {
    std::size_t end = rest.find_first_of(" \t");
    path = rest.substr(0, end);
    // find_first_of gives npos when the path is the last thing on the line. remove_prefix must not
    // be given more than the view's size, so that case drops exactly what is left.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  // Reached by `""` as well as by a line with no path.
  if (path.empty()) throw ScriptError("expected an object path");
  return path;
}

// Wraps an input event as a command. The event changes the input state at once, when the command
// is carried out; expectFrame then records that a frame is still needed for the host to act on it.
Apply feed(std::function<void(InputState&)> event) {
  return [event = std::move(event)](ScriptRun& run, const ScriptCommand&) {
    event(run.host().service<host::InputState>());
    run.expectFrame();
  };
}

// Work for the next frame's taps slot; the run must outlive the frames it queues work for.
Apply atTaps(std::function<void(ScriptRun&, const std::string& where)> action) {
  return [action = std::move(action)](ScriptRun& run, const ScriptCommand& command) {
    // The work runs after this command has returned, so it holds its own copies of the action and
    // of the line's place. Only the run is held by reference.
    run.host().queueAction([&run, action, where = command.where] { action(run, where); });
    run.expectFrame();
  };
}

Apply parseWait(const ScriptLine& line) {
  expectWords(line, 1, "wait N (frames) or wait Ns (seconds)");
  const std::string& word = line.words[0];
  if (word.ends_with('s')) {
    // `1.5s` gives the digits `1.5`. A lone `s` gives an empty text, which number() refuses.
    // Without the suffix, `1.5` goes to wholeNumber and is refused as a frame count.
    const std::string digits = word.substr(0, word.size() - 1);
    double seconds = inRange(number(digits, "the seconds"), 0, kMostWaitSeconds, "the seconds", digits);
    return [seconds](ScriptRun& run, const ScriptCommand&) { run.stepSeconds(seconds); };
  }
  std::uint64_t frames = wholeNumber(word, "the frame count");
  if (frames > kMostWaitFrames)
    throw ScriptError("the frame count must be from 0 to " + std::to_string(kMostWaitFrames) + ", not '" + word + "'");
  return [frames](ScriptRun& run, const ScriptCommand&) { run.stepFrames(frames); };
}

Apply parseTouch(const ScriptLine& line) {
  static const std::map<std::string, TouchPhase, std::less<>> phases{{"begin", TouchPhase::Began},
                                                                     {"move", TouchPhase::Moved},
                                                                     {"stay", TouchPhase::Stationary},
                                                                     {"end", TouchPhase::Ended},
                                                                     {"cancel", TouchPhase::Canceled}};
  expectWords(line, 4, "touch ID begin|move|stay|end|cancel X Y");
  std::uint64_t id = wholeNumber(line.words[0], "the touch ID");
  // Checked while still 64 bits wide, so the later cast to int cannot change the ID.
  if (id > 1000) throw ScriptError("the touch ID must be at most 1000");
  auto phase = phases.find(line.words[1]);
  if (phase == phases.end())
    throw ScriptError("unknown phase '" + line.words[1] + "' (begin, move, stay, end, cancel)");
  Vec2 at = position(line, 2);
  return feed([id = static_cast<int>(id), phase = phase->second, at](InputState& in) { in.touch(id, phase, at); });
}

Apply parsePress(const ScriptLine& line) {
  expectWords(line, 2, "press X Y");
  Vec2 at = position(line, 0);
  return feed([at](InputState& in) { in.pointerDown(at); });
}

Apply parseDrag(const ScriptLine& line) {
  expectWords(line, 2, "drag X Y");
  Vec2 at = position(line, 0);
  return feed([at](InputState& in) { in.pointerMove(at); });
}

Apply parseRelease(const ScriptLine& line) {
  expectWords(line, 0, "release with nothing after it");
  return feed([](InputState& in) { in.pointerUp(); });
}

Apply parseKey(const ScriptLine& line) {
  // `back` and `escape` are two names for one key, so `key down back` may be ended by `key up
  // escape`.
  static const std::map<std::string, Key, std::less<>> keys{
      {"back", Key::Escape}, {"escape", Key::Escape}, {"space", Key::Space}, {"enter", Key::Enter}};
  expectWords(line, 2, "key down|up back|escape|space|enter");
  const std::string& direction = line.words[0];
  if (direction != "down" && direction != "up") throw ScriptError("expected down or up, not '" + direction + "'");
  auto key = keys.find(line.words[1]);
  if (key == keys.end()) throw ScriptError("unknown key '" + line.words[1] + "' (back, escape, space, enter)");
  bool down = direction == "down";
  return feed([down, k = key->second](InputState& in) { down ? in.keyDown(k) : in.keyUp(k); });
}

Apply parseClick(const ScriptLine& line) {
  // Works on the text as written, not on `words`, because a quoted path may contain blanks that
  // would split it.
  std::string_view rest = line.rest;
  std::string path = takePath(rest);
  if (!rest.empty()) throw ScriptError("expected click OBJECT/PATH with nothing after it");
  // The object is looked up when the work runs, not when the line is read, so it may be one that
  // earlier frames or earlier queued work created. The tests go from missing object to missing
  // button to hidden, and the first that applies names the failure.
  return atTaps([path](ScriptRun& run, const std::string& where) {
    GameObject object = FindByPath(run.host().world().allRoots(), path);
    auto* button = object ? object.getComponent<Button>() : nullptr;
    if (!object)
      run.fail(where, "click: no object at " + path);
    else if (!button)
      run.fail(where, "click: " + path + " has no Button");
    else if (!object.activeInHierarchy())
      run.fail(where, "click: " + path + " is hidden");
    else
      button->Click();
  });
}

// Asks a fresh component of the type for its schema; components do nothing until attached.
Component* componentOfType(GameObject object, const std::string& type) {
  // The first component with that type name wins; a second one of the same type on the object
  // cannot be reached by a call line.
  for (Component* c : object.components())
    if (c->typeName() == type) return c;
  return nullptr;
}

Apply parseCall(const ScriptLine& line) {
  static constexpr const char* kUsage = "expected call OBJECT/PATH Component.Operation [ARGUMENT]";
  std::string_view rest = line.rest;
  if (rest.empty()) throw ScriptError(kUsage);
  std::string path = takePath(rest);
  std::size_t end = rest.find_first_of(" \t");
  std::string target(rest.substr(0, end));
  // The argument is everything after the blanks that follow the target, inner blanks included:
  // `Card Label.Show Hello there` has the target `Label.Show` and the argument `Hello there`.
  std::string argument(end == std::string_view::npos ? "" : rest.substr(rest.find_first_not_of(" \t", end)));
  std::size_t dot = target.find('.');
  // Splits at the first dot and wants text on both sides, so `Label`, `.Show` and `Label.` are
  // refused. A missing target is an empty text without a dot and ends here too.
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) throw ScriptError(kUsage);
  std::string type = target.substr(0, dot), operation = target.substr(dot + 1);
  // Type and operation are known without any scene, so a misspelt one stops the script at parsing.
  // Whether the object exists and has the component waits for the run.
  if (!IsRegisteredType(type)) throw ScriptError("unknown component type '" + type + "'");
  if (!HasOperation(type, operation)) throw ScriptError(type + " has no operation '" + operation + "'");
  SceneValue value = argument.empty() ? SceneValue{} : SceneValue{argument};
  return atTaps([path, type, operation, value](ScriptRun& run, const std::string& where) {
    GameObject object = FindByPath(run.host().world().allRoots(), path);
    Component* component = object ? componentOfType(object, type) : nullptr;
    std::string error;
    if (!object)
      error = "no object at " + path;
    else if (!component)
      error = path + " has no " + type;
    else if (InvokeOperation(*component, operation, value, PathContext(run.host(), run.host().world().allRoots()),
                             error))
      return;
    // Reached only on failure, since a successful operation has returned above. Unlike click, this
    // does not test whether the object is hidden.
    run.fail(where, "call " + type + "." + operation + ": " + error);
  });
}

Apply parseDump(const ScriptLine& line) {
  // The whole rest of the line is the file name, so blanks need no quotes, and quotes would become
  // part of the name. An empty rest selects the dump output.
  std::filesystem::path file = line.rest;
  return [file](ScriptRun& run, const ScriptCommand& command) {
    // A dump that throws, for instance on a file error, becomes a failed line here, so the
    // commands after it still run.
    try {
      run.dump(file);
    } catch (const std::exception& e) {
      run.fail(command.where, e.what());
    }
  };
}

Apply parseQuit(const ScriptLine& line) {
  expectWords(line, 0, "quit with nothing after it");
  return [](ScriptRun& run, const ScriptCommand&) { run.quit(); };
}

}  // namespace

std::vector<std::pair<std::string, ScriptParser>> BuiltinScriptCommands() {
  // Pairs of command word and parser. A new built-in command needs an entry here to be offered by
  // this list.
  return {{"wait", parseWait},          {"touch", parseTouch},     {"press", parsePress},
          {"drag", parseDrag},          {"release", parseRelease}, {"key", parseKey},
          {"click", parseClick},        {"call", parseCall},       {"dump", parseDump},
          {"frame", ParseFrameCommand}, {"quit", parseQuit},
          {"camera", ParseCameraCommand}};
}

}  // namespace fc::host
