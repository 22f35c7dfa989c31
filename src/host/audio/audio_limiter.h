#pragma once
// The mix's last stage: keeps the sum of loud clips below full scale, where the output would clip
// it (a card's effect and its spoken name start together, each mastered near full scale).
#include <vector>

namespace fc::host {

class Limiter {
 public:
  static constexpr float kCeiling = 0.95f;       // no sample leaves louder than this
  static constexpr double kReleaseSeconds = 0.1;  // the time constant of the gain's way back to 1

  Limiter(int sampleRate, int channels);
  // Scales `interleaved` in place: a frame whose loudest channel would pass the ceiling is brought
  // down to it at once, and the gain then climbs back smoothly, so no peak is flattened and a mix
  // that never passes the ceiling comes out unchanged.
  void process(std::vector<float>& interleaved);

 private:
  int channels_;
  double release_;  // the share of the way back to 1 the gain goes in one frame
  double gain_ = 1;  // in double: in float, its small steps back would stop short of 1
};

}  // namespace fc::host
