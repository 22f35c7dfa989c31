// Recognition in the running app: camera pictures with a card drawn in them raise found and lost
// at the frame order's tracking step and place the card target where the card is in the picture.
#include "host/recognition/card_recognition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include <opencv2/imgproc.hpp>

#include "evalset/card_clips.h"
#include "host/recognition/card_database.h"
#include "host/loop/worker_pool.h"
#include "host/recognition/demo_cards.h"
#include "host/scenes/scenes.h"
#include "host/world/world.h"
#include "platform/physics.h"
#include "platform/tracking.h"
#include "support/test_host.h"

namespace fc::host {
namespace {

constexpr const char* kScene = R"({"name": "Table", "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -1], "rotation": [20, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60}, {"type": "CardTracking", "foundAfter": 3, "lostAfter": 2}]},
  {"name": "catTarget", "components": [{"type": "CardTarget", "imageName": "cat", "width": 0.6}]},
  {"name": "duckTarget", "components": [{"type": "CardTarget", "imageName": "duck", "width": 0.6}]}
]})";

cv::Mat rgbOf(const cv::Mat& bgr) {
  cv::Mat rgb;
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  return rgb;
}

std::shared_ptr<const CameraFrame> frameOf(const cv::Mat& bgr) {
  auto frame = std::make_shared<CameraFrame>();
  const cv::Mat rgb = rgbOf(bgr);
  frame->image = RgbImage(rgb.cols, rgb.rows);
  std::copy(rgb.data, rgb.data + rgb.total() * 3, frame->image.pixels.begin());
  frame->grey = GreyOf(frame->image);
  return frame;
}

// The demo's art of `cards` as scene `scene`'s card images.
void copyCardArt(testing::TestHost& app, const std::string& scene, std::initializer_list<const char*> cards) {
  for (const char* card : cards) {
    const auto to = CardImagePath(app.assets(), scene, card);
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy(CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", card), to);
  }
}

bool tracked(testing::TestHost& app, const std::string& name) {
  for (Component* c : app.host().world().components())
    if (auto* t = dynamic_cast<CardTarget*>(c); t && t->gameObject().name() == name) return t->isTracked();
  return false;
}

// Every worker of the shared pool kept busy until let go, so work queued meanwhile cannot start.
class HeldPool {
 public:
  HeldPool() {
    WorkerPool& pool = WorkerPool::shared();
    for (std::size_t i = 0; i < pool.size(); ++i)
      held_.push_back(pool.run([this] {
        ++started_;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return released_; });
      }));
    while (started_ < held_.size()) std::this_thread::yield();
  }
  ~HeldPool() { release(); }
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    for (const auto& work : held_) work->wait();
  }

 private:
  std::vector<std::shared_ptr<PoolWork>> held_;
  std::atomic<std::size_t> started_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

// As a front end has it: its camera's pictures handed in to the host's camera service, which
// the recogniser watches.
class CardRecognitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    copyCardArt(app, "Table", {"cat", "duck"});
    app.config().screenWidth = 480;
    app.config().screenHeight = 640;
    app.writeScene("Table", kScene);
    app.loadScene("Table");
    auto& camera = app.host().service<CameraService>();
    feed = camera.openHanded("the test's camera");
    WatchForCards(app.host(), camera);
  }
  // Shows picture `index` with these cards from the next frame on.
  void show(std::uint64_t index, const std::vector<evalset::Placement>& cards) {
    frame = evalset::Compose(evalset::Background(1, 2), testing::DemoCardArt(), cards, {}, static_cast<int>(index));
    const cv::Mat rgb = rgbOf(frame.picture);
    std::string why;
    ASSERT_TRUE(feed->handIn(rgb.cols, rgb.rows, 3, {rgb.data, rgb.total() * 3}, why)) << why;
  }
  bool tracked(const std::string& name) { return host::tracked(app, name); }

  testing::TestHost app;
  std::shared_ptr<HandedPictures> feed;
  evalset::Frame frame;
};

TEST_F(CardRecognitionTest, PictureKIsRecognisedBeforeFrameKPlusOneAndTheCardCountsAfterKPictures) {
  const evalset::Placement cat{0, 0.12, 20, 10, {300, 260}};
  std::vector<bool> trackedAt;
  for (std::uint64_t k = 0; k < 8; ++k) {
    show(k, k < 5 ? std::vector{cat} : std::vector<evalset::Placement>{});
    app.step();
    trackedAt.push_back(tracked("catTarget"));
  }
  // Pictures 0-2 show the cat: after picture 2 (frame 3) it is found at frame 4's tracking step.
  // Pictures 5 and 6 miss it: lost at frame 8, after picture 6.
  EXPECT_EQ(trackedAt, (std::vector<bool>{false, false, false, true, true, true, true, false}));
  EXPECT_FALSE(tracked("duckTarget"));
  EXPECT_TRUE(app.logged("camera: recognising 2 cards of Table: cat, duck"));
}

// Preparing the cards reads and works on every card image: it runs on the worker pool, so with
// the pool held every frame still steps (none waits for it) and nothing is recognised; once it
// is let go the cards are ready and the card in view is found.
TEST_F(CardRecognitionTest, TheCardsArePreparedOnTheWorkersWhileFramesGoOnAndTheCardIsFoundOnceReady) {
  const evalset::Placement cat{0, 0.12, 20, 10, {300, 260}};
  {
    HeldPool held;
    for (std::uint64_t k = 0; k < 20; ++k) {
      show(k, {cat});
      app.host().step();  // as a live front end steps: waiting for nothing
    }
    EXPECT_EQ(app.host().frame(), 20u);
    EXPECT_FALSE(app.logged("camera: recognising 2 cards of Table: cat, duck"));
    EXPECT_FALSE(tracked("catTarget"));
  }
  for (std::uint64_t k = 20; k < 26 && !tracked("catTarget"); ++k) {
    show(k, {cat});
    app.step();
  }
  EXPECT_TRUE(app.logged("camera: recognising 2 cards of Table: cat, duck"));
  EXPECT_TRUE(tracked("catTarget"));
}

TEST_F(CardRecognitionTest, ACameraThatStopsKeepsItsLastPictureAndTheCardIsLostAfterMFrames) {
  const evalset::Placement cat{0, 0.12, 10, 0};
  for (std::uint64_t k = 0; k < 4; ++k) {
    show(k, {cat});
    app.step();
  }
  ASSERT_TRUE(tracked("catTarget"));
  feed->stop("the page was hidden");  // the last picture, still showing the card, stays
  std::vector<bool> trackedAt;
  for (int frame = 0; frame < 4; ++frame) {
    app.step();
    trackedAt.push_back(tracked("catTarget"));
  }
  // lostAfter is 2: two missed pictures, each handed over one frame later.
  EXPECT_EQ(trackedAt, (std::vector<bool>{true, true, false, false}));
  EXPECT_TRUE(app.logged("camera: the front end's camera the test's camera ended after 4 pictures (the page was "
                         "hidden); its last picture stays"));
}

// The card target's corners on the 480x640 screen, which the 640x480 picture fills: scaled by
// 640/480 and cut at the sides.
std::array<glm::vec3, 4> TargetCornersOnScreen(testing::TestHost& app, const std::string& name) {
  const Camera* camera = MainCamera();
  EXPECT_NE(camera, nullptr);
  GameObject target = app.object(name);
  const double w = 0.6, h = 0.9;
  const glm::vec3 local[4] = {{-w / 2, 0, h / 2}, {w / 2, 0, h / 2}, {w / 2, 0, -h / 2}, {-w / 2, 0, -h / 2}};
  std::array<glm::vec3, 4> screen;
  for (int i = 0; i < 4; ++i) screen[i] = camera->worldToScreen(target.position() + target.rotation() * local[i]);
  return screen;
}

void ExpectOnPictureCorners(const std::array<glm::vec3, 4>& screen, const std::array<cv::Point2f, 4>& corners) {
  const double fill = 640.0 / 480, cutX = (640 * fill - 480) / 2;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(screen[i].x, (corners[i].x + 0.5) * fill - cutX, 3) << "corner " << i;
    EXPECT_NEAR(screen[i].y, 640 - (corners[i].y + 0.5) * fill, 3) << "corner " << i;
  }
}

TEST_F(CardRecognitionTest, AFoundCardTargetSitsOnThePrintedCardAsTheMainCameraSeesIt) {
  const evalset::Placement duck{3, 0.1, 35, -20, {200, 300}};
  for (std::uint64_t k = 0; k < 5; ++k) {
    show(k, {duck});
    app.step();
  }
  ASSERT_TRUE(tracked("duckTarget"));
  ExpectOnPictureCorners(TargetCornersOnScreen(app, "duckTarget"), frame.truth[0].corners);  // picture 4's
}

// A front camera shows its picture mirrored, but the printed card in front of it is not: the
// card is found in the camera's own picture and its target stands on the card where the
// mirrored picture shows it, its top left the mirror of the card's top right.
TEST_F(CardRecognitionTest, AMirroredCameraFindsTheCardAndItsTargetSitsOnTheCardAsShown) {
  auto& camera = app.host().service<CameraService>();
  camera.configure({true, std::nullopt});
  feed = camera.openHanded("the front camera");
  const evalset::Placement duck{3, 0.1, 35, -20, {200, 300}};
  for (std::uint64_t k = 0; k < 5; ++k) {
    show(k, {duck});
    app.step();
  }
  ASSERT_TRUE(tracked("duckTarget"));
  ASSERT_TRUE(camera.current() && camera.current()->mirrored);
  const auto& truth = frame.truth[0].corners;
  const auto shown = [&](int i) { return cv::Point2f(639 - truth[i].x, truth[i].y); };
  ExpectOnPictureCorners(TargetCornersOnScreen(app, "duckTarget"), {shown(1), shown(0), shown(3), shown(2)});
}

// A card scene loaded in the background behind the loading screen has its cards prepared before
// it takes over: handed over at the start of the frame at whose end it takes over, at the
// earliest. Its cards are then found as in any card scene.
TEST(CardRecognitionLoading, ACardSceneLoadedInTheBackgroundHasItsCardsPreparedBeforeItTakesOver) {
  testing::TestHost app;
  copyCardArt(app, "Table", {"cat", "duck"});
  app.config().screenWidth = 480;
  app.config().screenHeight = 640;
  app.writeScene("Start", R"({"name": "Start", "objects": [{"name": "menu"}]})");
  app.writeScene("Table", kScene);
  app.loadScene("Start");
  FeedPicture picture;
  CardRecognition::Attach(app.host(), {[&] { return picture; }, std::nullopt});
  auto load = app.host().scenes().loadInBackground("Table");
  ASSERT_TRUE(load);
  std::optional<std::uint64_t> preparedAt, tookOverAt;
  for (std::uint64_t k = 0; k < 10 && !tracked(app, "catTarget"); ++k) {
    const auto frame = evalset::Compose(evalset::Background(1, 2), testing::DemoCardArt(), {{0, 0.12, 20, 10}}, {}, 1);
    picture = {k, frameOf(frame.picture), false};
    app.step();
    if (!preparedAt && app.logged("camera: cards of Table prepared as it loads: cat, duck")) preparedAt = app.host().frame();
    if (!tookOverAt && load->isDone()) tookOverAt = app.host().frame();
  }
  ASSERT_TRUE(preparedAt && tookOverAt);
  EXPECT_LE(*preparedAt, *tookOverAt);
  EXPECT_TRUE(app.logged("camera: recognising 2 cards of Table: cat, duck"));
  EXPECT_TRUE(tracked(app, "catTarget"));
}

TEST(CardRecognitionSharing, TwoTargetsOfOneImageBothFollowTheOneCardSaidOnceAtLoad) {
  testing::TestHost app;
  copyCardArt(app, "Pair", {"cat"});
  app.config().screenWidth = 480;
  app.config().screenHeight = 640;
  app.writeScene("Pair", R"({"name": "Pair", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -1],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "catTarget", "components": [{"type": "CardTarget", "imageName": "cat", "width": 0.6}]},
    {"name": "bigCatTarget", "components": [{"type": "CardTarget", "imageName": "cat", "width": 1.2}]}
  ]})");
  app.loadScene("Pair");
  FeedPicture picture;
  CardRecognition::Attach(app.host(), {[&] { return picture; }, std::nullopt});
  for (std::uint64_t k = 0; k < 5; ++k) {
    const auto frame = evalset::Compose(evalset::Background(1, 2), testing::DemoCardArt(), {{0, 0.12, 20, 10}}, {}, 1);
    picture = {k, frameOf(frame.picture), false};
    app.step();
  }
  std::vector<std::string> tracked;
  for (Component* c : app.host().world().components())
    if (auto* t = dynamic_cast<CardTarget*>(c); t && t->isTracked()) tracked.push_back(t->gameObject().name());
  EXPECT_EQ(tracked, (std::vector<std::string>{"catTarget", "bigCatTarget"}));
  EXPECT_EQ(std::count_if(app.log().begin(), app.log().end(),
                          [](const auto& line) {
                            return line.text == "camera: catTarget and bigCatTarget show the same image cat: all follow the one card";
                          }),
            1);
  EXPECT_TRUE(app.logged("camera: found bigCatTarget in picture 1"));
  // The larger target sees the same card at twice the scale: twice as far from the camera.
  const glm::vec3 eye(0, 1, -1);
  const glm::vec3 near = app.object("catTarget").position() - eye, far = app.object("bigCatTarget").position() - eye;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(far[i], 2 * near[i], 1e-3) << i;
}

// The tracker's script lines name a target by its object's name; the recogniser raises found
// and lost on the target it saw, so two targets that share a name both work.
TEST(CardRecognitionSharing, TwoTargetsOfOneNameAreEachFoundAndLostForTheirOwnCard) {
  testing::TestHost app;
  copyCardArt(app, "Twins", {"cat", "duck"});
  app.writeScene("Twins", R"({"name": "Twins", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -1],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "card", "components": [{"type": "CardTarget", "imageName": "cat", "width": 0.6}]},
    {"name": "card", "components": [{"type": "CardTarget", "imageName": "duck", "width": 0.6}]}
  ]})");
  app.loadScene("Twins");
  FeedPicture picture;
  CardRecognition::Attach(app.host(), {[&] { return picture; }, std::nullopt});
  const evalset::Placement cat{0, 0.1, 0, 0, {170, 240}}, duck{3, 0.1, 0, 0, {470, 240}};
  auto showFor = [&](std::uint64_t first, int frames, const std::vector<evalset::Placement>& cards) {
    for (std::uint64_t k = first; k < first + frames; ++k) {
      const auto frame = evalset::Compose(evalset::Background(1, 2), testing::DemoCardArt(), cards, {}, 1);
      picture = {k, frameOf(frame.picture), false};
      app.step();
    }
  };
  auto trackedImages = [&] {
    std::vector<std::string> images;
    for (Component* c : app.host().world().components())
      if (auto* t = dynamic_cast<CardTarget*>(c); t && t->isTracked()) images.push_back(t->imageName());
    return images;
  };
  showFor(0, 5, {cat, duck});
  EXPECT_EQ(trackedImages(), (std::vector<std::string>{"cat", "duck"}));
  showFor(5, 8, {cat});
  EXPECT_EQ(trackedImages(), (std::vector<std::string>{"cat"}));
  for (const std::string& text : app.logTexts())
    EXPECT_EQ(text.find("card targets have that name"), std::string::npos) << text;
}

}  // namespace
}  // namespace fc::host
