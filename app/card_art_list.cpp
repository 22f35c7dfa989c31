// Reading the list of cards to draw (card_art.h).
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "card_art.h"
#include "host/formats/regular_file.h"
#include "run.h"

namespace fc::app {
namespace {

// 1 << 20 is 1048576 bytes (1 MiB), the limit handed to the file reader before anything is parsed.
constexpr std::uint64_t kMostListBytes = 1 << 20;
// The refusal in ReadCardArtList spells out 1000 as text, so it must change together with
// kMostCards. The limit also bounds the pairwise search for repeated images there.
constexpr std::size_t kMostCards = 1000, kMostModels = 8;

using Json = nlohmann::json;

// Where a fault lies, for its message. `at` grows with the nesting and ends in ": ", so a fault
// reads "FILE: card 2: model 1: why". The path is held by reference and must outlive this.
struct Where {
  const std::filesystem::path& file;
  std::string at;
  [[noreturn]] void fail(const std::string& why) const { throw RunError(file.string() + ": " + at + why); }
};

// number_float stands for any number here: JSON's 20 parses as an integer and 0.5 as a float, and
// both must pass. Other kinds must match exactly. The result refers into `object`, so it lives
// only as long as the parsed document.
const Json& member(const Json& object, const char* key, Json::value_t kind, const Where& where) {
  const auto it = object.find(key);
  const bool number = kind == Json::value_t::number_float;
  if (it == object.end() || !(number ? it->is_number() : it->type() == kind))
    where.fail(std::string("\"") + key + "\" is missing or not " +
               (number ? "a number" : kind == Json::value_t::string ? "a text" : "a list"));
  return *it;
}

// std::to_string would give 360.000000; this gives 360. Ten digits keep 1e9 as 1000000000 instead
// of 1e+09.
std::string plain(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// An absent key gives the fallback, which is not checked against the range; a key that holds null
// is refused as not a number.
float number(const Json& object, const char* key, float fallback, float low, float high, const Where& where) {
  if (!object.contains(key)) return fallback;
  const double value = member(object, key, Json::value_t::number_float, where).get<double>();
  // Compared as a double, before narrowing: 360.000001 is refused, though as a float it would
  // round to 360.
  if (!(value >= low && value <= high))
    where.fail(std::string("\"") + key + "\" must lie from " + plain(low) + " to " + plain(high));
  return static_cast<float>(value);
}

// The length is counted in bytes, so letters outside ASCII use up more than one each.
std::string text(const Json& object, const char* key, const Where& where) {
  const std::string value = member(object, key, Json::value_t::string, where).get<std::string>();
  if (value.empty() || value.size() > 200) where.fail(std::string("\"") + key + "\" must hold 1 to 200 bytes");
  return value;
}

ArtModel readModel(const Json& entry, const Where& where) {
  if (!entry.is_object()) where.fail("a model must be an object");
  ArtModel m;
  m.model = text(entry, "model", where);
  // Each field is its own fallback, which keeps the defaults in ArtModel alone.
  m.yaw = number(entry, "yaw", m.yaw, -360, 360, where);
  m.pitch = number(entry, "pitch", m.pitch, -89, 89, where);
  // No clip leaves the text empty, which means the rest pose; an empty "clip" in the list is
  // refused.
  if (entry.contains("clip")) m.clip = text(entry, "clip", where);
  m.time = number(entry, "time", m.time, 0, 3600, where);
  if (entry.contains("box")) {
    const Json& box = member(entry, "box", Json::value_t::array, where);
    if (box.size() != 4) where.fail("\"box\" must be [left, top, width, height]");
    for (int i = 0; i < 4; ++i) {
      if (!box[i].is_number()) where.fail("\"box\" must hold numbers");
      m.box[i] = box[i].get<float>();
    }
    // The small excess over 1 lets through float sums that round just above it. The least width
    // and height keep the box from shrinking to no pixels, since fitting the model divides by a
    // scale taken from them.
    const bool inside = m.box[0] >= 0 && m.box[1] >= 0 && m.box[2] > 0.01f && m.box[3] > 0.01f &&
                        m.box[0] + m.box[2] <= 1.0001f && m.box[1] + m.box[3] <= 1.0001f;
    if (!inside) where.fail("\"box\" must lie within the picture, 0 to 1 each way");
  }
  return m;
}

CardArt readCard(const Json& entry, const Where& where) {
  if (!entry.is_object()) where.fail("a card must be an object");
  CardArt card;
  card.image = text(entry, "image", where);
  // The name becomes IMAGE.png in the output folder, so separators and a leading dot (as in "..")
  // are refused. front() is valid because text() has refused an empty name.
  if (card.image.find_first_of("/\\") != std::string::npos || card.image.front() == '.')
    where.fail("\"image\" must be a plain file name");
  card.word = text(entry, "word", where);
  // The seed's fraction is cut off (11.7 gives 11), while the hue below is rounded (20.5 gives
  // 21).
  card.seed = static_cast<std::uint32_t>(number(entry, "seed", 1, 0, 1e9, where));
  card.hue = static_cast<int>(std::lround(number(entry, "hue", 0, 0, 360, where)));
  const Json& models = member(entry, "models", Json::value_t::array, where);
  if (models.empty() || models.size() > kMostModels)
    where.fail("\"models\" must list 1 to " + std::to_string(kMostModels) + " models");
  for (std::size_t i = 0; i < models.size(); ++i)
    card.models.push_back(readModel(models[i], {where.file, where.at + "model " + std::to_string(i + 1) + ": "}));
  return card;
}

}  // namespace

std::vector<CardArt> ReadCardArtList(const std::filesystem::path& file) {
  std::string bytes, why;
  if (!host::ReadRegularFile(file, kMostListBytes, bytes, why)) throw RunError(file.string() + ": " + why);
  // With exceptions off, a syntax error gives a discarded value, so it is reported as a RunError
  // like the other faults.
  const Json doc = Json::parse(bytes, nullptr, false);
  const Where top{file, ""};
  if (doc.is_discarded() || !doc.is_object()) top.fail("not a JSON object");
  const Json& cards = member(doc, "cards", Json::value_t::array, top);
  if (cards.empty() || cards.size() > kMostCards) top.fail("\"cards\" must list 1 to 1000 cards");
  std::vector<CardArt> list;
  for (const Json& entry : cards) {
    // The size is read before the card is added, so the cards are numbered from 1 in messages.
    list.push_back(readCard(entry, {file, "card " + std::to_string(list.size() + 1) + ": "}));
    // Only the newest card is compared with those before it. Two cards with one image name would
    // write the same file, the later over the earlier.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
      if (list[i].image == list.back().image) top.fail("the card image " + list.back().image + " is listed twice");
  }
  return list;
}

}  // namespace fc::app
