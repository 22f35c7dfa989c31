// `flashcards track SOURCE`: the recogniser alone on a camera source, for evaluating, tuning and
// reporting bugs. One JSON line per picture on standard output:
//   {"picture": 0, "ms": 12.5, "detected": true, "found": ["cat"], "lost": [],
//    "cards": [{"card": "cat", "target": "catTarget", "seen": true,
//               "corners": [[x, y], [x, y], [x, y], [x, y]],
//               "pose": {"rotation": [rx, ry, rz], "translation": [x, y, z]}}]}
// Pictures are read as `run --camera` reads them: the same limits, and those above 1920 pixels
// on a side scaled down to fit. `cards` lists the cards counted as found after the picture;
// corners run top left, top right, bottom right, bottom left in pixels of the picture as read;
// the pose is the card's in the camera's frame (x
// right, y down, z forward; a rotation vector, and a translation in the card target's width
// units). A source that cannot be opened is an error before the first line; one that breaks off
// ends the run with a line on standard error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "cards.h"
#include "host/camera/camera_intrinsics.h"
#include "host/loop/log.h"
#include "host/media/frame_reader.h"
#include "host/recognition/recogniser.h"
#include "platform/physics.h"
#include "run.h"

namespace fc::app {
namespace {

double rounded(double value) { return std::round(value * 1000) / 1000; }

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
  std::unique_ptr<host::FrameReader> stream;
  try {
    stream = std::make_unique<host::FrameReader>(flags.source, false);
  } catch (const host::CameraError& e) {
    throw RunError(e.what());
  }
  host::Recogniser recogniser(std::move(cards.features), std::move(widths), cards.settings);
  host::SourceEnd end;
  std::uint64_t read = 0;
  while (const auto frame = stream->next(end)) {
    ++read;
    const host::GreyImage& grey = frame->grey;
    recogniser.setIntrinsics(
        calibration ? calibration->scaledTo(grey.width, grey.height)
                    : host::IntrinsicsFromFieldOfView(fov, grey.width, grey.height, screenWidth, screenHeight));
    const host::PictureReport report = recogniser.process(grey);
    nlohmann::json line{
        {"picture", frame->index}, {"ms", rounded(report.milliseconds)}, {"detected", report.detected}};
    line["found"] = nlohmann::json::array();
    line["lost"] = nlohmann::json::array();
    line["cards"] = nlohmann::json::array();
    for (int c : report.becameFound) line["found"].push_back(cards.targets[c].imageName);
    for (int c : report.becameLost) line["lost"].push_back(cards.targets[c].imageName);
    for (const host::CardReport& card : report.found) line["cards"].push_back(cardLine(card, cards.targets));
    std::cout << line.dump() << '\n';
  }
  std::cout.flush();
  if (end.failed) {
    std::cerr << "flashcards: camera source " << flags.source << ": " << end.why << '\n';
    return 1;
  }
  if (read == 0) throw RunError("camera source " + flags.source + ": no pictures in it (" + end.why + ")");
  return 0;
}

}  // namespace fc::app
