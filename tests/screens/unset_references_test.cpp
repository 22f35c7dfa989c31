// A scene that leaves out a reference a step needs: the step skips what lacks its input and says
// so in one error line naming the component, its object and the reference, and nothing crashes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/draw/drawing.h"
#include "host/phone/settings.h"
#include "host/world/registry.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

// Calls an operation in the next frame's button slot, as a button binding would.
void Invoke(testing::TestHost& t, const std::string& path, const std::string& type, const std::string& operation,
            SceneValue argument = {}) {
  t.host().queueAction([&t, path, type, operation, argument] {
    GameObject object = t.object(path);
    ASSERT_TRUE(object) << path;
    for (Component* c : object.components()) {
      if (c->typeName() != type) continue;
      std::string error;
      host::PathContext context(t.host(), t.host().world().allRoots());
      EXPECT_TRUE(host::InvokeOperation(*c, operation, argument, context, error)) << error;
      return;
    }
    ADD_FAILURE() << path << " has no " << type;
  });
}

struct Case {
  const char* name;
  const char* component;  // the component's scene entry, fields left out
  std::function<void(testing::TestHost&)> act;
  std::vector<std::string> said;  // the error lines, in order
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class UnsetReferencesTest : public ::testing::TestWithParam<Case> {};

TEST_P(UnsetReferencesTest, TheStepIsSkippedWithOneErrorLinePerMissingReference) {
  const Case& c = GetParam();
  testing::TestHost t;
  t.writeScene("S",
               std::string(R"({"objects": [{"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Shown"}, {"name": "Holder", "components": [)") +
                   c.component + "]}]}");
  t.loadScene("S");
  t.step();
  c.act(t);
  t.step(2);
  std::vector<std::string> errors;
  for (const auto& line : t.log())
    if (line.error) errors.push_back(line.text);
  EXPECT_EQ(errors, c.said);
}

const Case kCases[] = {
    {"MenuLoadWithoutItsReferences",
     R"({"type": "MenuLoad"})",
     [](testing::TestHost& t) {
       Invoke(t, "Holder", "MenuLoad", "StopMusic");  // off, silently: a screen without music is a quiet one
       Invoke(t, "Holder", "MenuLoad", "StopMusic");  // on again: there is nothing to turn on
       Invoke(t, "Holder", "MenuLoad", "Loading", SceneValue{std::string("S")});
     },
     {"MenuLoad on Holder: backMusic is not set", "MenuLoad on Holder: loadImage is not set",
      "MenuLoad on Holder: jinduText is not set", "MenuLoad: UILoadGame has no panel at index 1"}},
    {"LanguageSelectWithoutItsPanels",
     R"({"type": "LanguageSelect"})",
     [](testing::TestHost& t) {
       Invoke(t, "Holder", "LanguageSelect", "EnglishLaguage", SceneValue{std::string("English")});
     },
     {"LanguageSelect on Holder: LanguageUi is not set", "LanguageSelect on Holder: English is not set"}},
    {"LoadMusicWithoutItsPanel",
     R"({"type": "LoadMusic", "yinyue": "Language"})",
     [](testing::TestHost& t) {
       std::string error;
       ASSERT_TRUE(t.host().service<host::Settings>().setPackServer("http://127.0.0.1:9/", error)) << error;
       Invoke(t, "Holder", "LoadMusic", "DoadLanguage", SceneValue{std::string("deyu")});
       t.host().queueAction([&t] { Destroy(t.object("Holder")); });  // stops the download before it fails
     },
     {"LoadMusic on Holder: UILoadGame is not set"}},
    {"UiMoveWithoutItsObjects",
     R"({"type": "UiMove"})",
     [](testing::TestHost& t) {
       Invoke(t, "Holder", "UiMove", "ActiveOrNot");
       Invoke(t, "Holder", "UiMove", "UnActive");
       Invoke(t, "Holder", "UiMove", "ActiveArVr", SceneValue{std::string("Shown")});
     },
     {"UiMove on Holder: ActiveOrNot's object is not set", "UiMove on Holder: UnActive's object is not set",
      "UiMove on Holder: VRGame is not set"}},
    {"UiMoveWithoutThePanelToShow",
     R"({"type": "UiMove", "VRGame": "Shown"})",
     [](testing::TestHost& t) { Invoke(t, "Holder", "UiMove", "ActiveArVr"); },
     {"UiMove on Holder: ActiveArVr's panel is not set"}},
    {"TakePhotoWithoutItsSoundAndPreview",
     R"({"type": "TakePhoto"})",
     [](testing::TestHost& t) {
       t.host().service<host::Drawing>();  // the photo reads the drawn frame
       Invoke(t, "Holder", "TakePhoto", "OnClick");
     },
     {"TakePhoto on Holder: clip is not set", "TakePhoto on Holder: image is not set",
      "TakePhoto on Holder: photo is not set"}},
};

INSTANTIATE_TEST_SUITE_P(Components, UnsetReferencesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fc
