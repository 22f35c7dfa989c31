#pragma once
// What the recogniser knows of one printed card: binary features of its image, found at several
// scales, with their positions in the full-size image, the strong corners that pin a found card
// down and a coarse copy of the image to tell the card from a look-alike. Built from the card's
// picture file, or read back from a card database file (card_database.h). The full-size image
// is needed only while the card is in view: a card read from a file lets it go and reads it again
// when it is seen, so a thousand cards do not hold a thousand images.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace fc::host {

// A card image that cannot serve as a target: missing, not a picture, or too plain.
class CardImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CardFeatures {
  std::string name;                 // the card target's image name
  std::uint64_t imageHash = 0;      // of the image file's bytes, to tell a changed image
  int width = 0, height = 0;        // of the full-size image, in pixels
  std::vector<cv::Point2f> points;  // one per descriptor row, in full-size image pixels
  cv::Mat descriptors;              // CV_8U, 32 bytes a row (ORB)
  // Strong corners away from the edge, which pin a found card's corners down to a fraction of a
  // pixel (card_refiner.h), and the card as its sightings are compared with (card_verifier.h).
  std::vector<cv::Point2f> anchors;
  cv::Mat likeness;
  // Not kept in the database: the image itself (empty while let go) and the file it comes from
  // (empty for a card made from a picture in memory, which keeps its image).
  cv::Mat grey;
  std::filesystem::path imageFile;
};

// Fewest distinct features a card image must have to be recognised reliably.
inline constexpr int kFewestCardFeatures = 150;

// The strip of a card (a quarter of its height or of its width) that holds the most of its
// features, and their share. A card whose features crowd into one strip, such as its word band,
// can be found by that strip alone and is easily taken for printed words.
struct CrowdedStrip {
  double share = 0;   // of all the card's features
  std::string where;  // "rows 450 to 600", "columns 0 to 100"
};
CrowdedStrip MostCrowdedStrip(const CardFeatures& card);
// Above this share a card's features count as crowded into one strip (a quarter would be even).
inline constexpr double kCrowdedShare = 2.0 / 3;

// 64-bit FNV-1a of a file's bytes: a cache key, not a security check.
std::uint64_t HashBytes(const std::string& bytes);

// Reads the image at `file` and finds its features. Throws CardImageError naming `name` and the
// file when it is missing, not a picture, or has fewer than kFewestCardFeatures distinct features.
CardFeatures BuildCardFeatures(const std::string& name, const std::filesystem::path& file);

// The same from a greyscale picture already in memory (tests, the evaluation set).
CardFeatures BuildCardFeatures(const std::string& name, const cv::Mat& grey, std::uint64_t imageHash);

// Reads a card image as greyscale (CardImageError when missing or not a picture) with its hash.
cv::Mat ReadCardImage(const std::string& name, const std::filesystem::path& file, std::uint64_t& hash);

// A card image's hash and size, from its file's bytes and header, without decoding it.
struct CardImageStamp {
  std::uint64_t hash = 0;
  int width = 0, height = 0;
};
CardImageStamp StampCardImage(const std::string& name, const std::filesystem::path& file);

// Reads a card's image from its file again, when it has one and it is unchanged (the same hash
// and size); false when it cannot, and the card is then used without it.
bool ReadImageAgain(CardFeatures& card);

}  // namespace fc::host
