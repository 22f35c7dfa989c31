// The simulated tracker: found and lost raised in the tracking step, the show-while-tracked
// setting around the handlers, and the script's found and lost lines with their failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/script.h"
#include "host/tracking/tracker.h"
#include "platform/tracking.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Counts a shown object's every-frame moments, so a test sees where in the frame handlers ran.
int g_framesSeen = 0;
// One object in the scene carries this, so the count grows by one each frame. A handler that reads
// the same count as before the step ran ahead of that frame's OnFrame.
class FrameCounter : public Component {
 public:
  void OnFrame() override { ++g_framesSeen; }
};

// Every test starts after one finished frame with the counter at zero, so an event raised by the
// next step is noted as "frame 2 after 0".
class TrackingTest : public ::testing::Test {
 protected:
  TrackingTest() {
    // The scene below names this type as text, so it has to be registered before the scene loads.
    RegisterComponent<FrameCounter>("FrameCounter");
    t.writeScene("Cards", R"({"objects":[
      {"name":"a","components":[{"type":"CardTarget","imageName":"apple"}]},
      {"name":"b","components":[{"type":"CardTarget","showWhileTracked":false}]},
      {"name":"shown","components":[{"type":"CardTarget","startShown":true}]},
      {"name":"counter","components":[{"type":"FrameCounter"}]}]})");
    t.loadScene("Cards");
    t.step();
    g_framesSeen = 0;
    for (const char* name : {"a", "b", "shown"}) {
      // t.object also reaches hidden objects, which matters because a and b start hidden.
      CardTarget* target = t.object(name).getComponent<CardTarget>();
      target->onFound([this, target] { note(target, "found"); });
      target->onLost([this, target] { note(target, "lost"); });
    }
  }
  // Records the object's state at the moment the handler runs, as in "found a shown frame 2 after
  // 0". This is how a test tells showing before the handlers from showing after them.
  void note(CardTarget* target, const std::string& what) {
    notes.push_back(what + " " + target->gameObject().name() +
                    (target->gameObject().activeSelf() ? " shown" : " hidden") + " frame " +
                    std::to_string(FrameCount()) + " after " + std::to_string(g_framesSeen));
  }
  // Nothing is raised until the next step. The last argument names the source and starts the log
  // line of a refused event, as in "test: found a: ...".
  void queue(host::TrackingEvent event, const std::string& name) {
    t.host().service<host::Tracker>().queue(event, name, "test");
  }
  // Runs the script's frames itself, so callers need no step afterwards. The file name given here
  // is the prefix of logged failures, as in "cards.script:3".
  int runScript(const std::string& text) {
    host::ScriptRun run(t.host(), {});
    host::RunScript(run, host::ParseScript(text, "cards.script"));
    return run.failures();
  }

  testing::TestHost t;
  std::vector<std::string> notes;
};

TEST_F(TrackingTest, TargetsStartHiddenUnlessTheSceneShowsThem) {
  EXPECT_FALSE(t.object("a").activeSelf());
  // Turning showWhileTracked off does not make a target start shown; only startShown does.
  EXPECT_FALSE(t.object("b").activeSelf());
  EXPECT_TRUE(t.object("shown").activeSelf());
  EXPECT_EQ(t.object("a").getComponent<CardTarget>()->imageName(), "apple");
}

TEST_F(TrackingTest, FoundShowsBeforeTheHandlersAndLostHidesAfterThemInTheTrackingStep) {
  queue(host::TrackingEvent::Found, "a");
  t.step();
  EXPECT_TRUE(t.object("a").activeSelf());
  EXPECT_TRUE(t.object("a").getComponent<CardTarget>()->isTracked());
  queue(host::TrackingEvent::Lost, "a");
  t.step();
  // The object is hidden by now, yet the note its lost handler took says "shown", which proves
  // that hiding comes after the handlers.
  EXPECT_FALSE(t.object("a").activeSelf());
  EXPECT_FALSE(t.object("a").getComponent<CardTarget>()->isTracked());
  // The every-frame moments of frame 2 had run once before it; the handlers come before them.
  EXPECT_EQ(notes, (std::vector<std::string>{"found a shown frame 2 after 0", "lost a shown frame 3 after 1"}));
}

TEST_F(TrackingTest, ATargetNotShownOnlyWhileTrackedStaysShownWhenLost) {
  queue(host::TrackingEvent::Found, "b");
  t.step();
  queue(host::TrackingEvent::Lost, "b");
  t.step();
  // The note alone cannot tell b from a, since both are still shown while their lost handlers run.
  // The difference is here, after the step.
  EXPECT_TRUE(t.object("b").activeSelf());
  EXPECT_EQ(notes.back(), "lost b shown frame 3 after 1");
}

TEST_F(TrackingTest, ScriptLinesBeforeOneWaitAreRaisedInThatFrameInScriptOrder) {
  // Three events for a in one frame are neither merged nor dropped, and each is judged against the
  // one before it, so a ends up tracked. The line after the wait is raised in frame 3 although no
  // wait follows it.
  EXPECT_EQ(runScript("found a\nfound b\nlost a\nfound a\nwait 1\nlost b\n"), 0);
  EXPECT_EQ(notes, (std::vector<std::string>{"found a shown frame 2 after 0", "found b shown frame 2 after 0",
                                             "lost a shown frame 2 after 0", "found a shown frame 2 after 0",
                                             "lost b shown frame 3 after 1"}));
  EXPECT_TRUE(t.object("a").getComponent<CardTarget>()->isTracked());
}

TEST_F(TrackingTest, EventsThatBreakTheAlternationOrNameNoTargetAreFailedLinesAndRaiseNothing) {
  const int failures = runScript("found a\n# the card is still tracked\nfound a\nlost b\nfound nobody\nwait 1\n");
  EXPECT_EQ(failures, 3);
  EXPECT_TRUE(t.logged("cards.script:3: found a: the card is already tracked"));
  EXPECT_TRUE(t.logged("cards.script:4: lost b: the card is not tracked"));
  EXPECT_TRUE(t.logged("cards.script:5: found nobody: no card target has that name"));
  EXPECT_EQ(notes, (std::vector<std::string>{"found a shown frame 2 after 0"}));
}

TEST_F(TrackingTest, ScriptLinesNeedExactlyOneNameWhichMayBeQuoted) {
  // A wrong number of names is refused while parsing, before any frame runs, whereas an unknown
  // name is a failure counted during the run. In the third case the quotes end the first name, so
  // b is a second one.
  EXPECT_THROW(host::ParseScript("found\n", "s"), host::ScriptError);
  EXPECT_THROW(host::ParseScript("lost a b\n", "s"), host::ScriptError);
  EXPECT_THROW(host::ParseScript("found \"a\" b\n", "s"), host::ScriptError);
  t.writeScene("Blank", R"({"objects":[{"name":"two words","components":[{"type":"CardTarget"}]}]})");
  t.loadScene("Blank");
  EXPECT_EQ(runScript("found \"two words\"\nwait 1\n"), 0);
  EXPECT_TRUE(t.object("two words").activeSelf());
}

TEST_F(TrackingTest, ANewSceneBringsUntrackedTargetsAndTwoTargetsOfOneNameAreRefused) {
  queue(host::TrackingEvent::Found, "a");
  t.step();
  t.writeScene("Twice", R"({"objects":[{"name":"a","components":[{"type":"CardTarget"}]},
    {"name":"a","components":[{"type":"CardTarget"}]}]})");
  // Tracking state goes with the old target. If it were kept by name, this second "found a" would
  // break the alternation and be refused.
  t.loadScene("Cards");
  queue(host::TrackingEvent::Found, "a");
  t.step();
  EXPECT_TRUE(t.object("a").getComponent<CardTarget>()->isTracked()) << "the reloaded scene's target was found afresh";
  t.loadScene("Twice");
  queue(host::TrackingEvent::Found, "a");
  t.step();
  // With two matches the tracker picks neither and logs the count.
  EXPECT_TRUE(t.logged("test: found a: 2 card targets have that name"));
}

}  // namespace
}  // namespace fc
