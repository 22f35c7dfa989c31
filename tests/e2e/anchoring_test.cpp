// The prop rides on the printed card: the demo's camera video carries the cat card across the
// view (in from the left, held, brought nearer and turned, tipped back, out to the right) and the
// built command, recognising it, draws the card's prop in every frame. The prop's drawn middle
// and size are held to the card's true corners, which the video's generator wrote beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_card_path.h"
#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;

// The card scene at its bones: the spawner with its holders, the prop holder following the cat
// card, which is 0.9 wide while props are made for cards 0.6 wide, and a prop of a colour that
// neither the room nor the card art has: a flat green ball 0.5 across, standing on the card.
void WriteAssets(const fs::path& assets) {
  testing::WriteFile(assets / "settings.json", R"({"firstScene": "Cards"})");
  testing::WriteFile(assets / "scenes/Cards.json", R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -1], "rotation": [33.69, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60, "near": 0.1, "far": 100}, {"type": "CameraBackground"}],
     "children": [{"name": "Lost", "active": false}]},
    {"name": "GameControl", "components": [{"type": "GameControl", "GongJu": "GongJu", "Lost": "Main Camera/Lost"}]},
    {"name": "GongJu", "position": [0, 0, 2],
     "components": [{"type": "FollowCard", "targets": ["catTarget"], "designWidth": 0.6}]},
    {"name": "catTarget", "position": [0, 0, 2],
     "components": [{"type": "ImageTargetController", "imageName": "cat", "gameControl": "GameControl", "width": 0.9}]}]})");
  testing::WriteFile(assets / "resources/daoju/cat.json",
                     R"({"name": "marker", "children": [{"name": "ball", "position": [0, 0, 0.25], "scale": [0.5, 0.5, 0.5],
                        "components": [{"type": "Shape", "shape": "sphere", "colour": [0, 255, 0], "lit": false}]}]})");
  testing::WriteFile(assets / "resources/cat.json", R"({"name": "catModel"})");
  fs::create_directories(assets / "scenes/Cards");
  fs::copy_file(fs::path(FLASHCARDS_ASSETS_DIR) / "scenes/Cards/cat.png", assets / "scenes/Cards/cat.png");
}

bool IsBall(const std::uint8_t* p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }

// The frame and the picture number of the first log line that starts with `start`.
struct Event {
  int frame = -1, picture = -1;
};
Event EventIn(const std::string& log, const std::string& start) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const auto text = line.find('\t', line.find('\t') + 1) + 1;
    if (line.compare(text, start.size(), start) != 0) continue;
    return {std::stoi(line.substr(0, line.find('\t'))), std::stoi(line.substr(line.rfind(' ') + 1))};
  }
  return {};
}

TEST(Anchoring, ThePropIsDrawnOnTheCardAndAtItsSizeWhereverTheCardIsCarried) {
  testing::TempDir dir;
  WriteAssets(dir / "assets");
  const fs::path video = fs::path(FLASHCARDS_ASSETS_DIR) / "camera/cat-held-up.mp4";
  testing::WriteFile(dir / "session.txt", "camera " + video.string() + "\nwait 100\n");
  // At 30 frames a second, as the video, each frame shows the next picture; at the phone's size
  // in pixels, as the video, the picture is the screen.
  const testing::CommandOutcome o = testing::RunFlashcards(
      dir, "run session.txt --assets assets --scene Cards --fps 30 --screen 360x640 --frames-out frames --log log.txt");
  ASSERT_EQ(o.code, 0) << o.out << o.err;
  const std::string log = host::ReadTextFile(dir / "log.txt");
  const Event found = EventIn(log, "camera: found catTarget in picture "),
              lost = EventIn(log, "camera: lost catTarget in picture ");
  ASSERT_GE(found.frame, 0) << log;
  ASSERT_GT(lost.frame, found.frame) << log;

  // What the recogniser made of picture P is raised in frame F, which shows picture P + 1.
  const std::map<int, testing::CardCorners> corners = testing::DemoCardCorners();
  int tracked = 0, onTheCard = 0;
  std::vector<float> sizes, cardWidths;
  for (int frame = found.frame; frame < lost.frame; ++frame) {
    const auto card = corners.find(found.picture + 1 + (frame - found.frame));
    if (card == corners.end()) continue;  // the card has left the picture; lost a few pictures later
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", frame);
    const testing::Blob ball = testing::FindBlob(host::readPngFile(dir / "frames" / name), IsBall);
    ++tracked;
    if (ball.pixels == 0) continue;
    const float width = card->second.width();
    if (glm::distance(ball.centre, card->second.centre()) < width) ++onTheCard;
    sizes.push_back(ball.width / width);
    cardWidths.push_back(width);
  }
  ASSERT_GT(tracked, 50) << "the card is tracked for most of its way across";
  EXPECT_GE(onTheCard, tracked * 9 / 10) << "the ball's middle within one card width of the card's";

  // The card grows and shrinks on its way; the ball keeps its share of it: 0.5 of a card 0.6 wide
  // (a little more, as it stands nearer the camera than the card), with the scale from the card's
  // width, 1.5 here.
  ASSERT_FALSE(sizes.empty());
  EXPECT_GT(*std::max_element(cardWidths.begin(), cardWidths.end()),
            1.25f * *std::min_element(cardWidths.begin(), cardWidths.end()));
  std::vector<float> sorted = sizes;
  std::sort(sorted.begin(), sorted.end());
  const float median = sorted[sorted.size() / 2];
  EXPECT_GT(median, 0.75f);
  EXPECT_LT(median, 1.05f);
  const auto steady = std::count_if(sizes.begin(), sizes.end(), [&](float s) { return std::abs(s / median - 1) < 0.2f; });
  EXPECT_GE(steady, static_cast<long>(sizes.size() * 9 / 10)) << "the ball's size follows the card's";
}

}  // namespace
}  // namespace fc
