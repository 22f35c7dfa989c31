#pragma once
// How well a recogniser did on one clip against its ground truth: recall, corner error,
// confusions, how soon cards were found and lost, jitter of a still card, time per picture.
#include <map>
#include <set>
#include <vector>

#include <opencv2/core.hpp>

#include "evalset/card_clips.h"

namespace fc::evalset {

struct Reported {
  int card = -1;
  bool seen = true;
  std::array<cv::Point2f, 4> corners;
};

class ClipScore {
 public:
  // `settle`: pictures after a card becomes countable that recall does not count (foundAfter - 1:
  // no recogniser may report a card before it has been seen that often). A card is countable in
  // a picture that shows at least `leastShown` of it (1: the whole card, every corner in view).
  explicit ClipScore(int settle = 0, double leastShown = 1) : settle_(settle), leastShown_(leastShown) {}

  // One picture: the truth, what was counted as found after it, the found/lost events, the time.
  void add(const Frame& frame, const std::vector<Reported>& found, const std::vector<int>& becameFound,
           const std::vector<int>& becameLost, double milliseconds, bool detected);

  int countedFrames() const { return counted_; }
  double recall() const { return counted_ ? static_cast<double>(reported_) / counted_ : 1; }
  // The same counting only cards reported with their corners near the truth (NearEnough).
  double recallNear() const { return counted_ ? static_cast<double>(reportedNear_) / counted_ : 1; }
  double medianCornerError() const;
  double jitter() const;  // mean corner motion between consecutive seen pictures, px
  int confusions() const { return confusions_; }
  int falsePictures() const { return falsePictures_; }  // pictures with a card seen that is not there
  int foundEvents() const { return foundEvents_; }
  int worstFoundAfter() const { return worstFound_; }  // pictures from becoming whole to found (1: at once)
  int worstLostAfter() const { return worstLost_; }    // pictures from leaving the picture to lost
  const std::vector<double>& trackingMs() const { return trackingMs_; }
  const std::vector<double>& detectionMs() const { return detectionMs_; }

 private:
  int settle_;
  double leastShown_;
  int frame_ = 0, counted_ = 0, reported_ = 0, reportedNear_ = 0, confusions_ = 0, falsePictures_ = 0, foundEvents_ = 0;
  int worstFound_ = 0, worstLost_ = 0;
  std::vector<double> errors_, motion_, trackingMs_, detectionMs_;
  std::map<int, int> countableSince_, goneSince_;
  std::set<int> seenInView_;
  std::map<int, std::array<cv::Point2f, 4>> lastCorners_;
};

// How far (mean corner distance, px) reported corners may be from the truth and still count as
// near: 5 % of the card's diagonal, at least 3 px.
double NearEnough(const std::array<cv::Point2f, 4>& truth);
double Median(std::vector<double> values);
double Mean(const std::vector<double>& values);

}  // namespace fc::evalset
