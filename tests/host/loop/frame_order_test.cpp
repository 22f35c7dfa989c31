// The frame order as a contract: a probe in every slot, a task for every kind of wait, and the
// whole trace of a few frames held against the numbered list in docs/architecture.md, order
// inside each slot included.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/loop/background.h"
#include "host/loop/frame_order.h"
#include "host/tracking/tracker.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/tracking.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Components, hooks and tasks have no way to be handed the fixture's list, so they reach it
// through this pointer. The fixture sets it before it makes anything that notes, because note does
// not check for null.
std::vector<std::string>* g_trace = nullptr;
void note(std::string event) { g_trace->push_back(std::move(event)); }

// Takes every moment of the frame order and notes it with its object's name.
class FrameOrderProbe : public Component {
 public:
  void OnCreate() override { note("create " + gameObject().name()); }
  void OnEnabled() override { note("enabled " + gameObject().name()); }
  void OnFirstFrame() override { note("first frame " + gameObject().name()); }
  // Only p makes an x, so each frame has exactly one, however many probes are alive.
  void OnFrame() override {
    note("frame " + gameObject().name());
    if (gameObject().name() == "p") makeAndDestroy("x");  // gone in the first destruction pass
  }
  void OnAfterPhysics() override { note("after physics " + gameObject().name()); }
  // Static, so that a task can call it without a probe. The body comes after FrameOrderMarker,
  // which it needs complete.
  static void makeAndDestroy(const char* name);
};

// Notes only when its object is shown, hidden, destroyed or touched by a trigger contact.
class FrameOrderMarker : public Component {
 public:
  void OnEnabled() override { note("enabled " + gameObject().name()); }
  void OnDisabled() override { note("disabled " + gameObject().name()); }
  void OnDestroying() override { note("destroying " + gameObject().name()); }
  // The object's own name comes first. Body b carries no marker, so a meeting of t and b is noted
  // once, as "contact t: b".
  void OnTriggerContact(Collider& other) override {
    note("contact " + gameObject().name() + ": " + other.gameObject().name());
  }
};

// The marker notes "enabled" at once, while Destroy only marks the object: its "disabled" and
// "destroying" come in the next destruction pass. The distance between them in the trace is what
// shows where that pass runs.
void FrameOrderProbe::makeAndDestroy(const char* name) {
  GameObject o = CreateObject(name);
  o.addComponent<FrameOrderMarker>();
  Destroy(o);
}

// A service with a hook in every hook slot. Two are declared, A before B, and made B first.
template <char Name>
class ProbeService {
 public:
  explicit ProbeService(host::Host& host) {
    // Labels end in a space because the service's letter is added to them: "taps " and A give
    // "taps A".
    const std::pair<host::Host::Slot, const char*> slots[] = {
        {host::Host::Slot::Input, "input "},     {host::Host::Slot::Tracking, "tracking "},
        {host::Host::Slot::Physics, "physics "}, {host::Host::Slot::Taps, "taps "},
        {host::Host::Slot::Drawing, "drawing "}, {host::Host::Slot::AfterFrame, "after frame "}};
    // A hook slot added to the host without a label here stops the build, rather than going
    // untested.
    static_assert(std::size(slots) == static_cast<std::size_t>(host::Slot::Count), "a probe in every hook slot");
    // Passing *this ties each hook to its service, so the hooks of a slot follow the order of
    // declaration and not that of creation. The lambda owns its finished string and does not
    // depend on the table, which ends with the constructor.
    for (const auto& [slot, label] : slots)
      host.addHook(slot, *this, [event = label + std::string(1, Name)] { note(event); });
  }
};

// Like the other tasks here it never ends, and it waits before it notes, so starting it leaves
// nothing in the trace.
Task EveryNextFrame() {
  for (;;) {
    co_await NextFrame{};
    note("task next frame");
  }
}
Task EverySecondsWait() {
  for (;;) {
    co_await WaitSeconds(0.04);  // one frame at 25 frames a second
    note("task seconds");
  }
}
// At 25 frames a second there are two physics steps a frame, so this notes twice in each.
Task EveryPhysicsStep() {
  for (;;) {
    co_await NextPhysicsStep{};
    note("task physics step");
  }
}
Task EveryEndOfFrame() {
  for (;;) {
    co_await EndOfFrame{};
    note("task end of frame");
    FrameOrderProbe::makeAndDestroy("y");  // gone in the second destruction pass
  }
}
// The work itself is empty; what matters is the second function, which runs at the hand-over in
// slot 1. The task sees the flag in slot 8 of the same frame and adds the next job there, which is
// handed over one frame later.
Task EveryBackgroundWork(host::Host* host) {
  for (;;) {
    // Shared, because the job and the wait both hold it, and new for each round, so that a flag
    // already set cannot end the next wait early.
    auto done = std::make_shared<bool>(false);
    host->background().add(std::make_shared<host::ThreadJob>([] {},
                                                             [done] {
                                                               note("hand-over");
                                                               *done = true;
                                                             }),
                           host->frame());
    auto handedOver = [done] { return *done; };
    co_await WaitUntil(handedOver);
    note("task background work");
  }
}
Task EveryDelayedDestroy() {
  for (;;) {
    co_await NextFrame{};
    note("task destroy due");
    GameObject z = CreateObject("z");
    // The z made in frame 2 is still waiting when that frame switches scenes in slot 14. Without
    // this it would go with the old scene and not in slot 13 of frame 3.
    z.surviveSceneLoads();
    z.addComponent<FrameOrderMarker>();
    DestroyAfter(z, 0.04);  // due in the next frame
  }
}

// The doc's numbered list of the frame order, by number.
std::map<int, std::string> DocumentedSlots() {
  std::ifstream doc(std::string(FLASHCARDS_SOURCE_DIR) + "/docs/architecture.md");
  std::map<int, std::string> slots;
  bool inList = false;
  for (std::string line; std::getline(doc, line);) {
    // Any second-level heading decides anew, so numbered lists in other sections are not taken in.
    if (line.starts_with("## ")) inList = line == "## The frame order";
    const auto dot = line.find(". ");
    // The position of the dot is also the number of digits before it: 1 for "9. ", 2 for "15. ".
    // Anything longer is not an item.
    if (!inList || dot == 0 || dot == std::string::npos || dot > 2) continue;
    // All characters before the dot must be digits, or std::stoi would throw on "a. " and read
    // "1a. " as 1.
    if (line.find_first_not_of("0123456789") != dot) continue;
    // Only the item's first line is kept, without its number: "12. Text" is stored as "Text" under
    // 12.
    slots[std::stoi(line.substr(0, dot))] = line.substr(dot + 2);
  }
  return slots;
}

// What each item of the doc's list begins with, from the host's own table of the frame order.
std::map<int, std::string> TableSlots() {
  std::map<int, std::string> slots;
  // Where several rows share an item, emplace keeps the first one's text.
  for (const host::FrameOrderRow& row : host::kFrameOrder) slots.emplace(row.item, row.begins);
  return slots;
}
const std::map<int, std::string> kSlots = TableSlots();

// One expected event. Rows stand in the order they must happen, so a frame's list fixes the order
// inside a slot too.
struct Row {
  int slot;  // the doc's number of the slot the event belongs to
  std::string event;
};
using Frame = std::vector<Row>;

// For {"p", "q"} this gives five rows: two hooks, two after-physics moments and the task. The task
// comes last, once every component has had its moment.
std::vector<Row> PhysicsStep(std::vector<std::string> afterPhysics, bool contact = false) {
  std::vector<Row> rows;
  // Noted in the very first step only, as the two bodies meet once and stay together.
  if (contact) rows.push_back({5, "contact t: b"});  // the physics service is declared before the probes
  rows.insert(rows.end(), {{5, "physics A"}, {5, "physics B"}});
  for (auto& name : afterPhysics) rows.push_back({5, "after physics " + name});
  rows.push_back({5, "task physics step"});
  return rows;
}

// From the every-frame moments on; `scene` holds the scene switch's events.
std::vector<Row> FrameTail(std::vector<Row> frameMoments, bool zDue, std::vector<Row> scene = {}) {
  std::vector<Row> rows = std::move(frameMoments);
  rows.insert(rows.end(), {// Owners in the order they first started a task (q, then p), each owner's in start order.
                           {8, "task seconds"},
                           {8, "task next frame"},
                           {8, "task background work"},
                           {8, "task destroy due"},
                           {8, "enabled z"},
                           {9, "disabled x"},
                           {9, "destroying x"},
                           {10, "drawing A"},
                           {10, "drawing B"},
                           {11, "task end of frame"},
                           {11, "enabled y"},
                           {12, "disabled y"},
                           {12, "destroying y"}});
  // z outlives the frame that made it, so the first frame has none due and each later one ends the
  // z of the frame before.
  if (zDue) rows.insert(rows.end(), {{13, "disabled z"}, {13, "destroying z"}});
  rows.insert(rows.end(), scene.begin(), scene.end());
  // The hook that belongs to no service runs after those of the declared ones.
  rows.insert(rows.end(), {{15, "after frame A"}, {15, "after frame B"}, {15, "after frame (no service)"}});
  return rows;
}

// Joins without sorting, so the parts must be given in slot order; the first test below checks
// that they were.
Frame Concat(std::initializer_list<std::vector<Row>> parts) {
  Frame out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The first frame has what happens once: first frames, the card found, the contact and action 1.
// In the second, an action asks for scene B, and old gives way to new in slot 14. In the third,
// new has its first frame in slot 2 and then stands after p and q in each list of probes.
const std::vector<Frame> kFrames = {
    Concat({{{1, "hand-over"},
             {2, "first frame p"},
             {2, "first frame q"},
             {3, "input A"},
             {3, "input B"},
             {4, "enabled card"},
             {4, "found card"},
             {4, "tracking A"},
             {4, "tracking B"}},
            PhysicsStep({"p", "q"}, true),
            PhysicsStep({"p", "q"}),
            {{6, "taps A"}, {6, "taps B"}, {6, "action 1"}},
            FrameTail({{7, "frame p"}, {7, "enabled x"}, {7, "frame q"}}, false)}),
    Concat({{{1, "hand-over"}, {3, "input A"}, {3, "input B"}, {4, "tracking A"}, {4, "tracking B"}},
            PhysicsStep({"p", "q"}),
            PhysicsStep({"p", "q"}),
            {{6, "taps A"}, {6, "taps B"}, {6, "action 2: load scene B"}},
            FrameTail({{7, "frame p"}, {7, "enabled x"}, {7, "frame q"}}, true,
                      {{14, "disabled old"}, {14, "destroying old"}, {14, "create new"}, {14, "enabled new"}})}),
    Concat({{{1, "hand-over"},
             {2, "first frame new"},
             {3, "input A"},
             {3, "input B"},
             {4, "tracking A"},
             {4, "tracking B"}},
            PhysicsStep({"p", "q", "new"}),
            PhysicsStep({"p", "q", "new"}),
            {{6, "taps A"}, {6, "taps B"}},
            FrameTail({{7, "frame p"}, {7, "enabled x"}, {7, "frame q"}, {7, "frame new"}}, true)}),
};

class FrameOrderTest : public ::testing::Test {
 protected:
  FrameOrderTest() {
    // Scene files name components by these strings, so both are registered before a scene is
    // loaded.
    RegisterComponent<FrameOrderProbe>("FrameOrderProbe");
    RegisterComponent<FrameOrderMarker>("FrameOrderMarker");
    g_trace = &trace;
    t.config().fps = 25;  // two physics steps a frame
    t.writeScene("A", R"({"objects":[{"name":"old","components":[{"type":"FrameOrderMarker"}]}]})");
    t.writeScene("B", R"({"objects":[{"name":"new","components":[{"type":"FrameOrderProbe"}]}]})");
    host::Host& host = t.host();
    // Declaring fixes A before B, and making them the other way round below proves that creation
    // does not count.
    host.declareService<ProbeService<'A'>>();
    host.declareService<ProbeService<'B'>>();
    host.service<ProbeService<'B'>>();
    host.service<ProbeService<'A'>>();
    host.addHook(host::Host::Slot::AfterFrame, [] { note("after frame (no service)"); });
    // The survivors are built after the load, so scene A holds only old when B replaces it.
    t.loadScene("A");
    build();
  }
  ~FrameOrderTest() override { g_trace = nullptr; }

  void build() {
    // p is made before q, which is the order in which their component moments are expected.
    Component* p = survivor("p").addComponent<FrameOrderProbe>();
    Component* q = survivor("q").addComponent<FrameOrderProbe>();
    GameObject card = survivor("card");
    card.addComponent<CardTarget>()->onFound([] { note("found card"); });
    // Lets the trace show the card becoming visible: "enabled card" comes just before "found card"
    // in slot 4.
    card.addComponent<FrameOrderMarker>();
    GameObject trigger = survivor("t");
    // t and b are both left where they are created, so they overlap from the first physics step
    // on.
    trigger.addComponent<SphereCollider>()->setTrigger(true);
    trigger.addComponent<FrameOrderMarker>();
    GameObject body = survivor("b");
    body.addComponent<BoxCollider>();
    body.addComponent<MovingBody>();
    // q starts a task first although p is the older object. If p began, "task seconds" would come
    // after p's tasks and the expected rows would no longer match.
    q->StartTask(EverySecondsWait());
    p->StartTask(EveryNextFrame());
    p->StartTask(EveryPhysicsStep());
    p->StartTask(EveryBackgroundWork(&t.host()));
    p->StartTask(EveryDelayedDestroy());
    q->StartTask(EveryEndOfFrame());
    // Queued before any frame runs, this waits for slot 4 of the first one, as the action below
    // waits for slot 6.
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Found, "card", "test");
    t.host().queueAction([] { note("action 1"); });
  }
  // What the fixture builds must last through the load of scene B in the second frame, or the
  // third would lack p, q and their tasks.
  static GameObject survivor(const char* name) {
    GameObject o = CreateObject(name);
    o.surviveSceneLoads();
    return o;
  }

  std::vector<std::string> trace;
  testing::TestHost t;
};

// Steps no frame: it holds the expected rows against the document and the host's table, so the
// test after it can rely on them.
TEST_F(FrameOrderTest, TheExpectedTraceFollowsTheDocumentedList) {
  const auto doc = DocumentedSlots();
  // Asserted because the loop below looks up each number with at(), which throws where the
  // document lacks one.
  ASSERT_EQ(doc.size(), kSlots.size()) << "the doc's frame order has another number of slots";
  for (const auto& [number, begins] : kSlots)
    EXPECT_TRUE(doc.at(number).starts_with(begins)) << number << ". " << doc.at(number);
  std::map<int, int> seen;
  for (const Frame& frame : kFrames)
    for (std::size_t i = 0; i < frame.size(); ++i) {
      ++seen[frame[i].slot];
      if (i > 0) {
        // Equal slots are fine, since one slot holds many events; only a step back fails.
        EXPECT_LE(frame[i - 1].slot, frame[i].slot) << frame[i].event << " comes before a slot it follows in the doc";
      }
    }
  for (const auto& [number, begins] : kSlots)
    EXPECT_GT(seen[number], 0) << "no probe in slot " << number << ", " << begins;
}

TEST_F(FrameOrderTest, EveryFrameRunsItsSlotsInTheDocumentedOrder) {
  // Building the fixture has already noted its own creations and enablings, which belong to no
  // frame.
  trace.clear();
  for (std::size_t f = 0; f < kFrames.size(); ++f) {
    // Added before the second step, so it runs in that frame's slot 6. The new scene's events are
    // expected only in slot 14: LoadScene asks for the switch and does not make it on the spot.
    if (f == 1)
      t.host().queueAction([] {
        note("action 2: load scene B");
        LoadScene("B");
      });
    t.step();
    std::vector<std::string> expected;
    for (const Row& row : kFrames[f]) expected.push_back(std::to_string(row.slot) + " " + row.event);
    std::vector<std::string> got;
    // Finds the slot by the event's text in this frame's rows. That works because a text that
    // occurs twice, such as "after physics p", has the same slot both times.
    auto slotOf = [&](const std::string& event) {
      for (const Row& row : kFrames[f])
        if (row.event == event) return std::to_string(row.slot) + " " + event;
      return "? " + event;  // an event the contract does not expect
    };
    for (const auto& event : trace) got.push_back(slotOf(event));
    // An expectation, so the later frames are still run and compared after a mismatch.
    EXPECT_EQ(got, expected) << "frame " << f + 1;
    trace.clear();
  }
}

TEST(HostServices, AHookOfAServiceMissingFromTheListIsRefused) {
  struct Unlisted {
    explicit Unlisted(host::Host& host) {
      host.addHook(host::Host::Slot::AfterFrame, *this, [] {});
    }
  };
  testing::TestHost t;
  // The refusal comes from addHook inside the constructor and passes out through service().
  EXPECT_THROW(t.host().service<Unlisted>(), std::logic_error);
  // Asks for no hook, so it can be made without being declared; what is refused is declaring it
  // once it exists.
  struct Late {
    explicit Late(host::Host&) {}
  };
  t.host().service<Late>();
  EXPECT_THROW(t.host().declareService<Late>(), std::logic_error);  // declared after its first use
}

TEST(HostServices, AHookForASlotTheFrameDoesNotRunIsRefused) {
  testing::TestHost t;
  // Count lies one past the last real slot, and 200 is far outside, so both the nearest wrong
  // value and a wild one are tried.
  for (const host::Slot slot : {host::Slot::Count, static_cast<host::Slot>(200)})
    EXPECT_THROW(t.host().addHook(slot, [] {}), std::logic_error) << static_cast<unsigned>(slot);
  // The counterpart of the refusals: the same call with a real slot is accepted, and one step is
  // enough to run the hook.
  bool ran = false;
  t.host().addHook(host::Slot::AfterFrame, [&] { ran = true; });
  t.step();
  EXPECT_TRUE(ran) << "a slot of the frame order takes hooks and runs them";
}

}  // namespace
}  // namespace fc
