/*
 * Decodes every spoken name of an unpacked pack before the pack may count as whole. The shipped
 * catalogue supplies the cards, the pronunciation table gives each card's file, and the first file
 * that is missing, empty or undecodable ends the check with an error naming it.
 */
#include "language/pack_names.h"

#include "cards/pronunciation.h"
#include "language/catalogue.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace fc::pack {
namespace {

// With the slash after it, a prefix of 10 characters: "/Language/x/y.ogg" is cut to "x/y.ogg".
constexpr std::string_view kInstallFolder = "/Language";

}  // namespace

FileResult CheckNames(const std::string& root, const std::string& key) {
  const pronunciation::Language* language = pronunciation::FindPack(key);
  if (!language) return {};
  pugi::xml_document doc;
  std::string error;
  if (!catalogue::LoadShipped(doc, error)) return {};
  for (const std::string& card : catalogue::CardNames(doc)) {
    // The location is under the install folder; the pack's paths start at its language folder.
    const std::string file = pronunciation::Location(*language, card).substr(kInstallFolder.size() + 1);
    const std::string what = "the " + key + " pack's name of the " + card + " card, " + file;
    Bytes bytes;
    if (!ReadFile(root + "/" + file, bytes)) return FileResult::failure(what + ", is missing");
    if (bytes.empty()) return FileResult::failure(what + ", is empty");
    std::string why;
    if (!DecodeClip(bytes, file, language->format, &why))
      return FileResult::failure(what + ", cannot be played" + (why.empty() ? "" : ": " + why));
  }
  return {};
}

}  // namespace fc::pack
