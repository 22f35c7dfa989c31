// The card-name catalogue, whatever it holds, walked for a card in a language's section. The
// first byte picks the section key (a pronunciation language's or "English"), the second the
// card; the rest is the catalogue. What must hold: a catalogue that does not read says so under
// its file name; a walk that goes through finds exactly the entries an XPath query finds under
// `languageCards`, in document order, each one an element named like the card.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "language/catalogue.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "catalogue_fuzz: %s\n", why.c_str());
  std::abort();
}

const std::optional<std::string> kCards[] = {"cat", "apple", "dog2", "", std::nullopt};

std::string KeyFor(std::uint8_t byte) {
  auto key = fc::catalogue::KeyOf(static_cast<fc::load::Direction>(byte % 21));
  return key ? std::string(*key) : "English";
}

void CheckWalk(const pugi::xml_document& doc, const std::string& key, const std::optional<std::string>& card) {
  const fc::catalogue::Walk walk = fc::catalogue::WalkSections(doc, key, card);
  if (!walk.error.empty()) {
    if (walk.error.rfind(std::string(fc::catalogue::kFileName), 0) != 0)
      Fail("an error without the file name: " + walk.error);
    return;
  }
  std::size_t expected = 0;
  if (card && !card->empty())
    expected = doc.child("languageCards").select_nodes(("*[@key='" + key + "']/" + *card).c_str()).size();
  if (walk.found.size() != expected)
    Fail("found " + std::to_string(walk.found.size()) + " entries of " + std::to_string(expected) + " for " + key);
  std::ptrdiff_t last = -1;
  for (const pugi::xml_node& entry : walk.found) {
    if (entry.type() != pugi::node_element || !card || entry.name() != *card)
      Fail("found an entry not named like the card");
    if (entry.offset_debug() <= last) Fail("entries out of document order");
    last = entry.offset_debug();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string key = KeyFor(data[0]);
  const std::optional<std::string>& card = kCards[data[1] % std::size(kCards)];
  pugi::xml_document doc;
  std::string error;
  if (!fc::catalogue::Parse(doc, std::string(reinterpret_cast<const char*>(data) + 2, size - 2), error)) {
    if (error.rfind(std::string(fc::catalogue::kFileName), 0) != 0) Fail("an error without the file name: " + error);
    return 0;
  }
  CheckWalk(doc, key, card);
  return 0;
}
