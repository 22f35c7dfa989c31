// Lifecycle moments, destruction and look-up on tiny scenes built in code.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Checks the order of lifecycle moments by having Recorder components append to one list, then
// comparing the whole list. The host builds Recorders from a type name in scene files, so they
// cannot be handed the list and reach it through this pointer, which the fixture sets before each
// test and clears after it. Tests build objects from JSON or in code, advance frames with step,
// and often clear the list first so that only the moments of interest remain.
std::vector<std::string>* g_events = nullptr;

// Records every moment it receives as "name:moment".
class Recorder : public Component {
 public:
  void OnCreate() override { note("create"); }
  void OnEnabled() override { note("enabled"); }
  void OnDisabled() override { note("disabled"); }
  void OnFirstFrame() override { note("first"); }
  // The moment is recorded before the hook runs, so whatever the hook causes comes later in the
  // list. With no hook set, only the note is made.
  void OnFrame() override {
    note("frame");
    if (onFrame) onFrame(*this);
  }
  void OnDestroying() override { note("destroying"); }
  std::function<void(Recorder&)> onFrame;

 private:
  // Needs g_events to be set, which holds from SetUp to TearDown.
  void note(const char* what) { g_events->push_back(gameObject().name() + ":" + what); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterComponent<Recorder>("Recorder");
    g_events = &events;
  }
  void TearDown() override { g_events = nullptr; }
  std::vector<std::string> events;
  testing::TestHost t;
};

TEST_F(LifecycleTest, CreationComesBeforeEnabledBeforeTheFirstFrame) {
  t.writeScene("S", R"({"objects":[{"name":"a","components":[{"type":"Recorder"}],
                       "children":[{"name":"b","active":false,"components":[{"type":"Recorder"}]}]}]})");
  t.loadScene("S");
  // The whole tree is created before anything is enabled. The inactive b gets its create moment
  // too, but no enabled.
  EXPECT_EQ(events, (std::vector<std::string>{"a:create", "b:create", "a:enabled"}));
  t.step();
  EXPECT_EQ(events, (std::vector<std::string>{"a:create", "b:create", "a:enabled", "a:first", "a:frame"}));
  events.clear();
  t.object("a/b").setActive(true);  // shown later: enabled at once, first frame at the next frame start
  t.step();
  // b:first comes ahead of a:frame, so first-frame moments are finished for all objects before the
  // every-frame moments start.
  EXPECT_EQ(events, (std::vector<std::string>{"b:enabled", "b:first", "a:frame", "b:frame"}));
}

TEST_F(LifecycleTest, HidingAParentDisablesChildrenFirstAndHidesThemFromLookUp) {
  t.writeScene("S", R"({"objects":[{"name":"p","components":[{"type":"Recorder"}],
                       "children":[{"name":"c","components":[{"type":"Recorder"}]}]}]})");
  t.loadScene("S");
  t.step();
  events.clear();
  EXPECT_TRUE(FindObject("c"));
  t.object("p").setActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"c:disabled", "p:disabled"}));
  EXPECT_FALSE(FindObject("c"));
  // Hiding p leaves c's own flag alone; activeInHierarchy also takes the parents into account.
  // FindObject skips c for that reason, while t.object still reaches it by path.
  EXPECT_TRUE(t.object("p/c").activeSelf());
  EXPECT_FALSE(t.object("p/c").activeInHierarchy());
}

TEST_F(LifecycleTest, DestroyIsDeferredUntilTheHandlerReturns) {
  t.host();
  GameObject holder = CreateObject("holder");
  GameObject victim = CreateObject("victim");
  auto* r = holder.addComponent<Recorder>();
  bool readableInHandler = false;
  r->onFrame = [&](Recorder&) {
    if (!victim) return;
    Destroy(victim);
    // Destroy has been called, but the handle must stay alive and its name readable until the
    // handler is done. By the end of the step it is dead.
    readableInHandler = victim.alive() && victim.name() == "victim";
  };
  t.step();
  EXPECT_TRUE(readableInHandler);
  EXPECT_FALSE(victim.alive());
  EXPECT_FALSE(FindObject("victim"));
}

TEST_F(LifecycleTest, DestroyingRunsDisabledThenDestroyingChildrenFirst) {
  t.host();
  GameObject parent = CreateObject("p");
  GameObject child = CreateObject("c");
  child.setParent(parent);
  parent.addComponent<Recorder>();
  child.addComponent<Recorder>();
  t.step();
  events.clear();
  Destroy(parent);
  // Calling the pass directly, without a step, keeps frame moments out of the list. The expected
  // order shows two sweeps: the whole tree is disabled before any object gets its destroying
  // moment.
  t.host().world().destructionPass();
  EXPECT_EQ(events, (std::vector<std::string>{"c:disabled", "p:disabled", "c:destroying", "p:destroying"}));
  EXPECT_FALSE(child.alive());
}

TEST_F(LifecycleTest, DelayedDestroyEarliestWinsAndCanBeCancelledOrMoved) {
  t.host();  // 60 frames a second: 1 s is frame 60
  GameObject a = CreateObject("a"), b = CreateObject("b"), c = CreateObject("c");
  DestroyAfter(a, 2.0);
  DestroyAfter(a, 1.0);
  ScheduledDestroy cancelled = DestroyAfter(b, 0.5);
  ScheduledDestroy moved = DestroyAfter(c, 0.5);
  cancelled.cancel();
  moved.moveTo(1.5);
  // Frame 59 is one short of a's 1.0 s. Had the later call not won over the 2.0 s one, a would
  // live until frame 120.
  t.step(59);
  EXPECT_TRUE(a.alive());
  t.step();
  EXPECT_FALSE(a.alive());
  // Frame 60 is past c's first due time of 0.5 s, frame 30, so the move replaced that time and did
  // not add a second one.
  EXPECT_TRUE(moved.pending());
  t.step(29);  // the move counts from frame 0: due at 1.5 s, frame 90
  EXPECT_TRUE(c.alive());
  t.step();
  EXPECT_FALSE(c.alive());
  EXPECT_TRUE(b.alive());
  EXPECT_FALSE(cancelled.pending());
}

TEST_F(LifecycleTest, ObjectsMarkedToSurviveOutliveASceneSwitch) {
  t.writeScene("One", R"({"objects":[{"name":"stays"},{"name":"goes"}]})");
  t.writeScene("Two", R"({"objects":[{"name":"new"}]})");
  t.loadScene("One");
  GameObject stays = t.object("stays"), goes = t.object("goes");
  stays.surviveSceneLoads();
  ASSERT_TRUE(LoadScene("Two"));
  t.step();
  EXPECT_TRUE(stays.alive());
  EXPECT_FALSE(goes.alive());
  EXPECT_TRUE(FindObject("new"));
  EXPECT_EQ(ActiveSceneName(), "Two");
  GameObject made = CreateObject("made");  // belongs to the new active scene
  ASSERT_TRUE(LoadScene("One"));
  t.step();
  EXPECT_FALSE(made.alive());
  // Scene One brings its own new object named stays, so the check uses the handle, not the name.
  // The mark lasts through a second switch.
  EXPECT_TRUE(stays.alive());
}

TEST_F(LifecycleTest, TemplatesInstantiateWithTheirFieldsAndAtAPose) {
  t.writeResource("daoju/box.json", R"({"name":"box","tag":"Prop","rotation":[0,90,0],
                                        "components":[{"type":"TextLabel","text":"hi"}]})");
  t.host();
  auto tpl = LoadTemplate("daoju/box");
  ASSERT_TRUE(tpl);
  // Loading the same name again gives an equal template. A missing name, or one that climbs out of
  // the folder, gives an empty result and no exception.
  EXPECT_EQ(tpl, LoadTemplate("daoju/box"));
  EXPECT_FALSE(LoadTemplate("daoju/none"));
  EXPECT_FALSE(LoadTemplate("../escape"));
  // Without a pose the template's own rotation is used. The angle is compared with a tolerance
  // because it is worked out in floating point.
  GameObject own = Instantiate(*tpl);
  EXPECT_NEAR(own.localEulerAngles().y, 90, 1e-3);
  GameObject placed = Instantiate(*tpl, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  EXPECT_EQ(placed.position(), Vec3(1, 2, 3));
  EXPECT_EQ(placed.tag(), "Prop");
  ASSERT_TRUE(placed.getComponent<TextLabel>());
  EXPECT_EQ(placed.getComponent<TextLabel>()->text(), "hi");
}

TEST_F(LifecycleTest, SceneFileErrorsNameTheFileAndThePlace) {
  t.writeScene("Bad", R"({"objects":[{"name":"a","components":[{"type":"Nope"}]}]})");
  t.writeScene("BadField", R"({"objects":[{"name":"a","components":[{"type":"TextLabel","txt":"x"}]}]})");
  t.writeScene("BadJson", R"({"objects":[)");
  t.writeScene("HugeNumber", R"({"objects":[{"name":"a","position":[1e999,0,0]}]})");
  // 1e300 fits a double but not a float, whose limit is about 3.4e38, while the 1e999 above is too
  // large even for a double. "nan" in quotes is a JSON string, so it fails as not being a number
  // at all.
  const std::pair<const char*, const char*> outOfRange[] = {
      {R"({"objects":[{"name":"a","position":[1e300,0,0]}]})", "numbers must be from -3.4e38 to 3.4e38"},
      {R"({"objects":[{"name":"a","components":[{"type":"AudioPlayer","volume":1e300}]}]})",
       "expected a number from -3.4e38 to 3.4e38"},
      {R"({"objects":[{"name":"a","components":[{"type":"AudioPlayer","volume":"nan"}]}]})", "expected a number"},
  };
  for (const auto& [scene, error] : outOfRange) {
    // The same scene name is rewritten each round, so every load has to read the file afresh.
    t.writeScene("OutOfRange", scene);
    try {
      t.loadScene("OutOfRange");
      ADD_FAILURE() << "accepted " << scene;
    } catch (const host::SceneFileError& e) {
      EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
    }
  }
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and its type.
  EXPECT_THROW(
      {
        try {
          t.loadScene("Bad");
        } catch (const host::SceneFileError& e) {
          EXPECT_NE(std::string(e.what()).find("unknown component type Nope"), std::string::npos);
          throw;
        }
      },
      host::SceneFileError);
  EXPECT_THROW(t.loadScene("BadField"), host::SceneFileError);
  EXPECT_THROW(t.loadScene("BadJson"), host::SceneFileError);
  EXPECT_THROW(t.loadScene("HugeNumber"), host::SceneFileError);
  EXPECT_THROW(t.loadScene("Missing"), host::SceneFileError);
  EXPECT_EQ(t.host().world().objectCount(), 0u);
}

// An unknown type or a bad field anywhere in the tree: the half-built objects go with the error.
TEST_F(LifecycleTest, ATreeThatFailsToBuildLeavesNoObjectBehind) {
  // This text stops inside c's list of components, and each broken piece supplies the bad
  // component and the closing brackets. The fault therefore comes last, after a, b and c's valid
  // Recorder.
  const std::string second = R"({"name":"b","children":[{"name":"c","components":[{"type":"Recorder"},)";
  const char* broken[] = {R"({"type":"Nope"}]}]})", R"({"type":"TextLabel","txt":"x"}]}]})"};
  t.writeScene("Base", R"({"objects":[{"name":"kept"}]})");
  t.loadScene("Base");
  for (const char* component : broken) {
    SCOPED_TRACE(component);
    t.writeScene("Bad", R"({"objects":[{"name":"a","components":[{"type":"Recorder"}]},)" + second + component + "]}");
    EXPECT_THROW(t.loadScene("Bad"), host::SceneFileError);
    // The count is 0, not 1: a failed load also leaves nothing of the Base scene, which is why
    // Base is loaded again for the template half.
    EXPECT_EQ(t.host().world().objectCount(), 0u);
    t.loadScene("Base");
    t.writeResource("broken.json", second + component);
    auto tpl = LoadTemplate("broken");
    // The template is well-formed JSON, so it loads. The bad component shows only in Instantiate,
    // which returns an empty handle where a scene load throws.
    ASSERT_TRUE(tpl);
    EXPECT_FALSE(Instantiate(*tpl));
    EXPECT_EQ(t.host().world().objectCount(), 1u);
    // Recorders in the failed trees got no moment at all, neither create nor destroying, so a
    // component never sees a tree that was not completed.
    EXPECT_TRUE(events.empty());
  }
}

}  // namespace
}  // namespace fc
