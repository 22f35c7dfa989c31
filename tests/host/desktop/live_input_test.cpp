// The live window's input: letterboxing, the per-frame finger feed, the mouse as fingers, and a
// session fed with window events (SDL's own event queue, offscreen) against the same session
// written as script lines.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "host/input/finger_feed.h"
#include "host/input/letterbox.h"
#include "host/input/mouse_fingers.h"
#include "host/desktop/window.h"
#include "host/draw/frame_output.h"
#include "host/input/input_state.h"
#include "host/session/dump.h"
#include "host/session/script.h"
#include "support/test_host.h"

namespace fc {
namespace {

using host::Letterbox;

TEST(Letterbox, TheScreenFitsWithItsAspectBetweenBars) {
  struct Case {
    int ww, wh, sw, sh;
    Letterbox box;
  };
  // The tighter side sets the scale and the rest is split into two equal bars. For 1000x960 the
  // height rules: 960 * 1080 / 1920 = 540 wide, leaving (1000 - 540) / 2 = 230 on each side. For
  // 200x300 the width rules: 200 / 40 = 5, so 150 high with bars of 75.
  const Case cases[] = {
      {540, 960, 1080, 1920, {0, 0, 540, 960}},     // the same shape
      {1000, 960, 1080, 1920, {230, 0, 540, 960}},  // bars left and right
      {540, 1200, 1080, 1920, {0, 120, 540, 960}},  // bars above and below
      {200, 300, 40, 30, {0, 75, 200, 150}},
  };
  for (const Case& c : cases) {
    Letterbox box = Letterbox::fit(c.ww, c.wh, c.sw, c.sh);
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
              std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}))
        << c.ww << "x" << c.wh;
  }
  // Window y runs down and screen y up, and a window pixel is two screen pixels here: (500, 480)
  // gives (500 - 230) * 2 = 540 across and 1920 - 480 * 2 = 960 up. The clamped form first pulls x
  // = 100 to the box's edge at 230, hence 0.
  const Letterbox box = Letterbox::fit(1000, 960, 1080, 1920);
  EXPECT_EQ(box.toScreen({230, 0}, 1080, 1920), Vec2(0, 1920)) << "the top left corner";
  EXPECT_EQ(box.toScreen({500, 480}, 1080, 1920), Vec2(540, 960));
  EXPECT_FALSE(box.toScreen({100, 480}, 1080, 1920)) << "on a bar";
  EXPECT_EQ(box.toScreenClamped({100, 480}, 1080, 1920), Vec2(0, 960));
}

// Feeds the input state one frame at a time, as the input slot does.
struct Frames {
  // The feed must hand over its events before beginFrame, or they would count for the frame after.
  // The touches are returned by value, so a test can keep one frame's list while later frames run.
  std::vector<Touch> next(host::FingerFeed& feed) {
    feed.feed(input);
    input.beginFrame();
    return input.touches();
  }
  host::InputState input;
};

TEST(FingerFeed, EveryFingerHasOneTouchAFrameAndAQuickTapKeepsBothItsFrames) {
  host::FingerFeed feed;
  Frames frames;
  // All six events arrive before the first frame. A touch has one phase a frame, so finger 0 needs
  // three frames (began, moved, ended) and finger 1 two.
  feed.down(0, {10, 10});
  feed.move(0, {12, 10});
  feed.move(0, {14, 10});
  feed.up(0, {14, 10});
  feed.down(1, {50, 50});
  feed.up(1, {50, 50});
  auto first = frames.next(feed);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].phase, TouchPhase::Began);
  EXPECT_EQ(first[0].position, Vec2(10, 10));
  EXPECT_EQ(first[1].phase, TouchPhase::Began);
  EXPECT_TRUE(frames.input.pointerPressed());
  auto second = frames.next(feed);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].phase, TouchPhase::Moved) << "the two moves merged";
  EXPECT_EQ(second[0].position, Vec2(14, 10));
  EXPECT_EQ(second[1].phase, TouchPhase::Ended);
  auto third = frames.next(feed);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].phase, TouchPhase::Ended);
  EXPECT_FALSE(frames.input.pointerHeld());
  EXPECT_TRUE(frames.next(feed).empty());
}

TEST(MouseFingers, TheWheelPinchesAtThePointerAndLiftsAfterAPause) {
  host::FingerFeed feed;
  host::MouseFingers mouse(feed, {1000, 2000});
  Frames frames;
  // The first notch puts two fingers down 100 pixels either side of the pointer. Their spread
  // waits for the next frame, since a touch cannot begin and move in one: 200 * 1.15 = 230.
  mouse.wheel(1, {500, 900});
  auto began = frames.next(feed);
  ASSERT_EQ(began.size(), 2u);
  EXPECT_EQ(began[0].position, Vec2(600, 900));
  EXPECT_EQ(began[1].position, Vec2(400, 900));
  auto spread = frames.next(feed);
  EXPECT_NEAR(spread[0].position.x - spread[1].position.x, 230, 0.01) << "one notch up spreads by 15 %";
  // The pinch is still held, so the notches scale the present distance and no new touches begin:
  // 230 / 1.3225 is about 173.9.
  mouse.wheel(-2, {500, 900});
  auto pinched = frames.next(feed);
  EXPECT_NEAR(pinched[0].position.x - pinched[1].position.x, 230 / (1.15f * 1.15f), 0.01) << "two notches down";
  // A quarter second is 15 frames at 60 a second, so the lift shows in the sixteenth.
  int quietFrames = 0;
  // The loop stops in the very frame the touches end, while they are still listed for the check
  // below; the bound of 100 keeps a pinch that never lifts from hanging the test.
  for (; quietFrames < 100 && frames.input.touches()[0].phase != TouchPhase::Ended; ++quietFrames) {
    mouse.frame();
    frames.next(feed);
  }
  EXPECT_EQ(quietFrames, 16) << "a quarter second without notches";
  EXPECT_EQ(frames.input.touches()[1].phase, TouchPhase::Ended);
}

// A scene whose dump shows what touches did: a model turned by one finger, scaled by two.
class LiveSession : public ::testing::Test {
 protected:
  // SDL's own renderer, so that no GL driver is loaded whose memory the leak checker would count.
  static void SetUpTestSuite() {
    // SDL reads these when its video and renderer start, so they are set once before the suite's
    // first window is made, replacing any values the environment had.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  }

  // Every dump comes from a host of its own, so two sessions can be compared without one leaving
  // state to the other.
  std::string scriptedDump(const std::string& script) {
    testing::TestHost t;
    setUp(t);
    host::ScriptRun run(t.host(), {});
    host::RunScript(run, host::ParseScript(script, "s"));
    EXPECT_EQ(run.failures(), 0);
    return host::DumpScenes(t.host(), true);
  }
  // Each entry: events pushed onto SDL's queue, then that many frames.
  struct Step {
    // The events of a step all fall into its first frame; the other frames run without new input.
    std::vector<SDL_Event> events;
    int frames;
  };
  std::string windowDump(const std::vector<Step>& steps) {
    testing::TestHost t;
    live(t);
    for (const Step& step : steps) {
      // SDL copies the event into its queue, so a loop variable will do; it is a copy of its own
      // because SDL_PushEvent takes a pointer to non-const.
      for (SDL_Event event : step.events) SDL_PushEvent(&event);
      t.step(step.frames);
    }
    return host::DumpScenes(t.host(), true);
  }
  // The scene with the window as input source and frame sink.
  std::shared_ptr<host::LiveWindow> live(testing::TestHost& t) {
    // The scene is loaded and stepped once before the window is attached, just as in scriptedDump,
    // so gestures start at the same frame in both.
    setUp(t);
    auto window = std::make_shared<host::LiveWindow>(t.host(), host::WindowOptions{540, 960, false});
    // One window object has both roles, shared by the two services and the caller.
    t.host().service<host::InputState>().addSource(window);
    t.host().service<host::FrameOutput>().addSink(window);
    return window;
  }
  // The event is zeroed and only the key symbol set, so a key is recognised by its symbol and not
  // by its scancode.
  static SDL_Event key(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    return e;
  }
  static SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    // Derived from the type so that the two fields of one event agree.
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x, e.button.y = y;
    return e;
  }
  // Carries the position alone: the button mask stays zero, so a drag is known from the earlier
  // button event.
  static SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x, e.motion.y = y;
    return e;
  }

 private:
  static void setUp(testing::TestHost& t) {
    t.writeScene("S", R"({"objects": [{"name": "model", "components": [{"type": "RoateAndScale"}]}]})");
    t.loadScene("S");
    t.step();
  }
};

TEST_F(LiveSession, WindowEventsGiveTheDumpOfTheSameSessionWrittenAsAScript) {
  // A 1080 x 1920 screen in a 540 x 960 window: window pixels are half the screen's, y down.
  const std::string script =
      "touch 0 begin 100 500\nwait 1\ntouch 0 move 130 500\nwait 1\ntouch 0 end 130 500\nwait 1\n"
      "touch 0 begin 300 800\ntouch 1 begin 84 800\nwait 1\ntouch 0 move 350 800\ntouch 1 move 34 800\nwait 1\n"
      "touch 0 end 350 800\ntouch 1 end 34 800\nwait 2\n";
  // Screen (100, 500) is window (100 / 2, (1920 - 500) / 2) = (50, 710). The right button stands
  // for two fingers, one at the pointer and one 216 screen pixels to its left, which moves the
  // opposite way: 300 to 350 against 84 to 34. The frames add up to seven, as the script's waits
  // do.
  const std::vector<Step> steps = {
      {{button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 710)}, 1},
      {{motion(65, 710)}, 1},
      {{button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 65, 710)}, 1},
      {{button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 150, 560)}, 1},
      {{motion(175, 560)}, 1},
      {{button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 175, 560)}, 2},
  };
  const std::string expected = scriptedDump(script);
  // Without this, two sessions in which no gesture had any effect would compare equal and pass.
  EXPECT_NE(expected, scriptedDump("wait 7\n")) << "the gestures change the dump";
  EXPECT_EQ(windowDump(steps), expected);
}

TEST_F(LiveSession, TouchScreenFingersAreTouchesNumberedFromTheFirstFreeOne) {
  testing::TestHost t;
  auto window = live(t);
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;  // of the window's width and height, from its top left
    return e;
  };
  // SDL's finger ids are arbitrary numbers; touches are numbered in order of arrival, so 9001
  // becomes 0 and 42 becomes 1.
  for (SDL_Event e : {finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f), finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f)})
    SDL_PushEvent(&e);
  t.step();
  ASSERT_EQ(TouchCount(), 2u);
  EXPECT_EQ(GetTouch(0).fingerId, 0);
  EXPECT_EQ(GetTouch(0).position, Vec2(270, 480)) << "a quarter across, a quarter up the 1080 x 1920 screen";
  EXPECT_EQ(GetTouch(1).fingerId, 1);
  EXPECT_TRUE(PointerPressed()) << "the first finger is the primary pointer";
  // Both events belong to one frame, and each must reach its own touch by SDL's id, though they
  // come in the other order than the presses.
  for (SDL_Event e : {finger(SDL_FINGERMOTION, 42, 0.5f, 0.25f), finger(SDL_FINGERUP, 9001, 0.25f, 0.75f)})
    SDL_PushEvent(&e);
  t.step();
  ASSERT_EQ(TouchCount(), 2u);
  EXPECT_EQ(GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(GetTouch(1).position, Vec2(540, 1440));
  // Finger 42 is still down and keeps number 1, so the newcomer fills the gap at 0 instead of
  // taking 2.
  SDL_Event next = finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);
  SDL_PushEvent(&next);
  t.step();
  ASSERT_EQ(TouchCount(), 2u);
  EXPECT_EQ(GetTouch(0).fingerId, 0) << "the lifted finger's number is free again";
  EXPECT_EQ(GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(LiveSession, BackspaceAndEscapeAreTheBackKeyAndClosingTheWindowQuits) {
  testing::TestHost t;
  auto window = live(t);
  // Press and release get a frame each, because KeyPressed and KeyReleased are asked about the
  // frame in which the change happens.
  for (SDL_Keycode code : {SDLK_BACKSPACE, SDLK_ESCAPE}) {
    SDL_Event down = key(SDL_KEYDOWN, code);
    SDL_PushEvent(&down);
    t.step();
    EXPECT_TRUE(KeyPressed(Key::Escape)) << code;
    SDL_Event up = key(SDL_KEYUP, code);
    SDL_PushEvent(&up);
    t.step();
    EXPECT_TRUE(KeyReleased(Key::Escape)) << code;
  }
  // Checked before the close event, so that neither key can be what ends the program.
  EXPECT_FALSE(t.host().quitRequested());
  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  t.step();
  EXPECT_TRUE(t.host().quitRequested());
}

}  // namespace
}  // namespace fc
