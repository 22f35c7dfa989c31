#pragma once
// The recogniser: takes camera pictures one at a time and says which cards are found, where their
// corners are and how they sit relative to the camera. Cards in view are followed by optical flow
// and detected afresh when the flow gives up, every few pictures to find newcomers, and whenever
// nothing is followed. A card is found after `foundAfter` consecutive pictures with it and lost
// after `lostAfter` pictures without it, so one stray or missed picture changes nothing.
// Not thread-safe: one picture at a time, from one thread (the recognition worker).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/camera/camera_intrinsics.h"
#include "host/image/image.h"

namespace fc::host {

struct CardFeatures;  // card_features.h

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
  std::array<glm::vec2, 4> corners;   // the last seen, in picture pixels: top left, top right, bottom right, bottom left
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
  Recogniser(std::vector<CardFeatures>&& cards, std::vector<double> widths, RecogniserSettings settings);
  Recogniser(const std::vector<CardFeatures>& cards, std::vector<double> widths, RecogniserSettings settings);
  ~Recogniser();
  Recogniser(const Recogniser&) = delete;  // the detector points into the cards
  Recogniser& operator=(const Recogniser&) = delete;

  void setIntrinsics(const CameraIntrinsics& intrinsics);
  PictureReport process(const GreyImage& picture);
  // A picture that never came (the camera went away): every card counts as not seen.
  PictureReport miss();

  const std::vector<CardFeatures>& cards() const;

 private:
  class Impl;  // the detector, the optical flow and each card's state (recogniser.cpp)
  std::unique_ptr<Impl> impl_;
};

}  // namespace fc::host
