// The phone's files layer, Android stand-in and local clock, through a running host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "host/phone/device.h"
#include "platform/android.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Checks the file functions, the browser and quit calls and the local clock against a running
// host. The file tests act through device paths and look at the result on the computer through
// onComputer(), so that each side checks the other. Faults are set on the Device and hold for the
// file functions until they are cleared. The clock test makes a new host for each case and steps
// it by a number of frames.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// lstat looks at the entry itself rather than at what a link points to. A failure gives 0.
ino_t inode(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is started first, since AppDataPath is answered by the running host.
    host_.host();
    data_ = AppDataPath();
  }
  // The leading slash is dropped because joining an absolute path would replace the device folder
  // instead of extending it.
  fs::path onComputer(const std::string& devicePath) const {
    return host_.deviceDir() / fs::path(devicePath).relative_path();
  }
  host::Device& device() { return host_.host().service<host::Device>(); }

  testing::TempDir outside_;
  testing::TestHost host_;
  std::string data_;
};

TEST_F(FilesTest, ReadsAndWritesThroughDevicePaths) {
  const std::string file = data_ + "/Language/deyu/a.mp3";
  ASSERT_TRUE(CreateDirectory(data_ + "/Language/deyu"));
  ASSERT_TRUE(CreateDirectory(data_ + "/Language/deyu")) << "fine if present";
  ASSERT_TRUE(WriteText(file, "mp3 bytes"));
  EXPECT_EQ(slurp(onComputer(file)), "mp3 bytes");
  Bytes read;
  ASSERT_TRUE(ReadFile(data_ + "/Language/./deyu/../deyu/a.mp3", read));
  EXPECT_EQ(std::string(read.begin(), read.end()), "mp3 bytes");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(data_ + "/Language"));
  EXPECT_TRUE(DirectoryExists(data_ + "/Language"));
  ASSERT_TRUE(WriteText(data_ + "/Language/b.txt", ""));
  // Bare names in name order: "b.txt" comes first although "deyu" was made earlier.
  EXPECT_EQ(ListDirectory(data_ + "/Language"), (std::vector<std::string>{"b.txt", "deyu"}));

  auto missing = ReadFile(data_ + "/none.xml", read);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error, "cannot read " + data_ + "/none.xml: no such file or directory");
  // The buffer still held the bytes of the earlier read, so a failed read must empty it.
  EXPECT_TRUE(read.empty());
}

TEST_F(FilesTest, RefusesPathsLeavingTheDeviceFolderWithoutNamingTheComputer) {
  fs::create_directory_symlink(outside_.path(), onComputer(data_ + "/out"));
  // Climbs out of the root and then names the outside folder, so that a careless join could reach
  // a real place.
  const std::string escape = "/../../" + outside_.path().relative_path().string() + "/x.txt";
  for (const std::string& path : {escape, data_ + "/out/x.txt", std::string("relative/x.txt")}) {
    auto result = WriteText(path, "x");
    EXPECT_FALSE(result) << path;
    // rfind from position 0 tests that the message begins this way: it repeats the path as the
    // caller gave it.
    EXPECT_EQ(result.error.rfind("cannot write " + path + ": ", 0), 0u) << result.error;
    EXPECT_EQ(result.error.find(host_.deviceDir().string()), std::string::npos) << result.error;
    EXPECT_FALSE(CreateDirectory(path)) << path;
  }
  EXPECT_TRUE(fs::is_empty(outside_.path()));
}

TEST_F(FilesTest, NeverWritesThroughALink) {
  const std::string target = data_ + "/target.xml";
  const std::string link = data_ + "/link.xml";
  ASSERT_TRUE(WriteText(target, "kept"));
  // The link's target is relative, so it is looked up beside the link, within the device folder.
  // Even a link that stays inside is not written through.
  fs::create_symlink("target.xml", onComputer(link));
  FileResult result;
  FileWriter writer = FileWriter::Create(link, result);
  EXPECT_FALSE(result);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(result.error, "cannot write " + link + ": it is a symbolic link");
  EXPECT_FALSE(WriteText(link, "replaced"));
  EXPECT_EQ(slurp(onComputer(target)), "kept");
  EXPECT_TRUE(IsSymbolicLink(link));

  // Opening a dangling link for writing would normally create the file it points to, so this must
  // fail before anything is opened.
  fs::create_symlink(outside_ / "created.txt", onComputer(data_ + "/dangling"));
  EXPECT_FALSE(FileWriter::Create(data_ + "/dangling", result).isOpen());
  EXPECT_FALSE(fs::exists(outside_ / "created.txt"));
}

TEST_F(FilesTest, RenameReplacesTheTargetInOneStep) {
  const std::string file = data_ + "/yuyankind.xml";
  ASSERT_TRUE(WriteText(file, "old"));
  ASSERT_TRUE(WriteText(file + ".new", "new"));
  // Noted before the rename, to tell a moved file from a copy with the same text.
  const ino_t moved = inode(onComputer(file + ".new"));
  ASSERT_TRUE(RenameFile(file + ".new", file));
  EXPECT_EQ(slurp(onComputer(file)), "new");
  EXPECT_EQ(inode(onComputer(file)), moved) << "the file itself moved, nothing was copied";
  EXPECT_FALSE(FileExists(file + ".new"));

  // A rename that fails must leave the target as it was.
  auto missing = RenameFile(data_ + "/none", file);
  EXPECT_EQ(missing.error, "cannot rename " + data_ + "/none to " + file + ": no such file or directory");
  EXPECT_EQ(slurp(onComputer(file)), "new");
}

TEST_F(FilesTest, RemovesTreesButNotWhatTheirLinksPointTo) {
  std::ofstream(outside_ / "precious.txt") << "keep";
  ASSERT_TRUE(CreateDirectory(data_ + "/Language/hanyu"));
  ASSERT_TRUE(WriteText(data_ + "/Language/hanyu/a.ogg", "a"));
  // The link lies inside the tree being removed; it must go while the folder it points to keeps
  // its file.
  fs::create_directory_symlink(outside_.path(), onComputer(data_ + "/Language/hanyu/out"));
  ASSERT_TRUE(RemovePath(data_ + "/Language"));
  EXPECT_FALSE(DirectoryExists(data_ + "/Language"));
  EXPECT_EQ(slurp(outside_ / "precious.txt"), "keep");
  EXPECT_TRUE(RemovePath(data_ + "/Language")) << "nothing there is fine";
  // The device's root is refused, and the data folder below it is still there afterwards.
  EXPECT_FALSE(RemovePath("/"));
  EXPECT_TRUE(DirectoryExists(data_));
}

TEST_F(FilesTest, InjectedFaultsFailWritesUnderTheFolderOnly) {
  const std::string prefs = data_ + "/yuyankind.xml";
  ASSERT_TRUE(WriteText(prefs, "<yuyan/>"));
  // Set after the first write, so the old text costs nothing. The new text is longer than 3 bytes
  // and is cut short part way.
  device().failWritesUnder(data_, 3);
  auto failed = WriteText(prefs, "<yuyan><kind>riyu</kind></yuyan>");
  EXPECT_EQ(failed.error, "cannot write " + prefs + ": no space left on device");
  // The failed write must neither shorten the old file nor leave a partial one beside it.
  EXPECT_EQ(slurp(onComputer(prefs)), "<yuyan/>") << "the old file is whole";
  EXPECT_EQ(ListDirectory(data_), (std::vector<std::string>{"yuyankind.xml"})) << "no leftovers";
  device().clearFaults();
  // With no budget given, each change is refused from the start: even an empty file, a new folder
  // or a rename within the folder.
  device().failWritesUnder(data_);
  EXPECT_FALSE(WriteText(data_ + "/new.xml", ""));
  EXPECT_FALSE(CreateDirectory(data_ + "/Language"));
  EXPECT_FALSE(RenameFile(prefs, data_ + "/copy.xml"));
  EXPECT_TRUE(WriteText("/storage/emulated/0/a.png", "png")) << "other folders are unaffected";
  device().clearFaults();
  EXPECT_TRUE(CreateDirectory(data_ + "/Language"));
}

TEST_F(FilesTest, FaultAfterBytesFillsTheDiskPartWay) {
  const std::string file = data_ + "/Language/deyu.zip";
  ASSERT_TRUE(CreateDirectory(data_ + "/Language"));
  // Set after the folder is made. Of the 5 bytes, "abc" takes 3, so only "de" of "defg" fits and
  // that write reports the full disk.
  device().failWritesUnder(data_ + "/Language", 5);
  FileResult result;
  FileWriter writer = FileWriter::Create(file, result);
  ASSERT_TRUE(result) << result.error;
  EXPECT_TRUE(writer.write("abc", 3));
  auto full = writer.write("defg", 4);
  EXPECT_EQ(full.error, "cannot write " + file + ": no space left on device");
  // Closing still succeeds after the failed write, and the bytes that fitted stay in the file.
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(slurp(onComputer(file)), "abcde") << "what fit was written";
  // The disk now counts as full, so not even a new file can be opened, unlike the first one, which
  // was opened while there was room.
  EXPECT_FALSE(FileWriter::Create(data_ + "/Language/next.ogg", result).isOpen());
}

TEST(PhoneTest, BrowserIsRecordedAndQuitEndsTheRun) {
  testing::TestHost host;
  // Set before host() is first called, so that the host starts with it.
  host.config().platform = RuntimePlatform::Desktop;
  // The comma makes host() run first, so a host is there when the platform is asked for.
  EXPECT_EQ((host.host(), CurrentPlatform()), RuntimePlatform::Desktop);
  OpenUrl("https://example.com/cards");
  EXPECT_EQ(host.host().openedUrls(), (std::vector<std::string>{"https://example.com/cards"}));
  EXPECT_TRUE(host.logged("open url: https://example.com/cards"));
  EXPECT_FALSE(host.host().quitRequested());
  // Quitting only marks the request; the host is still there to be asked about it.
  QuitApp();
  EXPECT_TRUE(host.host().quitRequested());
}

TEST(LocalClockTest, AdvancesWithTheVirtualClockAcrossCalendarEnds) {
  struct Case {
    LocalDateTime start;
    int fps;
    std::uint64_t frames;
    LocalDateTime expected;
  };
  // At 60 frames a second, 59 frames are short of a full second and 60 make one. At one frame a
  // second, 45 frames from 23:59:30 reach 00:00:15 on the next day. 2000 and 2024 have a 29
  // February; 2023 has none, nor has 2100, which divides by 100 but not by 400.
  const Case cases[] = {
      {{2026, 1, 1, 9, 0, 0}, 60, 59, {2026, 1, 1, 9, 0, 0}},
      {{2026, 1, 1, 9, 0, 0}, 60, 60, {2026, 1, 1, 9, 0, 1}},
      {{2025, 12, 31, 23, 59, 59}, 1, 1, {2026, 1, 1, 0, 0, 0}},
      {{2026, 4, 30, 23, 59, 30}, 1, 45, {2026, 5, 1, 0, 0, 15}},
      {{2024, 2, 28, 23, 59, 59}, 1, 1, {2024, 2, 29, 0, 0, 0}},
      {{2023, 2, 28, 23, 59, 59}, 1, 1, {2023, 3, 1, 0, 0, 0}},
      {{2100, 2, 28, 23, 59, 59}, 1, 1, {2100, 3, 1, 0, 0, 0}},
      {{2000, 2, 28, 23, 59, 59}, 1, 1, {2000, 2, 29, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    testing::TestHost host;
    host.config().clockStart = c.start;
    host.config().fps = c.fps;
    host.step(c.frames);
    const LocalDateTime now = LocalNow(), e = c.expected;
    // Compared as lists, so that a failure prints all six numbers of both times.
    EXPECT_EQ(std::vector<int>({now.year, now.month, now.day, now.hour, now.minute, now.second}),
              std::vector<int>({e.year, e.month, e.day, e.hour, e.minute, e.second}))
        << c.start.year << "-" << c.start.month << "-" << c.start.day << " + " << c.frames << " frames";
  }
}

}  // namespace
}  // namespace fc
