// The demo menu's language chooser: twenty buttons, each named in its own language, each storing
// its language's key in the preference file and saying which language was picked.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/ui.h"
#include "support/test_host.h"

namespace fc {
namespace {

struct Language {
  const char* object;
  const char* name;  // in its own language and script
  const char* key;   // stored in the preference file
};

// Ukrainian, Hebrew and Persian have no stored key that the restore step knows; their buttons
// store the names of their shipped clip folders.
constexpr Language kLanguages[] = {{"Chinese", "中文", "zhongwen"},
                                   {"English", "English", "yingyu"},
                                   {"Japanese", "日本語", "riyu"},
                                   {"Arabic", "العربية", "alabo"},
                                   {"German", "Deutsch", "deyu"},
                                   {"French", "Français", "fayu"},
                                   {"Russian", "Русский", "eyu"},
                                   {"Hindi", "हिन्दी", "yinduyu"},
                                   {"Spanish", "Español", "xibanyayu"},
                                   {"Portuguese", "Português", "putaoya"},
                                   {"Ukrainian", "Українська", "wukelan"},
                                   {"Korean", "한국어", "hanyu"},
                                   {"Hebrew", "עברית", "xibolaiwen"},
                                   {"Vietnamese", "Tiếng Việt", "yuenanyu"},
                                   {"Turkish", "Türkçe", "tuerqiyu"},
                                   {"Malay", "Bahasa Melayu", "malaiyu"},
                                   {"Indonesian", "Bahasa Indonesia", "yinniyu"},
                                   {"Thai", "ไทย", "taiyu"},
                                   {"Persian", "فارسی", "bosiyu"},
                                   {"Czech", "Čeština", "jiekeyu"}};

std::string StoredKey() {
  Bytes bytes;
  if (!ReadFile(AppDataPath() + "/yuyankind.xml", bytes)) return "";
  const std::string text(bytes.begin(), bytes.end());
  const auto open = text.find("<kind>"), close = text.find("</kind>");
  return open == std::string::npos || close == std::string::npos ? "" : text.substr(open + 6, close - open - 6);
}

TEST(Chooser, EveryButtonIsNamedInItsLanguageAndStoresItsKey) {
  testing::TestHost t({.assetsFrom = FLASHCARDS_ASSETS_DIR, .config = {}});
  t.loadScene("Menu");
  t.step();
  ASSERT_EQ(StoredKey(), "yingyu");
  ASSERT_EQ(t.object("Canvas/LanguagePanel").children().size(), std::size(kLanguages) + 1);  // and the caption
  for (const Language& l : kLanguages) {
    SCOPED_TRACE(l.object);
    const std::string path = std::string("Canvas/LanguagePanel/") + l.object;
    GameObject button = t.object(path);
    ASSERT_TRUE(button);
    EXPECT_EQ(button.getComponent<TextLabel>()->text(), l.name);
    t.object("Canvas/LanguagePanel").setActive(true);
    button.getComponent<Button>()->Click();
    EXPECT_EQ(StoredKey(), l.key);
    EXPECT_FALSE(t.object("Canvas/LanguagePanel").activeSelf()) << "the chooser closes";
    EXPECT_EQ(t.object("Canvas/Picked").getComponent<TextLabel>()->text(), std::string("Card names in ") + l.name);
    t.step();
  }
}

}  // namespace
}  // namespace fc
