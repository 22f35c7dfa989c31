// The language preference file, the chooser's selectors and the restore step of `load`.
#include <gtest/gtest.h>

#include "host/phone/device.h"
#include "language/language_select.h"
#include "language/load.h"
#include "platform/files.h"
#include "support/test_host.h"

namespace fc {
namespace {

using Direction = load::Direction;

class PreferenceTest : public ::testing::Test {
 protected:
  PreferenceTest() {
    t.host();
    load::ResetForTests();
    LanguageSelect::ResetForTests();
    path = AppDataPath() + "/yuyankind.xml";
  }
  std::string fileText() {
    Bytes bytes;
    return ReadFile(path, bytes) ? std::string(bytes.begin(), bytes.end()) : "<missing>";
  }
  void store(const std::string& xml) { ASSERT_TRUE(WriteText(path, xml)); }
  void startLoad() {
    CreateObject("loader").addComponent<load>();
    t.step();
  }
  LanguageSelect* chooser() {
    GameObject o = CreateObject("chooser");
    auto* select = o.addComponent<LanguageSelect>();
    select->English = CreateObject("English");
    select->LanguageUi = CreateObject("LanguageUi");
    t.step();
    return select;
  }
  std::string storedKey() {
    auto key = load().GetYuYanXMLInformation(path, 0);
    return key.value_or("<none>");
  }
  testing::TestHost t;
  std::string path;
};

TEST_F(PreferenceTest, AFreshInstallStoresEnglishAndTheNextLoadSelectsIt) {
  chooser();
  EXPECT_NE(fileText().find("<yuyan>"), std::string::npos);
  EXPECT_EQ(storedKey(), "yingyu");
  startLoad();
  EXPECT_EQ(load::LanguageSel, Direction::English);
  EXPECT_EQ(storedKey(), "yingyu");
}

TEST_F(PreferenceTest, LoadWithoutAFileKeepsChinese) {
  startLoad();
  EXPECT_EQ(load::LanguageSel, Direction::Chinese);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(PreferenceTest, EveryStoredKeySelectsItsLanguageAndIsWrittenBackInItsStoredForm) {
  struct Row { const char* stored; Direction language; const char* writtenBack; };
  const Row rows[] = {
      {"zhongwen", Direction::Chinese, "zhongwen"}, {"yingyu", Direction::English, "yingyu"},
      {"riyu", Direction::Japan, "riyu"},           {"alabo", Direction::Alabai, "alabo"},
      {"deyu", Direction::Deyu, "deyu"},            {"fayu", Direction::Fayu, "fayu"},
      {"eyu", Direction::Eyu, "eyu"},               {"yinduyu", Direction::Yinduyu, "yinduyu"},
      {"xibanyayayu", Direction::Xibanya, "xibanyayu"}, {"xibanyayu", Direction::Xibanya, "xibanyayu"},
      {"putaoya", Direction::Putaoyayu, "putaoya"}, {"hanyu", Direction::Hanyu, "hanyu"},
      {"yuenanyu", Direction::Yuenanyu, "yuenanyu"}, {"tuerqiyu", Direction::Tuerqiyu, "tuerqiyu"},
      {"malaiyu", Direction::Malaiyu, "malaiyu"},   {"yinniyu", Direction::Yinniyu, "yinniyu"},
      {"taiyu", Direction::Taiyu, "taiyu"},         {"jiekeyu", Direction::Jiekeyu, "jiekeyu"},
  };
  for (const Row& row : rows) {
    load::LanguageSel = Direction::Bosiyu;  // a value no key selects
    store(std::string("<yuyan><kind>") + row.stored + "</kind></yuyan>");
    startLoad();
    EXPECT_EQ(load::LanguageSel, row.language) << row.stored;
    EXPECT_EQ(storedKey(), row.writtenBack) << row.stored;
  }
}

TEST_F(PreferenceTest, KeysOutsideTheTableAndBrokenFilesChangeNothing) {
  const char* files[] = {
      "<yuyan><kind>Yingyu</kind></yuyan>",     // case counts
      "<yuyan><kind>putaoyayu</kind></yuyan>",  // a folder name, not a key
      "<yuyan><kind> yingyu</kind></yuyan>",
      "<yuyan><kind>yingyu</kind>",             // not well-formed
      "<other><kind>yingyu</kind></other>",     // no yuyan element
      "<yuyan/>",                               // no child
      "",
  };
  for (const char* xml : files) {
    load::LanguageSel = Direction::Taiyu;
    store(xml);
    startLoad();
    EXPECT_EQ(load::LanguageSel, Direction::Taiyu) << xml;
    EXPECT_EQ(fileText(), xml) << "the file is not written";
  }
}

TEST_F(PreferenceTest, TheKeyIsTheFirstChildWhateverItsNameAndCommentsDoNotCount) {
  const std::pair<const char*, Direction> files[] = {
      {"<yuyan><lang>deyu</lang><kind>riyu</kind></yuyan>", Direction::Deyu},
      {"<yuyan>riyu</yuyan>", Direction::Japan},
      {"<?xml version=\"1.0\"?>\n<yuyan>\n  <!-- chosen by the user -->\n  <kind>fayu</kind>\n</yuyan>\n", Direction::Fayu},
  };
  for (const auto& [xml, language] : files) {
    store(xml);
    startLoad();
    EXPECT_EQ(load::LanguageSel, language) << xml;
  }
}

TEST_F(PreferenceTest, AWriteKeepsCommentsSoTheTextAroundThemStaysApart) {
  chooser();
  store("<yuyan>fayu<!-- the user's choice -->later</yuyan>");
  GameObject o = CreateObject("chooser2");
  auto* select = o.addComponent<LanguageSelect>();
  t.step();
  select->EnglishLaguage("deyu");
  EXPECT_NE(fileText().find("<!-- the user's choice -->"), std::string::npos) << fileText();
  EXPECT_EQ(storedKey(), "deyu");
}

TEST_F(PreferenceTest, SelectorsStoreTheKeySwitchTheInterfaceAndWaitForTheNextLoad) {
  LanguageSelect* select = chooser();
  select->ChieseLaguage("zhongwen");
  EXPECT_EQ(storedKey(), "zhongwen");
  EXPECT_TRUE(LanguageSelect::isChinese);
  EXPECT_FALSE(select->LanguageUi.activeSelf());
  EXPECT_FALSE(select->English.activeSelf());
  EXPECT_EQ(load::LanguageSel, Direction::Chinese);  // unchanged until a load starts

  select->EnglishLaguage("deyu");
  EXPECT_FALSE(LanguageSelect::isChinese);
  EXPECT_TRUE(select->English.activeSelf());
  EXPECT_EQ(load::LanguageSel, Direction::Chinese);
  startLoad();
  EXPECT_EQ(load::LanguageSel, Direction::Deyu);
}

TEST_F(PreferenceTest, AFailedWriteLeavesTheOldFileWholeAndChangesNothingElse) {
  LanguageSelect* select = chooser();
  const std::string before = fileText();
  // Half way through the new file's bytes, and once the file is written but before the rename.
  for (std::size_t afterBytes : {std::size_t{5}, before.size()}) {
    t.host().device().failWritesUnder(AppDataPath(), afterBytes);
    select->ChieseLaguage("zhongwen");
    t.host().device().clearFaults();
    EXPECT_EQ(fileText(), before) << afterBytes;
    EXPECT_FALSE(LanguageSelect::isChinese);
    EXPECT_TRUE(select->LanguageUi.activeSelf());
    EXPECT_EQ(ListDirectory(AppDataPath()), std::vector<std::string>{"yuyankind.xml"}) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace fc
