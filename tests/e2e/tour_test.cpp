// The demo tour, run once by the built command as a newcomer would (`flashcards demo --out DIR`),
// and checked through what it leaves: the summary, the log, the dumps, the mix, the frames, the
// photo and the phone's folder.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "cards/pronunciation.h"
#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "support/demo_card_path.h"
#include "support/dump_json.h"
#include "support/expect_near.h"
#include "support/flashcards_command.h"
#include "support/test_host.h"

namespace fc {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kRecognising =
    "camera: recognising 10 cards of Cards: cat, dog, dog2, duck, apple, banana2, pear, scene, weather, animals";

struct LogLine {
  std::uint64_t frame = 0;
  bool error = false;
  std::string text;
};

std::vector<LogLine> ReadLog(const fs::path& file) {
  std::vector<LogLine> lines;
  std::istringstream in(host::ReadTextFile(file));
  for (std::string line; std::getline(in, line);) {
    const auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    lines.push_back(
        {std::stoull(line.substr(0, tab1)), line.substr(tab1 + 1, tab2 - tab1 - 1) == "error", line.substr(tab2 + 1)});
  }
  return lines;
}

const json* Find(const json& dump, const std::string& path) { return testing::FindInDump(dump, path); }

const json* ComponentOf(const json& object, const std::string& type) {
  for (const json& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

// What a carrier's player holds: "CLIP playing" or "CLIP stopped".
std::string Player(const json& dump, const std::string& carrier) {
  const json* o = Find(dump, carrier);
  if (!o || !ComponentOf(*o, "AudioPlayer")) return "no player " + carrier;
  const json& state = (*ComponentOf(*o, "AudioPlayer"))["state"];
  return state["clip"].get<std::string>() + (state["playing"].get<bool>() ? " playing" : " stopped");
}

std::vector<std::string> Names(const json& objects) {
  std::vector<std::string> names;
  for (const json& o : objects) names.push_back(o["name"]);
  return names;
}

Vec3 World(const json& object) {
  const json& p = object["worldPosition"];
  return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

class TourTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::TempDir>();
    run_ = testing::RunFlashcards(*dir_, "demo --out out --no-video");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  void SetUp() override {
    ASSERT_EQ(run_.code, 0) << run_.out << run_.err;
    log = ReadLog(out() / "log.txt");
  }

  static fs::path out() { return dir_->path() / "out"; }
  static fs::path device(const std::string& devicePath) { return out() / "device" / devicePath.substr(1); }
  static json dump(const std::string& name) { return json::parse(host::ReadTextFile(out() / name)); }
  // The frame of the first log line whose text is `text`; 0 when none.
  std::uint64_t frameOf(const std::string& text) const {
    for (const auto& line : log)
      if (line.text == text) return line.frame;
    return 0;
  }
  // The first log line that starts with `start`; empty when none.
  std::string lineStarting(const std::string& start) const {
    for (const auto& line : log)
      if (line.text.starts_with(start)) return line.text;
    return "";
  }
  std::string photoPath() const { return lineStarting("/storage/emulated/0/DCIM/ARphoto/"); }
  // The frame of the first spoken name's length line from frame `from` on; 0 when none.
  std::uint64_t frameOfName(std::uint64_t from) const {
    for (const auto& line : log)
      if (line.frame >= from && IsNameLength(line.text)) return line.frame;
    return 0;
  }
  // The main player logs a new clip's length; a card's spoken name lasts a fraction of a second.
  static bool IsNameLength(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && end != text.c_str() && seconds > 0.2 && seconds < 1.2;
  }
  static inline const std::string kName = "(a spoken name's length)";

  std::vector<LogLine> log;
  static inline std::unique_ptr<testing::TempDir> dir_;
  static inline testing::CommandOutcome run_;
};

TEST_F(TourTest, TheSummaryPrintsEveryStepsCaptionInOrderAndThePacksProgress) {
  const std::string& summary = run_.out;
  std::istringstream script(host::ReadTextFile(fs::path(FLASHCARDS_ASSETS_DIR) / "demo.script"));
  std::size_t at = 0, captions = 0;
  for (std::string line; std::getline(script, line);) {
    if (!line.starts_with("# step: ")) continue;
    ++captions;
    const auto found = summary.find(line.substr(8), at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << summary;
    at = found;
  }
  EXPECT_GE(captions, 12u);
  EXPECT_NE(summary.find("deyu.zip [########################] 100%"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("wait 1"), std::string::npos) << "the script's own lines stay out of the summary";
  EXPECT_EQ(summary.find("error:"), std::string::npos) << summary;
}

TEST_F(TourTest, TheLogHasTheLinesOfEachStepInOrderAndNoErrors) {
  const std::string data = "/data/data/" + host::HostConfig{}.appId + "/files";
  const std::string photo = photoPath();
  ASSERT_FALSE(photo.empty());
  const std::string video = (fs::path(FLASHCARDS_ASSETS_DIR) / "camera/cat-held-up.mp4").string();
  const std::string foundLine = lineStarting("camera: found catTarget"),
                    lostLine = lineStarting("camera: lost catTarget");
  // The read-out's lines ("0", "90") come between these and are left out of the comparison.
  const std::vector<std::string> expected = {
      "<kind>yingyu</kind>",  // the chooser made the file with English before German was picked
      "下载成功",
      data,
      data + "/Language",   // the German pack arrived and was unpacked
      "<kind>deyu</kind>",  // the card scene's load restored German
      "screenHeight = 1920",
      "cameraWidth = 5.625",
      "new orthographicSize = 5.688889",
      kRecognising,
      foundLine,
      kName,  // the cat's German name, as the recogniser found the card in the camera video
      lostLine,
      "camera: the video file " + video + " ended after 96 pictures (the video ended); its last picture stays",
      kName,                // the dog's German name
      "<kind>deyu</kind>",  // the card scene's chooser, as French is picked
      "<kind>fayu</kind>",  // and French taken at once
      "下载成功",
      data,
      data + "/Language",   // the French pack arrived and was unpacked
      "camera: cards of Cards prepared as it loads: cat, dog, dog2, duck, apple, banana2, pear, scene, weather, animals",
      "<kind>fayu</kind>",  // the card scene, started again, restored French
      "screenHeight = 1920",
      "cameraWidth = 5.625",
      "new orthographicSize = 5.688889",
      kRecognising,  // the new scene's card targets
      kName,         // the duck's French name
      "1.2",
      "1.2",  // the snow's and the sun's sounds
      "0.1300227",
      photo,
      "media scan: " + photo,  // the shutter, the photo and its scan
      "<kind>fayu</kind>",     // the animal scene's load
  };
  std::vector<std::string> seen;
  for (const auto& line : log) {
    EXPECT_FALSE(line.error) << line.frame << ": " << line.text;
    if (line.text != "0" && line.text != "90") seen.push_back(line.text);
  }
  ASSERT_EQ(seen.size(), expected.size()) << ::testing::PrintToString(seen);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (expected[i] == kName)
      EXPECT_TRUE(IsNameLength(seen[i])) << i << ": " << seen[i];
    else
      EXPECT_EQ(seen[i], expected[i]) << i;
  }
  EXPECT_EQ(frameOf("下载成功"), frameOf("<kind>yingyu</kind>") + 1)
      << "the pack is handed over in the frame after the press";
}

TEST_F(TourTest, TheDumpsShowThePropsModelsNamesAndWeatherOfEachStep) {
  const json german = dump("dumps/german.json");
  const std::string data = "/data/data/" + host::HostConfig{}.appId + "/files";
  EXPECT_EQ(Player(german, "MusicPlayer"), "file:///" + data + "/Language/deyu/cat.mp3 playing");
  EXPECT_EQ(Player(german, "mm"), "yinxiao/cat playing");
  ASSERT_TRUE(Find(german, "GongJu/catWithYarn"));
  EXPECT_EQ(Find(german, "GongJu")->at("children").size(), 1u);
  EXPECT_TRUE(ComponentOf(*Find(german, "GongJu/catWithYarn"), "MoveMent"));
  EXPECT_EQ(Find(german, "GongJu/catWithYarn")->at("localPosition"), json::parse("[0.0, 0.0, 0.0]"));
  EXPECT_EQ((*ComponentOf(*Find(german, "GongJu/catWithYarn/cat"), "Model"))["state"]["showing"], "idle")
      << "the found cat is alive";
  // The holder rides on the card the recogniser placed, and the card's German word is shown.
  EXPECT_LT(glm::distance(World(*Find(german, "GongJu")), World(*Find(german, "catTarget"))), 1e-3f);
  EXPECT_EQ((*ComponentOf(*Find(german, "GongJu"), "FollowCard"))["state"]["following"], "catTarget");
  EXPECT_EQ((*ComponentOf(*Find(german, "Canvas/Word"), "TextLabel"))["state"]["text"], "Katze");
  EXPECT_TRUE((*Find(german, "Canvas/Word"))["active"].get<bool>());
  EXPECT_FALSE((*Find(german, "Canvas/StandBy"))["active"].get<bool>()) << "no hint while a card is tracked";
  const json* lost = Find(german, "Main Camera/LostStand/Lost");
  EXPECT_FALSE((*lost)["active"].get<bool>()) << "hidden while the card is tracked";
  ASSERT_EQ(Names((*lost)["children"]), std::vector<std::string>{"catModel"});
  EXPECT_EQ((*lost)["children"][0]["localPosition"], json::parse("[0.119, -0.23, 1.6]"));
  EXPECT_TRUE(ComponentOf((*lost)["children"][0], "RoateAndScale"));

  const json french = dump("dumps/french.json");
  EXPECT_EQ(Player(french, "MusicPlayer"), "file:///" + data + "/Language/fayu/duck.wav playing");
  EXPECT_EQ(Names(Find(french, "GongJu")->at("children")), std::vector<std::string>{"pond"});
  EXPECT_EQ(Names(Find(french, "Main Camera/LostStand/Lost")->at("children")), std::vector<std::string>{"duckModel"});
  EXPECT_EQ((*ComponentOf(*Find(french, "Canvas/Word"), "TextLabel"))["state"]["text"], "canard");

  const json photo = dump("dumps/photo.json");
  const json& pond = *Find(photo, "GongJu/pond");
  EXPECT_LT(pond["localPosition"][0].get<double>(), -0.3) << "dragged to the left";
  EXPECT_EQ(pond["localPosition"][1], 0.0);
  EXPECT_EQ(pond["localPosition"][2], 0.0);
  for (const char* prop : {"duckTarget/barn", "duckTarget/qing"}) {
    const json* o = Find(photo, prop);
    ASSERT_TRUE(o) << prop;
    EXPECT_EQ((*o)["localPosition"], json::parse("[0.0, 0.0, 0.0]")) << prop;
    EXPECT_EQ((*o)["localRotation"], json::parse("[0.0, 0.0, 0.0]")) << prop;
    EXPECT_EQ((*o)["localScale"], json::parse("[1.0, 1.0, 1.0]")) << prop;
  }
  EXPECT_FALSE(Find(photo, "duckTarget/xue")) << "the sun replaced the snow";
  EXPECT_TRUE((*Find(photo, "Canvas/Preview"))["active"].get<bool>());
  EXPECT_EQ(Player(photo, "MusicPlayer").substr(0, 13), "photo/shutter");
  EXPECT_EQ(photo["mediaScans"], json::parse(R"([{"frame": )" + std::to_string(frameOf(photoPath())) +
                                             R"(, "paths": [")" + photoPath() + R"("]}])"));

  const json final = dump("dump.json");
  EXPECT_EQ(final["scenes"][0]["name"], "Animals");
}

// Root mean square of the mix's samples between two times, both channels.
double Rms(const std::vector<float>& samples, double from, double to) {
  const auto first = static_cast<std::size_t>(from * 48000) * 2, last = static_cast<std::size_t>(to * 48000) * 2;
  double sum = 0;
  for (std::size_t i = first; i < last && i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / double(last - first));
}

TEST_F(TourTest, TheMixIsLoudWhereSoundsStartAndSilentBetween) {
  SF_INFO info{};
  SNDFILE* file = sf_open((out() / "session.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(file) << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  ASSERT_EQ(info.samplerate, 48000);
  ASSERT_EQ(info.channels, 2);

  // Audio of frame N is mixed from N / 60 s on.
  const double cards = double(frameOf("screenHeight = 1920")) / 60;
  const double germanName = double(frameOfName(frameOf(lineStarting("camera: found catTarget")))) / 60;
  const double shutter = double(frameOf("0.1300227")) / 60;
  ASSERT_GT(cards, 1);
  ASSERT_GT(germanName, cards);
  struct Window {
    const char* what;
    double from, to;
    bool loud;
  };
  const Window windows[] = {
      {"the menu music", 0.1, 0.9, true},
      {"the card scene before any card", cards + 0.05, cards + 0.4, false},
      {"the cat's effect and German name", germanName, germanName + 0.5, true},
      {"after the sun's sound, before the photo", shutter - 0.4, shutter - 0.02, false},
      {"the shutter", shutter, shutter + 0.1, true},
  };
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  EXPECT_LT(peak, 0.99f) << "a card's effect and its name start together: their sum must not clip";
  for (const auto& w : windows) {
    const double rms = Rms(samples, w.from, w.to);
    if (w.loud)
      EXPECT_GT(rms, 0.03) << w.what << " at " << w.from;
    else
      EXPECT_LT(rms, 1e-4) << w.what << " at " << w.from;
  }
}

bool Is(const host::RgbImage& image, int x, int yFromBottom, std::array<int, 3> rgb) {
  const std::uint8_t* p = image.at(x, image.height - 1 - yFromBottom);
  return p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
}

TEST_F(TourTest, ThePhotoShowsThePropsAndNoneOfTheControls) {
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(device(photoPath()), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const host::RgbImage photo = host::decodePng(bytes), before = host::readPngFile(out() / "frames/08-before-photo.png"),
                       after = host::readPngFile(out() / "frames/09-after-photo.png");
  ASSERT_EQ(photo.width, 1080);
  ASSERT_EQ(photo.height, 1920);

  // The finger left the point of the pond it grabbed, at the duck, at (340, 960), with the water
  // beside it; the sun stands over the duck card. The card's word is no control: it stays in the photo.
  for (auto [x, y] : {std::pair{340, 960}, std::pair{250, 960}, std::pair{540, 1250}, std::pair{150, 1730}}) {
    const std::uint8_t* p = photo.at(x, 1919 - y);
    EXPECT_TRUE(Is(before, x, y, {p[0], p[1], p[2]})) << "the photo shows the scene as drawn, at " << x << "," << y;
  }
  const std::uint8_t* duck = photo.at(340, 1919 - 960);
  EXPECT_TRUE(duck[0] > 200 && duck[1] > 150 && duck[2] < 100) << "the duck is yellow";
  const std::uint8_t* water = photo.at(250, 1919 - 960);
  EXPECT_GT(water[2], water[0] + 100) << "the pond is blue";
  const std::uint8_t* sun = photo.at(540, 1919 - 1250);
  EXPECT_TRUE(sun[0] > 200 && sun[1] > 150 && sun[2] < 100) << "the sun is yellow";

  struct Control {
    const char* name;
    int x, y;
    std::array<int, 3> colour;
  };
  const Control controls[] = {// Points beside the captions, which are drawn over the buttons' middles.
                              {"the hear-again button", 55, 140, {58, 95, 138}},
                              {"the animals button", 315, 140, {58, 95, 138}},
                              {"the photo button's camera", 630, 170, {242, 242, 242}},
                              {"the panel's button", 835, 140, {58, 95, 138}}};
  for (const auto& c : controls) {
    EXPECT_TRUE(Is(before, c.x, c.y, c.colour)) << c.name << " before the photo";
    EXPECT_FALSE(Is(photo, c.x, c.y, c.colour)) << c.name << " in the photo";
    EXPECT_TRUE(Is(after, c.x, c.y, c.colour)) << c.name << " after the photo";
  }
}

// Picture `n` of the demo's camera video, as the camera background shows it (a third of the screen's size).
host::RgbImage cameraPicture(int n) {
  const testing::TempDir dir;
  testing::RunTool(dir.path(),
                   "ffmpeg -loglevel error -y -i " + testing::Quoted(fs::path(FLASHCARDS_ASSETS_DIR) / "camera/cat-held-up.mp4") +
                       " -vf 'select=eq(n\\," + std::to_string(n) + ")' -frames:v 1 OUT",
                   dir / "picture.png");
  return host::readPngFile(dir / "picture.png");
}

// The picture number that ends a "camera: found NAME in picture K" line.
std::uint64_t PictureOf(const std::string& line) { return std::stoull(line.substr(line.rfind(' ') + 1)); }

// The yarn's shaded purple: redder than it is blue, unlike the card art's pure magenta.
bool IsYarn(const std::uint8_t* p) { return p[0] > 120 && p[1] < 90 && p[2] > 80 && p[2] + 15 < p[0]; }
// The cat's ginger coat, lit or in shade.
bool IsGinger(const std::uint8_t* p) { return p[0] > 150 && p[1] > 70 && p[1] + 40 < p[0] && p[2] < 80; }
// Ginger pixels beyond the card's left edge, where the camera picture shows no printed art, only
// a drawn cat that stands over the edge.
int GingerLeftOf(const host::RgbImage& image, const testing::CardCorners& card) {
  const glm::vec2 top = card.at[0], down = card.at[3] - card.at[0], across = card.at[1] - card.at[0];
  const std::array<glm::vec2, 2> box = card.box(card.width() / 3);
  int ginger = 0;
  for (int y = std::max(0, int(box[0].y)); y < std::min(image.height, int(box[1].y)); ++y)
    for (int x = std::max(0, int(box[0].x)); x < std::min(image.width, int(box[1].x)); ++x) {
      const glm::vec2 d = glm::vec2(x, y) - top;
      const float along = glm::dot(d, down) / glm::dot(down, down);
      const bool outside = glm::dot(d, across) < 0;
      if (outside && along >= 0 && along <= 1 && IsGinger(image.at(x, y))) ++ginger;
    }
  return ginger;
}
bool IsPale(const std::uint8_t* p) {  // what a blank sheet over the card would be
  return std::min({p[0], p[1], p[2]}) > 190 && std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 15;
}

TEST_F(TourTest, TheCatCardInTheCameraVideoIsFoundAndLostByTheRecogniserWithItsPropOnTheCard) {
  const std::string script = host::ReadTextFile(fs::path(FLASHCARDS_ASSETS_DIR) / "demo.script");
  EXPECT_EQ(script.find("found catTarget"), std::string::npos) << "the video's pictures raise the cat, no script line";
  EXPECT_EQ(script.find("lost catTarget"), std::string::npos);
  const std::string found = lineStarting("camera: found catTarget in picture "),
                    lost = lineStarting("camera: lost catTarget in picture ");
  ASSERT_FALSE(found.empty());
  ASSERT_FALSE(lost.empty());
  // scripts/make_demo_camera.sh: nine tenths of the card are in view from picture 11 and all of
  // it from 12, none from 84; the scene counts it found after 2 pictures and lost after 4. A card
  // mostly in view may be found before it is whole, never before it comes in.
  EXPECT_GE(PictureOf(found), 11u);
  EXPECT_LE(PictureOf(found), 16u) << "found within a few pictures of coming into view";
  EXPECT_GE(PictureOf(lost), 85u);
  EXPECT_LE(PictureOf(lost), 89u) << "lost a few pictures after it left";
  // A 30-a-second video in a 60-a-second run: picture k shows for frames 2k and 2k + 1.
  EXPECT_EQ(frameOf(lost) - frameOf(found), 2 * (PictureOf(lost) - PictureOf(found)));
  EXPECT_EQ(frameOfName(frameOf(found)), frameOf(found) + 1)
      << "the German name starts the frame after the card is found";

  // Held left of the middle: the recogniser put the card target on the printed card (the scene
  // has it in the middle of the view) and the prop holder rides on it.
  const json held = dump("dumps/cat-held.json");
  const json* cat = Find(held, "catTarget");
  ASSERT_TRUE(cat);
  EXPECT_TRUE((*ComponentOf(*cat, "ImageTargetController"))["state"]["tracked"].get<bool>());
  EXPECT_LT(World(*cat).x, -0.4f) << "left of the middle";
  EXPECT_LT(glm::distance(World(*cat), World(*Find(held, "GongJu"))), 1e-3f);
  ASSERT_TRUE(Find(held, "GongJu/catWithYarn"));

  // In the frames the cat and its yarn ball stand on the card's place in the picture (three
  // times the video's on the screen), in its lower half, the cat by the card's left edge, and
  // the card's own art shows above them: no sheet covers it. Once the card has gone, they stay where the card was last seen.
  const std::map<int, testing::CardCorners> corners = testing::DemoCardCorners();
  struct Shot {
    const char* frame;
    int picture;  // the video's picture in that frame
  };
  for (const Shot& shot : {Shot{"frames/03-cat-found.png", 32}, Shot{"frames/03-cat-turned.png", 66}}) {
    SCOPED_TRACE(shot.frame);
    const host::RgbImage image = host::readPngFile(out() / shot.frame);
    const testing::CardCorners card = corners.at(shot.picture).scaled(3);
    const testing::Blob cat = testing::FindBlob(image, IsGinger, card.box(0));
    // The printed card shows a ginger cat too: the drawn cat is what the camera picture lacks.
    const int printed = 9 * testing::FindBlob(cameraPicture(shot.picture), IsGinger, corners.at(shot.picture).box(0)).pixels;
    ASSERT_GT(cat.pixels - printed, 1500) << printed << " ginger pixels of the printed card";
    EXPECT_LT(glm::distance(cat.centre, card.centre()), card.width() / 2);
    EXPECT_GT(cat.high.y, card.centre().y + card.width() / 4) << "standing in the card's lower half";
    EXPECT_GT(GingerLeftOf(image, card), 300)
        << "at the card's left edge, beside the printed cat rather than over its legs";
    const testing::Blob yarn = testing::FindBlob(image, IsYarn, card.box(0));
    EXPECT_GT(yarn.pixels, 300);
    EXPECT_LT(glm::distance(yarn.centre, card.centre()), card.width() * 0.75f);
    // The card's upper half, between the corners, away from the ball.
    int pale = 0, samples = 0;
    for (float u = 0.15f; u < 0.9f; u += 0.1f)
      for (float v = 0.1f; v < 0.35f; v += 0.05f, ++samples) {
        const glm::vec2 top = glm::mix(card.at[0], card.at[1], u), bottom = glm::mix(card.at[3], card.at[2], u);
        const glm::vec2 p = glm::mix(top, bottom, v);
        pale += IsPale(image.at(int(p.x), int(p.y))) ? 1 : 0;
      }
    EXPECT_LT(pale, samples / 5) << "the card's art shows through";
  }
  // The last picture in which the recogniser saw the card, a few before it counted as lost.
  const testing::CardCorners last = corners.at(int(PictureOf(lost)) - 5).scaled(3);
  const testing::Blob left =
      testing::FindBlob(host::readPngFile(out() / "frames/04-cat-lost.png"), IsYarn, last.box(last.width()));
  EXPECT_GT(left.pixels, 300) << "the ball stays at the right edge, where the card left the view";

  // The lost-card model, the cat's orange body, stands in the lower middle above the button bar,
  // at a size a child can see and touch.
  const testing::Blob model = testing::FindBlob(
      host::readPngFile(out() / "frames/04-cat-lost.png"),
      IsGinger, {glm::vec2(300, 700), glm::vec2(780, 1919)});
  ASSERT_GT(model.pixels, 2000);
  EXPECT_LT(model.high.y, 1920 - 250) << "above the bar";
  EXPECT_GT(model.width, 1080 * 0.08);
  EXPECT_LT(model.width, 1080 * 0.4);
}

TEST_F(TourTest, TheInstalledPackIsWhereThePronunciationTaskReadsIt) {
  const std::string data = "/data/data/" + host::HostConfig{}.appId + "/files";
  const pronunciation::Language* german = pronunciation::Find(load::Direction::Deyu);
  ASSERT_TRUE(german);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(FLASHCARDS_ASSETS_DIR) / "packs/deyu")) {
    const std::string base = entry.path().stem().string();
    const fs::path installed = device(data + pronunciation::Location(*german, base));
    ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
    EXPECT_EQ(host::ReadTextFile(installed), host::ReadTextFile(entry.path())) << base;
    ++files;
  }
  EXPECT_EQ(files, 6u);
  std::vector<std::string> installedPacks;
  for (const auto& entry : fs::directory_iterator(device(data + "/Language")))
    installedPacks.push_back(entry.path().filename());
  std::sort(installedPacks.begin(), installedPacks.end());
  EXPECT_EQ(installedPacks, (std::vector<std::string>{"deyu", "fayu"}))
      << "the two packs picked, and nothing left of their unpacking";
  EXPECT_NE(host::ReadTextFile(device(data + "/yuyankind.xml")).find("<kind>fayu</kind>"), std::string::npos);
}

}  // namespace
}  // namespace fc
