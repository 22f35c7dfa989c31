#pragma once
// A ZIP archive reader over bytes held in memory. Entries come in archive order; each entry's
// data is read in pieces into the caller's buffer. Names are returned as stored: nothing here
// rejects "..", absolute or drive names, so whoever writes entries out must check them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fc {

class ZipReader {
 public:
  enum class EntryType { Folder, File, Other };  // Other: symbolic links, devices and the like
  enum class Next { Entry, End, Error };

  // Opens a reader over `archive`, which must outlive it. A body that is no ZIP archive gives
  // a reader whose error() says so and whose next() reports Error.
  explicit ZipReader(std::span<const std::uint8_t> archive);
  ~ZipReader();  // closes
  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  Next next();                      // moves to the next entry
  const std::string& name() const;  // the current entry's name; "" before the first, at the end
  EntryType type() const;           // the current entry's type
  // Reads the current entry's data: bytes read, 0 at the end of the entry, negative on error.
  std::ptrdiff_t read(void* buffer, std::size_t size);
  // The current entry's data in one piece, when the archive's directory gives its sizes and it
  // unpacks to at most `most` bytes: a view of the archive for a stored entry, else inflated into
  // `scratch`; valid until the next call. Nothing when it is to be read with read(), or when its
  // data is damaged (then failed()).
  std::optional<std::span<const std::uint8_t>> readWhole(std::vector<std::uint8_t>& scratch, std::size_t most);
  // The current entry's sizes as the archive declares them; nothing where it does not say.
  std::optional<std::uint64_t> unpackedSize() const;
  std::optional<std::uint64_t> packedSize() const;
  // The sum of every entry's declared unpacked size; nothing when the directory cannot say.
  std::optional<std::uint64_t> declaredTotal() const;
  // What went wrong (damaged data, a password, an unsupported method...); "" while all is well.
  const std::string& error() const;
  bool failed() const { return !error().empty(); }
  void close();  // further calls report an error

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fc
