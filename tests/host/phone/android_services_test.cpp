// The stand-ins for the app's current activity and Android's media scanner: every request is
// recorded and logged; on android files that exist get content URIs; calls can be made to fail.
#include "host/phone/android_services.h"

#include <gtest/gtest.h>

#include "host/loop/log.h"
#include "platform/android.h"
#include "platform/files.h"
#include "support/test_host.h"

namespace fc {
namespace {

struct Heard : MediaScannerConnection::OnScanCompletedListener {
  std::vector<std::pair<std::string, std::string>> scans;
  void onScanCompleted(const std::string& path, const std::string& uri) override { scans.emplace_back(path, uri); }
};

const std::string kPhoto = "/storage/emulated/0/DCIM/a.png", kMissing = "/storage/emulated/0/DCIM/b.png";

// The activity and the connection are locals, so both are gone on return; the Android test relies
// on this when it expects no held objects.
void Scan(Heard* heard) {
  AndroidContext activity = CurrentActivity();
  MediaScannerConnection connection(activity, nullptr);
  // One type for each path, in the same order.
  const std::vector<std::string> types{"image/png", "image/png"};
  connection.scanFile(activity, {kPhoto, kMissing}, &types, heard);
}

TEST(MediaScanner, OnAndroidFilesThatExistGetContentUris) {
  testing::TestHost t;
  t.host();
  ASSERT_TRUE(CreateDirectory("/storage/emulated/0/DCIM"));
  ASSERT_TRUE(WriteText(kPhoto, "png"));
  Heard heard;
  Scan(&heard);
  Scan(&heard);
  using Pair = std::pair<std::string, std::string>;
  // A missing file is still reported, with an empty URI, and uses up no number. Scanning the same
  // photo again gives it a new one, 2 after 1.
  EXPECT_EQ(heard.scans, (std::vector<Pair>{{kPhoto, "content://media/external/images/media/1"},
                                            {kMissing, ""},
                                            {kPhoto, "content://media/external/images/media/2"},
                                            {kMissing, ""}}));
  const auto& scans = t.host().service<host::AndroidServices>().scans();
  // Records are kept per request, not per path: two requests of two paths give two records.
  ASSERT_EQ(scans.size(), 2u);
  EXPECT_EQ(scans[0].paths, (std::vector<std::string>{kPhoto, kMissing}));
  EXPECT_TRUE(scans[0].mimeTypesGiven);
  EXPECT_TRUE(scans[0].callbackGiven);
  EXPECT_TRUE(t.logged("media scan: " + kPhoto));
  EXPECT_EQ(t.host().service<host::AndroidServices>().heldObjects(), 0);
}

TEST(MediaScanner, OnTheDesktopARequestIsOnlyRecordedAndLogged) {
  testing::TestHostOptions o;
  o.config.platform = RuntimePlatform::Desktop;
  testing::TestHost t(o);
  t.host();
  ASSERT_TRUE(CreateDirectory("/storage/emulated/0/DCIM"));
  ASSERT_TRUE(WriteText(kPhoto, "png"));
  Heard heard;
  Scan(&heard);
  EXPECT_TRUE(heard.scans.empty());
  EXPECT_EQ(t.host().service<host::AndroidServices>().scans().size(), 1u);
  // The path is logged even though no such file exists.
  EXPECT_TRUE(t.logged("media scan: " + kMissing));
}

TEST(MediaScanner, FailingCallsThrowAndRecordNothing) {
  testing::TestHost t;
  auto& android = t.host().service<host::AndroidServices>();
  AndroidContext activity = CurrentActivity();
  MediaScannerConnection held(activity, nullptr);
  EXPECT_EQ(android.heldObjects(), 1);
  android.failCalls("java.lang.IllegalStateException: not attached");
  EXPECT_THROW(CurrentActivity(), AndroidError);
  EXPECT_THROW(MediaScannerConnection(activity, nullptr), AndroidError);
  try {
    MediaScannerConnection::scanFile(activity, {kPhoto}, nullptr, nullptr);
    // Reached only if the call did not throw.
    ADD_FAILURE() << "the scan went through";
  } catch (const AndroidError& e) {
    EXPECT_STREQ(e.what(), "java.lang.IllegalStateException: not attached");
  }
  EXPECT_TRUE(android.scans().empty());
  // Still the one from before the fault, so the constructor that threw left nothing held.
  EXPECT_EQ(android.heldObjects(), 1);
  android.clearFaults();
  // The same call with no types and no listener goes through once the fault is cleared.
  EXPECT_NO_THROW(MediaScannerConnection::scanFile(activity, {kPhoto}, nullptr, nullptr));
  EXPECT_EQ(android.scans().size(), 1u);
}

}  // namespace
}  // namespace fc
