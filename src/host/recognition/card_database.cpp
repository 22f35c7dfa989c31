// Reading and writing the card database file (layout in card_database.h) and preparing a scene's
// cards from it and from their images. Reading checks every count and position against the
// file's size and the image, so a damaged or hostile file is refused, never trusted.
// Cards to build from their images are built on up to eight threads at once.
// Depends on OpenCV's core for the descriptor matrices.
#include "host/recognition/card_database.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <atomic>
#include <map>
#include <sstream>
#include <thread>

#include "host/loop/cores.h"
#include "host/recognition/card_verifier.h"

namespace fc::host {
namespace {

// Eight characters with no terminating null, so every use passes sizeof kMagic as the length;
// treating it as a C string would run past the array.
constexpr char kMagic[8] = {'F', 'C', 'C', 'A', 'R', 'D', 'S', '3'};
constexpr std::uint32_t kMostCards = kMostCardsInDatabase;
// A thousand cards of a few thousand features each; anything larger is refused unread.
constexpr std::uintmax_t kLargestFile = 256ull << 20;
// Sides are compared with this while still unsigned, so the later casts to int cannot overflow.
constexpr std::uint32_t kLargestSide = 4096;
constexpr int kDescriptorBytes = 32;
constexpr std::uint16_t kMostAnchors = 1000;
constexpr std::uint32_t kMostCardFeatures = 20000;  // a card's own index numbers them in 16 bits
constexpr std::size_t kBuildThreads = 8;

// Reads the file a chunk at a time, so a thousand cards are never held twice, as bytes and as
// features; what `take` gives stays valid until the next read.
class Reader {
 public:
  Reader(std::istream& in, std::size_t size, const std::string& source) : in_(in), size_(size), source_(source) {}
  template <class T>
  T get(const char* what) {
    // Copied byte by byte because a value may begin at any offset in the buffer, not only an
    // aligned one. The number is taken in the machine's own byte order, as put writes it.
    T value{};
    std::memcpy(&value, take(sizeof(T), what), sizeof(T));
    return value;
  }
  std::string text(std::size_t size, const char* what) { return std::string(take(size, what), size); }
  // need() has to run before the pointer is formed, since it may shift and resize buffer_. from_
  // starts again at 0 when that happens, while at_ keeps counting from the start of the file.
  const char* take(std::size_t size, const char* what) {
    need(size, what);
    const char* p = buffer_.data() + from_;
    from_ += size;
    at_ += size;
    return p;
  }
  // Counts the bytes not yet taken, including those already in buffer_. It cannot wrap below zero,
  // because need() refuses a size larger than this before at_ moves.
  std::size_t left() const { return size_ - at_; }
  // The reported byte is the start of an item that is cut short, but lies just past a value that
  // was read and then refused.
  [[noreturn]] void fail(const std::string& what) const {
    throw CardDatabaseError(source_ + ": not a card database: " + what + " (at byte " + std::to_string(at_) + ")");
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  void need(std::size_t size, const char* what) {
    // Checked before the buffer grows, so a false length in the file ends here and not in a huge
    // allocation.
    if (left() < size) fail(std::string("cut short in ") + what);
    if (buffer_.size() - from_ >= size) return;
    // Dropping the consumed front moves the unread bytes, which is why pointers from earlier takes
    // end here.
    buffer_.erase(0, from_);
    from_ = 0;
    // `wanted` is the buffer's whole new length, not the amount to add, as left() includes the
    // bytes held. With 10 bytes held, 36 asked for and 3 MiB left, wanted is 1048576 and 1048566
    // bytes are read. Near the end left() is the smaller, so nothing past the stated size is
    // requested.
    const std::size_t held = buffer_.size(), wanted = std::min(left(), std::max(size, kChunk));
    buffer_.resize(wanted);
    in_.read(buffer_.data() + held, static_cast<std::streamsize>(wanted - held));
    // The stream can still give less than the stated size, for example when the file shrank after
    // it was measured.
    if (in_.gcount() != static_cast<std::streamsize>(wanted - held)) fail(std::string("cut short in ") + what);
  }
  std::istream& in_;
  std::size_t size_;
  const std::string& source_;
  std::string buffer_;
  std::size_t from_ = 0;  // where the unread part of buffer_ begins
  std::size_t at_ = 0;    // in the file
};

template <class T>
void put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

cv::Point2f readPoint(Reader& in, const CardFeatures& card, const char* what) {
  // Two declarators are evaluated in order, so x is read before y; as two arguments of one call
  // the order would be open.
  const float x = in.get<float>(what), y = in.get<float>(what);
  // One pixel of slack each way: on a card 300 wide, x may run from -1 to 301. NaN needs the
  // isfinite test, as it would pass every comparison.
  if (!std::isfinite(x) || !std::isfinite(y) || x < -1 || y < -1 || x > card.width + 1 || y > card.height + 1)
    in.fail(std::string(what) + " outside its image");
  return {x, y};
}

// Takes the fields in exactly the order WriteCardDatabase puts them; nothing in the file marks
// where a field starts, so a change to one needs the same change in the other.
CardFeatures readCard(Reader& in) {
  CardFeatures card;
  card.name = in.text(in.get<std::uint16_t>("a name's length"), "a name");
  card.imageHash = in.get<std::uint64_t>("an image hash");
  const auto width = in.get<std::uint32_t>("a width"), height = in.get<std::uint32_t>("a height");
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) in.fail("image size out of range");
  card.width = static_cast<int>(width);
  card.height = static_cast<int>(height);
  const auto count = in.get<std::uint32_t>("a feature count");
  if (count > kMostCardFeatures)
    in.fail(std::to_string(count) + " features, more than the " + std::to_string(kMostCardFeatures) + " a card may have");
  // A feature takes 40 bytes, two floats and a descriptor, so 4000 bytes left allow at most 100.
  // Testing this first keeps a false count from sizing the matrix and the reserve below; dividing
  // avoids an overflowing product.
  if (count > in.left() / (8 + kDescriptorBytes)) in.fail("more features than the file holds");
  card.descriptors.create(static_cast<int>(count), kDescriptorBytes, CV_8U);
  card.points.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Point i and descriptor row i belong to the same feature, so both are filled in one pass.
    card.points.push_back(readPoint(in, card, "a feature"));
    std::memcpy(card.descriptors.ptr(static_cast<int>(i)), in.take(kDescriptorBytes, "a descriptor"), kDescriptorBytes);
  }
  const auto anchors = in.get<std::uint16_t>("an anchor count");
  if (anchors > kMostAnchors) in.fail("more than " + std::to_string(kMostAnchors) + " anchors");
  for (std::uint16_t i = 0; i < anchors; ++i) card.anchors.push_back(readPoint(in, card, "an anchor"));
  // The size is not stored but worked out from the card's, here and in the writer. If LikenessSize
  // changes, existing files no longer fit this layout.
  const cv::Size likeness = LikenessSize({card.width, card.height});
  card.likeness.create(likeness, CV_8U);
  // A matrix fresh from create has no gaps between rows, so one copy fills it.
  std::memcpy(card.likeness.data, in.take(likeness.area(), "the likeness reference"), likeness.area());
  return card;
}

std::vector<CardFeatures> readCards(Reader& in) {
  if (in.text(sizeof kMagic, "the header") != std::string(kMagic, sizeof kMagic)) in.fail("wrong header");
  const auto count = in.get<std::uint32_t>("the card count");
  if (count > kMostCards)
    in.fail(std::to_string(count) + " cards, more than " + std::to_string(kMostCards) + " cards (the most a scene may have)");
  std::vector<CardFeatures> cards;
  for (std::uint32_t i = 0; i < count; ++i) cards.push_back(readCard(in));
  if (in.left() != 0) in.fail("bytes after the last card");
  return cards;
}

std::vector<CardFeatures> readDatabaseFile(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) throw CardDatabaseError(file.string() + ": cannot be read: " + ec.message());
  // Compared before the file is opened, so an oversized one costs no reading.
  if (size > kLargestFile)
    throw CardDatabaseError(file.string() + ": not a card database: " + std::to_string(size) +
                            " bytes, more than the " + std::to_string(kLargestFile >> 20) + " MiB that " +
                            std::to_string(kMostCards) + " cards take");
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw CardDatabaseError(file.string() + ": cannot be read");
  Reader in(stream, static_cast<std::size_t>(size), file.string());
  return readCards(in);
}

// Every entry by name; an unreadable file is noted and gives none.
std::map<std::string, CardFeatures> readStored(const std::filesystem::path& file,
                                               const std::function<void(const std::string&)>& note) {
  // Reading gives all cards or throws, so a file damaged halfway leaves this map empty, not partly
  // filled. Of two entries with the same name the later one wins.
  std::map<std::string, CardFeatures> stored;
  try {
    for (CardFeatures& card : readDatabaseFile(file))
      stored.insert_or_assign(card.name, std::move(card));
  } catch (const CardDatabaseError& e) {
    note(std::string(e.what()) + "; the cards are built from their images");
  }
  return stored;
}

// Why a stored entry cannot stand for the image (empty when it can).
std::string staleness(const CardFeatures& entry, const CardImageStamp& image) {
  // Tested before the feature count, so an entry failing both is reported as changed.
  if (entry.imageHash != image.hash || entry.width != image.width || entry.height != image.height)
    return "its image changed since the card database was built";
  if (entry.descriptors.rows < kFewestCardFeatures)
    return "its entry in the card database has " + std::to_string(entry.descriptors.rows) +
           " features, fewer than the " + std::to_string(kFewestCardFeatures) + " a card needs";
  return "";
}

// Runs `build` for each of `items` on a few threads of their own: cards are independent, and a
// thousand take half a minute on one core.
void buildEach(const std::vector<std::size_t>& items, const std::function<void(std::size_t)>& build) {
  // The calling thread is one of these: 20 cards on 4 cores start 3 workers. With no items the
  // count is 0, no worker starts and work() returns at once.
  const std::size_t threads = std::min<std::size_t>({items.size(), kBuildThreads, static_cast<std::size_t>(CoresAllowed())});
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index out once, and a thread asks for another when it
    // finishes, so slow cards do not hold up a fixed share. `build` must not throw: an exception
    // leaving a worker ends the program.
    for (std::size_t at; (at = next++) < items.size();) build(items[at]);
  };
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  work();
  // The workers use `next`, `items` and `build` by reference, so they must end before this
  // returns.
  for (std::thread& w : workers) w.join();
}

}  // namespace

std::vector<CardFeatures> ReadCardDatabase(const std::string& bytes, const std::string& source) {
  std::istringstream stream(bytes);
  Reader in(stream, bytes.size(), source);
  return readCards(in);
}

std::string WriteCardDatabase(const std::vector<CardFeatures>& cards) {
  std::string out(kMagic, sizeof kMagic);
  put(out, static_cast<std::uint32_t>(cards.size()));
  for (const CardFeatures& card : cards) {
    put(out, static_cast<std::uint16_t>(card.name.size()));
    out += card.name;
    put(out, card.imageHash);
    put(out, static_cast<std::uint32_t>(card.width));
    put(out, static_cast<std::uint32_t>(card.height));
    put(out, static_cast<std::uint32_t>(card.points.size()));
    for (std::size_t i = 0; i < card.points.size(); ++i) {
      put(out, card.points[i].x);
      put(out, card.points[i].y);
      // Expects a descriptor row of 32 bytes for each point.
      out.append(reinterpret_cast<const char*>(card.descriptors.ptr(static_cast<int>(i))), kDescriptorBytes);
    }
    // Anchors past the first 1000 are left out, as the reader refuses a card with more.
    const auto anchors = std::min<std::size_t>(card.anchors.size(), kMostAnchors);
    put(out, static_cast<std::uint16_t>(anchors));
    for (std::size_t i = 0; i < anchors; ++i) {
      put(out, card.anchors[i].x);
      put(out, card.anchors[i].y);
    }
    cv::Mat likeness = card.likeness;
    // A missing or wrongly shaped reference is written as zeros, since the reader expects exactly
    // this many bytes and would otherwise take the next card's for them.
    if (likeness.size() != LikenessSize({card.width, card.height}) || likeness.type() != CV_8U)
      likeness = cv::Mat::zeros(LikenessSize({card.width, card.height}), CV_8U);
    // A matrix that is a view into a larger one has gaps between its rows; clone packs them so
    // that the bytes can go out in one piece.
    const cv::Mat whole = likeness.isContinuous() ? likeness : likeness.clone();
    out.append(reinterpret_cast<const char*>(whole.data), whole.total());
  }
  return out;
}

std::filesystem::path CardImagePath(const std::filesystem::path& assetsDir, const std::string& scene,
                                    const std::string& imageName) {
  return assetsDir / "scenes" / scene / (imageName + ".png");
}

std::filesystem::path CardDatabasePath(const std::filesystem::path& assetsDir, const std::string& scene) {
  return assetsDir / "scenes" / (scene + ".cards");
}

// Works in three passes: each image is stamped and matched with its stored entry, the cards left
// over are built in parallel, and the notes are given last. A failure touches only its own card,
// which then has `refused` set and no features.
std::vector<PreparedCard> PrepareCards(const std::filesystem::path& assetsDir, const std::string& scene,
                                       const std::vector<std::string>& imageNames,
                                       const std::function<void(const std::string&)>& note) {
  const auto databaseFile = CardDatabasePath(assetsDir, scene);
  std::error_code ec;
  // With the error code form, a path that cannot be examined counts as no database instead of
  // throwing.
  const bool hasDatabase = std::filesystem::is_regular_file(databaseFile, ec);
  std::map<std::string, CardFeatures> stored =
      hasDatabase ? readStored(databaseFile, note) : std::map<std::string, CardFeatures>{};
  std::vector<PreparedCard> cards(imageNames.size());
  std::vector<std::size_t> toBuild;
  std::vector<std::string> why(imageNames.size());
  for (std::size_t i = 0; i < imageNames.size(); ++i) {
    const std::string& name = imageNames[i];
    try {
      // Stamped even when an entry exists, so a card whose image cannot be stamped is refused
      // whatever the database holds.
      const CardImageStamp stamp = StampCardImage(name, CardImagePath(assetsDir, scene, name));
      const auto it = stored.find(name);
      why[i] = it == stored.end() ? "it has no entry in the card database" : staleness(it->second, stamp);
      if (!why[i].empty()) {
        toBuild.push_back(i);
        continue;
      }
      cards[i].features = std::move(it->second);  // a name is asked for once
      stored.erase(it);
      cards[i].features->imageFile = CardImagePath(assetsDir, scene, name);
    } catch (const CardImageError& e) {
      cards[i].refused = e.what();
    }
  }
  // Needs no lock: `cards` already has its full size, and each call writes only to its own
  // element.
  buildEach(toBuild, [&](std::size_t i) {
    try {
      cards[i].features = BuildCardFeatures(imageNames[i], CardImagePath(assetsDir, scene, imageNames[i]));
      cards[i].features->grey.release();  // read again while the card is in view
    } catch (const CardImageError& e) {
      cards[i].refused = e.what();
    } catch (const std::exception& e) {  // on a thread of its own: nothing may escape
      cards[i].refused = "card image " + imageNames[i] + ": cannot be worked on: " + e.what();
    }
  });
  // Runs after the threads have joined, so `note` is called on the caller's thread alone and in
  // the order of the names. Refused cards get no line here, as their reason is in `refused`.
  for (std::size_t i : toBuild)
    if (hasDatabase && cards[i].features)
      note("card " + imageNames[i] + ": " + why[i] + "; its features are built from " +
           CardImagePath(assetsDir, scene, imageNames[i]).string());
  return cards;
}

}  // namespace fc::host
