// Requests against nginx and a faulty server on 127.0.0.1, and "file://" requests into the
// device folder: what is handed over, when, and what each failure reports.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>

#include "host/net/http_requests.h"
#include "platform/http.h"
#include "support/audio_assets.h"
#include "support/http_servers.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Sends web and audio requests to the two servers and into the device folder, then checks when
// each is done and what it reports. Send only starts a request; its result is handed over at the
// start of a later frame, so the Finish helpers pair the send with frame steps before a test looks
// at the body, clip or error. Transfer failures, HTTP error statuses and undecodable audio are
// told apart by isNetworkError, isHttpError and a missing clip. HttpTest shares one set of served
// files across its suite, while FileUrlTest fills a new device folder for each test.
Bytes ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class HttpTestOwner : public Component {};

class HttpTest : public testing::ServedSuite {
 protected:
  HttpTest() { RegisterComponent<HttpTestOwner>("HttpTestOwner"); }
  static void SetUpTestSuite() {
    ServedSuite::SetUpTestSuite();
    pack_.resize(3 << 20);
    // A fixed seed gives the same bytes in every run; pack_ keeps them in memory for comparing
    // with what was downloaded.
    std::mt19937 random(11);
    for (auto& b : pack_) b = static_cast<std::uint8_t>(random());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test can ask for the file.
    std::ofstream(www() / "pack.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack_.data()), static_cast<std::streamsize>(pack_.size()));
    fs::copy_file(testing::kAudioData / "speech.wav", www() / "speech.wav");
  }

  // Sends and steps frames until the request is done, for at most `frames`.
  template <class R>
  std::shared_ptr<R> Finish(std::shared_ptr<R> request, int frames = 1) {
    // Called only for its effect, so that the host is there before the request is sent.
    t.host();
    request->Send();
    // The default of one frame is itself a check: outside real-time mode a request that ends at
    // all must be done at the next frame start. A request that is still pending is returned as it
    // is, so callers check isDone themselves.
    for (int i = 0; i < frames && !request->isDone(); ++i) t.step();
    return request;
  }

  testing::TestHost t;
  static inline Bytes pack_;
};

TEST_F(HttpTest, BodyIsHandedOverAtTheNextFrameStartWithProgressOnTheWay) {
  std::vector<std::pair<long long, long long>> progress;
  // The callback writes into a local of this test, and it runs while t.step() below drives the
  // transfer.
  t.host().service<host::Requests>().onProgress([&](const std::string& url, long long got, long long total) {
    EXPECT_EQ(url, nginx().url("pack.zip"));
    progress.emplace_back(got, total);
  });
  auto request = WebRequest::Get(nginx().url("pack.zip"));
  request->Send();
  EXPECT_FALSE(request->isDone()) << "nothing is handed over within the frame that sent it";
  EXPECT_EQ(request->downloadProgress(), 0.0f);
  t.step();
  ASSERT_TRUE(request->isDone()) << "the frame-start wait drives the transfer to its end";
  EXPECT_FALSE(request->isNetworkError());
  EXPECT_FALSE(request->isHttpError());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_TRUE(request->bytes() == pack_);
  ASSERT_FALSE(progress.empty());
  // Pairs compare by the bytes received first, so a sorted list means that the count never went
  // backwards.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The last report must have both numbers at 3,145,728, the full size of the pack.
  EXPECT_EQ(progress.back(),
            std::make_pair(static_cast<long long>(pack_.size()), static_cast<long long>(pack_.size())));
  request->Release();
  EXPECT_TRUE(request->bytes().empty()) << "a released request frees its body";
  EXPECT_TRUE(request->isDone());
}

TEST_F(HttpTest, StatusOf400OrMoreIsAnHttpErrorWithTheStatusLine) {
  struct Case {
    std::string url;
    std::string line;
    std::string body;
  };
  const std::vector<Case> cases = {
      {nginx().url("missing->zip"), "HTTP/1.1 404 Not Found", ""},
      {faulty().url("status/404"), "HTTP/1.1 404 Not Found", "no such pack"},
      {faulty().url("status/500"), "HTTP/1.1 500 Internal Server Error", "server fault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = Finish(WebRequest::Get(c.url));
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->isHttpError());
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_EQ(request->error(), c.line);
    // An empty body in the table means "not compared", not "expected to be empty".
    if (!c.body.empty()) {
      EXPECT_EQ(request->text(), c.body) << "the error answer's body is kept";
    }
  }
}

TEST_F(HttpTest, FailedTransfersAreNetworkErrorsNamingTheUrl) {
  struct Case {
    std::string url;
    std::string says;
  };
  // `says` is a fragment of the message: "onnect" fits both "Connect" and "connect". The cases
  // fail at different stages: in the middle of the body, at connecting, and at the TLS handshake.
  const std::vector<Case> cases = {
      {faulty().url("cut"), "transfer closed"},
      {"http://127.0.0.1:" + std::to_string(testing::FreePort()) + "/pack.zip", "onnect"},
      {nginx().tlsUrl("pack.zip"), "certificate"},  // self-signed: not in the system's store
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = Finish(WebRequest::Get(c.url));
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_TRUE(request->error().starts_with(c.url + ": ")) << request->error();
    EXPECT_NE(request->error().find(c.says), std::string::npos) << request->error();
    // The cut transfer had already delivered part of its body, and none of that may be left for a
    // caller to take as complete.
    EXPECT_TRUE(request->bytes().empty());
  }
  // Kept out of the table because this message starts with "unsupported URL" and not with the URL
  // itself.
  auto other = Finish(WebRequest::Get("ftp://127.0.0.1/pack.zip"));
  EXPECT_TRUE(other->isNetworkError());
  EXPECT_EQ(other->error(),
            "unsupported URL ftp://127.0.0.1/pack.zip: only http, https and file URLs can be requested");
}

TEST_F(HttpTest, ServerThatNeverAnswersLeavesTheRequestPendingWithoutStallingFramesBeyondTheLimit) {
  // Set before the first call of t.host(), so the host starts with this limit.
  t.config().waitLimitSeconds = 0.1;
  t.host();
  auto request = WebRequest::Get(faulty().url("silent"));
  request->Send();
  auto start = std::chrono::steady_clock::now();
  // The limit is 0.1 s, so even five full waits would take about 0.5 s; the 3 s bound below
  // catches a real stall and leaves room for a slow machine.
  t.step(5);
  // The first frame waits up to the limit; later ones hand over only what has finished.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(request->isDone());
  // Five frames pass but the log holds exactly one message: an overdue request is reported once,
  // not in each frame.
  EXPECT_EQ(t.logTexts(),
            std::vector<std::string>{"the request for " + faulty().url("silent") +
                                     " was still unfinished after the wait limit of 0.1 s; the run goes on, "
                                     "and it is handed over when it finishes"});
  EXPECT_TRUE(t.log().back().error);
  EXPECT_EQ(faulty().waiting(), 1);
  // The counter is compared with its value before the release, so connections closed earlier do
  // not matter.
  int closedBefore = faulty().closedByClient();
  request->Release();
  EXPECT_TRUE(testing::Eventually([&] { return faulty().closedByClient() == closedBefore + 1; }))
      << "releasing an unfinished request closes its connection";
  t.step();
  // Releasing a pending request does not make it done, whereas a finished one stays done after its
  // release.
  EXPECT_FALSE(request->isDone());
}

TEST_F(HttpTest, TaskWaitingForARequestResumesInTheNextFrameAndAKilledOneReleasesIt) {
  t.config().waitLimitSeconds = 0.05;
  t.host();
  GameObject object = CreateObject("owner");
  auto* owner = object.addComponent<HttpTestOwner>();
  std::uint64_t resumedAt = 0;
  // The lambda is a coroutine and a temporary, so it takes its inputs as parameters, which are
  // copied into the coroutine's frame. Captures would be gone with the lambda while the task is
  // still waiting.
  owner->StartTask([](std::string url, std::uint64_t* resumedAt) -> Task {
    auto request = WebRequest::Get(url);
    co_await request->Wait();
    // The frame number is stored only if the body is already there on resuming, so a task woken
    // too early would leave resumedAt at 0.
    if (request->isDone() && request->text().size() > 1000) *resumedAt = FrameCount();
  }(nginx().url("speech.wav"), &resumedAt));
  t.step(2);
  // Two frames were stepped, but the task must have resumed in frame 1; 0 would mean that it never
  // got past the wait with its body.
  EXPECT_EQ(resumedAt, 1u);

  // A weak pointer, so that the test does not keep the request alive: while the task waits, the
  // task's own pointer must not be the test's doing.
  std::weak_ptr<WebRequest> held;
  int closedBefore = faulty().closedByClient();
  owner->StartTask([](std::string url, std::weak_ptr<WebRequest>* held) -> Task {
    auto request = WebRequest::Get(url);
    *held = request;
    co_await request->Wait();
    ADD_FAILURE() << "a request that is never answered resumed its task";
  }(faulty().url("silent"), &held));
  t.step();
  EXPECT_FALSE(held.expired());
  // Destroying the owner kills its task, and the next frame is stepped before the request is
  // expected to be gone.
  Destroy(object);
  t.step();
  EXPECT_TRUE(held.expired()) << "the killed task's request is gone";
  EXPECT_TRUE(testing::Eventually([&] { return faulty().closedByClient() == closedBefore + 1; }));
}

TEST_F(HttpTest, RealTimeModePollsTheTransferOncePerFrameUntilItIsDone) {
  t.config().realtime = true;
  // In real-time mode a frame does not wait for the transfer, so it may need many frames; 600 only
  // keeps a stuck one from looping forever.
  auto request = Finish(WebRequest::Get(nginx().url("pack.zip")), 600);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->bytes() == pack_);
}

TEST_F(HttpTest, AudioRequestDecodesTheBodyOnAWorkerAndHandsTheClipOver) {
  // One frame also covers the decoding: the request is not done until the worker has finished with
  // the body.
  auto good = Finish(AudioRequest::Get(nginx().url("speech.wav"), AudioFormat::Wav));
  ASSERT_TRUE(good->isDone());
  ASSERT_TRUE(good->clip()) << good->error();
  EXPECT_NEAR(good->clip()->length(), 1.5, 0.001);
  EXPECT_EQ(good->clip()->name(), nginx().url("speech.wav"));

  // The same WAV bytes are announced as Ogg Vorbis. The transfer succeeds, so the failure shows as
  // a missing clip with an error text and not as a network error.
  auto wrongFormat = Finish(AudioRequest::Get(nginx().url("speech.wav"), AudioFormat::OggVorbis));
  ASSERT_TRUE(wrongFormat->isDone());
  EXPECT_FALSE(wrongFormat->clip());
  EXPECT_FALSE(wrongFormat->isNetworkError());
  EXPECT_NE(wrongFormat->error(), "");

  auto missing = Finish(AudioRequest::Get(nginx().url("missing->wav"), AudioFormat::Wav));
  EXPECT_TRUE(missing->isHttpError());
  EXPECT_FALSE(missing->clip());
}

// ---- file URLs --------------------------------------------------------------------------------

class FileUrlTest : public ::testing::Test {
 protected:
  FileUrlTest() {
    // The device folder has to be chosen before t.host() builds the host on it.
    t.config().deviceDir = root_ / "device";
    t.host();
    place("Language/zhongwen01/猫/猫02.ogg", testing::kAudioData / "speech.ogg");
    place("Language/riyu01/cat.wav", testing::kAudioData / "speech.wav");
    place("Language/deyu/cat.mp3", testing::kAudioData / "speech.mp3");
    // This file lies beside the device folder, not in it. It exists and can be read, so a refusal
    // in the tests below comes from the path check and not from a missing file.
    fs::copy_file(testing::kAudioData / "speech.wav", root_ / "outside.wav");
    // Comes after the place() calls, which create the "Language" folder that the link is put in.
    fs::create_symlink(root_ / "outside.wav", inDevice("Language/link.wav"));
  }
  // relative_path() drops the leading slash; joining an absolute path with "/" would throw away
  // root_ and "device" and point at the real file system.
  fs::path inDevice(const std::string& rel) { return root_ / "device" / fs::path(AppDataPath()).relative_path() / rel; }
  void place(const std::string& rel, const fs::path& from) {
    fs::create_directories(inDevice(rel).parent_path());
    fs::copy_file(from, inDevice(rel));
  }
  template <class R>
  std::shared_ptr<R> Finish(std::shared_ptr<R> request) {
    request->Send();
    // Even a local file is not handed over by Send; exactly one frame later it must be.
    EXPECT_FALSE(request->isDone());
    t.step();
    EXPECT_TRUE(request->isDone());
    return request;
  }

  testing::TempDir root_;
  testing::TestHost t;
};

// As the pronunciation task builds them: "file:///" + the app's data folder + location.
TEST_F(FileUrlTest, PackFileOfEachFormatDecodesToItsClip) {
  struct Case {
    const char* location;
    AudioFormat format;
  };
  for (const Case& c :
       {Case{"/Language/zhongwen01/猫/猫02.ogg", AudioFormat::OggVorbis},
        Case{"/Language/riyu01/cat.wav", AudioFormat::Wav}, Case{"/Language/deyu/cat.mp3", AudioFormat::Mpeg}}) {
    // AppDataPath() starts with a slash of its own, so this URL has four slashes after "file:",
    // and the reader has to cope with that.
    std::string url = "file:///" + AppDataPath() + c.location;
    SCOPED_TRACE(url);
    auto request = Finish(AudioRequest::Get(url, c.format));
    EXPECT_FALSE(request->isNetworkError());
    ASSERT_TRUE(request->clip()) << request->error();
    EXPECT_NEAR(request->clip()->length(), 1.5, 0.001);
    EXPECT_EQ(request->clip()->name(), url);
    EXPECT_EQ(request->downloadProgress(), 1.0f);
  }
}

TEST_F(FileUrlTest, EveryFormOfAUrlForOneFileReadsIt) {
  const Bytes wanted = ReadBytes(testing::kAudioData / "speech.ogg");
  const std::string dir = AppDataPath() + "/Language/zhongwen01/";
  // Covers three and four slashes, the host "localhost", percent-escapes in upper and lower case,
  // and dot segments. "%E7%8C%AB" is the UTF-8 form of 猫, so all five name the same file.
  for (const std::string& url :
       {"file://" + dir + "猫/猫02.ogg", "file:///" + dir + "猫/猫02.ogg", "file://localhost" + dir + "猫/猫02.ogg",
        "file://" + dir + "%E7%8C%AB/%e7%8c%ab02.ogg", "file://" + dir + "./x/../猫/猫02.ogg"}) {
    SCOPED_TRACE(url);
    auto request = Finish(WebRequest::Get(url));
    EXPECT_EQ(request->error(), "");
    EXPECT_TRUE(request->bytes() == wanted);
  }
}

TEST_F(FileUrlTest, MissingRefusedAndMalformedUrlsAreNetworkErrorsNamingTheDevicePath) {
  const std::string files = AppDataPath();
  struct Case {
    std::string url;
    std::string error;
  };
  // The app's data folder is four levels deep, so five steps up end one level above the device's
  // root, just where outside.wav lies. The escaped dots must be refused like plain ones. A file
  // that cannot be read is named by its decoded device path, a malformed URL by its text as given.
  const std::vector<Case> cases = {
      {"file:///" + files + "/Language/riyu01/dog.wav",
       "cannot read " + files + "/Language/riyu01/dog.wav: no such file or directory"},
      {"file://" + files + "/%2e%2e/%2E%2E/%2e%2e/%2e%2e/%2e%2e/outside.wav",
       "cannot read " + files + "/../../../../../outside.wav: leads outside the device folder"},
      {"file://" + files + "/../../../../../outside.wav",
       "cannot read " + files + "/../../../../../outside.wav: leads outside the device folder"},
      {"file://" + files + "/Language/link.wav",
       "cannot read " + files + "/Language/link.wav: leads outside the device folder through a link"},
      {"file://otherhost" + files + "/Language/riyu01/cat.wav",
       "malformed file URL file://otherhost" + files +
           "/Language/riyu01/cat.wav: it names the host \"otherhost\"; only this device's files can be read"},
      {"file://" + files + "/Language/riyu01/c%zzt.wav",
       "malformed file URL file://" + files +
           "/Language/riyu01/c%zzt.wav: a percent-escape is not two hexadecimal digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = Finish(AudioRequest::Get(c.url, AudioFormat::Wav));
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->error(), c.error);
    EXPECT_FALSE(request->clip());
  }
}

TEST_F(FileUrlTest, FolderReadsAsAnEmptyBodyAndSoAsNoClip) {
  const std::string url = "file:///" + AppDataPath() + "/Language/riyu01";
  auto audio = Finish(AudioRequest::Get(url, AudioFormat::Wav));
  EXPECT_FALSE(audio->isNetworkError());
  EXPECT_FALSE(audio->clip());
  // Reading the folder succeeds with no bytes; it is the decoder that has nothing to work on,
  // hence an error text without a network error.
  EXPECT_NE(audio->error(), "");
  auto web = Finish(WebRequest::Get(url));
  EXPECT_FALSE(web->isNetworkError());
  EXPECT_TRUE(web->bytes().empty());
}

}  // namespace
}  // namespace fc
