// The demo app's screens as a child moves between them: every screen that a shown button leads
// to has a shown button back to the cards, since the phone's back key quits the app. Pressed,
// it shows the loading read-out and the card scene takes over.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "host/input/input_state.h"
#include "host/world/world.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

// The scene a shown button's binding loads, if it loads one.
struct SceneButton {
  GameObject button;
  std::string scene;
};

std::vector<SceneButton> ShownSceneButtons(testing::TestHost& t) {
  std::vector<SceneButton> out;
  for (Component* c : t.host().world().components()) {
    auto* button = dynamic_cast<Button*>(c);
    if (!button || !c->gameObject().activeInHierarchy()) continue;
    for (const Button::Binding& b : button->bindings())
      if (const auto* scene = std::get_if<std::string>(&b.argument);
          scene && b.component == "MenuLoad" && b.operation == "Loading")
        out.push_back({c->gameObject(), *scene});
  }
  return out;
}

std::unique_ptr<testing::TestHost> Open(const std::string& scene) {
  auto t = std::make_unique<testing::TestHost>(testing::TestHostOptions{FLASHCARDS_ASSETS_DIR, {}});
  t->loadScene(scene);
  t->step();
  return t;
}

void Press(testing::TestHost& t, GameObject button) {
  const Rect r = button.getComponent<Button>()->rect();
  t.host().service<host::InputState>().pointerDown(Vec2(r.x + r.width / 2, r.y + r.height / 2));
  t.step();
  t.host().service<host::InputState>().pointerUp();
  t.step();
}

TEST(WaysBack, EveryScreenTheButtonsLeadToHasAShownButtonThatTakesTheChildBackToTheCards) {
  std::set<std::string> seen{"Menu"};
  std::deque<std::string> next{"Menu"};
  while (!next.empty()) {
    const std::string scene = next.front();
    next.pop_front();
    SCOPED_TRACE(scene);
    auto t = Open(scene);
    const std::vector<SceneButton> buttons = ShownSceneButtons(*t);
    for (const SceneButton& b : buttons)
      if (seen.insert(b.scene).second) next.push_back(b.scene);
    if (scene == "Menu" || scene == "Cards") continue;
    const SceneButton* back = nullptr;
    for (const SceneButton& b : buttons)
      if (b.scene == "Cards") back = &b;
    ASSERT_TRUE(back) << "no shown button leads back to the cards: only the back key, which quits";
    Press(*t, back->button);
    EXPECT_TRUE(t->object("Canvas/LoadImage").activeSelf()) << "the loading screen covers the change";
    t->step(100);
    EXPECT_TRUE(FindObject("GongJu")) << "the card scene took over";
    for (const auto& line : t->log()) EXPECT_FALSE(line.error) << line.text;
  }
  EXPECT_TRUE(seen.count("Animals")) << "the walk reached the animal scene";
}

}  // namespace
}  // namespace fc
