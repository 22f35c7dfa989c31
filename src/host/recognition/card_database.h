#pragma once
// The card database: the features of every card target of a scene, kept in a file beside the
// scene (scenes/SCENE.cards, written by `flashcards cards build`) so a scene loads without
// finding features again. An entry is used only while its image is unchanged (the same hash);
// a missing or stale entry is built from the image.
//
// File layout (little-endian): "FCCARDS1", u32 card count, then per card: u16 name length, the
// name, u64 image hash, u32 width, u32 height, u32 feature count, then per feature f32 x, f32 y
// and 32 descriptor bytes.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/recognition/card_features.h"

namespace fc::host {

class CardDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CardDatabaseError naming `source` and what is wrong.
std::vector<CardFeatures> ReadCardDatabase(const std::string& bytes, const std::string& source);
std::string WriteCardDatabase(const std::vector<CardFeatures>& cards);

// Where a scene's card image and its database live in an assets folder.
std::filesystem::path CardImagePath(const std::filesystem::path& assetsDir, const std::string& scene,
                                    const std::string& imageName);
std::filesystem::path CardDatabasePath(const std::filesystem::path& assetsDir, const std::string& scene);

// The features of the named cards of a scene, from its database where fresh, else from the
// images; `note` hears one line per card built afresh and about an unreadable database. Throws
// CardImageError for a card whose image is missing, unreadable or too plain.
std::vector<CardFeatures> PrepareCards(const std::filesystem::path& assetsDir, const std::string& scene,
                                       const std::vector<std::string>& imageNames,
                                       const std::function<void(const std::string&)>& note);

}  // namespace fc::host
