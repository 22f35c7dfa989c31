// `flashcards cards build|sheet` and the options of `flashcards track` (see cards.h).
#include "cards.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "card_art.h"
#include "host/draw/png.h"
#include "host/formats/output_file.h"
#include "host/recognition/card_database.h"
#include "host/scenes/scenes.h"
#include "host/text/text_engine.h"
#include "host/world/world.h"
#include "run.h"

namespace fc::app {
namespace {

// Turns the scene's card images into its card database. A card that cannot be used is warned about
// and left out, and the command still succeeds with the rest. Progress and warnings go to standard
// error, so standard output holds only the closing summary.
int BuildCommand(const CardFlags& flags) {
  auto host = SceneHost(flags.assetsDir, flags.scene);
  const auto targets = host::LiveCardTargets(host->world());
  // Checked before the images are prepared, so a scene with too many cards stops without that
  // work.
  if (targets.size() > static_cast<std::size_t>(host::kMostCardsInDatabase))
    throw RunError("the scene " + flags.scene + " has " + std::to_string(targets.size()) + " card images, more than the " +
                   std::to_string(host::kMostCardsInDatabase) + " a card database may hold");
  std::vector<std::string> names;
  for (const auto& t : targets) names.push_back(t.imageName);
  std::vector<host::CardFeatures> cards;
  for (auto& card : host::PrepareCards(flags.assetsDir, flags.scene, names,
                                       [](const std::string& line) { std::cerr << "flashcards: " << line << '\n'; })) {
    if (!card.features) {
      std::cerr << "flashcards: warning: " << card.refused << "; left out of the card database\n";
      continue;
    }
    // Must come before the features are moved into `cards` below. This only warns: a crowded card
    // is still kept in the database.
    const host::CrowdedStrip crowded = host::MostCrowdedStrip(*card.features);
    if (crowded.share > host::kCrowdedShare)
      std::cerr << "flashcards: warning: card " << card.features->name << ": " << static_cast<int>(crowded.share * 100)
                << "% of its features lie in " << crowded.where
                << " of its image, so that strip alone (its word?) may stand for the card; give the rest of the "
                   "picture shapes and edges (docs/cards.md)\n";
    cards.push_back(std::move(*card.features));
  }
  const auto file = host::CardDatabasePath(flags.assetsDir, flags.scene);
  // The database is written beside its final place and renamed over it, so a failed write leaves
  // the earlier database as it was. Being in the same folder keeps the rename within one file
  // system.
  const auto partial = file.string() + ".part";
  {
    // The enclosing block closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << host::WriteCardDatabase(cards);
    if (!out.flush()) throw RunError("cannot write " + partial);
  }
  std::filesystem::rename(partial, file);
  std::size_t features = 0;
  for (const auto& c : cards) features += c.points.size();
  std::cout << "built " << cards.size() << " cards (" << features << " features) of " << flags.scene << " into "
            << file.string();
  // Counts the refused cards: 10 names and 8 cards kept give "2 left out".
  if (cards.size() < names.size()) std::cout << "; " << names.size() - cards.size() << " left out (see the warnings)";
  std::cout << '\n';
  return 0;
}

// Needs only the scene's targets and the card images, not a built database. Loading the scene
// gives the printed widths that the layout uses.
int SheetCommand(const CardFlags& flags) {
  auto host = SceneHost(flags.assetsDir, flags.scene);
  const auto targets = host::LiveCardTargets(host->world());
  // Without this, an empty scene would go on to a layout with no pages.
  if (targets.empty()) throw RunError("the scene " + flags.scene + " has no card targets with an image name");
  const int pages = WriteCardSheet(flags.assetsDir, flags.scene, targets, flags.sheetOut);
  std::cout << "laid out " << targets.size() << " cards of " << flags.scene << " on " << pages << " A4 page(s) in "
            << flags.sheetOut.string() << '\n';
  return 0;
}

// Every card target of the scene needs art in the scene's list, or its printed card would be missing.
void checkEveryCardHasArt(const CardFlags& flags, const std::vector<CardArt>& list) {
  // Checked one way only: art in the list for images that no target uses is allowed.
  auto host = SceneHost(flags.assetsDir, flags.scene);
  for (const auto& target : host::LiveCardTargets(host->world())) {
    const auto listed = [&](const CardArt& a) { return a.image == target.imageName; };
    if (std::find_if(list.begin(), list.end(), listed) == list.end())
      throw RunError("the card image " + target.imageName + " of " + flags.scene + " has no art in " +
                     flags.artList.string());
  }
}

// Takes the flags by value because it fills in the paths left empty. Without --list it draws the
// scene's own list into the scene's folder; with --list the images go beside that list. --out
// overrides the folder in both cases.
int ArtCommand(CardFlags flags) {
  // Must be read before artList is filled in on the next line, as it also decides the output
  // folder and whether the scene is checked.
  const bool scenes = flags.artList.empty();
  if (scenes) flags.artList = flags.assetsDir / "scenes" / flags.scene / "art.json";
  if (flags.artOut.empty()) flags.artOut = scenes ? flags.assetsDir / "scenes" / flags.scene : flags.artList.parent_path();
  const std::vector<CardArt> list = ReadCardArtList(flags.artList);
  // Done before the first card is drawn, so a target without art stops the command with no image
  // written. Another list need not match the scene, which is then not loaded at all.
  if (scenes) checkEveryCardHasArt(flags, list);
  // One engine serves all the cards. Its first callback answers each request with nothing; its
  // second passes lines on to standard error.
  host::text::TextEngine text([](std::string_view) { return std::nullopt; },
                              [](std::string_view line) { std::cerr << "flashcards: " << line << '\n'; });
  for (const CardArt& card : list) {
    const auto file = flags.artOut / (card.image + ".png");
    // Asked before painting, so an output that cannot be written costs no drawing.
    if (const std::string fault = host::OutputFault(file); !fault.empty())
      throw RunError("cannot write " + file.string() + ": " + fault);
    const std::vector<std::uint8_t> png = host::encodePng(PaintCard(card, flags.assetsDir / "resources", text));
    std::string why;
    if (!host::WriteFileWhole(file, {reinterpret_cast<const char*>(png.data()), png.size()}, why))
      throw RunError("cannot write " + file.string() + ": " + why);
    // Flushed card by card, so the files finished so far are already reported if a later card
    // throws. Those files stay.
    std::cout << "drew " << file.string() << '\n' << std::flush;
  }
  return 0;
}

// The subcommands share these fields of `flags`, which the options write to when the command line
// is parsed, so `flags` must outlive the parsing. capture_default_str puts the fields' present
// values into the help, so defaults must be set before this is called.
void addSceneOptions(CLI::App* command, CardFlags& flags) {
  // The validator's description is emptied so that the help shows DIR just once.
  command->add_option("--assets", flags.assetsDir, "Assets folder with scenes/")
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""))
      ->capture_default_str();
  command->add_option("--scene", flags.scene, "The scene whose card targets are used")
      ->type_name("NAME")
      ->capture_default_str();
}

}  // namespace

// The caller owns the host and must keep it while using its world. An unknown scene is told apart
// from one that fails to load, and whatever std::exception the loading throws becomes a RunError.
std::unique_ptr<host::Host> SceneHost(const std::filesystem::path& assetsDir, const std::string& scene) {
  host::HostConfig config;
  config.assetsDir = assetsDir;
  config.logToStderr = false;
  auto host = std::make_unique<host::Host>(config);
  if (!host->scenes().exists(scene)) throw RunError("no scene '" + scene + "' in " + (assetsDir / "scenes").string());
  try {
    host->scenes().loadNow(scene);
  } catch (const std::exception& e) {
    throw RunError(e.what());
  }
  return host;
}

// Only declares the commands; nothing runs here. The subcommand pointers kept in `flags` belong to
// `app`, so RunCardCommand must be called after parsing and while `app` still exists.
void AddCardCommands(CLI::App& app, CardFlags& flags) {
  // Set before the options are added, which take it as the default shown in the help.
  flags.assetsDir = FLASHCARDS_ASSETS_DIR;
  flags.track = app.add_subcommand(
      "track", "Recognise the scene's cards in a camera source: one JSON line per picture on standard output");
  flags.track
      ->add_option("source", flags.source, "A video file, camera device (/dev/video0), picture, or folder of pictures")
      ->required()
      ->type_name("SOURCE");
  addSceneOptions(flags.track, flags);
  flags.track
      ->add_option("--camera-calibration", flags.calibration,
                   "The camera's calibration file (docs/cards.md); default: the scene camera's field of view")
      ->type_name("FILE");
  flags.track->add_option("--screen", flags.screen, "The screen the picture fills, for the field of view")
      ->type_name("WxH")
      ->capture_default_str();
  auto* cards = app.add_subcommand("cards", "The printed cards of a scene");
  // "cards" alone is refused: exactly one of build, sheet and art must follow.
  cards->require_subcommand(1);
  flags.build = cards->add_subcommand(
      "build", "Find the features of the scene's card images and keep them in scenes/SCENE.cards");
  addSceneOptions(flags.build, flags);
  flags.sheet =
      cards->add_subcommand("sheet", "Lay the scene's cards out on A4 pages at their printed width, to print");
  flags.sheet
      ->add_option("out", flags.sheetOut,
                   "The sheet to write: OUT.pdf or OUT.png (one PNG per page past the first: OUT-2.png, ...)")
      ->required()
      ->type_name("OUT");
  addSceneOptions(flags.sheet, flags);
  flags.art = cards->add_subcommand(
      "art", "Draw the card images from the models: scenes/SCENE/IMAGENAME.png from the list scenes/SCENE/art.json");
  addSceneOptions(flags.art, flags);
  flags.art->add_option("--list", flags.artList, "Another list of cards to draw (default: the scene's)")
      ->type_name("FILE");
  flags.art->add_option("--out", flags.artOut, "The folder the images go to (default: the list's folder)")
      ->type_name("DIR");
}

// Runs the subcommand that was parsed and returns its exit code; -1 tells the caller that none of
// these was given. A pointer still null counts as not chosen. Faults leave as exceptions, not as
// codes.
int RunCardCommand(const CardFlags& flags) {
  if (flags.track && flags.track->parsed()) return TrackCommand(flags);
  if (flags.build && flags.build->parsed()) return BuildCommand(flags);
  if (flags.sheet && flags.sheet->parsed()) return SheetCommand(flags);
  if (flags.art && flags.art->parsed()) return ArtCommand(flags);
  return -1;
}

}  // namespace fc::app
