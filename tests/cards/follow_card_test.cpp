// The prop holder rides on the card: it takes the pose of the card found last while that card is
// tracked, scaled by the card's width, and stays where the card was last seen once it is lost.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "cards/follow_card.h"
#include "host/tracking/tracker.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Queues tracker events, poses the two cards by hand and steps the host, then compares the
// holder's position, rotation and scale with values worked out from the card. The events of one
// test build on each other, since the follower keeps its card from one step to the next. The last
// test uses a host of its own, because its scene is meant to log errors.
class FollowCardTest : public ::testing::Test {
 protected:
  FollowCardTest() {
    // A card's width over designWidth is the holder's scale: small gives 0.5 / 0.5 = 1 and big 1.5
    // / 0.5 = 3, so the offset 0.5 becomes 0.5 or 1.5.
    t.writeScene("Cards", R"({"objects":[
      {"name":"Holder","position":[9,9,9],"components":[{"type":"FollowCard","targets":["small","big"],
        "offset":[0,0.5,0],"designWidth":0.5}]},
      {"name":"small","position":[1,0,0],"components":[{"type":"CardTarget","imageName":"s","width":0.5}]},
      {"name":"big","position":[-1,0,0],"components":[{"type":"CardTarget","imageName":"b","width":1.5}]}]})");
    t.loadScene("Cards");
    t.step();
  }
  void event(host::TrackingEvent e, const std::string& name) {
    t.host().service<host::Tracker>().queue(e, name, "test");
  }
  // Where the recogniser puts a card it sees, before the frame's every-frame moments.
  void place(const std::string& name, Vec3 position, Quat rotation) {
    t.object(name).setPosition(position);
    t.object(name).setRotation(rotation);
  }
  GameObject holder() { return t.object("Holder"); }

  testing::TestHost t;
};

TEST_F(FollowCardTest, TheHolderTakesTheTrackedCardsPoseScaledByItsWidthInEveryFrame) {
  EXPECT_LT(glm::distance(holder().position(), {9, 9, 9}), 1e-6f) << "nothing found yet: the scene's place";
  event(host::TrackingEvent::Found, "small");
  const Quat tilted = glm::angleAxis(glm::radians(40.0f), glm::normalize(Vec3{1, 0, 1}));
  // Only the first frame has a found event; the card then moves on, x being 0, 0.5 and 1, so a
  // holder posed just once would fall behind.
  for (int frame = 0; frame < 3; ++frame) {
    const Vec3 at{0.5f * frame, 1, 3};
    place("small", at, tilted);
    t.step();
    // The offset is along the card's normal, in the card's own axes, at the card's scale (1).
    EXPECT_LT(glm::distance(holder().position(), at + tilted * Vec3{0, 0.5f, 0}), 1e-5f) << frame;
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(glm::abs(glm::dot(holder().rotation(), tilted)), 1.0f, 1e-6f) << frame;
    EXPECT_LT(glm::distance(holder().localScale(), {1, 1, 1}), 1e-6f);
  }
  event(host::TrackingEvent::Found, "big");
  place("big", {0, 0, 4}, Quat{1, 0, 0, 0});
  t.step();
  EXPECT_LT(glm::distance(holder().localScale(), {3, 3, 3}), 1e-6f) << "three times the design width";
  EXPECT_LT(glm::distance(holder().position(), {0, 1.5f, 4}), 1e-5f) << "the offset grows with the card";
  EXPECT_EQ(holder().getComponent<FollowCard>()->following(), t.object("big"));
}

TEST_F(FollowCardTest, ItFollowsTheCardFoundLastAndStaysWhereALostCardWasLastSeen) {
  event(host::TrackingEvent::Found, "small");
  event(host::TrackingEvent::Found, "big");
  place("small", {5, 0, 0}, Quat{1, 0, 0, 0});
  place("big", {0, 0, 7}, Quat{1, 0, 0, 0});
  t.step();
  EXPECT_LT(glm::distance(holder().position(), {0, 1.5f, 7}), 1e-5f) << "the big card's found came last";
  event(host::TrackingEvent::Lost, "small");
  t.step();
  EXPECT_LT(glm::distance(holder().position(), {0, 1.5f, 7}), 1e-5f) << "losing another card changes nothing";
  event(host::TrackingEvent::Lost, "big");
  t.step();
  // The lost card is moved on purpose: a holder still following it would go to (3, 4.5, 3).
  place("big", {3, 3, 3}, Quat{1, 0, 0, 0});
  t.step(5);
  EXPECT_LT(glm::distance(holder().position(), {0, 1.5f, 7}), 1e-5f) << "stays where the lost card was last seen";
  // The small card still lies at (5, 0, 0) with scale 1, which puts the holder at height 0.5.
  event(host::TrackingEvent::Found, "small");
  t.step();
  EXPECT_LT(glm::distance(holder().position(), {5, 0.5f, 0}), 1e-5f) << "the next found moves it on";
}

TEST_F(FollowCardTest, AFollowerGoneBeforeItsCardsLeavesTheirNotificationsHarmless) {
  // The step between the destruction and the event makes the card's found arrive in a later frame,
  // when the follower is gone.
  Destroy(holder());
  t.step();
  event(host::TrackingEvent::Found, "small");
  t.step();
  EXPECT_TRUE(t.object("small").activeSelf());
  EXPECT_FALSE(holder());
}

TEST(FollowCardScene, AListedObjectWithoutACardTargetAndABadDesignWidthAreEachOneErrorLine) {
  testing::TestHost t;
  t.writeScene("Cards", R"({"objects":[
    {"name":"Holder","components":[{"type":"FollowCard","targets":["plain"],"designWidth":0}]},
    {"name":"plain"}]})");
  t.loadScene("Cards");
  t.step(3);
  EXPECT_TRUE(t.logged("FollowCard on Holder: plain has no card target"));
  EXPECT_TRUE(t.logged("FollowCard on Holder: designWidth 0 is out of range (above 0, at most 1000); 1 is used"));
  // Three frames and still two lines: neither error is repeated frame by frame.
  EXPECT_EQ(t.log().size(), 2u);
}

}  // namespace
}  // namespace fc
