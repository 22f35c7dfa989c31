// Session scripts: which lines read and which are refused (with file and line), and what a run
// of them does to the host frame by frame.
#include <gtest/gtest.h>

#include <sstream>

#include "host/input/input_state.h"
#include "host/session/script.h"
#include "platform/input.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Probes are created by the scene loader, so they reach the running test's list through this
// pointer. ScriptRunTest sets it in its constructor and clears it in its destructor. The
// operations use it unchecked, so a probe may be called or stepped only while such a fixture
// lives; ScriptParse registers the type but runs no frames.
std::vector<std::string>* g_notes = nullptr;

// Notes what its operations are called with, and the touches each frame sees.
class ScriptProbe : public Component {
 public:
  // The frame stamp shows when a call really ran: "first@3" means frame 3. The three setters below
  // leave it out, as their tests look only at the converted argument.
  void Note(std::string text) { g_notes->push_back(text + "@" + std::to_string(FrameCount())); }
  void SetCount(int n) { g_notes->push_back("count " + std::to_string(n)); }
  void SetFlag(bool b) { g_notes->push_back(b ? "flag on" : "flag off"); }
  void SetTarget(GameObject o) { g_notes->push_back("target " + o.name()); }
  // Each touch becomes id/phase/x,y/d and its horizontal move, so "1/1/135,140/d5" is touch 1 in
  // phase 1, five to the right of where it was. The phase is the enum's number, so reordering the
  // enum changes the expected texts.
  void OnFrame() override {
    std::string seen = "frame " + std::to_string(FrameCount()) + ":";
    for (std::size_t i = 0; i < TouchCount(); ++i) {
      Touch t = GetTouch(i);
      seen += " " + std::to_string(t.fingerId) + "/" + std::to_string(static_cast<int>(t.phase)) + "/" +
              FormatNumber(t.position.x) + "," + FormatNumber(t.position.y) + "/d" + FormatNumber(t.deltaPosition.x);
    }
    // Frames without touches leave no note, which lets the click and call tests compare the whole
    // list.
    if (TouchCount() > 0) g_notes->push_back(seen);
  }
  // The strings given here are the names that scripts and the scene's onClick bindings use. A call
  // to a name left out is already refused when the script is parsed.
  void Describe(Schema& s) override {
    s.operation("Note", &ScriptProbe::Note);
    s.operation("SetCount", &ScriptProbe::SetCount);
    s.operation("SetFlag", &ScriptProbe::SetFlag);
    s.operation("SetTarget", &ScriptProbe::SetTarget);
  }
};

// Scripts name component types, which parsing checks against the registry.
class ScriptParse : public ::testing::Test {
 protected:
  ScriptParse() { RegisterComponent<ScriptProbe>("ScriptProbe"); }
};

TEST_F(ScriptParse, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
  // The text opens with a UTF-8 byte order mark and a CRLF line end, and has indented and trailing
  // blanks, all of which must be dropped before a line is read.
  const char* text =
      "\xEF\xBB\xBF# a session\r\n"
      "wait 3\n\n"
      "   wait 1.5s   \n"
      "touch 0 begin 10 20\ntouch 1 move 1.5 -2\ntouch 2 stay 0 0\ntouch 3 end 5 5\ntouch 4 cancel 5 5\n"
      "press 540 960\ndrag 600 900\nrelease\n"
      "key down back\nkey up escape\nkey down space\nkey up enter\n"
      "click Canvas/Start\nclick \"Canvas/Big Button\"\n"
      "call Probe ScriptProbe.Note hello  there\ncall Probe ScriptProbe.Note\n"
      "dump\ndump out file.json\nquit\n";
  host::Script script = host::ParseScript(text, "s.txt");
  ASSERT_EQ(script.commands.size(), 21u);
  EXPECT_EQ(script.commands[0].where, "s.txt:2");
  EXPECT_EQ(script.commands[1].where, "s.txt:4");
  EXPECT_EQ(script.commands[1].text, "wait 1.5s");
  EXPECT_EQ(script.commands.back().where, "s.txt:23");
}

TEST_F(ScriptParse, RefusesBadLinesNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Numbers are refused in two ways: text of the wrong form ("2.5" frames, "nan" seconds) and
  // well-formed values out of range. 18446744073709551615 is the largest 64-bit unsigned value, so
  // it must get the range message and not wrap round or fail as a non-number. Most texts have no
  // final newline, which must not matter.
  const Case cases[] = {
      {"wait 1\n# fine\n\njump 3\n", "t.txt:4: unknown command 'jump'"},
      {"wait", "t.txt:1: wait: expected wait N (frames) or wait Ns (seconds)"},
      {"wait 2.5", "t.txt:1: wait: the frame count must be a whole number from 0, not '2.5'"},
      {"wait -3", "t.txt:1: wait: the frame count must be a whole number from 0, not '-3'"},
      {"wait -1s", "t.txt:1: wait: the seconds must be from 0 to 86400, not '-1'"},
      {"wait 1e300s", "t.txt:1: wait: the seconds must be from 0 to 86400, not '1e300'"},
      {"wait 1e17s", "t.txt:1: wait: the seconds must be from 0 to 86400, not '1e17'"},
      {"wait nans", "t.txt:1: wait: the seconds must be a number, not 'nan'"},
      {"wait 18446744073709551615",
       "t.txt:1: wait: the frame count must be from 0 to 10000000, not '18446744073709551615'"},
      {"wait 10000001", "t.txt:1: wait: the frame count must be from 0 to 10000000, not '10000001'"},
      {"press 1 1e300", "t.txt:1: press: Y must be from -1000000 to 1000000, not '1e300'"},
      {"touch 0 begin -2e6 1", "t.txt:1: touch: X must be from -1000000 to 1000000, not '-2e6'"},
      {"wait xs", "t.txt:1: wait: the seconds must be a number, not 'x'"},
      {"touch 1 push 3 4", "t.txt:1: touch: unknown phase 'push' (begin, move, stay, end, cancel)"},
      {"touch 1 begin 3", "t.txt:1: touch: expected touch ID begin|move|stay|end|cancel X Y"},
      {"touch -1 begin 3 4", "t.txt:1: touch: the touch ID must be a whole number from 0, not '-1'"},
      {"press 1 y", "t.txt:1: press: Y must be a number, not 'y'"},
      {"drag 1", "t.txt:1: drag: expected drag X Y"},
      {"release now", "t.txt:1: release: expected release with nothing after it"},
      {"key down home", "t.txt:1: key: unknown key 'home' (back, escape, space, enter)"},
      {"key sideways back", "t.txt:1: key: expected down or up, not 'sideways'"},
      {"click", "t.txt:1: click: expected an object path"},
      {"click A B", "t.txt:1: click: expected click OBJECT/PATH with nothing after it"},
      {"click \"A B", "t.txt:1: click: the quoted object path has no closing quote"},
      {"call Probe ScriptProbe", "t.txt:1: call: expected call OBJECT/PATH Component.Operation [ARGUMENT]"},
      {"call Probe", "t.txt:1: call: expected call OBJECT/PATH Component.Operation [ARGUMENT]"},
      {"call Probe Nothing.Note", "t.txt:1: call: unknown component type 'Nothing'"},
      {"call Probe ScriptProbe.Shout", "t.txt:1: call: ScriptProbe has no operation 'Shout'"},
      {"quit now", "t.txt:1: quit: expected quit with nothing after it"},
  };
  for (const auto& c : cases) {
    try {
      host::ParseScript(c.text, "t.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const host::ScriptError& e) {
      // The whole message is compared, so a change of wording in the parser has to be made in the
      // table too.
      EXPECT_EQ(std::string(e.what()), c.error) << c.text;
    }
  }
}

TEST_F(ScriptParse, AMissingFileIsNamed) {
  EXPECT_THROW(
      {
        try {
          host::LoadScript("/nonexistent/session.txt");
        } catch (const host::ScriptError& e) {
          EXPECT_STREQ(e.what(), "cannot read the script /nonexistent/session.txt");
          // Thrown on so that EXPECT_THROW still sees it; the inner catch is there only to check
          // the text.
          throw;
        }
      },
      host::ScriptError);
}

class ScriptRunTest : public ::testing::Test {
 protected:
  ScriptRunTest() {
    RegisterComponent<ScriptProbe>("ScriptProbe");
    g_notes = &notes;
    // Go covers 0 to 100 both ways, so a press at 50 50 hits it and notes "button" through its
    // binding. Hidden has the same rectangle but is inactive, for the click that must be refused.
    t.writeScene("S", R"({"objects":[
      {"name":"Probe","components":[{"type":"ScriptProbe"},{"type":"Move"}]},
      {"name":"Canvas","children":[
        {"name":"Go","components":[{"type":"Button","rect":[0,0,100,100],
          "onClick":[{"object":"Probe","component":"ScriptProbe","operation":"Note","argument":"button"}]}]},
        {"name":"Hidden","active":false,"components":[{"type":"Button","rect":[0,0,100,100]}]}]}]})");
  }
  ~ScriptRunTest() override { g_notes = nullptr; }

  // Runs `text` on the scene; returns the number of lines that failed.
  int run(const std::string& text) {
    t.loadScene("S");
    // Named dumps go to the folder, bare ones to the stream. Only lines that fail while running
    // are counted in failures(); a line that cannot be parsed throws before the run starts.
    host::ScriptRun r(t.host(), {t.deviceDir(), &dumps});
    host::RunScript(r, host::ParseScript(text, "s.txt"));
    return r.failures();
  }
  // The host is declared last and so destroyed first, while the list and the dump stream it was
  // given still exist.
  std::vector<std::string> notes;
  std::ostringstream dumps;
  testing::TestHost t;
};

TEST_F(ScriptRunTest, TouchesBeforeOneWaitLandInOneFrame) {
  EXPECT_EQ(run("touch 0 begin 110 120\ntouch 1 begin 130 140\nwait 1\ntouch 1 move 135 140\nwait 1\n"
                "touch 0 end 110 120\ntouch 1 end 135 140\nwait 2\n"),
            0);
  // Touch 0 has no command before the second wait, yet it is reported again as staying (phase 2),
  // while touch 1 moves from 130 to 135. The last wait runs a fourth frame, which has no touches
  // left and so no note.
  EXPECT_EQ(notes, (std::vector<std::string>{"frame 1: 0/0/110,120/d0 1/0/130,140/d0",
                                             "frame 2: 0/2/110,120/d0 1/1/135,140/d5",
                                             "frame 3: 0/3/110,120/d0 1/3/135,140/d0"}));
}

TEST_F(ScriptRunTest, ClicksAndCallsRunAtTheNextFrameInScriptOrder) {
  EXPECT_EQ(
      run("wait 2\ncall Probe ScriptProbe.Note first\nclick Canvas/Go\ncall Probe ScriptProbe.Note third\nwait 1\n"),
      0);
  // Two frames have passed when the lines are read, so all three run in frame 3. The click's note
  // falls between the calls', which shows that clicks and calls keep one common order.
  EXPECT_EQ(notes, (std::vector<std::string>{"first@3", "button@3", "third@3"}));
}

TEST_F(ScriptRunTest, CallArgumentsBecomeWhatTheOperationTakes) {
  EXPECT_EQ(run("call Probe ScriptProbe.SetCount 42\ncall Probe ScriptProbe.SetFlag true\n"
                "call Probe ScriptProbe.SetTarget Canvas/Go\ncall Probe ScriptProbe.Note two words\nwait 1\n"),
            0);
  // The operation's parameter type decides how the text is read: a number, a flag, an object found
  // by its path, or the rest of the line with its spaces.
  EXPECT_EQ(notes, (std::vector<std::string>{"count 42", "flag on", "target Go", "two words@1"}));
}

TEST_F(ScriptRunTest, LinesThatCannotBeCarriedOutAreLoggedWithTheirLineAndTheRunGoesOn) {
  EXPECT_EQ(run("call Probe ScriptProbe.SetCount many\nclick Canvas/Nowhere\nclick Probe\nclick Canvas/Hidden\n"
                "call Canvas ScriptProbe.Note x\ncall Probe ScriptProbe.Note after\nwait 1\n"),
            5);
  // These lines all parse, since the component type and operation exist; whether the argument
  // converts, the object is there and shown, or it carries the component is found out only in the
  // run. The sixth line still runs.
  EXPECT_EQ(t.logTexts(),
            (std::vector<std::string>{"s.txt:1: call ScriptProbe.SetCount: expected a number",
                                      "s.txt:2: click: no object at Canvas/Nowhere",
                                      "s.txt:3: click: Probe has no Button", "s.txt:4: click: Canvas/Hidden is hidden",
                                      "s.txt:5: call ScriptProbe.Note: Canvas has no ScriptProbe"}));
  EXPECT_EQ(notes, (std::vector<std::string>{"after@1"}));
}

TEST_F(ScriptRunTest, WaitsCountFramesOrWholeFramesCoveringTheSeconds) {
  struct Case {
    const char* script;
    std::uint64_t frames;
  };
  // At 60 frames a second 0.5 s is 30 frames, and 0.01 s, 0.6 of a frame, is rounded up to 1. The
  // last case adds 2, 6 and 3. Each case takes a new host so that its frame count starts from 0.
  for (const Case& c : {Case{"wait 7", 7}, Case{"wait 0", 0}, Case{"wait 0.5s", 30}, Case{"wait 1.5s", 90},
                        Case{"wait 0.01s", 1}, Case{"wait 2\nwait 0.1s\nwait 3", 11}}) {
    testing::TestHost h;
    h.writeScene("S", R"({"objects":[]})");
    h.loadScene("S");
    host::ScriptRun r(h.host(), {});
    host::RunScript(r, host::ParseScript(c.script, "w.txt"));
    EXPECT_EQ(h.host().frame(), c.frames) << c.script;
  }
}

TEST_F(ScriptRunTest, PointerPressDragAndRelease) {
  t.loadScene("S");
  // One run carries all three scripts, and the pointer stays down between them: the press counts
  // as new only in its own frame, but is held until the release.
  host::ScriptRun r(t.host(), {});
  host::RunScript(r, host::ParseScript("press 500 600\nwait 1", "p.txt"));
  EXPECT_TRUE(PointerPressed());
  EXPECT_TRUE(PointerHeld());
  host::RunScript(r, host::ParseScript("drag 510 620\nwait 1", "p.txt"));
  EXPECT_FALSE(PointerPressed());
  EXPECT_EQ(PointerPosition(), Vec2(510, 620));
  host::RunScript(r, host::ParseScript("release\nwait 1", "p.txt"));
  EXPECT_FALSE(PointerHeld());
}

TEST_F(ScriptRunTest, APressOnAButtonFiresItAndCommandsLeftAtTheEndStillGetTheirFrame) {
  EXPECT_EQ(run("press 50 50\nwait 1\nrelease\ncall Probe ScriptProbe.Note last"), 0);
  // The release and the call have no wait after them, so the run adds frame 2 to deliver them. No
  // touch notes appear either: a press moves the pointer and is not counted as a touch.
  EXPECT_EQ(notes, (std::vector<std::string>{"button@1", "last@2"}));
  EXPECT_EQ(t.host().frame(), 2u);
}

TEST_F(ScriptRunTest, ARealPressFiresBeforeTheScriptsClicksAndCallsOfTheSameFrame) {
  EXPECT_EQ(run("call Probe ScriptProbe.Note call\npress 50 50\nclick Canvas/Go\nwait 1\n"), 0);
  // The press comes second in the script but its button fires first; the call and the click then
  // follow in script order.
  EXPECT_EQ(notes, (std::vector<std::string>{"button@1", "call@1", "button@1"}));
}

TEST_F(ScriptRunTest, QuitEndsTheRun) {
  EXPECT_EQ(run("wait 2\nquit\nwait 10"), 0);
  EXPECT_EQ(t.host().frame(), 2u);
}

TEST(ScriptRun, TheAppQuittingEndsTheRun) {
  testing::TestHost h;
  h.writeScene("S", R"({"objects":[{"name":"m","components":[{"type":"Move"}]}]})");
  h.loadScene("S");
  host::ScriptRun r(h.host(), {});
  host::RunScript(r, host::ParseScript("key down back\nwait 5\nkey up back\nwait 100", "k.txt"));
  EXPECT_TRUE(h.host().quitRequested());
  // Five frames pass with the key down and the app goes on; the sixth is the first with the key
  // up, and there the quit is requested. The wait of 100 is cut short after that one frame.
  EXPECT_EQ(h.host().frame(), 6u);
}

TEST_F(ScriptRunTest, BareDumpsGoToTheDumpOutputAndNamedOnesToTheOutputFolder) {
  EXPECT_EQ(run("wait 1\ndump\nwait 1\ndump\ndump named dump.json\n"), 0);
  std::istringstream lines(dumps.str());
  std::string first, second, rest;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_TRUE(first.starts_with("{\"frame\":1,")) << first;
  EXPECT_TRUE(second.starts_with("{\"frame\":2,")) << second;
  // Bare dumps take one line each, so a third line would mean the named dump had gone to the
  // stream as well. The named one is indented over several lines, and its file name keeps the
  // space.
  EXPECT_FALSE(std::getline(lines, rest));
  std::string named = host::ReadTextFile(t.deviceDir() / "named dump.json");
  EXPECT_TRUE(named.starts_with("{\n  \"frame\": 2,")) << named;
}

}  // namespace
}  // namespace fc
