#pragma once
// The benchmark's peers: OpenCV's plain pipeline as its tutorials build it. Each card image's ORB
// features (1,000, found once at the image's own size); each picture's ORB features (1,000)
// matched against every card by brute force with Lowe's ratio test (0.75), then a RANSAC
// homography with at least 15 inliers. The plain peer detects on every picture; the following
// peer moves each found card's inliers by pyramidal Lucas-Kanade optical flow and fits the
// homography again, detecting afresh when nothing is followed, when a card's flow gives up, and
// every fifth picture for newcomers. No index, no verification, no alignment.
#include <array>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

namespace fc::evalset {

struct PlainSighting {
  int card = -1;
  std::array<cv::Point2f, 4> corners;
};

class PlainPipeline {
 public:
  // `cards`: the card images, greyscale.
  PlainPipeline(const std::vector<cv::Mat>& cards, bool follow);
  // The cards seen in this picture (greyscale).
  std::vector<PlainSighting> process(const cv::Mat& grey);
  bool detectedLast() const { return detected_; }

 private:
  struct Card {
    cv::Size size;
    std::vector<cv::Point2f> points;
    cv::Mat descriptors;
  };
  struct Followed {
    int card;
    std::vector<cv::Point2f> cardPoints, picturePoints;
  };
  void detect(const cv::Mat& grey, std::vector<Followed>& into);
  void followAll(const cv::Mat& grey);
  static bool fit(Followed& f, const Card& card, PlainSighting& out);

  std::vector<Card> cards_;
  bool follow_;
  cv::Ptr<cv::ORB> orb_;
  cv::BFMatcher matcher_{cv::NORM_HAMMING};
  std::vector<Followed> followed_;
  cv::Mat previous_;
  long long pictures_ = 0;
  bool detected_ = false;
};

}  // namespace fc::evalset
