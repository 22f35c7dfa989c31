// The recogniser (recogniser.h): follow, detect, count, then pose the cards that were seen.
// Limits: OpenCV is kept to one thread, so a picture costs the same on a busy machine and the
// results do not depend on how work was split. Depends on OpenCV's imgproc and calib3d.
#include "host/recognition/recogniser.h"

#include "host/recognition/card_detector.h"
#include "host/recognition/card_features.h"
#include "host/recognition/card_refiner.h"
#include "host/recognition/card_verifier.h"
#include "host/recognition/flow_tracker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace fc::host {
namespace {

// OpenCV works on one thread: the recogniser runs on the host's workers, a picture at a time,
// and OpenCV's own threads would only crowd them. It is set once, as the program loads, before
// any thread of ours is inside OpenCV: setting it later rebuilds OpenCV's thread pool under
// whichever thread is using it then (a camera decoding, a test drawing a picture), which crashed.
[[maybe_unused]] const bool kOpenCvOnOneThread = [] {
  cv::setNumThreads(1);
  return true;
}();

// Card images read again and held at once: the cards in view and a few seen a moment ago.
constexpr std::size_t kHeldImages = 8;

std::array<glm::vec2, 4> glmCorners(const std::array<cv::Point2f, 4>& corners) {
  std::array<glm::vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = {corners[i].x, corners[i].y};
  return out;
}

glm::dvec3 glmVector(const cv::Vec3d& v) { return {v[0], v[1], v[2]}; }

}  // namespace

class Recogniser::Impl {
 public:
  Impl(std::vector<CardFeatures> cards, std::vector<double> widths, RecogniserSettings settings);
  PictureReport process(const GreyImage& picture);
  PictureReport miss();

  std::vector<CardFeatures> cards_;
  std::optional<CameraIntrinsics> intrinsics_;

 private:
  struct State {
    std::optional<CardSighting> sighting;  // followed in the last picture
    std::array<cv::Point2f, 4> lastCorners{};
    std::optional<CardPose> lastPose;
    int seenRun = 0, missedRun = 0;
    bool found = false, everSeen = false;
  };
  void follow(const std::vector<cv::Mat>& pyramid, const cv::Mat& grey);
  void detect(const cv::Mat& grey);
  // Keeps a detected sighting that passes verification as its card's.
  void take(CardSighting sighting, const cv::Mat& grey);
  // The sighting is a view of its card a camera can give and the picture shows the card there.
  bool lookedRight(const CardSighting& sighting, const cv::Mat& grey, double leastShare) const;
  void count(PictureReport& report);
  // Reads the card's image again if it was let go, and lets go of the one held longest unused
  // when more than a few are held (card_features.h).
  void holdImage(int card);
  std::optional<CardPose> poseOf(int card, const std::array<cv::Point2f, 4>& corners, cv::Size picture) const;

  std::vector<double> widths_;
  RecogniserSettings settings_;
  CardDetector detector_;
  FlowTracker flow_;
  std::vector<State> states_;
  std::vector<int> heldImages_;  // cards whose image was read again, the most recently used last
  std::vector<cv::Mat> pyramid_, previousPyramid_;
  long long pictures_ = 0;
  bool flowFailed_ = false;
};

Recogniser::Recogniser(std::vector<CardFeatures>&& cards, std::vector<double> widths, RecogniserSettings settings)
    : impl_(std::make_unique<Impl>(std::move(cards), std::move(widths), settings)) {}

Recogniser::Recogniser(const std::vector<CardFeatures>& cards, std::vector<double> widths,
                       RecogniserSettings settings)
    : Recogniser(std::vector<CardFeatures>(cards), std::move(widths), settings) {}

Recogniser::~Recogniser() = default;

void Recogniser::setIntrinsics(const CameraIntrinsics& intrinsics) { impl_->intrinsics_ = intrinsics; }
PictureReport Recogniser::process(const GreyImage& picture) { return impl_->process(picture); }
PictureReport Recogniser::miss() { return impl_->miss(); }
const std::vector<CardFeatures>& Recogniser::cards() const { return impl_->cards_; }

Recogniser::Impl::Impl(std::vector<CardFeatures> cards, std::vector<double> widths, RecogniserSettings settings)
    : cards_(std::move(cards)),
      widths_(std::move(widths)),
      settings_(settings),
      detector_(cards_),
      states_(cards_.size()) {
  widths_.resize(cards_.size(), 1.0);
}

PictureReport Recogniser::Impl::process(const GreyImage& picture) {
  const auto start = std::chrono::steady_clock::now();
  // OpenCV reads the picture where it is; nothing here writes to it.
  const cv::Mat grey(picture.height, picture.width, CV_8UC1, const_cast<std::uint8_t*>(picture.pixels.data()));
  FlowTracker::pyramid(grey, pyramid_);
  const bool sameSize = !previousPyramid_.empty() && previousPyramid_[0].size() == grey.size();
  flowFailed_ = false;
  if (sameSize)
    follow(pyramid_, grey);
  else
    for (State& s : states_) s.sighting.reset();
  bool anyFollowed = false;
  for (const State& s : states_) anyFollowed |= s.sighting.has_value();
  PictureReport report;
  report.detected = !anyFollowed || flowFailed_ || pictures_ % settings_.detectEvery == 0;
  if (report.detected) detect(grey);
  std::swap(previousPyramid_, pyramid_);  // the older buffers take the next picture's pyramid
  ++pictures_;
  for (State& s : states_)
    if (s.sighting) {
      s.lastCorners = s.sighting->corners;
      s.everSeen = true;
    }
  for (int c = 0; c < static_cast<int>(states_.size()); ++c)
    states_[c].lastPose = states_[c].sighting ? poseOf(c, states_[c].lastCorners, grey.size()) : std::nullopt;
  count(report);
  report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return report;
}

PictureReport Recogniser::Impl::miss() {
  for (State& s : states_) s.sighting.reset();
  previousPyramid_.clear();
  PictureReport report;
  count(report);
  return report;
}

void Recogniser::Impl::follow(const std::vector<cv::Mat>& pyramid, const cv::Mat& grey) {
  for (int c = 0; c < static_cast<int>(states_.size()); ++c) {
    State& s = states_[c];
    if (!s.sighting) continue;
    if (!flow_.follow(previousPyramid_, pyramid, *s.sighting, {cards_[c].width, cards_[c].height})) {
      s.sighting.reset();
      flowFailed_ = true;
      continue;
    }
    holdImage(c);
    RefineSighting(cards_[c], grey, *s.sighting);
    const double leastShare = s.sighting->loose ? kLeastShareNew : kLeastShareFollowed;
    if (!lookedRight(*s.sighting, grey, leastShare)) {  // drifted off the card: look for it afresh
      s.sighting.reset();
      flowFailed_ = true;
    }
  }
}

void Recogniser::Impl::detect(const cv::Mat& grey) {
  std::vector<bool> wanted(states_.size());
  for (std::size_t c = 0; c < states_.size(); ++c) wanted[c] = !states_[c].sighting;
  for (CardSighting& s : detector_.detect(grey, wanted)) take(std::move(s), grey);
  // A card seen a moment ago and not found again: a second look where it was.
  for (std::size_t c = 0; c < states_.size(); ++c) {
    const State& state = states_[c];
    if (state.sighting || !state.everSeen || state.missedRun >= settings_.lostAfter) continue;
    const std::vector<cv::Point2f> last(state.lastCorners.begin(), state.lastCorners.end());
    const cv::Rect box = cv::boundingRect(last);
    const cv::Rect around = box + cv::Size(box.width, box.height) - cv::Point(box.width / 2, box.height / 2);
    std::vector<bool> only(states_.size(), false);
    only[c] = true;
    for (CardSighting& s : detector_.detectIn(grey, around, only)) take(std::move(s), grey);
  }
}

void Recogniser::Impl::take(CardSighting s, const cv::Mat& grey) {
  if (!SpreadOverCard(s, {cards_[s.card].width, cards_[s.card].height})) return;
  // A rough look first, so a chance match of a card not in view does not cost reading its image.
  if (!lookedRight(s, grey, kLeastShareFollowed)) return;
  holdImage(s.card);
  RefineSighting(cards_[s.card], grey, s);
  if (!lookedRight(s, grey, kLeastShareNew)) return;
  states_[s.card].sighting = std::move(s);
}

bool Recogniser::Impl::lookedRight(const CardSighting& s, const cv::Mat& grey, double leastShare) const {
  const CameraIntrinsics k = intrinsics_ ? intrinsics_->scaledTo(grey.cols, grey.rows) : AssumedIntrinsics(grey.size());
  return PlausibleView(s, k) && LooksLikeCard(cards_[s.card], grey, s, leastShare);
}

void Recogniser::Impl::holdImage(int card) {
  std::erase(heldImages_, card);
  if (cards_[card].grey.empty() && !ReadImageAgain(cards_[card])) return;
  if (cards_[card].imageFile.empty()) return;  // made in memory: the card keeps its image
  heldImages_.push_back(card);
  for (auto it = heldImages_.begin(); heldImages_.size() > kHeldImages && it + 1 != heldImages_.end();)
    if (states_[*it].sighting) {
      ++it;
    } else {
      cards_[*it].grey.release();
      it = heldImages_.erase(it);
    }
}

void Recogniser::Impl::count(PictureReport& report) {
  for (int c = 0; c < static_cast<int>(states_.size()); ++c) {
    State& s = states_[c];
    const bool seen = s.sighting.has_value();
    s.seenRun = seen ? s.seenRun + 1 : 0;
    s.missedRun = seen ? 0 : s.missedRun + 1;
    if (!s.found && s.seenRun >= settings_.foundAfter) {
      s.found = true;
      report.becameFound.push_back(c);
    } else if (s.found && s.missedRun >= settings_.lostAfter) {
      s.found = false;
      report.becameLost.push_back(c);
    }
    if (s.found) report.found.push_back({c, seen, glmCorners(s.lastCorners), seen ? s.lastPose : std::nullopt});
  }
}

std::optional<CardPose> Recogniser::Impl::poseOf(int card, const std::array<cv::Point2f, 4>& corners,
                                           cv::Size picture) const {
  if (!intrinsics_) return std::nullopt;
  const CameraIntrinsics k = intrinsics_->scaledTo(picture.width, picture.height);
  // The card's plane, centred on the card, x along the image's rows and y down its columns.
  const double w = widths_[card], h = w * cards_[card].height / cards_[card].width;
  const std::vector<cv::Point3d> model{{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
  const std::vector<cv::Point2d> seen(corners.begin(), corners.end());
  const cv::Matx33d camera(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
  cv::Vec3d rotation, translation;
  if (!cv::solvePnP(model, seen, camera, k.distortion, rotation, translation, false, cv::SOLVEPNP_IPPE))
    return std::nullopt;
  // A lens or corners far out of the ordinary can give infinities: such a pose places nothing.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(rotation[i]) || !std::isfinite(translation[i])) return std::nullopt;
  return CardPose{glmVector(rotation), glmVector(translation)};
}

}  // namespace fc::host
