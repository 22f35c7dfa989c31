// Deeply nested scenes, templates and trees: refused past their limits with the file's name,
// without a crash however deep, and built, dumped and destroyed within them at a cost that
// follows the number of objects.
#include <gtest/gtest.h>

#include <string>

#include "host/scenes/scene_file.h"
#include "host/session/dump.h"
#include "host/world/world.h"
#include "platform/engine.h"
#include "support/test_host.h"

namespace fc {
namespace {

// `count` objects, each the only child of the one before (deep) or all side by side (flat).
std::string Objects(int count, bool deep) {
  // Objects(2, true) gives {"name":"o0","children":[{"name":"o1","children":[]}]}, while
  // Objects(2, false) gives {"name":"o0"},{"name":"o1"}. The names count up from o0, so a test can
  // tell from a name how deep it has come.
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string(i && !deep ? "," : "") + R"({"name":"o)" + std::to_string(i) + "\"" +
            (deep ? R"(,"children":[)" : "}");
  // An object can close only after everything nested in it, so the deep form writes its closing
  // brackets in a second loop, one pair for each object opened.
  if (deep)
    for (int i = 0; i < count; ++i) text += "]}";
  return text;
}

std::string Scene(int count, bool deep) { return R"({"objects":[)" + Objects(count, deep) + "]}"; }

class NestingTest : public ::testing::Test {
 protected:
  NestingTest() { t.writeScene("Empty", R"({"objects":[]})"); }
  testing::TestHost t;
};

TEST_F(NestingTest, ScenesAndTemplatesNestedPastTheLimitAreRefusedWithTheirName) {
  // The first depth is the smallest that must be refused; the other two are far past the limit,
  // where reading one call deeper per level could exhaust the stack.
  for (int depth : {host::kMaxObjectNesting + 1, 15000, 200000}) {
    SCOPED_TRACE(depth);
    t.writeScene("Deep", Scene(depth, true));
    try {
      t.loadScene("Deep");
      ADD_FAILURE() << "the scene loaded";
    } catch (const host::SceneFileError& e) {
      EXPECT_STREQ(e.what(), "scene Deep: objects nested deeper than 256");
    }
  }
  t.loadScene("Empty");
  // A template file holds one bare object, so the text goes in without the "objects" list a scene
  // has. Its refusal is a null result and a log line, where the scene's was an exception.
  t.writeResource("daoju/deep.json", Objects(15000, true));
  t.step();
  EXPECT_EQ(LoadTemplate("daoju/deep"), nullptr) << "a template found mid-session";
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{"template daoju/deep: objects nested deeper than 256"});
}

TEST_F(NestingTest, ATreeAtTheLimitIsBuiltDumpedAndDestroyedAtTheCostOfItsObjects) {
  const int count = host::kMaxObjectNesting;
  t.writeScene("Deep", Scene(count, true));
  t.writeScene("Flat", Scene(count, false));
  t.loadScene("Flat");
  const std::size_t flat = host::DumpScenes(t.host(), true).size();
  t.loadScene("Deep");
  GameObject deepest = t.object("o0");
  for (int i = 1; i < count; ++i) deepest = deepest.child(0);
  EXPECT_EQ(deepest.name(), "o" + std::to_string(count - 1));
  EXPECT_TRUE(deepest.activeInHierarchy());
  const std::size_t deep = host::DumpScenes(t.host(), true).size();
  // The flat scene has as many objects under the same names. Indenting every line by its full
  // depth would make the deep dump grow with the square of the count and break this bound.
  EXPECT_LT(deep, 4 * flat) << "the dump's indentation stops growing";
  t.loadScene("Empty");
  EXPECT_FALSE(deepest.alive());
}

TEST_F(NestingTest, AChangeOfParentThatWouldNestTooDeepIsRefusedWithAnErrorLine) {
  t.loadScene("Empty");
  GameObject top = CreateObject("top"), below = top;
  // With top as level 1, n1 to n1023 fill levels 2 to 1024, so the loop ends with `below` at the
  // deepest level allowed.
  for (int i = 1; i < host::World::kMaxTreeDepth; ++i) {
    GameObject next = CreateObject("n" + std::to_string(i));
    next.setParent(below);
    below = next;
  }
  GameObject pair = CreateObject("pair");
  CreateObject("inner").setParent(pair);
  // This is n1021 at level 1022: pair lands on 1023 and inner on 1024. One parent lower, inner
  // would be on 1025, so the check has to count what hangs below the moved object, not just the
  // object itself.
  const GameObject allowed = below.parent().parent();
  pair.setParent(allowed);
  EXPECT_EQ(pair.parent(), allowed) << "as deep as a tree may go";
  pair.setParent(below.parent());
  EXPECT_EQ(pair.parent(), allowed);
  GameObject extra = CreateObject("extra");
  extra.setParent(below);
  EXPECT_FALSE(extra.parent());
  EXPECT_EQ(t.logTexts(),
            (std::vector<std::string>{"pair: not placed under n1022: the tree would nest deeper than 1024",
                                      "extra: not placed under n1023: the tree would nest deeper than 1024"}));
  Destroy(top);
  t.step();
  EXPECT_FALSE(below.alive());
}

}  // namespace
}  // namespace fc
