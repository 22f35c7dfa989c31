// The central directory of a ZIP archive (zip_directory.h): the end record, then one record per
// entry, every field bounds-checked against the archive.
#include "host/formats/zip_directory.h"

#include <algorithm>
#include <cstring>

#include "platform/quote.h"

namespace fc::host {

namespace {

constexpr std::size_t kEndRecord = 22, kCentralRecord = 46, kLocalHeader = 30;
// The comment's length is a 16-bit field, which bounds how far back findEnd has to search.
constexpr std::size_t kMostComment = 65535;

// Little-endian: the bytes 34 12 read as 0x1234. No bounds are checked here, so callers first make
// sure that the field lies inside the archive.
std::uint32_t le(std::span<const std::uint8_t> a, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | a[at + i];
  return value;
}

bool signature(std::span<const std::uint8_t> a, std::size_t at, const char* sig) {
  return at + 4 <= a.size() && std::memcmp(a.data() + at, sig, 4) == 0;
}

// The end record nearest the archive's end, whose comment reaches exactly to the end.
std::optional<std::size_t> findEnd(std::span<const std::uint8_t> a) {
  if (a.size() < kEndRecord) return {};
  const std::size_t lowest = a.size() > kEndRecord + kMostComment ? a.size() - kEndRecord - kMostComment : 0;
  // Starts one above the last place the record fits, since `at--` lowers it before use: in an
  // archive of 22 bytes, 1 becomes 0, the one place tried.
  for (std::size_t at = a.size() - kEndRecord + 1; at-- > lowest;)
    if (signature(a, at, "PK\5\6") && at + kEndRecord + le(a, at + 20, 2) == a.size()) return at;
  return {};
}

}  // namespace

ZipDirectory::ZipDirectory(std::span<const std::uint8_t> archive) : archive_(archive) {
  // `read` adds records as it goes, so a fault in a later entry has to take back the earlier ones.
  if (!read()) {
    records_.clear();
    unpackedTotal_ = 0;
  }
}

bool ZipDirectory::read() {
  const std::optional<std::size_t> end = findEnd(archive_);
  if (!end) return false;
  const std::uint32_t count = le(archive_, *end + 10, 2), size = le(archive_, *end + 12, 4),
                      start = le(archive_, *end + 16, 4);
  // A field of all ones is how ZIP64 says that the real value stands elsewhere; a disk number
  // other than 0 belongs to a multi-part archive.
  if (le(archive_, *end + 4, 2) != 0 || count == 0xffff || size == 0xffffffff || start == 0xffffffff) return false;
  // Added in 64 bits, so two large 32-bit fields cannot wrap round to a sum that passes.
  if (std::uint64_t{start} + size > *end) return false;
  std::size_t at = start;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + kCentralRecord > std::uint64_t{start} + size || !signature(archive_, at, "PK\1\2")) return false;
    ZipRecord r{static_cast<std::uint16_t>(le(archive_, at + 8, 2)),
                static_cast<std::uint16_t>(le(archive_, at + 10, 2)),
                le(archive_, at + 16, 4),
                le(archive_, at + 20, 4),
                le(archive_, at + 24, 4),
                le(archive_, at + 42, 4)};
    const std::size_t nameLength = le(archive_, at + 28, 2);
    // The name, extra field and comment follow the fixed part, with their lengths at 28, 30 and
    // 32. A 5-byte name alone puts the next record at `at` + 51. This end is checked before the
    // name is copied.
    const std::size_t next = at + kCentralRecord + nameLength + le(archive_, at + 30, 2) + le(archive_, at + 32, 2);
    if (next > std::uint64_t{start} + size) return false;
    if (r.packedSize == 0xffffffff || r.unpackedSize == 0xffffffff || r.localHeader == 0xffffffff) return false;
    records_.emplace(std::string(reinterpret_cast<const char*>(archive_.data() + at + kCentralRecord), nameLength), r);
    unpackedTotal_ += r.unpackedSize;
    at = next;
  }
  return true;
}

std::optional<ZipRecord> ZipDirectory::find(const std::string& name) const {
  auto [first, last] = records_.equal_range(name);
  if (first == last || std::next(first) != last) return {};
  return first->second;
}

std::vector<ZipRecord> ZipDirectory::records() const {
  std::vector<ZipRecord> out;
  // Gives the records in the order of their names, not of their data; ZipInflater sorts them by
  // offset itself.
  for (const auto& [name, record] : records_) out.push_back(record);
  return out;
}

std::optional<std::string> ZipDirectory::firstNameNotUtf8() const {
  const std::string* first = nullptr;
  std::uint64_t firstAt = 0;
  // The map is ordered by name, so the lowest local header offset decides which entry lies first.
  for (const auto& [name, record] : records_) {
    if (!IsUtf8(name) && (!first || record.localHeader < firstAt)) {
      first = &name;
      firstAt = record.localHeader;
    }
  }
  if (!first) return std::nullopt;
  return *first;
}

std::optional<std::span<const std::uint8_t>> ZipDirectory::packedData(const ZipRecord& record) const {
  const std::uint64_t at = record.localHeader;
  if (at + kLocalHeader > archive_.size() || !signature(archive_, at, "PK\3\4")) return {};
  // Uses the lengths in the local header, as its extra field may be longer or shorter than the
  // directory's.
  const std::uint64_t data = at + kLocalHeader + le(archive_, at + 26, 2) + le(archive_, at + 28, 2);
  if (data + record.packedSize > archive_.size()) return {};
  // A view and not a copy, so the archive's memory must outlive it.
  return archive_.subspan(data, record.packedSize);
}

}  // namespace fc::host
