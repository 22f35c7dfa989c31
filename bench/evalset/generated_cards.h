#pragma once
// Card art made in the program, for databases of many cards: each card is a field of outlined
// shapes in colours around its own hue under a band with a word, laid out from the card's number,
// like the demo's printed cards (scripts/make_card_art.sh) but drawn with OpenCV in milliseconds.
// The same number gives the same card on every run and machine.
#include <string>

#include <opencv2/core.hpp>

namespace fc::evalset {

// Card `index` (0 and up), 400x600 BGR, and the word in its band.
cv::Mat GeneratedCardArt(int index);
std::string GeneratedCardName(int index);  // "made0001", ...

}  // namespace fc::evalset
