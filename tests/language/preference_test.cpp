// The language preference file, the chooser's selectors and the restore step of `load`.
#include <gtest/gtest.h>

#include "host/phone/device.h"
#include "language/language_select.h"
#include "language/load.h"
#include "platform/files.h"
#include "platform/xml.h"
#include "support/test_host.h"

namespace fc {
namespace {

using Direction = load::Direction;

// Puts a zero byte after each character, which gives correct UTF-16 for ASCII only: "<y" becomes
// FF FE 3C 00 79 00. The zeros survive because the pair is appended as a list of characters, not
// as a C string.
std::string Utf16Le(std::string_view ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

// The tests put a file at path, run a load or a chooser for a frame, then look at the file, the
// log and load::LanguageSel. That last one is static and outlives a load, so many tests first set
// it to a language their file does not name.
class PreferenceTest : public ::testing::Test {
 protected:
  PreferenceTest() {
    t.host();
    path = AppDataPath() + "/yuyankind.xml";
  }
  // The marker keeps a file that is not there apart from an empty one, which gives "".
  std::string fileText() {
    Bytes bytes;
    return ReadFile(path, bytes) ? std::string(bytes.begin(), bytes.end()) : "<missing>";
  }
  void store(const std::string& xml) { ASSERT_TRUE(WriteText(path, xml)); }
  // Each call adds another load component and runs one frame, so a loop can restore again and
  // again on the same host.
  void startLoad() {
    CreateObject("loader").addComponent<load>();
    t.step();
  }
  // The two objects are assigned before the frame runs the component. With no file present, that
  // first frame also stores the default key.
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
  // Only the chooser creates the file; a load that finds none must not.
  EXPECT_FALSE(FileExists(path));
}

TEST_F(PreferenceTest, EveryStoredKeySelectsItsLanguageAndIsWrittenBackInItsStoredForm) {
  struct Row {
    const char* stored;
    Direction language;
    const char* writtenBack;
  };
  // Stored and written back are the same except for xibanyayayu, which is still understood but
  // saved as xibanyayu.
  const Row rows[] = {
      {"zhongwen", Direction::Chinese, "zhongwen"},
      {"yingyu", Direction::English, "yingyu"},
      {"riyu", Direction::Japan, "riyu"},
      {"alabo", Direction::Alabai, "alabo"},
      {"deyu", Direction::Deyu, "deyu"},
      {"fayu", Direction::Fayu, "fayu"},
      {"eyu", Direction::Eyu, "eyu"},
      {"yinduyu", Direction::Yinduyu, "yinduyu"},
      {"xibanyayayu", Direction::Xibanya, "xibanyayu"},
      {"xibanyayu", Direction::Xibanya, "xibanyayu"},
      {"putaoya", Direction::Putaoyayu, "putaoya"},
      {"hanyu", Direction::Hanyu, "hanyu"},
      {"yuenanyu", Direction::Yuenanyu, "yuenanyu"},
      {"tuerqiyu", Direction::Tuerqiyu, "tuerqiyu"},
      {"malaiyu", Direction::Malaiyu, "malaiyu"},
      {"yinniyu", Direction::Yinniyu, "yinniyu"},
      {"taiyu", Direction::Taiyu, "taiyu"},
      {"jiekeyu", Direction::Jiekeyu, "jiekeyu"},
      // The three languages that had no key take the ones their chooser buttons store.
      {"wukelan", Direction::Wukelanyu, "wukelan"},
      {"xibolaiwen", Direction::XibolaiWen, "xibolaiwen"},
      {"bosiyu", Direction::Bosiyu, "bosiyu"},
  };
  for (const Row& row : rows) {
    // Starts from a language other than the expected one, so a load that selects nothing is
    // caught. Malaiyu is the usual start, and its own row starts from Taiyu.
    load::LanguageSel = row.language == Direction::Malaiyu ? Direction::Taiyu : Direction::Malaiyu;
    store(std::string("<yuyan><kind>") + row.stored + "</kind></yuyan>");
    startLoad();
    EXPECT_EQ(load::LanguageSel, row.language) << row.stored;
    EXPECT_EQ(storedKey(), row.writtenBack) << row.stored;
  }
}

TEST_F(PreferenceTest, KeysOutsideTheTableAndBrokenFilesChangeNothing) {
  // Keys match exactly: capitals are not folded and the blank before yingyu is not trimmed.
  const char* files[] = {
      "<yuyan><kind>Yingyu</kind></yuyan>",     // case counts
      "<yuyan><kind>putaoyayu</kind></yuyan>",  // a folder name, not a key
      "<yuyan><kind>wukelanyu</kind></yuyan>",  // the catalogue's word for Ukrainian, not its key
      "<yuyan><kind> yingyu</kind></yuyan>",
      "<yuyan><kind>yingyu</kind>",          // not well-formed
      "<other><kind>yingyu</kind></other>",  // no yuyan element
      "<yuyan/>",                            // no child
      "",
      "<yuyan><kind>yingyu</kind></yuyan><yuyan/>",  // two roots
      "<yuyan><kind>yingyu</kind></yuyan>and text after it",
      "\xEF\xBB\xBF\xEF\xBB\xBF<yuyan><kind>yingyu</kind></yuyan>",  // a doubled byte-order mark
  };
  for (const char* xml : files) {
    // None of the files holds the key taiyu, so finding Taiyu afterwards shows that nothing was
    // selected.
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
      {"<?xml version=\"1.0\"?>\n<yuyan>\n  <!-- chosen by the user -->\n  <kind>fayu</kind>\n</yuyan>\n",
       Direction::Fayu},
  };
  // LanguageSel is not reset between rounds; neighbouring rows name different languages, so a load
  // that did nothing would still show.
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
  // This second chooser starts with the stored file already in place. Its English and LanguageUi
  // are left unset, as only the file is checked here.
  auto* select = o.addComponent<LanguageSelect>();
  t.step();
  select->EnglishLaguage("deyu");
  EXPECT_NE(fileText().find("<!-- the user's choice -->"), std::string::npos) << fileText();
  // If the comment were dropped on writing, the two texts around it would join and the key would
  // read back as "deyulater".
  EXPECT_EQ(storedKey(), "deyu");
}

TEST_F(PreferenceTest, AWriteBackKeepsTheFilesOwnFormattingSoItsSizeStaysThatOfTheFile) {
  const std::string formatted = "<?xml version=\"1.0\"?>\n<yuyan>\n\t<!-- chosen -->\n\t<kind>riyu</kind>\n</yuyan>\n";
  store(formatted);
  startLoad();
  EXPECT_EQ(fileText(), formatted);

  // 250 levels under yuyan stay below the limit of 256, so the file is readable. Indenting them on
  // writing would add over 60,000 tabs, one more per level on both the opening and the closing
  // tags.
  std::string deep = "<yuyan><kind>riyu</kind>";
  for (int i = 0; i < 250; ++i) deep += "<a>";
  for (int i = 0; i < 250; ++i) deep += "</a>";
  deep += "</yuyan>";
  store(deep);
  chooser()->EnglishLaguage("deyu");
  // The old and new keys are both four letters long. The size may still shrink, since an empty
  // innermost element can be written in a shorter form, hence not an equality.
  EXPECT_LE(fileText().size(), deep.size());
  EXPECT_EQ(storedKey(), "deyu");
}

TEST_F(PreferenceTest, AFileNestedTooDeepIsUnreadableWithOneErrorLineAndNeverRewritten) {
  std::string deep = "<yuyan><kind>riyu</kind>";
  for (int i = 0; i < 10000; ++i) deep += "<a>";
  for (int i = 0; i < 10000; ++i) deep += "</a>";
  deep += "</yuyan>";
  store(deep);
  load::LanguageSel = Direction::Taiyu;
  startLoad();
  LanguageSelect* select = chooser();
  select->EnglishLaguage("deyu");
  EXPECT_EQ(load::LanguageSel, Direction::Taiyu);
  EXPECT_EQ(fileText(), deep);
  // Selecting a language normally hides LanguageUi, as the selector tests below show, so its being
  // active means that step was not reached.
  EXPECT_TRUE(select->LanguageUi.activeSelf()) << "the selector stopped at the unreadable file";
  const std::string line = path + ": unreadable: elements nested deeper than 256";
  // One line is from the load and one from the chooser. storedKey() is not used in this test,
  // because it would read the file once more.
  ASSERT_EQ(t.logTexts(), (std::vector<std::string>{line, line}));
  EXPECT_TRUE(t.log()[0].error);
}

// References to characters XML forbids would be read as bytes that are not UTF-8 and saved so,
// and an undeclared entity saved as "&amp;k;": such files are refused and stay as they were.
TEST_F(PreferenceTest, AFileWithForbiddenReferencesIsRefusedAndNeverRewritten) {
  // 1114112 is 0x110000, one past the last Unicode character; D800 is half of a surrogate pair; 0
  // and 1 are control characters that XML 1.0 excludes; k is an entity nobody declared.
  for (const std::string bad : {"&#1114112;", "&#xD800;", "&#0;", "&k;", "&#x1;"}) {
    SCOPED_TRACE(bad);
    // The key itself is sound and the bad reference sits in an unrelated note, so this shows that
    // the whole file is refused and not just the damaged element.
    const std::string file = "<yuyan><kind>riyu</kind><note>" + bad + "</note></yuyan>";
    store(file);
    load::LanguageSel = Direction::Taiyu;
    startLoad();
    chooser()->EnglishLaguage("deyu");
    EXPECT_EQ(load::LanguageSel, Direction::Taiyu);
    EXPECT_EQ(fileText(), file);
    EXPECT_EQ(storedKey(), "<none>");
    const auto texts = t.logTexts();
    ASSERT_FALSE(texts.empty());
    // rfind with position 0 tests only the start of the line, leaving the parser's own reason
    // open.
    EXPECT_EQ(texts.back().rfind(path + ": not well-formed XML: ", 0), 0u) << texts.back();
  }
}

TEST_F(PreferenceTest, FilesInOtherEncodingsAreReadAndWrittenBackAsWellFormedUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    Direction language;
  };
  // The bytes above ASCII are valid only in the declared encoding: E9 is é in ISO-8859-1, and D6
  // D0 is 中 in GBK. Both would be malformed as UTF-8.
  const Case cases[] = {
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><yuyan><kind>fayu</kind><n>caf\xE9</n></yuyan>",
       Direction::Fayu},
      {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><yuyan><kind>riyu</kind><n>\xD6\xD0</n></yuyan>",
       Direction::Japan},
      {"UTF-16LE with its mark", Utf16Le("<yuyan>deyu</yuyan>"), Direction::Deyu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load::LanguageSel = Direction::Taiyu;
    store(c.bytes);
    startLoad();
    EXPECT_EQ(load::LanguageSel, c.language);
    const std::string written = fileText();
    // The old declaration must not survive, since the bytes after it are now UTF-8 and a later
    // read would decode them wrongly.
    EXPECT_EQ(written.find("encoding=\"ISO-8859-1\""), std::string::npos) << written;
    EXPECT_EQ(written.find("encoding=\"GBK\""), std::string::npos) << written;
    EXPECT_EQ(written.find('\0'), std::string::npos) << "written in UTF-8";
    pugi::xml_document doc;
    std::string error;
    EXPECT_TRUE(ParseXml(doc, written, "written", error)) << error;
  }
  // The file still holds the last case, so this looks at the UTF-16 one after its conversion.
  EXPECT_NE(fileText().find("<yuyan>deyu</yuyan>"), std::string::npos);
}

TEST_F(PreferenceTest, TheChildListLineShowsOnlyTheChildrenThatCount) {
  store("<yuyan>\n  <!-- chosen -->\n  <?pi x?>\n  <kind>riyu</kind>\n  <other> <a/> </other>\n</yuyan>");
  startLoad();
  EXPECT_EQ(load::LanguageSel, Direction::Japan);
  // The comment, the processing instruction and the blanks between elements are gone, also inside
  // other.
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{"<kind>riyu</kind><other><a/></other>"});
}

TEST_F(PreferenceTest, TheChildListLineOfAHugeFileQuotesTwoHundredCharactersOfIt) {
  store("<yuyan><kind>riyu</kind><n>\t" + std::string(10'000'000, 'x') + "</n></yuyan>");
  startLoad();
  EXPECT_EQ(load::LanguageSel, Direction::Japan);
  ASSERT_EQ(t.log().size(), 1u);
  // The quote takes 17 characters of kind, 3 of <n>, the tab as one although it is shown as \t,
  // and 179 x: 200 in all. The children come to 10,000,025 bytes with the closing </n>, which
  // leaves 9,999,825.
  EXPECT_EQ(t.log()[0].text, "<kind>riyu</kind><n>\\t" + std::string(179, 'x') + "... (9999825 more bytes)");
}

TEST_F(PreferenceTest, SelectorsStoreTheKeySwitchTheInterfaceAndWaitForTheNextLoad) {
  LanguageSelect* select = chooser();
  // The Chinese selector hides both objects, while the English one further down shows English
  // again.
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
  // The chooser has stored its default by now, so there is an old file to lose.
  LanguageSelect* select = chooser();
  const std::string before = fileText();
  // Half way through the new file's bytes, and once the file is written but before the rename.
  for (std::size_t afterBytes : {std::size_t{5}, before.size()}) {
    t.host().service<host::Device>().failWritesUnder(AppDataPath(), afterBytes);
    select->ChieseLaguage("zhongwen");
    // The fault is lifted before the checks, so they look at the folder under normal conditions
    // and the next round starts without it.
    t.host().service<host::Device>().clearFaults();
    EXPECT_EQ(fileText(), before) << afterBytes;
    EXPECT_FALSE(LanguageSelect::isChinese);
    EXPECT_TRUE(select->LanguageUi.activeSelf());
    EXPECT_EQ(ListDirectory(AppDataPath()), std::vector<std::string>{"yuyankind.xml"}) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace fc
