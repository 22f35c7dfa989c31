#pragma once
// Pins a sighted card down: the card image is warped into the picture by the sighting's
// homography and its anchor corners are aligned with the picture by optical flow, so the refitted
// homography rests on exact card coordinates rather than on coarse-scale feature positions. The
// frame-to-frame tracker's drift is taken out the same way on every picture.
#include <opencv2/core.hpp>

#include "host/recognition/card_features.h"
#include "host/recognition/card_sighting.h"

namespace fc::host {

// Replaces the sighting's point pairs with the card's anchors and where they lie in `grey`, and
// refits. False (the sighting unchanged) when too few anchors align or the refit fails its checks.
bool RefineSighting(const CardFeatures& card, const cv::Mat& grey, CardSighting& sighting);

}  // namespace fc::host
