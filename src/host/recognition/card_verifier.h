#pragma once
// Checks a card sighting before the card counts as seen, so that a page of printed words, a
// poster or a look-alike does not pass for a card because a few of its features match:
//  - spread: the supporting points cover the card, not only one strip of it (its word band);
//  - view: the homography is one a pinhole camera gives of a flat card (its two axes keep their
//    length ratio and stay square to each other once the lens is taken out);
//  - likeness: the picture, warped back into the card's frame, looks like the card image patch by
//    patch (normalised correlation of a grid of patches; covered or out-of-view patches are let off
//    as long as enough of the card agrees).
// Followed cards are checked for likeness on every picture (more leniently), so a drifting track
// is dropped.
#include <opencv2/core.hpp>

#include "host/camera/camera_intrinsics.h"
#include "host/recognition/card_features.h"
#include "host/recognition/card_sighting.h"

namespace fc::host {

bool SpreadOverCard(const CardSighting& sighting, cv::Size cardSize);
bool PlausibleView(const CardSighting& sighting, const CameraIntrinsics& intrinsics);
// `leastShare`: of the card's patches in view that must agree. A card seen anew must show well
// (its picture, not only the band and border all cards share); a followed card only has to stay
// on its card, and may be mostly hidden by a hand meanwhile.
inline constexpr double kLeastShareNew = 0.3, kLeastShareFollowed = 0.1;
// Compared with the card's `likeness` (a card without one passes: the other checks decide).
bool LooksLikeCard(const CardFeatures& card, const cv::Mat& grey, const CardSighting& sighting, double leastShare);
// A card's likeness reference, made once from its image: LikenessSize of its size, 8-bit.
cv::Mat LikenessReference(const CardFeatures& card);
cv::Size LikenessSize(cv::Size card);

// The intrinsics assumed when none are given: a phone's camera of about 60 degrees vertically.
CameraIntrinsics AssumedIntrinsics(cv::Size picture);

}  // namespace fc::host
