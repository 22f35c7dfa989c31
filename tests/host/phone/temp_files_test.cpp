// The temporary files a replacement is written to before its rename: a write killed between the
// two leaves one, named as the writer names them (".image0101.png.tmpPID-N"). At start the
// device removes those written before the process started, in the app's folder and in shared
// storage (the gallery), keeps those written since and every file of another naming, and
// folder listings never show them.
#include <gtest/gtest.h>

#include <chrono>

#include "host/phone/temp_names.h"
#include "platform/files.h"
#include "support/file_times.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

TEST(TempFiles, StaleTemporaryFilesAreRemovedAtStartAndNeverListed) {
  testing::TestHost t;
  const fs::path gallery = t.deviceDir() / "storage/emulated/0/DCIM/ARphoto";
  const fs::path files = t.deviceDir() / ("data/data/" + t.config().appId + "/files");
  const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto inAnHour = fs::file_time_type::clock::now() + std::chrono::hours(1);
  const struct {
    fs::path file;
    bool stale;  // written before the process started
    bool removed;
  } cases[] = {
      {gallery / ".image1900.png.tmp4242-0", true, true},
      {gallery / ".image2359.png.tmp7-15", true, true},
      {files / ".yuyankind.xml.tmp4242-1", true, true},
      {files / "Language/deyu/.cat.mp3.tmp99-3", true, true},
      {gallery / ".image0000.png.tmp4242-9", false, false},  // a replacement under way
      {gallery / "image1900.png", true, false},
      {gallery / ".notes.tmp", true, false},
      {gallery / ".image.png.tmp12-x", true, false},
      {gallery / "image.png.tmp12-3", true, false},
  };
  for (const auto& c : cases) {
    testing::WriteFile(c.file, "half a photo");
    testing::SetWriteTime(c.file, c.stale ? anHourAgo : inAnHour);
  }
  t.host();
  for (const auto& c : cases) EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
  EXPECT_EQ(ListDirectory("/storage/emulated/0/DCIM/ARphoto"),
            (std::vector<std::string>{".image.png.tmp12-x", ".notes.tmp", "image.png.tmp12-3", "image1900.png"}))
      << "the replacement under way is not listed";
  const std::string made = host::TempNameBeside("/storage/emulated/0/DCIM/ARphoto/image0101.png");
  EXPECT_TRUE(host::IsTempName(fs::path(made).filename().string())) << made;
  EXPECT_EQ(fs::path(made).parent_path(), "/storage/emulated/0/DCIM/ARphoto");
}

}  // namespace
}  // namespace fc
