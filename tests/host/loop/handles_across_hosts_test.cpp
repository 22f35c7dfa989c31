// Handles never reach across hosts: a handle kept from an earlier host in the same process finds
// nothing in a later one, even where the later host's object sits in the same place of its table.
#include <gtest/gtest.h>

#include <optional>

#include "platform/engine.h"
#include "support/test_host.h"

namespace fc {
namespace {

TEST(HandlesAcrossHosts, AHandleKeptFromAnEarlierHostIsDeadInALaterOne) {
  GameObject kept;
  {
    testing::TestHost a;
    a.host();
    kept = CreateObject("from A");
    ASSERT_TRUE(kept);
  }
  testing::TestHost b;
  b.host();
  GameObject mine = CreateObject("from B");
  ASSERT_EQ(mine.index(), kept.index()) << "the later host's first object takes the same place";
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.name(), "");
  kept.setName("renamed through a stale handle");
  EXPECT_EQ(mine.name(), "from B");
  EXPECT_FALSE(FindObject("renamed through a stale handle"));
}

}  // namespace
}  // namespace fc
