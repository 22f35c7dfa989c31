// The ZIP reader (platform/zip.h) over libarchive's seekable ZIP format, reading the central
// directory of an archive held in memory. That reader, unlike libarchive's streaming one, reports
// symbolic links as links and knows the sizes of entries written with data descriptors; it still
// yields entries in archive order. Limits: ZIP only (no other formats are enabled, so a tar or
// random bytes are refused); encrypted entries are not decrypted. Depends on libarchive and, for
// UTF-8 entry names, on a UTF-8 character type locale, which the first reader sets if needed.
// An entry that the archive's directory names once, stored or deflated and not encrypted, can
// also be read whole: its bytes are found through the directory (zip_directory.h), inflated by
// libdeflate in one call, on helper threads ahead of the reader (zip_inflater.h), and checked
// against the CRC-32.
#include "platform/zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstring>

#include "host/formats/zip_directory.h"
#include "host/formats/zip_inflater.h"
#include "host/formats/utf8_names.h"
#include "platform/quote.h"

namespace fc {

namespace {

// Inflated entries waiting to be read stay under this, so memory stays near the archive's size.
constexpr std::size_t kInflateAhead = 4 << 20;

ZipReader::EntryType TypeOf(archive_entry* entry) {
  switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
      return ZipReader::EntryType::Folder;
    case AE_IFREG:
      return ZipReader::EntryType::File;
    default:
      return ZipReader::EntryType::Other;
  }
}

// An archive of no entries is its end record alone; libarchive's seekable reader only looks for
// that record after the first byte, so it would call such an archive unrecognised.
bool IsEmptyArchive(std::span<const std::uint8_t> a) {
  auto le16 = [&](std::size_t at) { return static_cast<std::size_t>(a[at] | a[at + 1] << 8); };
  return a.size() >= 22 && std::memcmp(a.data(), "PK\5\6", 4) == 0 && le16(8) == 0 && le16(10) == 0 &&
         le16(20) == a.size() - 22;
}

}  // namespace

struct ZipReader::State {
  explicit State(std::span<const std::uint8_t> archive) : directory(archive) {}
  archive* reader = nullptr;
  std::string name;
  EntryType type = EntryType::Other;
  bool inEntry = false;
  bool empty = false;
  std::string error;
  host::ZipDirectory directory;
  std::optional<host::ZipRecord> record;     // the current entry's, when the directory names it once
  std::optional<std::uint64_t> size;         // the current entry's unpacked size, as libarchive read it
  std::unique_ptr<host::ZipInflater> ahead;  // made by the first whole read of a deflated entry

  // Records the library's text, or one of ours when a fatal status came without any.
  void fail(const char* fallback) {
    const char* text = reader ? archive_error_string(reader) : nullptr;
    error = text && *text ? text : fallback;
    inEntry = false;
  }
};

ZipReader::ZipReader(std::span<const std::uint8_t> archive) : state_(std::make_unique<State>(archive)) {
  const host::Utf8Names utf8Names;
  state_->reader = archive_read_new();
  if (!state_->reader) {
    state_->error = "the ZIP reader could not be made (out of memory)";
    return;
  }
  archive_read_support_format_zip_seekable(state_->reader);
  if (archive_read_open_memory(state_->reader, archive.data(), archive.size()) == ARCHIVE_OK) return;
  if (IsEmptyArchive(archive))
    state_->empty = true;
  else
    state_->fail("not a ZIP archive");
}

ZipReader::~ZipReader() { close(); }
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
  }
  return *this;
}

ZipReader::Next ZipReader::next() {
  if (!state_ || !state_->reader) {
    if (state_ && state_->error.empty()) state_->error = "the ZIP reader is closed";
    return Next::Error;
  }
  if (failed()) return Next::Error;
  if (state_->empty) return Next::End;
  state_->name.clear();
  state_->inEntry = false;
  state_->record.reset();
  state_->size.reset();
  const host::Utf8Names utf8Names;
  archive_entry* entry = nullptr;
  int status = archive_read_next_header(state_->reader, &entry);
  if (status == ARCHIVE_EOF) return Next::End;
  if (status < ARCHIVE_WARN) {
    state_->fail("damaged ZIP archive (the reader stopped without saying why)");
    return Next::Error;
  }
  const char* name = archive_entry_pathname(entry);
  // libarchive checks a name marked UTF-8 and hands out none when it is not; a name not so
  // marked is taken as the locale's and handed out as it is, so it is checked here.
  if (!name || !IsUtf8(name)) {
    // The entry is named from the archive's own directory: libarchive's text speaks of the locale.
    const std::optional<std::string> raw = state_->directory.firstNameNotUtf8();
    state_->fail("an entry's name cannot be read");
    if (raw) state_->error = "the entry name \"" + Quote(*raw) + "\" is not UTF-8";
    return Next::Error;
  }
  state_->name = name;
  state_->type = TypeOf(entry);
  state_->inEntry = true;
  if (archive_entry_size_is_set(entry)) state_->size = static_cast<std::uint64_t>(archive_entry_size(entry));
  state_->record = state_->directory.find(state_->name);
  return Next::Entry;
}

const std::string& ZipReader::name() const {
  static const std::string none;
  return state_ ? state_->name : none;
}

ZipReader::EntryType ZipReader::type() const { return state_ ? state_->type : EntryType::Other; }

std::ptrdiff_t ZipReader::read(void* buffer, std::size_t size) {
  if (!state_ || !state_->inEntry) {
    if (state_ && state_->error.empty()) state_->error = "no current ZIP entry to read";
    return -1;
  }
  la_ssize_t got = archive_read_data(state_->reader, buffer, size);
  if (got < 0) {
    state_->fail("damaged ZIP entry data (the reader stopped without saying why)");
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::optional<std::span<const std::uint8_t>> ZipReader::readWhole(std::vector<std::uint8_t>& scratch,
                                                                  std::size_t most) {
  if (!state_ || !state_->inEntry || !state_->record || state_->type != EntryType::File) return {};
  const host::ZipRecord& r = *state_->record;
  if (r.encrypted() || (r.method != 0 && r.method != 8) || r.unpackedSize > most || state_->size != r.unpackedSize)
    return {};
  const auto packed = state_->directory.packedData(r);
  if (!packed) return {};
  if (r.method == 0 && r.packedSize != r.unpackedSize) return {};
  if (!state_->ahead) state_->ahead = std::make_unique<host::ZipInflater>(state_->directory, most, kInflateAhead);
  bool damaged = false;
  if (!state_->ahead->take(r, scratch, damaged)) damaged = !host::InflateChecked(r, *packed, scratch);
  if (damaged) {
    state_->fail("damaged ZIP entry data (it does not match its CRC-32 or declared size)");
    return {};
  }
  state_->inEntry = false;
  if (r.method == 0) return *packed;
  return std::span<const std::uint8_t>(scratch.data(), scratch.size());
}

std::optional<std::uint64_t> ZipReader::unpackedSize() const { return state_ ? state_->size : std::nullopt; }

std::optional<std::uint64_t> ZipReader::packedSize() const {
  if (!state_ || !state_->record) return {};
  return state_->record->packedSize;
}

std::optional<std::uint64_t> ZipReader::declaredTotal() const {
  if (!state_ || state_->directory.empty()) return {};
  return state_->directory.unpackedTotal();
}

const std::string& ZipReader::error() const {
  static const std::string moved = "the ZIP reader was moved from";
  return state_ ? state_->error : moved;
}

void ZipReader::close() {
  if (state_ && state_->reader) {
    archive_read_free(state_->reader);
    state_->reader = nullptr;
    state_->inEntry = false;
  }
  if (state_) state_->ahead.reset();
}

}  // namespace fc
