// Trigger contacts: raised at physics steps when a moving body's collider begins to overlap a
// trigger volume, once per entry; static, hidden and same-body colliders raise none. Also the
// overlap tests behind them, shape against shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/physics/overlap.h"
#include "platform/physics.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Writes down what it hears, in order, with the physics step it came in.
class ContactLog : public Component {
 public:
  // contacts() and OnAfterPhysics pick these entries out by the word "contact", so keep it in
  // front.
  void OnTriggerContact(Collider& other) override { events.push_back("contact " + other.gameObject().name()); }
  void OnAfterPhysics() override {
    // Noted only straight after a contact, so steps without one add nothing to the log. The
    // marker's place shows that the contact came first within its step.
    if (!events.empty() && events.back().starts_with("contact")) events.push_back("after physics");
  }
  std::vector<std::string> events;
};

class TriggerTest : public ::testing::Test {
 protected:
  TriggerTest() {
    // Set before the host starts. A count given to t.step() is then also a count of physics steps.
    t.config().fps = 50;  // one physics step a frame
    t.host();
  }
  template <class C>
  C* collider(const char* name, Vec3 position, bool trigger = false) {
    GameObject o = CreateObject(name);
    o.setPosition(position);
    auto* c = o.addComponent<C>();
    c->setTrigger(trigger);
    return c;
  }
  // The object gets no MovingBody, so the trigger counts as static, and the log sits beside the
  // collider whose contacts it hears.
  ContactLog* triggerSphere(const char* name, Vec3 position) {
    return collider<SphereCollider>(name, position, true)->gameObject().addComponent<ContactLog>();
  }
  // A box that is not a trigger. The MovingBody is what lets it raise contacts with static
  // triggers.
  GameObject body(const char* name, Vec3 position) {
    GameObject o = collider<BoxCollider>(name, position)->gameObject();
    o.addComponent<MovingBody>();
    return o;
  }
  // Leaves out the "after physics" markers, for tests that care only about who was met and how
  // often.
  std::vector<std::string> contacts(const ContactLog* log) {
    std::vector<std::string> out;
    for (const auto& e : log->events)
      if (e.starts_with("contact")) out.push_back(e);
    return out;
  }

  testing::TestHost t;
};

TEST_F(TriggerTest, AContactIsRaisedOncePerEntryAtAPhysicsStepBeforeTheAfterPhysicsMoments) {
  ContactLog* animal = triggerSphere("animal", {0, 0, 0});
  GameObject food = body("food", {5, 0, 0});
  t.step(2);
  EXPECT_TRUE(animal->events.empty());
  // The sphere's radius and half the box are 0.5 each, so they overlap below x = 1. 3.0 and 1.2
  // are outside; 0.8, 0.0 and 0.5 are one unbroken stay and give one contact.
  for (float x : {3.0f, 1.2f, 0.8f, 0.0f, 0.5f}) {  // in at 0.8 and staying in
    food.setPosition({x, 0, 0});
    t.step();
  }
  EXPECT_EQ(animal->events, (std::vector<std::string>{"contact food", "after physics"}));
  food.setPosition({3, 0, 0});  // parted
  // A step has to see them apart, or the return to 0.9 would not be a new entry.
  t.step();
  food.setPosition({0.9f, 0, 0});
  // Three steps inside, yet only one more contact.
  t.step(3);
  EXPECT_EQ(contacts(animal), (std::vector<std::string>{"contact food", "contact food"}));
}

TEST_F(TriggerTest, StaticCollidersAndCollidersOfOneBodyRaiseNothing) {
  ContactLog* animal = triggerSphere("animal", {0, 0, 0});
  collider<PlaneCollider>("ground", {0, -0.2f, 0})->setSize({4, 4});  // static, under the trigger
  collider<BoxCollider>("rock", {0.5f, 0, 0});                        // static, inside it
  // Overlaps the first trigger, so two static triggers are covered as well.
  ContactLog* other = triggerSphere("static trigger", {0.3f, 0, 0});

  // Twenty units along z keep this group away from the first one.
  GameObject stone = body("stone", {0, 0, 20});
  collider<BoxCollider>("rock 2", {0.9f, 0, 20});  // meets the stone, but neither is a trigger
  // The stone's own trigger, on an object under it, inside its box: one body.
  auto* part = collider<SphereCollider>("part", {0, 0, 20}, true);
  // Small enough to miss rock 2 for now: the part ends at x = 0.2 and the rock's near face is at
  // 0.4.
  part->setRadius(0.2f);
  // Without a second argument the part stays where it is in the world, at the stone's centre. Had
  // it kept its local position instead, it would have moved to z = 40.
  part->gameObject().setParent(stone);
  auto* partLog = part->gameObject().addComponent<ContactLog>();
  t.step(3);
  EXPECT_TRUE(animal->events.empty());
  EXPECT_TRUE(other->events.empty());
  EXPECT_TRUE(partLog->events.empty());

  // Moved with its body, the trigger meets the static box: it hears it, and only that.
  stone.setPosition({0.9f, 0, 20});
  // Both the stone and its part now lie over rock 2. The part also still overlaps the stone, but
  // that is its own body and stays silent.
  t.step(2);
  EXPECT_EQ(contacts(partLog), (std::vector<std::string>{"contact rock 2"}));
}

TEST_F(TriggerTest, TwoTriggersBothHearAndATriggerHearsAnyMovingCollider) {
  ContactLog* animal = triggerSphere("animal", {0, 0, 0});
  GameObject ball = collider<SphereCollider>("ball", {4, 0, 0}, true)->gameObject();
  // Only the ball moves, and one moving side is enough for both triggers to hear of the contact.
  ball.addComponent<MovingBody>();
  auto* ballLog = ball.addComponent<ContactLog>();
  t.step();
  // 0.7 is less than the two radii of 0.5 together.
  ball.setPosition({0.7f, 0, 0});
  t.step();
  EXPECT_EQ(contacts(animal), (std::vector<std::string>{"contact ball"}));
  EXPECT_EQ(contacts(ballLog), (std::vector<std::string>{"contact animal"}));
}

TEST_F(TriggerTest, HiddenObjectsTakeNoPartAndHidingOrDestroyingPartsThem) {
  ContactLog* animal = triggerSphere("animal", {0, 0, 0});
  GameObject food = body("food", {0.5f, 0, 0});
  food.setActive(false);
  // The box already lies inside the trigger here, so only its being hidden keeps the log empty.
  t.step(2);
  EXPECT_TRUE(animal->events.empty());
  food.setActive(true);  // shown where it overlaps: it enters
  t.step();
  animal->gameObject().setActive(false);
  // This step runs while the trigger is hidden and ends the overlap, so showing it again counts as
  // a second entry, though nothing has moved.
  t.step();
  animal->gameObject().setActive(true);
  t.step();
  EXPECT_EQ(contacts(animal), (std::vector<std::string>{"contact food", "contact food"}));

  Destroy(food);
  t.step();
  // Placed just where the destroyed box was; the contact is its own and not taken for the old one
  // going on.
  body("more food", {0.5f, 0, 0});
  t.step();
  EXPECT_EQ(contacts(animal).back(), "contact more food");
  EXPECT_EQ(contacts(animal).size(), 3u);
}

// A handler that destroys what enters: the object goes in this frame's destruction pass.
class Eater : public Component {
 public:
  void OnTriggerContact(Collider& other) override {
    Destroy(other.gameObject());
    // The name can still be read after Destroy, because the object stays until the destruction
    // pass.
    eaten.push_back(other.gameObject().name());
  }
  std::vector<std::string> eaten;
};

TEST_F(TriggerTest, AnObjectDestroyedByTheContactIsGoneByTheEndOfTheFrame) {
  auto* eater = collider<SphereCollider>("animal", {0, 0, 0}, true)->gameObject().addComponent<Eater>();
  GameObject a = body("apple", {0.6f, 0, 0});
  GameObject b = body("pear", {-0.6f, 0, 0});
  // Both boxes overlap the sphere from the start, 0.6 being less than 1, so one step raises both
  // contacts. Destroying the apple in the first doesn't keep the pear's from arriving.
  t.step();
  // A handle to a destroyed object tests as false.
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(eater->eaten, (std::vector<std::string>{"apple", "pear"}));
}

// Shape against shape, from colliders placed as a scene would place them.
class OverlapTest : public TriggerTest {
 protected:
  // Asks in both orders, and is true only if both agree. A collider without a volume fails the
  // test here, so code that expects none must call WorldVolume itself.
  bool overlap(const Collider* a, const Collider* b) {
    auto va = host::WorldVolume(*a), vb = host::WorldVolume(*b);
    EXPECT_TRUE(va && vb);
    return va && vb && host::Overlap(*va, *vb) && host::Overlap(*vb, *va);
  }
  SphereCollider* ball(Vec3 at, float radius) {
    auto* s = collider<SphereCollider>("ball", at);
    s->setRadius(radius);
    return s;
  }
  // The edges are 2 long, so an unturned box has its faces 1 from its centre, the distance the
  // numbers in the cases build on.
  BoxCollider* box(Vec3 at, Vec3 degrees = {0, 0, 0}) {
    auto* b = collider<BoxCollider>("box", at);
    b->setSize({2, 2, 2});
    b->gameObject().setLocalEulerAngles(degrees);
    return b;
  }
  // Lies flat through the origin. A size of 0 along x or z makes the plane endless that way.
  PlaneCollider* plane(Vec2 size) {
    auto* p = collider<PlaneCollider>("plane", {0, 0, 0});
    p->setSize(size);
    return p;
  }
};

TEST_F(OverlapTest, BallsBoxesAndPlanesMeetExactlyWhereTheirSurfacesDo) {
  // How far a box of edge 2 reaches from its centre when turned 45 degrees: 1.414.
  const float r2 = std::sqrt(2.0f);
  struct Case {
    const char* what;
    // Run inside the loop, so each case makes its shapes only when its turn comes. Shapes left
    // from earlier cases don't matter, as overlap looks only at the two it is given.
    std::function<bool()> run;
    bool expected;
  };
  const Case cases[] = {
      {"balls just touching",
       [&] {
         return overlap(ball({0, 0, 0}, 0.5f), ball({0.99f, 0, 0}, 0.5f));
       },
       true},
      {"balls apart",
       [&] {
         return overlap(ball({0, 0, 0}, 0.5f), ball({1.01f, 0, 0}, 0.5f));
       },
       false},
      {"ball on a box face",
       [&] {
         return overlap(box({0, 0, 0}), ball({1.4f, 0, 0}, 0.5f));
       },
       true},
      {"ball off a box face",
       [&] {
         return overlap(box({0, 0, 0}), ball({1.6f, 0, 0}, 0.5f));
       },
       false},
      {"ball near a box edge",
       [&] {
         // Past the edge by 0.3 on two axes, which is 0.3 * sqrt(2) = 0.42 away and within the
         // radius of 0.5. With 0.4 it is 0.57 and out of reach, although each axis alone would
         // still allow it.
         return overlap(box({0, 0, 0}), ball({1.3f, 1.3f, 0}, 0.5f));
       },
       true},
      {"ball beside a box edge",
       [&] {
         return overlap(box({0, 0, 0}), ball({1.4f, 1.4f, 0}, 0.5f));
       },
       false},
      {"ball on a box corner",
       [&] {
         // The same on three axes: 0.25 * sqrt(3) = 0.43 is within reach, 0.3 * sqrt(3) = 0.52 is
         // not.
         return overlap(box({0, 0, 0}), ball({1.25f, 1.25f, 1.25f}, 0.5f));
       },
       true},
      {"ball beside a box corner",
       [&] {
         return overlap(box({0, 0, 0}), ball({1.3f, 1.3f, 1.3f}, 0.5f));
       },
       false},
      {"turned box's corner in",
       [&] {
         // The corner points at the other box and reaches back to 2.3 - 1.414 = 0.886, inside the
         // face at 1. From 2.5 it stops at 1.086.
         return overlap(box({0, 0, 0}), box({2.3f, 0, 0}, {0, 45, 0}));
       },
       true},
      {"turned box's corner out",
       [&] {
         return overlap(box({0, 0, 0}), box({2.5f, 0, 0}, {0, 45, 0}));
       },
       false},
      // Only the cross of the two near edges separates these.
      {"crossed edges apart",
       [&] {
         // The near edges run along z and along y, 0.05 apart on x. Testing face normals alone
         // would report an overlap: along the first box's slanted normal the centres are 2.04
         // apart, while the two half widths add up to 2.71.
         return overlap(box({0, 0, 0}, {0, 0, 45}), box({2 * r2 + 0.05f, 0, 0}, {0, 45, 0}));
       },
       false},
      {"crossed edges in",
       [&] {
         return overlap(box({0, 0, 0}, {0, 0, 45}), box({2 * r2 - 0.05f, 0, 0}, {0, 45, 0}));
       },
       true},
      {"ball on endless ground far out",
       [&] {
         return overlap(plane({0, 0}), ball({1000, 0.4f, -800}, 0.5f));
       },
       true},
      {"ball above endless ground",
       [&] {
         return overlap(plane({0, 0}), ball({0, 0.6f, 0}, 0.5f));
       },
       false},
      {"turned box on the ground",
       [&] {
         // The lowest edge hangs 1.414 below the centre, so a height of 1.3 dips under the ground
         // and 1.5 clears it by 0.086.
         return overlap(plane({0, 0}), box({0, 1.3f, 0}, {0, 0, 45}));
       },
       true},
      {"turned box above the ground",
       [&] {
         return overlap(plane({0, 0}), box({0, 1.5f, 0}, {0, 0, 45}));
       },
       false},
      {"ball at a bounded plane's side",
       [&] {
         return overlap(plane({2, 2}), ball({1.3f, 0, 0}, 0.5f));
       },
       true},
      {"ball past a bounded plane's side",
       [&] {
         return overlap(plane({2, 2}), ball({1.6f, 0, 0}, 0.5f));
       },
       false},
      {"ball at a bounded plane's corner",
       [&] {
         // The corner is at 1, 1, so the ball's centre is 0.42 from it here and 0.57 in the next
         // case.
         return overlap(plane({2, 2}), ball({1.3f, 0, 1.3f}, 0.5f));
       },
       true},
      {"ball past a bounded plane's corner",
       [&] {
         return overlap(plane({2, 2}), ball({1.4f, 0, 1.4f}, 0.5f));
       },
       false},
      {"ball far along a strip",
       [&] {
         // Bounded to 1 either way along x, endless along z.
         return overlap(plane({2, 0}), ball({0, 0, 500}, 0.5f));
       },
       true},
      {"ball beside a strip",
       [&] {
         return overlap(plane({2, 0}), ball({1.6f, 0, 500}, 0.5f));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), c.expected);
  }
}

TEST_F(OverlapTest, ABoxUnderAStretchedParentIsTheSlantedShapeItLooksLike) {
  // Turned 45 degrees, then stretched along the world x: a rhombus with corners at x = +-1.414
  // and y = +-0.707, not a stretched square.
  GameObject parent = CreateObject("parent");
  parent.setLocalScale({2, 1, 1});
  auto* slanted = collider<BoxCollider>("slanted", {0, 0, 0});
  // The box keeps its local pose, so its own turn comes first and the parent's stretch after it.
  // That order is what makes the shape slanted.
  slanted->gameObject().setParent(parent, false);
  slanted->gameObject().setLocalEulerAngles({0, 0, 45});
  // The side runs along x / 2 + y = 0.707. For 1.0, 0.3 the left side is 0.8, and the excess of
  // 0.093 divided by sqrt(1.25) gives the distance. The radius of 0.1 lies between the two cases.
  EXPECT_TRUE(overlap(slanted, ball({1.0f, 0.3f, 0}, 0.1f)));   // 0.083 from its side
  EXPECT_FALSE(overlap(slanted, ball({1.0f, 0.4f, 0}, 0.1f)));  // 0.172 from it
}

TEST_F(OverlapTest, ShapesScaledToNothingHaveNoVolume) {
  BoxCollider* flat = box({0, 0, 0});
  flat->gameObject().setLocalScale({1, 0, 1});
  // Scaled to nothing along one axis, the box has no volume at all, which an empty result reports.
  EXPECT_FALSE(host::WorldVolume(*flat));
  BoxCollider* thin = box({0, 0, 0});
  thin->setSize({2, 0, 2});  // a box made flat by its size keeps a skin, like a plane
  // The ball's centre is 0.55 above the flat box. Radii of 0.56 and 0.54 on either side of that
  // show that the skin adds less than 0.01.
  EXPECT_TRUE(overlap(thin, ball({0, 0.55f, 0}, 0.56f)));
  EXPECT_FALSE(overlap(thin, ball({0, 0.55f, 0}, 0.54f)));
}

}  // namespace
}  // namespace fc
