/*
 * Loads the demo cards' names, pictures and features into statics, each filled at its first call
 * and kept for the rest of the run. The order of the names numbers the cards, so index 3 is the
 * duck for drawing and for recognising alike.
 */
#pragma once
// The demo's card art, read once for the recognition tests: BGR pictures and their features.
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "host/recognition/card_database.h"

namespace fc::testing {

inline const std::vector<std::string>& DemoCardNames() {
  static const std::vector<std::string> names{"cat",     "dog",  "dog2",  "duck",    "apple",
                                              "banana2", "pear", "scene", "weather", "animals"};
  return names;
}

inline const std::vector<cv::Mat>& DemoCardArt() {
  static const std::vector<cv::Mat> art = [] {
    std::vector<cv::Mat> out;
    for (const auto& name : DemoCardNames())
      out.push_back(cv::imread(host::CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", name).string(), cv::IMREAD_COLOR));
    return out;
  }();
  return art;
}

inline const std::vector<host::CardFeatures>& DemoCardFeatures() {
  static const std::vector<host::CardFeatures> cards = [] {
    std::vector<host::CardFeatures> out;
    // Messages are dropped; value() throws for a card without features, so no card is skipped and
    // later indices cannot shift.
    for (auto& card : host::PrepareCards(FLASHCARDS_ASSETS_DIR, "Cards", DemoCardNames(), [](const std::string&) {}))
      out.push_back(std::move(card.features.value()));
    return out;
  }();
  return cards;
}

}  // namespace fc::testing
