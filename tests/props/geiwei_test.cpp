// Snap-back buttons: a dragged and turned prop goes back to its place under its parent,
// unrotated, with its scale and parent as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "props/geiwei.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Runs ten snap-back operations in turn on one prop under a posed card, disarranging the prop
// before each call so that no result carries over from the one before. The same table then serves
// as the expected list of bindable operations.
TEST(Geiwei, EachOperationPutsTheDraggedPropBackUnrotatedKeepingScaleAndParent) {
  struct Case {
    const char* name;
    void (Geiwei::*operation)();
    Vec3 place;
  };
  // Keep the rows in the order in which Describe registers the operations, since the names are
  // compared as an ordered list at the end. Dingwei alone has a place off the parent's origin.
  const Case cases[] = {
      {"Dingwei", &Geiwei::Dingwei, {0, 0.012f, 0}}, {"Dingwei2", &Geiwei::Dingwei2, {0, 0, 0}},
      {"Dingwei3", &Geiwei::Dingwei3, {0, 0, 0}},    {"Dingwei4", &Geiwei::Dingwei4, {0, 0, 0}},
      {"Dingwei5", &Geiwei::Dingwei5, {0, 0, 0}},    {"Dingwei6", &Geiwei::Dingwei6, {0, 0, 0}},
      {"Dingwei7", &Geiwei::Dingwei7, {0, 0, 0}},    {"Dingwei8", &Geiwei::Dingwei8, {0, 0, 0}},
      {"Dingwei9", &Geiwei::Dingwei9, {0, 0, 0}},    {"Dingwei10", &Geiwei::Dingwei10, {0, 0, 0}},
  };
  testing::TestHost t;
  t.host();
  GameObject card = CreateObject("card");
  // A moved, turned and scaled parent makes local and world places differ: local (0, 0.012, 0)
  // doubles to 0.024 and lands at world (2, 1.024, -3).
  card.setPosition({2, 1, -3});
  card.setLocalEulerAngles({0, 30, 0});
  card.setLocalScale({2, 2, 2});
  GameObject prop = CreateObject("prop");
  prop.setParent(card, false);
  auto* geiwei = prop.addComponent<Geiwei>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prop.setLocalPosition({0.4f, -0.3f, 1.5f});  // where a drag and a turn left it
    prop.setLocalEulerAngles({15, 70, -20});
    // Neither 1 nor the card's 2, so an operation that reset or copied the scale would be caught.
    prop.setLocalScale({1.5f, 1.5f, 1.5f});
    (geiwei->*c.operation)();
    EXPECT_EQ(prop.parent(), card);
    EXPECT_NEAR(glm::distance(prop.localPosition(), c.place), 0, 1e-6f);
    EXPECT_NEAR(glm::angle(prop.localRotation()), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(prop.localScale(), Vec3(1.5f)), 0, 1e-6f);
    EXPECT_NEAR(glm::distance(prop.position(), card.transformPoint(c.place)), 0, 1e-5f);
  }

  Schema schema;
  geiwei->Describe(schema);
  std::vector<std::string> buttons;
  for (const auto& op : schema.operations()) buttons.push_back(op.name);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.name);
  EXPECT_EQ(buttons, expected) << "every operation can be bound, and there is no Dingwei1";
}

}  // namespace
}  // namespace fc
