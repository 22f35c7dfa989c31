// The stand-by picture: hidden from the start, shown in the very frame in which the watched card
// target is hidden again after its first sighting, hidden whenever the target is shown.
#include <gtest/gtest.h>

#include "host/tracking/tracker.h"
#include "screens/remove_image.h"
#include "support/test_host.h"

namespace fc {
namespace {

class RemoveImageTest : public ::testing::Test {
 protected:
  RemoveImageTest() {
    t.writeScene("Cards", R"({"objects":[
      {"name":"Watch","components":[{"type":"RemoveImage","ModelOfAugmenter":"StandBy","ImageTarget":"cat-target"}]},
      {"name":"StandBy"},
      {"name":"cat-target","components":[{"type":"CardTarget","imageName":"cat"}]}]})");
    t.loadScene("Cards");
    watch = t.object("Watch").getComponent<RemoveImage>();
  }
  // The tracker shows the card target when it is found and hides it when it is lost, in the
  // frame's tracking step.
  void target(bool found) {
    t.host().service<host::Tracker>().queue(found ? host::TrackingEvent::Found : host::TrackingEvent::Lost,
                                            "cat-target", "test");
    t.step();
  }
  bool standBy() { return t.object("StandBy").activeSelf(); }

  testing::TestHost t;
  RemoveImage* watch = nullptr;
};

TEST_F(RemoveImageTest, TheStandByObjectStaysHiddenUntilTheTargetHasBeenSeen) {
  EXPECT_TRUE(standBy()) << "the scene shows it";
  t.step();
  EXPECT_FALSE(standBy());
  t.step(10);
  EXPECT_FALSE(standBy());
  EXPECT_FALSE(watch->HasFound);
}

TEST_F(RemoveImageTest, AfterTheFirstSightingItFollowsTheTargetInTheSameFrame) {
  t.step();
  target(true);
  EXPECT_TRUE(watch->HasFound);
  EXPECT_FALSE(standBy());
  target(false);
  EXPECT_TRUE(standBy());
  t.step(5);
  EXPECT_TRUE(standBy());
  target(true);
  EXPECT_FALSE(standBy());
  t.object("StandBy").setActive(true);  // shown by something else while the target is tracked
  t.step();
  EXPECT_FALSE(standBy());
  EXPECT_TRUE(watch->HasFound);
}

TEST_F(RemoveImageTest, ATargetFoundInTheFirstFrameCountsAtOnce) {
  target(true);
  EXPECT_TRUE(watch->HasFound);
  target(false);
  EXPECT_TRUE(standBy());
}

}  // namespace
}  // namespace fc
