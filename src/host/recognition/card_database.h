#pragma once
// The card database: the features of every card target of a scene, kept in a file beside the
// scene (scenes/SCENE.cards, written by `flashcards cards build`) so a scene loads without
// finding features again. An entry is used only while its image is unchanged (the same hash);
// a missing or stale entry is built from the image.
//
// File layout (little-endian): "FCCARDS3", u32 card count, then per card: u16 name length, the
// name, u64 image hash, u32 width, u32 height, u32 feature count, then per feature f32 x, f32 y
// and 32 descriptor bytes; u16 anchor count, then per anchor f32 x, f32 y; and the likeness
// reference, LikenessSize(width, height) bytes row by row (card_verifier.h). A file of another
// layout, or with features found another way (an older "FCCARDS1" or "FCCARDS2"), is not read:
// its cards are built from their images.
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/recognition/card_features.h"

namespace fc::host {

class CardDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most cards a database (and a scene) may have.
inline constexpr int kMostCardsInDatabase = 1000;

// Throws CardDatabaseError naming `source` and what is wrong.
std::vector<CardFeatures> ReadCardDatabase(const std::string& bytes, const std::string& source);
std::string WriteCardDatabase(const std::vector<CardFeatures>& cards);

// Where a scene's card image and its database live in an assets folder.
std::filesystem::path CardImagePath(const std::filesystem::path& assetsDir, const std::string& scene,
                                    const std::string& imageName);
std::filesystem::path CardDatabasePath(const std::filesystem::path& assetsDir, const std::string& scene);

// One card as prepared: its features, or why its image is refused (missing, unreadable, too plain).
struct PreparedCard {
  std::optional<CardFeatures> features;
  std::string refused;
};

// The features of the named cards of a scene, one per name in order, from its database where the
// entry is fresh (the same image) and whole (enough features), else from the images. The file is
// read once; a card's image is only hashed when its entry is fresh, and its features hold no image
// (the recogniser reads it while the card is in view). When the scene has a database, `note` hears one line per card built afresh, saying
// why, and one about a database that cannot be read.
std::vector<PreparedCard> PrepareCards(const std::filesystem::path& assetsDir, const std::string& scene,
                                       const std::vector<std::string>& imageNames,
                                       const std::function<void(const std::string&)>& note);

}  // namespace fc::host
