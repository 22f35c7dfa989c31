// The simulated phone's storage: path mapping, links, shipped assets and the write-fault hook.
#include "host/phone/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/loop/host.h"

namespace fc::host {
namespace {

namespace fs = std::filesystem;

// Checks how device paths map to real files below a temporary folder, and how simulated write
// faults are counted. SetUp makes a fresh folder with an assets tree and a place outside the
// device, make() builds a Device over it, and TearDown removes it all. The fault tests ask
// changeFault whether a change is refused and admitBytes how many bytes get through. Bytes let
// through use up a shared budget, so the order of those calls matters.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "device_test.XXXXXX").string();
    // mkdtemp writes the real name over the XXXXXX in place, so it needs the string's own buffer,
    // and pattern holds the folder's name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // The system's temporary folder may itself be reached through a link. The tests compare with
    // resolved paths, so the links are taken out here.
    dir_ = fs::canonical(pattern);
    fs::create_directories(dir_ / "outside");
    fs::create_directories(dir_ / "assets" / "sub");
    write(dir_ / "assets" / "LanguagePeizhi.xml", "<languageCards/>");
    write(dir_ / "assets" / "sub" / "a.txt", "a");
  }
  // remove_all deletes links without following them, so the links the tests make need no special
  // care.
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that closes at the end of the statement, so the text can be read
  // back at once. The parent folder must already exist.
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  Device make() { return Device(dir_ / "device", "com.example.cards", dir_ / "assets"); }
  fs::path root() const { return dir_ / "device"; }

  fs::path dir_;
};

TEST_F(DeviceTest, MapsDevicePathsIntoTheFolderAndRefusesTheRest) {
  Device device = make();
  struct Case {
    std::string path;
    // No value means the path must be refused; an empty string means the device folder itself.
    std::optional<std::string> inside;
  };
  // Dots and doubled slashes are worked out on the text: "/data/x/../y" gives "data/y", and
  // "/a/.." gives the root though there is no a. Going above the root is refused, not cut off at
  // the root. The last path passes its length, 9, so that the zero byte is part of the string.
  const Case cases[] = {
      {"/data/data/com.example.cards/files/yuyankind.xml", "data/data/com.example.cards/files/yuyankind.xml"},
      {"/storage/emulated/0//DCIM/./ARphoto/", "storage/emulated/0/DCIM/ARphoto"},
      {"/data/x/../y", "data/y"},
      {"/a/..", ""},
      {"/", ""},
      {"/..", std::nullopt},
      {"/../../etc/passwd", std::nullopt},
      {"/data/../../etc", std::nullopt},
      {"data/data/x", std::nullopt},
      {"./x", std::nullopt},
      {"", std::nullopt},
      {std::string("/data/a\0b", 9), std::nullopt},
  };
  for (const auto& c : cases) {
    std::string error;
    auto host = device.resolve(c.path, error);
    if (c.inside) {
      ASSERT_TRUE(host) << c.path << ": " << error;
      // Joining an empty path would add a slash at the end and compare unequal to the root, so
      // that case is taken apart.
      EXPECT_EQ(*host, c.inside->empty() ? root() : root() / *c.inside) << c.path;
    } else {
      EXPECT_FALSE(host) << c.path << " mapped to " << host.value_or("");
      EXPECT_FALSE(error.empty()) << c.path;
    }
  }
}

TEST_F(DeviceTest, RefusesLinksThatLeadOutEvenWhenDangling) {
  Device device = make();
  fs::create_directory_symlink(dir_ / "outside", root() / "out");
  // A relative link counts from the folder it lies in, so this one leads from the device folder to
  // its neighbour "outside".
  fs::create_directory_symlink("../outside", root() / "up");
  fs::create_symlink(dir_ / "outside" / "missing.xml", root() / "dangling");
  fs::create_symlink("hop", root() / "chain");  // chain -> hop -> a missing folder outside
  fs::create_symlink(dir_ / "outside" / "missing", root() / "hop");
  fs::create_directory_symlink("data/data", root() / "inner");
  struct Case {
    std::string path;
    bool follow;
    bool allowed;
  };
  // Without following, only the last name is taken as it stands: "/out" is allowed as the link
  // itself, but "/out/new.xml" is refused because its parent leads outside. "/inner" is a link
  // too, but stays within the device folder and may be followed.
  const Case cases[] = {
      {"/out", true, false},      {"/out/new.xml", true, false},  {"/up/x", true, false},
      {"/dangling", true, false}, {"/chain/x", true, false},      {"/inner/com.example.cards", true, true},
      {"/out", false, true},      {"/out/new.xml", false, false}, {"/dangling", false, true},
  };
  for (const auto& c : cases) {
    std::string error;
    auto host = c.follow ? device.resolve(c.path, error) : device.resolveEntry(c.path, error);
    EXPECT_EQ(host.has_value(), c.allowed) << c.path << (c.follow ? " followed" : " as entry") << ": " << error;
    if (!c.allowed) {
      EXPECT_NE(error.find("outside the device folder"), std::string::npos) << error;
    }
  }
}

TEST_F(DeviceTest, WorksThroughALinkedDeviceFolder) {
  fs::create_directory(dir_ / "real");
  fs::create_directory_symlink(dir_ / "real", dir_ / "linked");
  Device device(dir_ / "linked", "app", {});
  std::string error;
  auto host = device.resolve("/data/data/app/files/x", error);
  ASSERT_TRUE(host) << error;
  // The answer names the real folder, not the link the device was given. The file need not exist.
  EXPECT_EQ(*host, dir_ / "real" / "data/data/app/files/x");
}

TEST_F(DeviceTest, CreatesThePhoneFoldersAndInstallsTheShippedAssetsAfresh) {
  { Device first = make(); }
  // The first device left its folders behind when it ended, so there is somewhere to write. One
  // file is put in the app's data and one among the installed assets, to see which outlives the
  // next start.
  write(root() / "data/data/com.example.cards/files/kept.xml", "kept");
  write(root() / "data/app/com.example.cards/assets/stale.txt", "old");
  Device device = make();
  EXPECT_EQ(device.appDataPath(), "/data/data/com.example.cards/files");
  EXPECT_EQ(device.shippedAssetsPath(), "/data/app/com.example.cards/assets");
  const fs::path assets = root() / "data/app/com.example.cards/assets";
  EXPECT_EQ(read(assets / "LanguagePeizhi.xml"), "<languageCards/>");
  EXPECT_EQ(read(assets / "sub" / "a.txt"), "a");
  EXPECT_FALSE(fs::exists(assets / "stale.txt"));
  EXPECT_EQ(read(root() / "data/data/com.example.cards/files/kept.xml"), "kept");
  EXPECT_TRUE(fs::is_directory(root() / "storage/emulated/0"));

  // A missing assets folder is no error; the device then has an empty one.
  Device bare(dir_ / "bare", "app", dir_ / "no-such-assets");
  EXPECT_TRUE(fs::is_directory(dir_ / "bare/data/app/app/assets"));
  EXPECT_TRUE(fs::is_empty(dir_ / "bare/data/app/app/assets"));
}

TEST_F(DeviceTest, RefusesUnusableSettings) {
  write(dir_ / "file", "");
  // A plain file stands where a parent folder is needed, so the device folder cannot be made.
  EXPECT_THROW(Device(dir_ / "file" / "device", "app", {}), std::runtime_error);
  // The id becomes a single folder name within paths such as data/data/app, so it may not be
  // empty, climb up or hold a slash.
  for (const char* id : {"", "..", "a/b"}) EXPECT_THROW(Device(dir_ / "d", id, {}), std::invalid_argument) << id;
  Device device = make();
  EXPECT_THROW(device.failWritesUnder("relative/path"), std::invalid_argument);
}

// Without a device folder a host makes a temporary one, and removes it when it ends, or when it
// cannot start at all.
TEST_F(DeviceTest, AHostsTemporaryDeviceFolderGoesWithTheHost) {
  HostConfig config;
  config.assetsDir = dir_ / "assets";
  config.logToStderr = false;
  // Declared outside the block so that the path can still be checked after the host has ended.
  fs::path made;
  {
    Host host(config);
    made = host.service<Device>().root();
    EXPECT_TRUE(fs::is_directory(made / "data/data/com.flashcards.app/files"));
  }
  EXPECT_FALSE(fs::exists(made));
  // Temporary folders go to a folder of the test's own while it makes a host that cannot start.
  const fs::path temp = dir_ / "temp";
  fs::create_directories(temp);
  const char* was = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = was ? was : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  config.appId = "..";
  EXPECT_THROW(Host{config}, std::invalid_argument);
  // A variable that was not set before is removed again, since setting it to an empty string would
  // not be the same.
  was ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
  // A constructor that throws must not leave a host registered.
  EXPECT_FALSE(Host::exists());
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(DeviceTest, FaultHitsChangesAtOrUnderTheFolderOnly) {
  Device device = make();
  // The folder is given with a dot and a slash at its end; it must still match the plain spellings
  // below.
  device.failWritesUnder("/data/data/app/./files/Language/");
  for (const char* path : {"/data/data/app/files/Language", "/data/data/app/files/Language/deyu/a.mp3",
                           "/data/data/app/files/x/../Language/y"}) {
    EXPECT_EQ(device.changeFault(path), std::string(Device::kFaultReason)) << path;
    EXPECT_EQ(device.admitBytes(path, 10), 0u) << path;
  }
  // Whole folder names are compared, so "LanguageX" is not under "Language", and neither is the
  // parent folder.
  for (const char* path :
       {"/data/data/app/files", "/data/data/app/files/LanguageX", "/data/data/app/files/yuyankind.xml"}) {
    EXPECT_EQ(device.changeFault(path), std::nullopt) << path;
    EXPECT_EQ(device.admitBytes(path, 10), 10u) << path;
  }
  EXPECT_EQ(device.changeFault("/data/data/app/files/Language"), std::string(Device::kFaultReason))
      << "stays until cleared";
  device.clearFaults();
  EXPECT_EQ(device.changeFault("/data/data/app/files/Language"), std::nullopt);
  EXPECT_EQ(device.admitBytes("/data/data/app/files/Language/a", 10), 10u);
}

TEST_F(DeviceTest, FaultAfterBytesSharesOneBudgetUnderTheFolder) {
  Device device = make();
  // A budget of 10 bytes: the first write takes 6, the next asks for 6 and gets the remaining 4,
  // and from then on changes are refused.
  device.failWritesUnder("/storage/emulated/0/DCIM", 10);
  EXPECT_EQ(device.changeFault("/storage/emulated/0/DCIM/ARphoto"), std::nullopt) << "room left for folders";
  EXPECT_EQ(device.admitBytes("/storage/emulated/0/DCIM/ARphoto/a.png", 6), 6u);
  // Writes elsewhere get through whole and take nothing from the budget, as the 4 bytes left below
  // show.
  EXPECT_EQ(device.admitBytes("/storage/emulated/0/notes.txt", 100), 100u) << "outside the folder";
  EXPECT_EQ(device.changeFault("/storage/emulated/0/DCIM/b.png"), std::nullopt);
  EXPECT_EQ(device.admitBytes("/storage/emulated/0/DCIM/b.png", 6), 4u) << "only the rest of the budget";
  EXPECT_EQ(device.changeFault("/storage/emulated/0/DCIM/c.png"), std::string(Device::kFaultReason)) << "now full";
  EXPECT_EQ(device.admitBytes("/storage/emulated/0/DCIM/b.png", 1), 0u);

  device.clearFaults();
  // A budget of 0 differs from giving none: changes are still allowed until a write of at least
  // one byte has been cut short.
  device.failWritesUnder("/", 0);
  EXPECT_EQ(device.changeFault("/a"), std::nullopt);
  EXPECT_EQ(device.admitBytes("/a", 0), 0u);
  EXPECT_EQ(device.changeFault("/a"), std::nullopt) << "an empty write does not fill the disk";
  EXPECT_EQ(device.admitBytes("/a", 1), 0u);
  EXPECT_EQ(device.changeFault("/b"), std::string(Device::kFaultReason));
}

}  // namespace
}  // namespace fc::host
