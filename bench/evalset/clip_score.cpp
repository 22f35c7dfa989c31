// Scoring a recogniser against a clip's ground truth (clip_score.h).
#include "evalset/clip_score.h"

#include <algorithm>
#include <numeric>

namespace fc::evalset {
namespace {

// Corners are compared in order, so the right outline reported upside down still scores a large
// distance.
double cornerDistance(const std::array<cv::Point2f, 4>& a, const std::array<cv::Point2f, 4>& b) {
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += cv::norm(a[i] - b[i]);
  return sum / 4;
}

}  // namespace

double NearEnough(const std::array<cv::Point2f, 4>& truth) {
  return std::max(3.0, 0.05 * cv::norm(truth[2] - truth[0]));
}

// Takes a copy because it reorders the values. An even count gives the upper of the middle two: 1,
// 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
  return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// Needs one call per picture, in order, as `frame_` is the clock for the delays. Events are
// handled last, so a card lost in this picture is still judged by its old start.
void ClipScore::add(const Frame& frame, const std::vector<Reported>& found, const std::vector<int>& becameFound,
                    const std::vector<int>& becameLost, double milliseconds, bool detected) {
  (detected ? detectionMs_ : trackingMs_).push_back(milliseconds);
  std::map<int, const TruthCard*> truth;
  for (const TruthCard& t : frame.truth) truth[t.card] = &t;
  bool wrong = false;
  for (const Reported& r : found) {
    auto it = truth.find(r.card);
    if (it == truth.end() || !it->second->inView) {
      // Three wrong cards in one picture add three confusions but one false picture; a report that
      // was not seen adds neither.
      confusions_ += r.seen ? 1 : 0;
      wrong |= r.seen;
      continue;
    }
    if (!r.seen || !it->second->whole) continue;
    errors_.push_back(cornerDistance(r.corners, it->second->corners));
    if (auto last = lastCorners_.find(r.card); last != lastCorners_.end())
      motion_.push_back(cornerDistance(r.corners, last->second));
    lastCorners_[r.card] = r.corners;
  }
  falsePictures_ += wrong ? 1 : 0;
  for (const auto& [card, t] : truth) {
    if (leastShown_ >= 1 ? !t->whole : t->shown < leastShown_) continue;
    // Keeps the first countable picture until a lost event erases it. With a settle of 2 and a
    // start at 10, pictures 10 and 11 are skipped and 12 is the first counted.
    const int since = countableSince_.try_emplace(card, frame_).first->second;
    if (frame_ - since < settle_) continue;  // not yet countable as found, by design
    ++counted_;
    const auto it = std::find_if(found.begin(), found.end(), [card = card](const Reported& r) { return r.card == card; });
    if (it == found.end()) continue;
    ++reported_;
    reportedNear_ += cornerDistance(it->corners, t->corners) <= NearEnough(t->corners) ? 1 : 0;
  }
  for (const auto& [card, t] : truth)
    if (t->inView) seenInView_.insert(card);
  // Only cards that have been in view can be gone. A return to view clears the entry, so an
  // absence is timed from the latest departure.
  for (int card : seenInView_) {
    auto it = truth.find(card);
    if (it != truth.end() && it->second->inView)
      goneSince_.erase(card);
    else
      goneSince_.try_emplace(card, frame_);
  }
  foundEvents_ += static_cast<int>(becameFound.size());
  for (int card : becameFound)
    if (auto it = countableSince_.find(card); it != countableSince_.end())
      worstFound_ = std::max(worstFound_, frame_ - it->second + 1);
  // Both ends count: gone since 20 and lost at 24 gives 5. A card lost while still in view has no
  // entry and sets no delay.
  for (int card : becameLost) {
    if (auto it = goneSince_.find(card); it != goneSince_.end())
      worstLost_ = std::max(worstLost_, frame_ - it->second + 1);
    countableSince_.erase(card);
    lastCorners_.erase(card);
  }
  ++frame_;
}

double ClipScore::medianCornerError() const { return Median(errors_); }
double ClipScore::jitter() const { return Mean(motion_); }

}  // namespace fc::evalset
