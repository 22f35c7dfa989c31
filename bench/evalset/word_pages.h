#pragma once
// Card-free pages of printed words that are the cards' own words ("cat", "banana", "weather"):
// one word a page in the labels' bold sans, word posters in other fonts and colours, lines of
// text, and a copy of a card's word band alone. A recogniser that takes the word for the card
// reports a card on them. Drawn with FreeType from the Noto and DejaVu fonts, from a seed, so a
// page is the same on every run and machine with the same fonts.
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace fc::evalset {

// The printed words of the demo's cards (their labels).
const std::vector<std::string>& CardWords();

// A page of `size` (BGR) drawn from `seed`: the layout goes round the four kinds above.
cv::Mat WordPage(int seed, cv::Size size);

}  // namespace fc::evalset
