#pragma once
// The printed art of a scene's cards, drawn from the app's own models by `flashcards cards art`:
// each card shows its models (rendered by the host's rasteriser, each cut out like a sticker with
// a white rim and a dark outline) over a field of outlined shapes laid out from the card's seed
// in colours around its hue, above a band with its word. The same list and models always give
// the same bytes, so the committed card images can be made again.
//
// The list (a scene's is assets/scenes/SCENE/art.json):
//   {"cards": [{"image": "cat", "word": "cat", "seed": 11, "hue": 20,
//               "models": [{"model": "models/cat", "yaw": -35, "pitch": 15, "clip": "stand",
//                           "time": 0.5, "box": [0.1, 0.05, 0.8, 0.75]}]}]}
// Models are drawn in list order, each fitted (keeping its shape) into its box: [left, top,
// width, height] as fractions of the picture above the word band. `yaw` turns the model about
// its up axis (0 shows its front), `pitch` tips it towards the viewer (the card seen from above),
// `clip` and `time` pose it (no clip: its rest pose).
#include <filesystem>
#include <string>
#include <vector>

#include "host/draw/png.h"

namespace fc::host::text {
class TextEngine;
}

namespace fc::app {

struct ArtModel {
  std::string model;  // a resource path, PATH.glb under the assets' resources
  float yaw = 0, pitch = 15;
  std::string clip;
  float time = 0;
  float box[4] = {0.1f, 0.05f, 0.8f, 0.8f};
};

struct CardArt {
  std::string image, word;
  std::uint32_t seed = 1;
  int hue = 0;  // degrees
  std::vector<ArtModel> models;
};

constexpr int kCardArtWidth = 400, kCardArtHeight = 600;

// Throws RunError naming the file and the fault.
std::vector<CardArt> ReadCardArtList(const std::filesystem::path& file);

// The card's picture, kCardArtWidth x kCardArtHeight. Throws RunError for a model that cannot be
// read or posed.
host::RgbImage PaintCard(const CardArt& card, const std::filesystem::path& resourcesDir, host::text::TextEngine& text);

}  // namespace fc::app
