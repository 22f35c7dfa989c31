// The shipped card-name catalogue's words: a section for each of the twenty languages, an entry
// for every card in each, every name written in its language's own script, none left in English.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <set>
#include <string>
#include <vector>

#include "host/scenes/scene_file.h"
#include "language/catalogue.h"
#include "platform/xml.h"

namespace fc {
namespace {

struct Script {
  const char* key;                     // the catalogue key
  std::set<UScriptCode> scripts;       // the scripts its letters may be in
  const char* sharedWithEnglish = "";  // a card whose name is the English word in this language too
};

const std::vector<Script> kScripts = {
    {"Chinese", {USCRIPT_HAN}},
    {"English", {USCRIPT_LATIN}},
    {"Riyu", {USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_HAN}},
    {"Alabo", {USCRIPT_ARABIC}},
    {"Deyu", {USCRIPT_LATIN}},
    {"Fayu", {USCRIPT_LATIN}},
    {"Eyu", {USCRIPT_CYRILLIC}},
    {"Yinduyu", {USCRIPT_DEVANAGARI}},
    {"Xibanyayu", {USCRIPT_LATIN}},
    {"Putaoyayu", {USCRIPT_LATIN}, "banana"},
    {"Wukelanyu", {USCRIPT_CYRILLIC}},
    {"Hanyu", {USCRIPT_HANGUL}},
    {"Xibolaiwen", {USCRIPT_HEBREW}},
    {"Yuenanyu", {USCRIPT_LATIN}},
    {"Tuerqiyu", {USCRIPT_LATIN}},
    {"Malaiyu", {USCRIPT_LATIN}},
    {"Yinniyu", {USCRIPT_LATIN}},
    {"Taiyu", {USCRIPT_THAI}},
    {"Bosiyu", {USCRIPT_ARABIC}},
    {"Jiekeyu", {USCRIPT_LATIN}},
};

// Why `text` is not written in `allowed`: a letter of another script, a byte that is not UTF-8,
// or no letter at all; "" when it is. Spaces and marks (Common and Inherited) go with any script.
std::string ScriptProblem(const std::string& text, const std::set<UScriptCode>& allowed) {
  int letters = 0;
  for (int32_t i = 0, n = static_cast<int32_t>(text.size()); i < n;) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return "not UTF-8";
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) continue;
    if (!allowed.contains(script)) return std::string("a letter in ") + uscript_getName(script);
    ++letters;
  }
  return letters == 0 ? "no letter" : "";
}

pugi::xml_document ShippedCatalogue() {
  pugi::xml_document doc;
  std::string error;
  EXPECT_TRUE(catalogue::Parse(doc, host::ReadTextFile(FLASHCARDS_ASSETS_DIR "/streaming/LanguagePeizhi.xml"), error))
      << error;
  return doc;
}

TEST(CatalogueWords, EveryLanguageNamesEveryCardInItsOwnScriptAndNoneIsLeftInEnglish) {
  const pugi::xml_document doc = ShippedCatalogue();
  std::vector<std::string> cards;
  for (pugi::xml_node entry : doc.child("languageCards").find_child_by_attribute("key", "English").children())
    if (entry.type() == pugi::node_element) cards.push_back(entry.name());
  ASSERT_EQ(cards, (std::vector<std::string>{"cat", "dog", "duck", "apple", "banana", "pear"}));
  ASSERT_EQ(kScripts.size(), 20u);
  for (int value = 0; value < 20; ++value) {
    const Script& language = kScripts[value];
    ASSERT_EQ(*catalogue::KeyOf(static_cast<load::Direction>(value)), language.key) << "the table's order";
    for (const std::string& card : cards) {
      SCOPED_TRACE(std::string(language.key) + " " + card);
      catalogue::Walk walk = catalogue::WalkSections(doc, language.key, card);
      ASSERT_EQ(walk.error, "");
      ASSERT_EQ(walk.found.size(), 1u) << "one entry in one section";
      const std::string name = XmlTextContent(walk.found.front());
      EXPECT_EQ(ScriptProblem(name, language.scripts), "") << name;
      const std::string english = XmlTextContent(catalogue::WalkSections(doc, "English", card).found.front());
      if (std::string_view(language.key) != "English" && card != language.sharedWithEnglish) {
        EXPECT_NE(name, english) << "left in English";
      }
    }
  }
}

TEST(CatalogueWords, TheScriptCheckCatchesALetterOfAnotherScriptAndBadBytes) {
  EXPECT_EQ(ScriptProblem("кошка", {USCRIPT_CYRILLIC}), "");
  EXPECT_EQ(ScriptProblem("кошkа", {USCRIPT_CYRILLIC}), "a letter in Latin");  // a Latin k among Cyrillic
  EXPECT_EQ(ScriptProblem("猫cat", {USCRIPT_HAN}), "a letter in Latin");
  EXPECT_EQ(ScriptProblem("قِطَّة", {USCRIPT_ARABIC}), "") << "vowel marks go with their letters";
  EXPECT_EQ(ScriptProblem("\xff", {USCRIPT_LATIN}), "not UTF-8");
  EXPECT_EQ(ScriptProblem(" ", {USCRIPT_LATIN}), "no letter");
}

}  // namespace
}  // namespace fc
