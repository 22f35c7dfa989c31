#pragma once
// The central directory of a ZIP archive held in memory, read on its own beside libarchive's
// reader so that an entry's packed bytes can be found and inflated whole. Limits: no ZIP64, no
// multi-part archives; an archive it cannot read has an empty directory, and the caller then
// reads entries through libarchive alone.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fc::host {

struct ZipRecord {
  std::uint16_t flags = 0, method = 0;  // method 0: stored, 8: deflated
  std::uint32_t crc = 0;
  std::uint64_t packedSize = 0, unpackedSize = 0;
  std::uint64_t localHeader = 0;  // offset of the entry's local header
  bool encrypted() const { return flags & 1; }
};

class ZipDirectory {
 public:
  explicit ZipDirectory(std::span<const std::uint8_t> archive);
  // The one record of that name; nothing when there is none or more than one.
  std::optional<ZipRecord> find(const std::string& name) const;
  // The sum of every entry's unpacked size as the directory declares it.
  std::uint64_t unpackedTotal() const { return unpackedTotal_; }
  bool empty() const { return records_.empty(); }
  std::vector<ZipRecord> records() const;
  // The first name, in the order the entries lie in the archive, that is not UTF-8; nothing when
  // every name is. libarchive gives no name at all for such an entry, so this one names it.
  std::optional<std::string> firstNameNotUtf8() const;
  // The packed bytes of `record`, checked against its local header; nothing when they do not lie
  // inside the archive.
  std::optional<std::span<const std::uint8_t>> packedData(const ZipRecord& record) const;

 private:
  bool read();
  std::span<const std::uint8_t> archive_;
  std::multimap<std::string, ZipRecord> records_;
  std::uint64_t unpackedTotal_ = 0;
};

}  // namespace fc::host
