#pragma once
// The recogniser: takes camera pictures one at a time and says which cards are found, where their
// corners are and how they sit relative to the camera. Cards in view are followed by optical flow
// and detected afresh when the flow gives up, every few pictures to find newcomers, and whenever
// nothing is followed. A card is found after `foundAfter` consecutive pictures with it and lost
// after `lostAfter` pictures without it, so one stray or missed picture changes nothing.
// Not thread-safe: one picture at a time, from one thread (the recognition worker).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <opencv2/core.hpp>

#include "host/camera/camera_intrinsics.h"
#include "host/image/image.h"
#include "host/recognition/card_detector.h"
#include "host/recognition/card_features.h"
#include "host/recognition/flow_tracker.h"

namespace fc::host {

struct RecogniserSettings {
  int foundAfter = 2;   // K: consecutive pictures with the card
  int lostAfter = 4;    // M: consecutive pictures without it
  int detectEvery = 2;  // while cards are followed, look for others this often
};

// A card's pose in the camera's frame (x right, y down, z forward), in the units of its width.
struct CardPose {
  glm::dvec3 rotation;  // a rotation vector: its direction the axis, its length the angle in radians
  glm::dvec3 translation;
};

struct CardReport {
  int card = -1;
  bool seen = false;                  // seen in this picture (a found card may be missed a few)
  std::array<glm::vec2, 4> corners;  // the last seen, in picture pixels: top left, top right, bottom right, bottom left
  std::optional<CardPose> pose;       // when seen and the intrinsics allow one
};

struct PictureReport {
  std::vector<CardReport> found;             // the cards counted as found after this picture
  std::vector<int> becameFound, becameLost;  // this picture's events, in card order
  double milliseconds = 0;
  bool detected = false;  // detection ran on this picture
};

class Recogniser {
 public:
  // `widths`: each card's width in the units its pose is given in (one per card).
  Recogniser(std::vector<CardFeatures> cards, std::vector<double> widths, RecogniserSettings settings);
  Recogniser(const Recogniser&) = delete;  // the detector points into the cards
  Recogniser& operator=(const Recogniser&) = delete;

  void setIntrinsics(const CameraIntrinsics& intrinsics) { intrinsics_ = intrinsics; }
  PictureReport process(const GreyImage& picture);
  // A picture that never came (the camera went away): every card counts as not seen.
  PictureReport miss();

  const std::vector<CardFeatures>& cards() const { return cards_; }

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
  std::optional<CardPose> poseOf(int card, const std::array<cv::Point2f, 4>& corners, cv::Size picture) const;

  std::vector<CardFeatures> cards_;
  std::vector<cv::Mat> likeness_;  // per card, what its sightings are compared with (card_verifier.h)
  std::vector<double> widths_;
  RecogniserSettings settings_;
  CardDetector detector_;
  FlowTracker flow_;
  std::optional<CameraIntrinsics> intrinsics_;
  std::vector<State> states_;
  std::vector<cv::Mat> pyramid_, previousPyramid_;
  long long pictures_ = 0;
  bool flowFailed_ = false;
};

}  // namespace fc::host
