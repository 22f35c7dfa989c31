// The world's lists of components by kind: attach order kept, destroyed components gone, and
// both still true after the world drops the entries of destroyed components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/world/world.h"
#include "support/test_host.h"

namespace fc {
namespace {

class Marked : public Component {};
class Plain : public Component {};
class AlsoMarked : public Marked {};

std::vector<std::string> NamesOf(const std::vector<Component*>& components) {
  std::vector<std::string> names;
  for (Component* c : components) names.push_back(c->gameObject().name());
  return names;
}

TEST(ComponentKinds, AKindListsItsLiveComponentsInAttachOrderThroughCompaction) {
  testing::TestHost t;
  host::World& world = t.host().world();
  std::vector<GameObject> objects;
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    GameObject o = CreateObject("o" + std::to_string(i));
    o.addComponent<Plain>();
    if (i % 3 == 0) o.addComponent<Marked>();
    if (i % 3 == 1) o.addComponent<AlsoMarked>();
    if (i == 0) {
      EXPECT_EQ(world.ofKind<Marked>().size(), 1u);  // made now, kept from here on
    }
    objects.push_back(o);
  }
  for (int i = 0; i < 300; ++i) {
    if (i % 10 != 0)
      Destroy(objects[i]);
    else if (i % 3 != 2)
      expected.push_back("o" + std::to_string(i));
  }
  t.step();  // the destruction pass
  EXPECT_EQ(NamesOf(world.ofKind<Marked>()), expected);
  t.step();  // the next frame's start drops the destroyed entries
  ASSERT_LT(world.components().size(), 300u) << "the world kept every entry: nothing was compacted";
  EXPECT_EQ(NamesOf(world.ofKind<Marked>()), expected);
  GameObject late = CreateObject("late");
  late.addComponent<AlsoMarked>();
  expected.push_back("late");
  EXPECT_EQ(NamesOf(world.ofKind<Marked>()), expected);
  EXPECT_EQ((world.ofKind<Plain, Marked>().size()), 30u + expected.size());
}

}  // namespace
}  // namespace fc
