// The card-name catalogue: the catalogue key of each language, the walks through the sections
// with a key, the lookups of `load` and what stops them, and the fetch of the shipped file.
#include <gtest/gtest.h>

#include <string>

#include "cards/move.h"
#include "host/scenes/scene_file.h"
#include "language/catalogue.h"
#include "language/load.h"
#include "language/preference_file.h"
#include "platform/xml.h"
#include "support/test_host.h"

namespace fc {
namespace {

constexpr const char* kStartLine = "启动识别对象 2222323343";

// Two English sections and one keyed in lower case, which is another key.
constexpr const char* kTwoEnglish = R"(<languageCards>
  <English key="English"><cat>cat</cat><dog>dog</dog></English>
  <Riyu key="Riyu"><cat>ねこ</cat></Riyu>
  <english key="english"><cat>cat</cat></english>
  <More key="English"><pear>pear</pear><cat>kitty</cat></More>
</languageCards>)";

// The middle section has `name` where a key belongs. The section after it is a good one, so a walk
// that wrongly went on would find two entries instead of one.
constexpr const char* kKeyless = R"(<languageCards>
  <English key="English"><cat>cat</cat></English>
  <Broken name="English"><cat>cat</cat></Broken>
  <English key="English"><cat>cat</cat></English>
</languageCards>)";

class CatalogueTest : public ::testing::Test {
 protected:
  // The demo's catalogue installed as the shipped one, and a `load` whose scene set languageKinds.
  load& loader(bool shipCatalogue = true) {
    // The catalogue is put in place before the scene loads. A test that writes its own file, or
    // wants none, passes false so that the shipped one does not take its place.
    if (shipCatalogue)
      testing::WriteFile(t.assets() / "streaming/LanguagePeizhi.xml",
                         host::ReadTextFile(FLASHCARDS_ASSETS_DIR "/streaming/LanguagePeizhi.xml"));
    // "FromScene" equals none of the twenty keys, so a test that still reads it knows that no
    // lookup has set the key.
    t.writeScene("Loader",
                 R"({"objects":[{"name":"Loader","components":[{"type":"load","languageKinds":"FromScene"}]}]})");
    t.loadScene("Loader");
    return *t.object("Loader").getComponent<load>();
  }
  std::size_t lines(const std::string& text) {
    std::size_t n = 0;
    for (const auto& line : t.log()) n += line.text == text;
    return n;
  }
  // A non-void function cannot use ASSERT_TRUE, so a failed parse is recorded here and the caller
  // goes on with whatever document there is.
  static pugi::xml_document parsed(const char* text) {
    pugi::xml_document doc;
    std::string error;
    EXPECT_TRUE(catalogue::Parse(doc, text, error)) << error;
    return doc;
  }

  testing::TestHost t;
};

TEST_F(CatalogueTest, EachLanguageChoosesItsCatalogueKeyAndOnlyChineseLogsTheStartLine) {
  load& l = loader();
  EXPECT_EQ(l.LanguagePath, "/data/app/com.flashcards.app/assets/LanguagePeizhi.xml");
  const std::string text = host::ReadTextFile(t.assets() / "streaming/LanguagePeizhi.xml");
  // The order matters: each key stands at the number of its load::Direction value, 0 to 19, which
  // the loop casts back to the enum.
  const char* keys[] = {"Chinese",  "English",   "Riyu",      "Alabo",     "Deyu",   "Fayu",       "Eyu",
                        "Yinduyu",  "Xibanyayu", "Putaoyayu", "Wukelanyu", "Hanyu",  "Xibolaiwen", "Yuenanyu",
                        "Tuerqiyu", "Malaiyu",   "Yinniyu",   "Taiyu",     "Bosiyu", "Jiekeyu"};
  for (int value = 0; value < 20; ++value) {
    SCOPED_TRACE(keys[value]);
    load::LanguageSel = static_cast<load::Direction>(value);
    // The log is measured around each call, so the start line is pinned to value 0 itself and not
    // just to the whole run.
    const std::size_t before = t.log().size();
    l.ParseXmlChinese(text, "cat");
    EXPECT_EQ(l.languageKinds, keys[value]);
    EXPECT_EQ(t.log().size() - before, value == 0 ? 1u : 0u);
  }
  EXPECT_EQ(lines(kStartLine), 1u);
  EXPECT_FALSE(t.log()[0].error);

  // The document at the path gives the same keys; a value outside the twenty keeps the last.
  load::LanguageSel = load::Direction::Jiekeyu;
  // The loop above already left Jiekeyu in the field. Without this reset the check after
  // AnimalNaimal would pass even if that route set nothing.
  l.languageKinds = "FromScene";
  l.AnimalNaimal("cat", l.LanguagePath);
  EXPECT_EQ(l.languageKinds, "Jiekeyu");
  // The two values lie just past either end of the range 0 to 19. Both routes must leave the key
  // from the previous lookup standing.
  for (int outside : {20, -1}) {
    load::LanguageSel = static_cast<load::Direction>(outside);
    l.ParseXmlChinese(text, "cat");
    l.AnimalNaimal("cat", l.LanguagePath);
    EXPECT_EQ(l.languageKinds, "Jiekeyu");
  }
  load::LanguageSel = load::Direction::Chinese;
  l.AnimalNaimal("cat", l.LanguagePath);
  // The first line came from ParseXmlChinese in the loop, the second from AnimalNaimal just now,
  // so both routes log it.
  EXPECT_EQ(lines(kStartLine), 2u);
  for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
}

TEST_F(CatalogueTest, TheEnglishLookupsLeaveTheKeyAsTheSceneSetIt) {
  load& l = loader();
  // With Japan selected, a lookup that chose a key would turn the field into "Riyu", so an
  // unchanged "FromScene" shows that these two lookups ignore the language.
  load::LanguageSel = load::Direction::Japan;
  l.ParseXml(kTwoEnglish, "cat");
  l.AnimalNaimalEng("cat", l.LanguagePath);
  EXPECT_EQ(l.languageKinds, "FromScene");
  EXPECT_TRUE(t.log().empty());
}

TEST_F(CatalogueTest, AWalkGoesThroughEverySectionWithTheKeyExactly) {
  const pugi::xml_document doc = parsed(kTwoEnglish);
  catalogue::Walk walk = catalogue::WalkSections(doc, "English", "cat");
  EXPECT_EQ(walk.error, "");
  // Sections are matched by their key attribute and not by their element name: More counts because
  // its key is "English", while the section keyed "english" does not.
  ASSERT_EQ(walk.found.size(), 2u);
  EXPECT_STREQ(walk.found[0].parent().name(), "English");
  EXPECT_STREQ(walk.found[1].parent().name(), "More");
  EXPECT_EQ(catalogue::WalkSections(doc, "english", "cat").found.size(), 1u);
  EXPECT_EQ(catalogue::WalkSections(doc, "Riyu", "dog").found.size(), 0u);
  EXPECT_EQ(catalogue::WalkSections(doc, "English", std::nullopt).found.size(), 0u);
  EXPECT_EQ(catalogue::WalkSections(doc, "English", "").found.size(), 0u);  // text is no entry
  EXPECT_EQ(catalogue::WalkSections(doc, "Chinese", "cat").error, "");      // no such section: nothing found
}

TEST_F(CatalogueTest, ASectionWithoutKeyStopsTheWalkThereAfterTheKeyWasChosen) {
  const pugi::xml_document doc = parsed(kKeyless);
  // Child 1 gives its cat, child 2 has no key and ends the walk. What was found up to then is kept
  // beside the error, so a caller must look at both.
  catalogue::Walk walk = catalogue::WalkSections(doc, "English", "cat");
  EXPECT_EQ(walk.found.size(), 1u);  // the section after the keyless one is never reached
  EXPECT_EQ(walk.error, "LanguagePeizhi.xml: child 2 of languageCards has no key");

  load& l = loader();
  load::LanguageSel = load::Direction::Japan;
  l.ParseXmlChinese(kKeyless, "cat");
  // The key is set although this document has no Riyu section and the walk ends in an error:
  // choosing the key does not depend on the outcome of the lookup.
  EXPECT_EQ(l.languageKinds, "Riyu");
  EXPECT_TRUE(t.logged("LanguagePeizhi.xml: child 2 of languageCards has no key"));
}

TEST_F(CatalogueTest, CommentsAndProcessingInstructionsAreNoSectionsOnEitherRoute) {
  // A comment stands before the section and another inside it, with a processing instruction
  // beside the first. Taken for a section, either of the outer two would stop the walk for want of
  // a key.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<languageCards>\n  <!-- English first -->\n  <?editor x?>\n"
      "  <English key=\"English\"><!-- c --><cat>cat</cat></English>\n</languageCards>\n";
  testing::WriteFile(t.assets() / "streaming/LanguagePeizhi.xml", text);
  load& l = loader(false);
  load::LanguageSel = load::Direction::English;
  l.AnimalNaimal("cat", l.LanguagePath);
  l.AnimalNaimalEng("cat", l.LanguagePath);
  l.ParseXml(text, "cat");
  EXPECT_EQ(l.languageKinds, "English");
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{});
  // The lookups above show only that nothing was logged. Loading the same file here and walking it
  // shows that the entry is really found.
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(LoadXmlFile(doc, l.LanguagePath, error)) << error;
  EXPECT_EQ(catalogue::WalkSections(doc, "English", "cat").found.size(), 1u);
}

TEST_F(CatalogueTest, CataloguesThatCannotBeReadStopTheLookupWithTheirReason) {
  load& l = loader();
  // The reason is only the start of the expected line: rfind(reason, 0) == 0 is a starts-with
  // test, which leaves the byte position in the first case open.
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"<languageCards><English key='English'>", "LanguagePeizhi.xml: not well-formed XML at byte "},
      {"<cards><English key='English'/></cards>", "LanguagePeizhi.xml: no languageCards element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::size_t before = t.log().size();
    l.ParseXml(c.text, "cat");
    ASSERT_EQ(t.log().size(), before + 1);
    EXPECT_TRUE(t.log().back().error);
    EXPECT_EQ(t.log().back().text.rfind(c.reason, 0), 0u) << t.log().back().text;
    EXPECT_EQ(l.languageKinds, "FromScene");
  }
  load::LanguageSel = load::Direction::Deyu;
  l.AnimalNaimal("cat", "/data/app/com.flashcards.app/assets/nothing.xml");
  // The key follows the selected language even when the file cannot be opened, in contrast to the
  // ParseXml cases above, which leave it alone.
  EXPECT_EQ(l.languageKinds, "Deyu");
  EXPECT_TRUE(t.log().back().error);
  EXPECT_NE(t.log().back().text.find("nothing.xml"), std::string::npos) << t.log().back().text;
}

class LoadLanguageTest : public CatalogueTest {
 protected:
  // Runs the task from the app's first frame, past the restore of the stored language.
  void run(load& l, load::Direction language) {
    // The stored preference is written and one frame run before the language is set below; in the
    // other order the restore could overwrite the choice. A failed ASSERT here leaves only run(),
    // and the calling test goes on.
    ASSERT_TRUE(preference::WriteDefault(preference::FilePath()));
    t.step();
    // LoadLanguage takes no arguments, so the language and the card's name are handed over in
    // static members, which must be set before the task starts.
    load::LanguageSel = language;
    Move::sbName = "cat";
    l.StartTask(l.LoadLanguage());
    // The wait ends after ten frames, so a task that never finishes fails the check below instead
    // of hanging the test.
    for (int frame = 0; frame < 10 && l.runningTasks() > 0; ++frame) t.step();
    EXPECT_EQ(l.runningTasks(), 0u);
  }
};

TEST_F(LoadLanguageTest, TheShippedCatalogueIsFetchedByItsFileUrlAndLookedUp) {
  load& l = loader();
  run(l, load::Direction::Japan);
  EXPECT_EQ(l.languageKinds, "Riyu");
  for (const auto& line : t.log()) EXPECT_FALSE(line.error) << line.text;
}

TEST_F(LoadLanguageTest, AMissingCatalogueLogsTheRequestsErrorAndLooksNothingUp) {
  load& l = loader(false);
  // Chinese is chosen because its lookup would log the start line: a count of zero then shows that
  // the lookup never ran, beside the unchanged key.
  run(l, load::Direction::Chinese);
  EXPECT_EQ(l.languageKinds, "FromScene");
  EXPECT_EQ(lines(kStartLine), 0u);
  ASSERT_FALSE(t.log().empty());
  EXPECT_TRUE(t.log().back().error);
  EXPECT_EQ(t.log().back().text,
            "cannot read /data/app/com.flashcards.app/assets/LanguagePeizhi.xml: no such file or directory");
}

}  // namespace
}  // namespace fc
