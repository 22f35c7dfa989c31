// Card database files, whatever they hold. What must hold: a file that does not read says so
// under its own name; one that reads has every feature inside its card's image and writes back
// to the very same bytes (the layout has one way to say each thing).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/recognition/card_database.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "card_database_fuzz: %s\n", why.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<fc::host::CardFeatures> cards;
  try {
    cards = fc::host::ReadCardDatabase(bytes, "S.cards");
  } catch (const fc::host::CardDatabaseError& e) {
    if (std::string(e.what()).rfind("S.cards: not a card database: ", 0) != 0)
      Fail(std::string("an error without the file name: ") + e.what());
    return 0;
  }
  for (const auto& card : cards) {
    if (card.descriptors.rows != static_cast<int>(card.points.size())) Fail("descriptors and points differ in number");
    for (const auto& p : card.points)
      if (!(p.x >= -1 && p.y >= -1 && p.x <= card.width + 1 && p.y <= card.height + 1))
        Fail("a feature outside its image");
  }
  if (fc::host::WriteCardDatabase(cards) != bytes) Fail("the database does not write back to the same bytes");
  return 0;
}
