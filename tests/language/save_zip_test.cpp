// Unpacking packs: archives made by real tools, names that must be skipped, links, damaged and
// encrypted archives, and storage faults; a pack is installed whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "host/phone/device.h"
#include "language/load_music.h"
#include "support/archives.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using testing::Tree;
using Files = std::map<std::string, std::string>;

// Some local header has general purpose flag bit 3: sizes follow the data.
bool HasDataDescriptors(const Bytes& zip) {
  // The bound is written as at + 8 <= size, not at <= size - 8, so that an archive shorter than 8
  // bytes ends the loop at once instead of wrapping the unsigned size. It also keeps the read of
  // the flag byte at at + 6 in range.
  for (std::size_t at = 0; at + 8 <= zip.size(); ++at)
    if (zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 3 && zip[at + 3] == 4 && (zip[at + 6] & 8)) return true;
  return false;
}

// The source tree is built once for the suite, while each test gets its own host, scratch folder
// and loader. Tools run inside the source tree but write their archives to scratch, so the tree
// stays the same from test to test.
class SaveZipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new testing::TempDir();
    // A fixed seed gives the same bytes on every run. Noise hardly compresses, the 30000 equal
    // letters of cat.mp3 compress very well, and empty.ogg has no data at all, so one small tree
    // covers all three kinds of entry.
    std::mt19937 random(3);
    Bytes noise(70000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    testing::WriteBytes(*source_ / "zhongwen01/猫/猫02.ogg", noise);
    testing::WriteBytes(*source_ / "zhongwen01/狗/狗02.ogg", Bytes(noise.begin(), noise.begin() + 2048));
    testing::WriteFile(*source_ / "zhongwen01/狗/empty.ogg", "");
    testing::WriteFile(*source_ / "deyu/cat.mp3", std::string(30000, 'k'));
  }
  static void TearDownTestSuite() { delete source_; }

  SaveZipTest() {
    // The loader comes from a loaded scene, as a component of its one object. The pointer is
    // borrowed from the host, so it must not be used after another scene is loaded.
    t.writeScene("Packs", R"({"objects":[{"name":"Packs","components":[{"type":"LoadMusic"}]}]})");
    t.loadScene("Packs");
    loader = t.object("Packs").getComponent<LoadMusic>();
  }

  // An archive made in the source folder by `command` (OUT is the archive).
  Bytes tool(const std::string& command) {
    // The returned bytes are a copy, so a test may call this again while it still holds an earlier
    // archive.
    const fs::path out = scratch / "made.zip";
    // zip adds to an archive that already exists. Without this removal a second call in the same
    // test would mix its entries with those of the first.
    fs::remove(out);
    testing::RunTool(source_->path(), command, out);
    return testing::ReadBytes(out);
  }
  // Takes a list of pairs rather than a folder on disk, so a test decides the order of the entries
  // and can use names that no real file could have, such as "../evil" or an empty one.
  Bytes python(const std::vector<std::pair<std::string, std::string>>& entries) {
    testing::PythonZip(scratch / "py.zip", entries);
    return testing::ReadBytes(scratch / "py.zip");
  }
  // AppDataPath() is a path as the app sees it. relative_path() drops its root, because joining a
  // rooted path with / would throw deviceDir() away and point at the real file system.
  fs::path files() { return t.deviceDir() / fs::path(AppDataPath()).relative_path(); }
  // Keys are paths below the install folder. A folder's key ends in a slash and maps to an empty
  // string, so an empty folder and an empty file are told apart by their keys.
  Files language() { return Tree(files() / "Language"); }
  // Tree lists only what lies below the folder it is given, so the folder itself is added first
  // and each key gets its prefix: "猫/猫02.ogg" becomes "zhongwen01/猫/猫02.ogg", the form language()
  // returns after an install.
  static Files source(const std::string& key) {
    Files out{{key + "/", ""}};
    for (const auto& [path, data] : Tree(*source_ / key)) out[key + "/" + path] = data;
    return out;
  }
  // Nothing but the install folder is left in the app's data folder: no staging folder.
  void expectOnlyTheInstallFolder() {
    // The listing includes names that start with a dot, which is how a staging folder would show
    // up. The comparison also fails when Language is missing, and when a test has put a file of
    // its own beside it.
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(files())) top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"Language"});
  }
  // Searches from the newest line back and gives an empty string when no error was logged. The log
  // runs on through a whole test, so in a loop over cases an error from an earlier case can still
  // be found.
  std::string lastError() {
    for (auto it = t.log().rbegin(); it != t.log().rend(); ++it)
      if (it->error) return it->text;
    return "";
  }

  testing::TestHost t;
  testing::TempDir scratch;
  LoadMusic* loader = nullptr;
  // Static because the suite's set-up and tear-down are static and run outside any one test's
  // object.
  static inline testing::TempDir* source_ = nullptr;
};

TEST_F(SaveZipTest, ArchivesOfRealToolsInstallOrFailWhole) {
  // Only files are written, so the archive has no entry for zhongwen01 or its subfolders. The
  // install is expected to fail because a file's folder must have been made by an entry before it.
  const std::string pythonFilesOnly =
      "python3 -c \"import os,zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "for d,_,fs in sorted(os.walk('zhongwen01')):\n  for f in sorted(fs): z.write(os.path.join(d,f))\" OUT";
  struct Case {
    const char* tool;
    std::string command;
    bool installs;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"Info-ZIP zip -r", "zip -qr OUT zhongwen01", true, ""},
      {"bsdtar", "bsdtar --format zip -cf OUT zhongwen01", true, ""},
      {"7z", "7z a -tzip OUT zhongwen01", true, ""},
      {"zip to a pipe, with data descriptors", "zip -qr - zhongwen01 | cat > OUT", true, ""},
      {"python zipfile, no folder entries", pythonFilesOnly, false, "no such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    // The log and the phone's files carry over between cases, so each one starts by removing what
    // the last one installed. SaveZip makes the folder again itself.
    RemovePath(AppDataPath() + "/Language");
    Bytes archive = tool(c.command);
    // zip cannot go back in a pipe to fill in sizes, so it puts them after the data. The check
    // makes sure that the archive really has that form; otherwise this case would repeat the first
    // one.
    if (std::string(c.tool).find("descriptors") != std::string::npos) {
      ASSERT_TRUE(HasDataDescriptors(archive));
    }
    EXPECT_EQ(loader->SaveZip("Language", archive), c.installs);
    EXPECT_EQ(language(), c.installs ? source("zhongwen01") : Files{});
    if (!c.installs) {
      EXPECT_NE(lastError().find(c.error), std::string::npos) << lastError();
    }
    expectOnlyTheInstallFolder();
  }
}

TEST_F(SaveZipTest, EntryNamesAreReadWithSlashesAndUnsafeOnesSkipped) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    Entries entries;
    Files installed;
  };
  // An unsafe name drops its own entry and the rest still installs. Dots that stay inside the pack
  // are resolved: "deyu/x/../c.mp3" lands at deyu/c.mp3 and no folder x appears, while "deyu/..",
  // which comes back to the top, is skipped.
  const std::vector<Case> cases = {
      {"backslashes",
       {{"deyu\\", ""}, {"deyu\\sub\\", ""}, {"deyu\\sub\\a.mp3", "A"}},
       {{"deyu/", ""}, {"deyu/sub/", ""}, {"deyu/sub/a.mp3", "A"}}},
      {"empty name first", {{"", "x"}, {"deyu/", ""}, {"deyu/a.mp3", "A"}}, {{"deyu/", ""}, {"deyu/a.mp3", "A"}}},
      {"climbing, absolute and drive names",
       {{"deyu/", ""},
        {"../evil", "E"},
        {"deyu/../../evil", "E"},
        {"deyu\\..\\..\\evil", "E"},
        {"/abs", "E"},
        {"\\abs", "E"},
        {"C:\\evil", "E"},
        {"c:/evil", "E"},
        {"C:evil", "E"},
        {"..", "E"},
        {"deyu/..", "E"},
        {"deyu/./b.mp3", "B"},
        {"deyu/x/../c.mp3", "C"},
        {"deyu/a.mp3", "A"}},
       {{"deyu/", ""}, {"deyu/a.mp3", "A"}, {"deyu/b.mp3", "B"}, {"deyu/c.mp3", "C"}}},
      {"an empty file", {{"deyu/", ""}, {"deyu/empty.mp3", ""}}, {{"deyu/", ""}, {"deyu/empty.mp3", ""}}},
      {"a file before its folder", {{"deyu/a.mp3", "A"}, {"deyu/", ""}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovePath(AppDataPath() + "/Language");
    // An empty expected tree also stands for a refused pack, so a case that succeeds yet installs
    // nothing cannot be written in this table. The archive without entries has its own test for
    // that.
    const bool whole = !c.installed.empty();
    EXPECT_EQ(loader->SaveZip("Language", python(c.entries)), whole);
    EXPECT_EQ(language(), c.installed);
    expectOnlyTheInstallFolder();
  }
}

TEST_F(SaveZipTest, ArchiveWithoutEntriesLeavesTheInstallFolderAlone) {
  EXPECT_TRUE(loader->SaveZip("Language", python({})));
  // The install folder's path is the one line logged when nothing goes wrong. Tests of a refused
  // pack therefore expect two lines: this one and the error.
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{AppDataPath() + "/Language"});
  EXPECT_EQ(language(), Files{});
  expectOnlyTheInstallFolder();
}

TEST_F(SaveZipTest, LinksInTheArchiveAreSkippedAndLinksInTheInstallFolderNotWrittenThrough) {
  testing::TempDir tree;
  testing::WriteFile(tree / "deyu/cat.mp3", "meow");
  // Once installed in Language/deyu, this target would resolve to outside.txt in the app's data
  // folder. It need not exist here, since making a link does not look at its target.
  fs::create_symlink("../../outside.txt", tree / "deyu/link.mp3");
  fs::create_symlink("/etc", tree / "deyu/etc");
  testing::WriteFile(tree / "top.txt", "from the pack");
  // The y option stores links as links; without it zip would follow them and pack what they point
  // to.
  testing::RunTool(tree.path(), "zip -qry OUT deyu top.txt", scratch / "links.zip");
  ASSERT_TRUE(WriteText(AppDataPath() + "/outside.txt", "keep"));
  ASSERT_TRUE(CreateDirectory(AppDataPath() + "/Language"));
  // The pack brings a top.txt of its own, so this link sits exactly where that file must go.
  fs::create_symlink("../outside.txt", files() / "Language/top.txt");

  EXPECT_TRUE(loader->SaveZip("Language", testing::ReadBytes(scratch / "links.zip")));
  EXPECT_EQ(language(), (Files{{"deyu/", ""}, {"deyu/cat.mp3", "meow"}, {"top.txt", "from the pack"}}));
  // Text read at Language/top.txt could look right even if it had gone through the link. The
  // untouched "keep" outside shows that the link itself was replaced.
  EXPECT_EQ(testing::ReadBytes(files() / "outside.txt"), (Bytes{'k', 'e', 'e', 'p'}));
}

// `zip` with byte `at` of the entry name `name` made `byte` in its local and central headers,
// and the entry marked as named in UTF-8 when `markUtf8`. A byte that is not UTF-8 is put in the
// archive itself since a file system need not keep it in a file's name (the web build's, through
// node, makes it U+FFFD).
Bytes NameWithByte(Bytes zip, const std::string& name, std::size_t at, std::uint8_t byte, bool markUtf8) {
  // Each header's signature, where its name starts and the high byte of its flags (bit 11: the
  // name is UTF-8).
  const struct {
    const char* signature;
    std::ptrdiff_t name, flags;
  } headers[] = {{"PK\3\4", 30, 7}, {"PK\1\2", 46, 9}};
  for (auto found = std::search(zip.begin(), zip.end(), name.begin(), name.end()); found != zip.end();
       found = std::search(found + 1, zip.end(), name.begin(), name.end())) {
    // One byte is swapped for another, so the name's length and the offsets in the archive stay
    // valid. The CRC in a zip covers an entry's data, not its name, and needs no change.
    found[std::ptrdiff_t(at)] = byte;
    for (const auto& header : headers) {
      const std::ptrdiff_t start = (found - zip.begin()) - header.name;
      if (markUtf8 && start >= 0 && std::memcmp(&zip[std::size_t(start)], header.signature, 4) == 0)
        zip[std::size_t(start + header.flags)] |= 0x08;
    }
  }
  return zip;
}

TEST_F(SaveZipTest, EncryptedOrTruncatedArchiveInstallsNothing) {
  const Bytes whole = tool("zip -qr OUT zhongwen01");
  // A name that is not UTF-8 names itself in the error, whether its entry is marked UTF-8 or not.
  testing::WriteFile(scratch / "named/zhongwen01/good.mp3", "a");
  // The underscore is a placeholder at index 3 of "caf_.mp3", the byte that the cases below turn
  // into 0xFF. The error is expected to print it as \xff.
  testing::WriteFile(scratch / "named/zhongwen01/caf_.mp3", "b");
  testing::RunTool(scratch / "named", "bsdtar --format zip -cf OUT zhongwen01", scratch / "named.zip");
  const Bytes named = testing::ReadBytes(scratch / "named.zip");
  struct Case {
    const char* what;
    Bytes archive;
    std::string error;
  };
  // The end record of a zip without a comment is 22 bytes, so cutting 30 removes it and the last 8
  // bytes of the central directory. An empty error means that the wording is left open and only
  // some text is required.
  const std::vector<Case> cases = {
      {"encrypted", tool("zip -qr -P secret OUT zhongwen01"), "Passphrase required for this entry"},
      {"cut in the middle", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)), ""},
      {"cut before its end record", Bytes(whole.begin(), whole.end() - 30), ""},
      {"an entry name that is not UTF-8", NameWithByte(named, "caf_.mp3", 3, 0xFF, false),
       "the entry name \"zhongwen01/caf\\xff.mp3\" is not UTF-8"},
      {"an entry name marked UTF-8 that is not", NameWithByte(named, "caf_.mp3", 3, 0xFF, true),
       "the entry name \"zhongwen01/caf\\xff.mp3\" is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovePath(AppDataPath() + "/Language");
    // The log grows from case to case, so the two new lines are counted from here.
    const std::size_t lines = t.log().size();
    EXPECT_FALSE(loader->SaveZip("Language", c.archive));
    ASSERT_EQ(t.log().size(), lines + 2);
    EXPECT_TRUE(t.log().back().error);
    EXPECT_FALSE(t.log().back().text.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(lastError(), c.error);
    }
    EXPECT_EQ(language(), Files{});
    expectOnlyTheInstallFolder();
  }
}

TEST_F(SaveZipTest, StorageFaultsLeaveNothingHalfInstalled) {
  // Two languages in one pack let a case refuse the place of one while the other could still be
  // installed. The empty tree expected afterwards shows that neither may stay.
  const Bytes archive = tool("zip -qr OUT zhongwen01 deyu");
  struct Case {
    const char* what;
    std::string under;
    std::optional<std::size_t> after;
  };
  // The pack unpacks to 70000 + 2048 + 0 + 30000 = 102048 bytes, so a limit of 50000 is reached
  // before everything is written.
  const std::vector<Case> cases = {
      {"full disk part way", AppDataPath(), 50000},
      {"install folder without write access", AppDataPath() + "/Language", {}},
      {"the second language's place refused", AppDataPath() + "/Language/zhongwen01", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovePath(AppDataPath() + "/Language");
    // The folder is made before the fault is set, so the failure comes from installing into it and
    // not from creating it.
    ASSERT_TRUE(CreateDirectory(AppDataPath() + "/Language"));
    t.host().service<host::Device>().failWritesUnder(c.under, c.after);
    EXPECT_FALSE(loader->SaveZip("Language", archive));
    // Faults are lifted straight after the call, or the next case could not remove and remake the
    // install folder.
    t.host().service<host::Device>().clearFaults();
    EXPECT_NE(lastError().find(host::Device::kFaultReason), std::string::npos) << lastError();
    // The error names the path the user knows, never the hidden staging folder.
    EXPECT_EQ(lastError().find("unpacking"), std::string::npos) << lastError();
    EXPECT_NE(lastError().find(AppDataPath() + "/Language"), std::string::npos) << lastError();
    EXPECT_EQ(language(), Files{});
    expectOnlyTheInstallFolder();
  }
}

// Folders already there take the pack's entries: nothing in the archive is dropped.
TEST_F(SaveZipTest, FoldersAlreadyThereTakeTheNewFilesAndFilesThereAreReplaced) {
  testing::TempDir tree;
  testing::WriteFile(tree / "deyu/new.mp3", "new");
  testing::WriteFile(tree / "deyu/cat.mp3", "new cat");
  testing::WriteFile(tree / "shared/readme.txt", "shared text");
  testing::WriteFile(tree / "readme.txt", "new text");
  testing::RunTool(tree.path(), "zip -qr OUT deyu shared readme.txt", scratch / "pack.zip");
  ASSERT_TRUE(CreateDirectory(AppDataPath() + "/Language/deyu"));
  ASSERT_TRUE(CreateDirectory(AppDataPath() + "/Language/shared"));
  ASSERT_TRUE(WriteText(AppDataPath() + "/Language/deyu/old.mp3", "old"));
  ASSERT_TRUE(WriteText(AppDataPath() + "/Language/deyu/cat.mp3", "old cat"));
  ASSERT_TRUE(WriteText(AppDataPath() + "/Language/readme.txt", "old text"));
  // An interrupted install left its staging folder; the next install clears it.
  ASSERT_TRUE(CreateDirectory(AppDataPath() + "/.Language.unpacking-77/unpacked/deyu"));
  ASSERT_TRUE(WriteText(AppDataPath() + "/.Language.unpacking-77/unpacked/deyu/x.mp3", "x"));

  EXPECT_TRUE(loader->SaveZip("Language", testing::ReadBytes(scratch / "pack.zip")));
  // All three outcomes of a merge show here: new.mp3 is only in the pack and is added, cat.mp3 and
  // readme.txt are in both and take the pack's text, and old.mp3 is only on the phone and is kept.
  EXPECT_EQ(language(), (Files{{"deyu/", ""},
                               {"deyu/cat.mp3", "new cat"},
                               {"deyu/new.mp3", "new"},
                               {"deyu/old.mp3", "old"},
                               {"readme.txt", "new text"},
                               {"shared/", ""},
                               {"shared/readme.txt", "shared text"}}));
  expectOnlyTheInstallFolder();
}

// A file or link where the pack has a folder, or a folder where it has a file: nothing is
// installed and one error line says where.
TEST_F(SaveZipTest, AnEntryWhosePlaceIsTakenByAnotherKindRefusesTheWholePack) {
  testing::TempDir tree;
  testing::WriteFile(tree / "deyu/cat.mp3", "meow");
  testing::WriteFile(tree / "fayu/chat.mp3", "miaou");
  testing::WriteFile(tree / "readme.txt", "text");
  testing::RunTool(tree.path(), "zip -qr OUT fayu deyu readme.txt", scratch / "pack.zip");
  // This local name hides the fixture's language(), so the calls below need this->.
  const std::string language = AppDataPath() + "/Language";
  struct Case {
    const char* what;
    // Returns void because ASSERT_TRUE needs that. A failed assertion inside leaves only the
    // lambda, not the test.
    std::function<void()> setUp;
    std::string error;
  };
  // The link points at fayu, a folder that the same pack brings, so following it would put deyu's
  // files among fayu's.
  const std::vector<Case> cases = {
      {"a file", [&] { ASSERT_TRUE(WriteText(language + "/deyu", "x")); },
       "cannot install " + language + "/deyu/: a file or a link"},
      {"a link", [&] { fs::create_symlink("fayu", files() / "Language/deyu"); },
       "cannot install " + language + "/deyu/: a file or a link"},
      {"a folder", [&] { ASSERT_TRUE(CreateDirectory(language + "/readme.txt")); },
       "cannot install " + language + "/readme.txt: a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovePath(language);
    ASSERT_TRUE(CreateDirectory(language));
    c.setUp();
    // Taken after setUp, so the obstacle itself is part of what must still be there when the pack
    // has been refused.
    const Files before = this->language();
    const std::size_t lines = t.log().size();
    EXPECT_FALSE(loader->SaveZip("Language", testing::ReadBytes(scratch / "pack.zip")));
    EXPECT_EQ(t.log().size(), lines + 2);
    EXPECT_TRUE(lastError().starts_with(c.error)) << lastError();
    EXPECT_EQ(this->language(), before) << "what was moved in is put back";
    expectOnlyTheInstallFolder();
  }
}

TEST_F(SaveZipTest, InstallFolderThatIsNoPlainFolderNameIsRefused) {
  // Each of these would name something other than a folder directly inside the app's data folder:
  // the data folder itself, its parent, or a path of several parts, with either slash.
  for (const std::string id : {"", "..", "a/b", "..\\x"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(loader->SaveZip(id, tool("zip -qr OUT deyu")));
    EXPECT_EQ(lastError(), "LoadMusic: the install folder \"" + id + "\" is no plain folder name");
  }
  // Unlike a refused pack, a refused name does not even leave an empty install folder behind.
  EXPECT_TRUE(Tree(files()).empty());
}

// The pack limits: all files together, each file against its packed size, and the free space.
TEST(SaveZipLimitsTest, PacksOverTheirLimitsAreRefusedWholeBeforeOrWhileUnpacking) {
  std::mt19937 random(5);
  // Random letters out of 26 compress to a little over half, far from the default ratio of 200, so
  // the two noise files can only meet the total and free space limits. Together they are 1400 KiB,
  // printed as 1.4 MiB.
  std::string noise(700 * 1024, ' ');
  for (char& c : noise) c = static_cast<char>('a' + random() % 26);
  // Deflate can shrink a run of one letter about a thousandfold, so 20 MiB pack into some 20 KB,
  // well past the ratio of 200.
  const std::string zeros(20 << 20, 'z');
  struct Case {
    const char* what;
    std::string settings;
    std::vector<std::pair<std::string, std::string>> entries;
    std::optional<std::uint64_t> freeBytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"20 MiB of zeros in 20 KB",
       "",
       {{"deyu/", ""}, {"deyu/bomb.wav", zeros}},
       {},
       "the pack is refused: DATA/Language/deyu/bomb.wav unpacks to more than 200 times its packed size "
       "(the packMaxExpansionRatio setting)"},
      {"a lower ratio",
       R"({"packMaxExpansionRatio": 2})",
       {{"deyu/", ""}, {"deyu/a.wav", std::string(3 << 20, 'a')}},
       {},
       "the pack is refused: DATA/Language/deyu/a.wav unpacks to more than 2 times its packed size (the "
       "packMaxExpansionRatio setting)"},
      {"over the total",
       R"({"packMaxUnpackedMiB": 1})",
       {{"deyu/", ""}, {"deyu/a.ogg", noise}, {"deyu/b.ogg", noise}},
       {},
       "the pack is refused: its files unpack to 1.4 MiB, more than the 1 MiB a pack may take (the packMaxUnpackedMiB "
       "setting)"},
      {"a nearly full phone",
       "",
       {{"deyu/", ""}, {"deyu/a.ogg", noise}, {"deyu/b.ogg", noise}},
       300 * 1024,
       "the pack is refused: its files unpack to 1.4 MiB, and the phone has only 0.3 MiB free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a host of its own, since the settings and the limit on free space belong to
    // it. The log starts empty too, so the two lines can be counted outright.
    testing::TestHost host;
    if (!c.settings.empty()) testing::WriteFile(host.assets() / "settings.json", c.settings);
    host.writeScene("Packs", R"({"objects":[{"name":"Packs","components":[{"type":"LoadMusic"}]}]})");
    host.loadScene("Packs");
    host.host().service<host::Device>().limitFreeSpace(c.freeBytes);
    LoadMusic* packs = host.object("Packs").getComponent<LoadMusic>();
    testing::TempDir scratch;
    testing::PythonZip(scratch / "pack.zip", c.entries);
    EXPECT_FALSE(packs->SaveZip("Language", testing::ReadBytes(scratch / "pack.zip")));
    ASSERT_EQ(host.log().size(), 2u);
    EXPECT_TRUE(host.log().back().error);
    std::string error = c.error;
    // DATA in the table stands for the app's data path. The messages about the total and the free
    // space name no file and pass through unchanged.
    if (error.find("DATA") != std::string::npos) error.replace(error.find("DATA"), 4, AppDataPath());
    EXPECT_EQ(host.log().back().text, error);
    const fs::path data = host.deviceDir() / fs::path(AppDataPath()).relative_path();
    EXPECT_EQ(Tree(data), (Files{{"Language/", ""}})) << "nothing written, no staging folder";
  }
}

// Twenty-four WAV-like files of 1 MiB, 24 MiB in all, as a spoken-names pack of one language.
TEST_F(SaveZipTest, TheDefaultLimitsTakeALargePack) {
  std::mt19937 random(6);
  testing::TempDir tree;
  for (int i = 0; i < 24; ++i) {
    Bytes wav(1 << 20);
    // Every even byte is random and every odd one changes slowly, much like 16-bit samples. Half
    // of the data cannot be compressed, so the ratio stays near 2 at most and the pack is judged
    // on its size.
    for (std::size_t s = 0; s < wav.size(); ++s)
      wav[s] = static_cast<std::uint8_t>(s % 2 ? (s / 64) % 7 : random() % 256);
    testing::WriteBytes(tree / "riyu01" / ("card" + std::to_string(i) + ".wav"), wav);
  }
  testing::RunTool(tree.path(), "zip -qr OUT riyu01", scratch / "riyu01.zip");
  EXPECT_TRUE(loader->SaveZip("Language", testing::ReadBytes(scratch / "riyu01.zip"))) << lastError();
  EXPECT_EQ(language(), Tree(tree.path()));
}

}  // namespace
}  // namespace fc
