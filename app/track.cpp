// `flashcards track SOURCE`: the recogniser alone on a camera source, for evaluating, tuning and
// reporting bugs. One JSON line per picture on standard output:
//   {"picture": 0, "ms": 12.5, "detected": true, "found": ["cat"], "lost": [],
//    "cards": [{"card": "cat", "target": "catTarget", "seen": true,
//               "corners": [[x, y], [x, y], [x, y], [x, y]],
//               "pose": {"rotation": [rx, ry, rz], "translation": [x, y, z]}}]}
// `cards` lists the cards counted as found after the picture; corners run top left, top right,
// bottom right, bottom left in picture pixels; the pose is the card's in the camera's frame (x
// right, y down, z forward; a rotation vector, and a translation in the card target's width
// units). A source that cannot be opened is an error before the first line; one that breaks off
// ends the run with a line on standard error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "cards.h"
#include "host/loop/log.h"
#include "host/recognition/camera_intrinsics.h"
#include "host/recognition/recogniser.h"
#include "platform/physics.h"
#include "run.h"

namespace fc::app {
namespace {

double rounded(double value) { return std::round(value * 1000) / 1000; }

// The pictures of a video file, camera device, still picture or folder of pictures, in order.
class PictureStream {
 public:
  explicit PictureStream(const std::string& source) : source_(source) {
    std::error_code ec;
    if (std::filesystem::is_directory(source, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(source))
        if (entry.is_regular_file()) files_.push_back(entry.path());
      std::sort(files_.begin(), files_.end());
      if (files_.empty()) throw RunError("camera source " + source + ": a folder without pictures");
      return;
    }
    if (!std::filesystem::exists(source, ec)) throw RunError("camera source " + source + ": no such file or device");
    cv::Mat still = cv::imread(source, cv::IMREAD_COLOR);
    if (!still.empty()) {
      still_ = still;
      return;
    }
    if (!video_.open(source) || !video_.isOpened())
      throw RunError("camera source " + source + ": not a video, picture or camera that can be read");
  }
  // The next picture; empty at the end. `why` says why it ended when it broke off.
  cv::Mat next(std::string& why) {
    cv::Mat picture;
    if (!still_.empty()) {
      picture = still_;
      still_.release();
    } else if (!files_.empty()) {
      if (at_ < files_.size()) {
        picture = cv::imread(files_[at_].string(), cv::IMREAD_COLOR);
        if (picture.empty()) why = files_[at_].string() + " is not a picture";
        ++at_;
      }
    } else if (!video_.read(picture)) {
      picture.release();
      const double expected = video_.get(cv::CAP_PROP_FRAME_COUNT);
      if (expected > 0 && read_ + 1 < expected)
        why = "the video broke off after " + std::to_string(read_) + " of " +
              std::to_string(static_cast<long long>(expected)) + " pictures";
    }
    if (!picture.empty()) ++read_;
    return picture;
  }
  long long read() const { return read_; }

 private:
  std::string source_;
  cv::Mat still_;
  std::vector<std::filesystem::path> files_;
  std::size_t at_ = 0;
  cv::VideoCapture video_;
  long long read_ = 0;
};

nlohmann::json cardLine(const host::CardReport& card, const std::vector<host::SceneCard>& targets) {
  nlohmann::json out{
      {"card", targets[card.card].imageName}, {"target", targets[card.card].objectName}, {"seen", card.seen}};
  nlohmann::json corners = nlohmann::json::array();
  for (const auto& c : card.corners) corners.push_back({rounded(c.x), rounded(c.y)});
  out["corners"] = corners;
  if (card.pose) {
    const auto& r = card.pose->rotation;
    const auto& t = card.pose->translation;
    out["pose"] = {{"rotation", {rounded(r[0]), rounded(r[1]), rounded(r[2])}},
                   {"translation", {rounded(t[0]), rounded(t[1]), rounded(t[2])}}};
  }
  return out;
}

}  // namespace

int TrackCommand(const CardFlags& flags) {
  int screenWidth = 0, screenHeight = 0;
  char x = 0;
  if (std::sscanf(flags.screen.c_str(), "%d%c%d", &screenWidth, &x, &screenHeight) != 3 || x != 'x' ||
      screenWidth < 1 || screenHeight < 1)
    throw RunError("--screen: expected WIDTHxHEIGHT in pixels, such as 1080x1920");
  std::optional<host::CameraIntrinsics> calibration;
  if (!flags.calibration.empty()) {
    try {
      calibration = host::ReadCalibrationFile(flags.calibration.string());
    } catch (const host::CalibrationError& e) {
      throw RunError(e.what());
    }
  }
  auto host = SceneHost(flags.assetsDir, flags.scene);
  host::SceneCards cards = host::PrepareSceneCards(*host, host::LiveCardTargets(host->world()));
  // What preparing the cards found (a card left out, a stale or damaged database) goes to the user.
  for (const auto& line : host->log().lines())
    if (line.error || line.text.rfind("camera: ", 0) == 0) std::cerr << "flashcards: " << line.text << '\n';
  if (cards.targets.empty()) throw RunError("the scene " + flags.scene + " has no card that can be recognised");
  const Camera* camera = MainCamera();
  const double fov = camera && !camera->orthographic() ? camera->fieldOfView() : 60.0;
  std::vector<double> widths;
  for (const auto& t : cards.targets) widths.push_back(t.width);
  PictureStream stream(flags.source);
  host::Recogniser recogniser(std::move(cards.features), std::move(widths), cards.settings);
  std::string why;
  for (long long index = 0;; ++index) {
    const cv::Mat picture = stream.next(why);
    if (picture.empty()) break;
    recogniser.setIntrinsics(
        calibration ? calibration->scaledTo(picture.cols, picture.rows)
                    : host::IntrinsicsFromFieldOfView(fov, picture.cols, picture.rows, screenWidth, screenHeight));
    const host::PictureReport report = recogniser.process(picture);
    nlohmann::json line{{"picture", index}, {"ms", rounded(report.milliseconds)}, {"detected", report.detected}};
    line["found"] = nlohmann::json::array();
    line["lost"] = nlohmann::json::array();
    line["cards"] = nlohmann::json::array();
    for (int c : report.becameFound) line["found"].push_back(cards.targets[c].imageName);
    for (int c : report.becameLost) line["lost"].push_back(cards.targets[c].imageName);
    for (const host::CardReport& card : report.found) line["cards"].push_back(cardLine(card, cards.targets));
    std::cout << line.dump() << '\n';
  }
  std::cout.flush();
  if (!why.empty()) {
    std::cerr << "flashcards: camera source " << flags.source << ": " << why << '\n';
    return 1;
  }
  if (stream.read() == 0) throw RunError("camera source " + flags.source + ": no pictures in it");
  return 0;
}

}  // namespace fc::app
