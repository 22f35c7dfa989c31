#pragma once
// The card commands of flashcards: `track` (the recogniser alone on a camera source, one JSON
// line per picture), `cards build` (a scene's card database, ahead of time) and `cards sheet`
// (the scene's cards laid out on A4 at their printed size, as PDF or PNG) and `cards art` (the
// card images drawn from the models, card_art.h).
#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host/loop/host.h"
#include "host/recognition/scene_cards.h"

namespace fc::app {

struct CardFlags {
  std::filesystem::path assetsDir;
  std::string scene = "Cards";
  std::string source;                 // track: a video file, camera device, image or folder of images
  std::filesystem::path calibration;  // track: a calibration file (docs/cards.md); empty: the scene's camera
  std::string screen = "1080x1920";   // track: the screen the camera picture fills
  std::filesystem::path sheetOut;
  std::filesystem::path artList, artOut;  // cards art: another list of cards, and where their images go
  CLI::App* track = nullptr;
  CLI::App* build = nullptr;
  CLI::App* sheet = nullptr;
  CLI::App* art = nullptr;
};

void AddCardCommands(CLI::App& app, CardFlags& flags);
// Runs track, cards build or cards sheet when one was given; -1 when none was.
int RunCardCommand(const CardFlags& flags);

// A quiet host on the assets with `scene` loaded, for the commands that only read its cards.
std::unique_ptr<host::Host> SceneHost(const std::filesystem::path& assetsDir, const std::string& scene);

int TrackCommand(const CardFlags& flags);
// Writes the sheet of `cards` to `out` (.pdf or .png); returns the number of pages.
int WriteCardSheet(const std::filesystem::path& assetsDir, const std::string& scene,
                   const std::vector<host::SceneCard>& cards, const std::filesystem::path& out);

}  // namespace fc::app
