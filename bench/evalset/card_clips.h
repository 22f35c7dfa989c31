#pragma once
// The evaluation set: short camera clips made from the card art, with ground truth. Each clip
// puts cards into a made-up but real-looking scene (a wooden table, a room wall with shelves, a
// carpet, with clutter) through a pinhole camera, then spoils the picture as a phone camera does
// (motion blur, sensor noise, exposure and colour shifts, a hand over the card). Everything is
// drawn from a seed, so a clip is the same on every run and machine.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <opencv2/core.hpp>

#include "host/image/image.h"

namespace fc::evalset {

constexpr int kWidth = 640, kHeight = 480;
inline const cv::Size kPicture{kWidth, kHeight};
constexpr double kFieldOfView = 60;  // vertical, degrees: the camera's focal length

// How one card sits in one picture.
struct Placement {
  int card = 0;        // index into the card art
  double area = 0.15;  // of the picture, for the card seen square on
  double tilt = 0;     // degrees, about the card's horizontal axis
  double roll = 0;     // degrees, in the picture's plane
  cv::Point2d centre{kWidth / 2.0, kHeight / 2.0};
  double hand = 0;  // share of the card a hand covers (0 to 0.5)
};

struct Spoil {
  double blur = 0;            // motion blur length, pixels
  double blurAngle = 0;       // degrees
  double noise = 2;           // sensor noise, standard deviation in grey levels
  double gain = 1, bias = 0;  // exposure: pixel * gain + bias
  cv::Scalar tint{1, 1, 1};   // colour shift, per channel (B, G, R)
  double defocus = 0;         // out of focus: radius of the blur disc, pixels
  double gamma = 1;           // a print's tone curve: pixel = 255 * (pixel / 255) ^ gamma
  double glare = 0;           // a glare patch's brightness over the picture's middle (0 to 1)
  int jpegQuality = 0;        // saved as JPEG at this quality and read back (0: not)
};

struct TruthCard {
  int card = 0;
  std::array<cv::Point2f, 4> corners;  // top left, top right, bottom right, bottom left
  bool whole = false;                  // every corner inside the picture
  bool inView = false;                 // some of the card inside the picture
  double shown = 0;                    // the share of the card's area inside the picture
};

struct Frame {
  cv::Mat picture;  // BGR, the background's size (kWidth x kHeight unless a clip says)
  std::vector<TruthCard> truth;
};

struct Clip {
  std::string condition;                  // "tilt 50", "scale 3%", "card-free", ...
  std::function<Frame(int index)> frame;  // draws frame `index` on demand
  int frames = 0;
  cv::Size picture = kPicture;
  // A card counts towards recall in a picture when at least this share of it is in view (1: whole).
  double leastShown = 1;
};

// The camera matrix the clips are drawn with, for pictures of `picture`'s size (the same
// vertical field of view at every size).
cv::Matx33d CameraMatrix(cv::Size picture = kPicture);

// A scene background: 0 wooden table, 1 room wall with shelves, 2 carpet, 3 a printed page of
// words on the table (word_pages.h); `seed` varies it.
cv::Mat Background(int kind, int seed, cv::Size picture = kPicture);

// Draws one picture of the background's size: `cards` (BGR art) placed on `background`, then spoiled.
Frame Compose(const cv::Mat& background, const std::vector<cv::Mat>& art, const std::vector<Placement>& placements,
              const Spoil& spoil, int seed);

// The corners of a card placed so, for art of the given size, in a picture of `picture`'s size.
std::array<cv::Point2f, 4> CornersOf(const Placement& placement, cv::Size artSize, cv::Size picture = kPicture);

// A drawn picture (BGR) in grey, as a camera hands it to the recogniser.
host::GreyImage GreyPicture(const cv::Mat& bgr);
// Corners as the recogniser reports them, as OpenCV's points.
std::array<cv::Point2f, 4> PointsOf(const std::array<glm::vec2, 4>& corners);

// The demo's card art names, in the order EvaluationSet expects `art`.
const std::vector<std::string>& CardNames();

// The full set, per condition; `scale` stretches every clip's length (1: the benchmark's set,
// with 20,000 card-free pictures). Conditions: tilt 0/30/50/60/70, small 1.5-3%/3-5%, scale
// 15%/60%, rotation, motion blur, noise, exposure, occlusion 40%, hand 30-50%, two cards, three
// cards, enter and leave, still card, on printed text, defocus 4-5/7-8, dim room, motion blur
// 8-12/15-25, shake 15-25, partly out 25-50%, printed photo, JPEG 30-60, portrait 360x640,
// 1280x720, card-free, card words (card-free pages of the cards' own words).
std::vector<Clip> EvaluationSet(const std::vector<cv::Mat>& art, double scale);

}  // namespace fc::evalset
