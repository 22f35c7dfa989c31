#pragma once
// The twenty cards the recognition benchmarks look for: the demo's ten, which the evaluation
// clips show, then ten more that `flashcards cards art` draws from the other animals
// (bench/evalset/extra_cards.json) into a folder of the caller's, with the flashcards program
// at `program`.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_table.h"
#include "evalset/card_clips.h"
#include "host/recognition/card_database.h"

namespace fc::bench {

struct BenchCard {
  std::string name;
  std::filesystem::path file;  // its image
};

inline std::vector<BenchCard> MakeBenchCards(const std::filesystem::path& assets, const std::string& program,
                                             const std::filesystem::path& extraDir) {
  std::vector<BenchCard> cards;
  for (const std::string& name : evalset::CardNames()) cards.push_back({name, host::CardImagePath(assets, "Cards", name)});
  const std::string make = "'" + program + "' cards art --list '" +
                           (assets.parent_path() / "bench/evalset/extra_cards.json").string() + "' --out '" +
                           extraDir.string() + "' >/dev/null";
  std::filesystem::create_directories(extraDir);
  if (std::system(make.c_str()) != 0) throw std::runtime_error("cannot make the extra cards: " + make);
  for (int i = 1; i <= 10; ++i) {
    const std::string name = Figure("extra%02d", i);
    cards.push_back({name, extraDir / (name + ".png")});
  }
  return cards;
}

}  // namespace fc::bench
