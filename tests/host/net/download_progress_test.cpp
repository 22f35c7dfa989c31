// The download progress bar, fed by real transfers from nginx and the faulty server.
#include "host/net/download_progress.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "host/net/http_requests.h"
#include "platform/http.h"
#include "support/archives.h"
#include "support/http_servers.h"

namespace fc {
namespace {

// Downloads files through the host's request service with a progress bar attached and compares the
// text the bar writes. The bar is attached before a request is sent; the test then steps frames
// until the request is done, or releases it early, and reads the output back from `out`. Lines()
// splits that text where a test looks at single lines. The pack behind the two full-length
// downloads is written once for the whole suite.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class DownloadProgressTest : public testing::ServedSuite {
 protected:
  static void SetUpTestSuite() {
    ServedSuite::SetUpTestSuite();
    // 32 << 20 is 33,554,432 bytes, which the bar prints as 32.0 MB: its MB is 1,048,576 bytes.
    Bytes pack(32 << 20);  // more than loopback buffers hold, so it arrives over several polls
    std::mt19937 random(2);
    for (auto& b : pack) b = static_cast<std::uint8_t>(random());
    testing::WriteBytes(www() / "deyu.zip", pack);
  }

  // Runs frames until the request is done, with the bar attached.
  void download(const std::string& url, host::DownloadProgress& bar, int frames = 600) {
    bar.attach(t.host().service<host::Requests>());
    auto request = WebRequest::Get(url);
    request->Send();
    for (int i = 0; i < frames && !request->isDone(); ++i) t.step();
    // An ASSERT leaves only this helper, so the calling test still runs its own checks after a
    // failure here.
    ASSERT_TRUE(request->isDone());
  }

  // Declared before the host, so it is destroyed after it.
  std::ostringstream out;
  testing::TestHost t;
};

TEST_F(DownloadProgressTest, LinesAtEachQuarterWhileTheFrameStartWaitDrivesTheTransfer) {
  host::DownloadProgress bar(out, false);
  // One frame has to be enough here: the wait at its start must bring in the whole pack.
  download(nginx().url("deyu.zip"), bar, 1);
  const auto lines = Lines(out.str());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "deyu.zip [########################] 100%  32.0 MB of 32.0 MB");
  ASSERT_GE(lines.size(), 2u) << out.str();
  EXPECT_EQ(lines.front().find("100%"), std::string::npos) << "a line while the body was still arriving";
  // stoi skips the blanks after the bracket and stops at the percent sign, so "]  50%  16.0 MB"
  // gives 50.
  auto percent = [](const std::string& line) { return std::stoi(line.substr(line.find(']') + 1)); };
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_LT(percent(lines[i - 1]), percent(lines[i])) << "the bar only grows";
}

TEST_F(DownloadProgressTest, RedrawnInPlaceWhenPolledOncePerFrameInRealTime) {
  t.config().realtime = true;
  host::DownloadProgress bar(out, true);
  download(nginx().url("deyu.zip"), bar);
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line, ended once";
  // Two or more carriage returns show that the line was drawn again, not just once at the end.
  EXPECT_GE(std::count(text.begin(), text.end(), '\r'), 2);
  EXPECT_TRUE(text.ends_with("100%  32.0 MB of 32.0 MB\n")) << text;
}

TEST_F(DownloadProgressTest, TransferCutShortEndsTheBarWithTheError) {
  host::DownloadProgress bar(out, false);
  download(faulty().url("cut"), bar);
  const auto lines = Lines(out.str());
  ASSERT_FALSE(lines.empty());
  // The bar has 24 cells, so a transfer cut at 50% leaves 12 of them filled.
  EXPECT_NE(lines.back().find("cut [############............]  50%"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("  failed: " + faulty().url("cut") + ": "), std::string::npos) << lines.back();
}

TEST_F(DownloadProgressTest, ReleasedTransferEndsItsBarAsCancelled) {
  host::DownloadProgress bar(out, false);
  bar.attach(t.host().service<host::Requests>());
  auto request = WebRequest::Get(faulty().url("silent"));
  request->Send();
  // No frame is stepped: Release itself has to end the bar.
  request->Release();
  EXPECT_EQ(out.str(), "silent [........................] 0 B  failed: cancelled\n");
}

}  // namespace
}  // namespace fc
