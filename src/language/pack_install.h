#pragma once
// The parts of installing a language pack: which archive entries may be written and where, the
// copy of one entry, and the staging folder that makes an install whole or nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "language/unpack_budget.h"
#include "platform/files.h"
#include "platform/zip.h"

namespace fc::pack {

// A name that can only mean one folder directly inside another: not empty, no "/" or "\", not
// "." or "..", no control characters.
bool IsPlainFolderName(std::string_view name);

// `key` as it goes into a URL path: every byte but letters, digits and "-._~" percent-escaped.
std::string UrlPart(std::string_view key);

// Where the entry named `name` goes, relative to the install folder, backslashes read as "/",
// with a trailing "/" when it names a folder; nothing when the entry is to be skipped: an empty
// name, an absolute or drive name ("/x", "C:\x"), a name that climbs out through ".." parts,
// or one that names the install folder itself.
std::optional<std::string> EntryPath(std::string_view name);

// Writes the reader's current entry under the folder `root`: a folder is created with the ones
// above it; a file is written whole from the archive (inflated into `scratch`) or, when large or
// of unknown size, copied in large pieces, and refused once it would overspend `budget`. Links
// and other kinds of entry, and the names EntryPath skips, write nothing.
FileResult UnpackEntry(ZipReader& zip, const std::string& root, UnpackBudget& budget,
                       std::vector<std::uint8_t>& scratch);

// A fresh folder beside an install folder, in which one archive is unpacked before its entries
// move into the install folder together. Removed, with whatever is left in it, on destruction.
class StagingFolder {
 public:
  explicit StagingFolder(const std::string& installPath);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Creates it, first removing any that an interrupted install of this folder left behind.
  FileResult create();
  const std::string& unpacked() const { return unpacked_; }  // where the entries are written
  // Moves each unpacked entry into the install folder: a folder already there (a language
  // installed meanwhile) takes the new entries into it, and a file replaces the one there. A file
  // or link in the place of a folder, or a folder in the place of a file, refuses the install. On
  // a failure, puts back what was already moved.
  FileResult moveIn();
  // `text` (an error) with the staging folder's paths named as the install folder's.
  std::string asInstalled(std::string text) const;

 private:
  struct Move {
    std::string from, to, aside;
  };
  FileResult moveInto(const std::string& from, const std::string& to, std::vector<Move>& done);
  std::string installPath_;
  std::string path_;
  std::string unpacked_;
  std::string replaced_;  // files that moveIn replaced, until it succeeds
};

}  // namespace fc::pack
