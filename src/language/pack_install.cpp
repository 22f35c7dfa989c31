/*
 * Installs a language archive in two stages, so that a failure partway does not leave a
 * half-written language behind. UnpackEntry takes the reader's current entry, turns its name into
 * a path with EntryPath, and writes it below the given root while charging an UnpackBudget shared
 * by the entries. StagingFolder supplies that root: create comes first, entries are then written
 * under unpacked, and moveIn renames them into the install folder, keeping a list of moves so they
 * can be undone. The destructor removes whatever is left in the staging folder.
 */
#include "language/pack_install.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <vector>

namespace fc::pack {

namespace {

// Entries up to this size are read whole (inflated in one call) and written in one call; larger
// ones go through a buffer of kStreamBuffer bytes, so memory stays bounded whatever the pack.
constexpr std::size_t kWholeEntryBytes = 8 << 20;
constexpr std::size_t kStreamBuffer = 256 * 1024;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool IsPlainFolderName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](unsigned char c) { return c == '/' || c == '\\' || isControl(c); });
}

std::string UrlPart(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    // Depending on the locale, isalnum may accept bytes above 0x7F; the extra test makes sure
    // those are escaped, so byte 0xE4 becomes "%E4".
    if (std::isalnum(c) && c < 0x80)
      out += static_cast<char>(c);
    else if (c == '-' || c == '.' || c == '_' || c == '~')
      out += static_cast<char>(c);
    else
      out += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

std::optional<std::string> EntryPath(std::string_view name) {
  if (name.empty()) return {};
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.front() == '/') return {};
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return {};
  // The parts are views into `path`, so that string must stay unchanged until the result is
  // joined. "a/./b/../c/" leaves a and c and gives "a/c/"; "a/../../b" finds nothing to pop at its
  // second ".." and is skipped.
  std::vector<std::string_view> parts;
  std::string_view rest(path), last;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    last = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (last.empty() || last == ".") continue;
    if (last != "..")
      parts.push_back(last);
    else if (parts.empty())
      return {};
    else
      parts.pop_back();
  }
  if (parts.empty()) return {};
  std::string out;
  for (std::string_view part : parts) (out += part) += '/';
  // A name ending in "/", "." or ".." can only mean a folder.
  if (!path.ends_with('/') && last != "." && last != "..") out.pop_back();
  return out;
}

namespace {

// The allowance can be taken once because nothing is spent until the loop ends; only then is the
// true size known. Each piece is counted before it is written, so the piece that passes the
// allowance never reaches the file.
FileResult copyInPieces(ZipReader& zip, FileWriter& file, const std::string& target, UnpackBudget& budget) {
  std::vector<std::uint8_t> buffer(kStreamBuffer);
  const std::uint64_t allowance = budget.allowance(zip.packedSize());
  std::uint64_t written = 0;
  for (std::ptrdiff_t got; (got = zip.read(buffer.data(), buffer.size())) != 0;) {
    if (got < 0) return FileResult::failure(zip.error());
    if ((written += static_cast<std::uint64_t>(got)) > allowance)
      return budget.spend(target, written, zip.packedSize());
    if (FileResult result = file.write(buffer.data(), static_cast<std::size_t>(got)); !result) return result;
  }
  return budget.spend(target, written, zip.packedSize());
}

}  // namespace

FileResult UnpackEntry(ZipReader& zip, const std::string& root, UnpackBudget& budget,
                       std::vector<std::uint8_t>& scratch) {
  // A skipped entry returns success, so it does not stop the rest of the pack from being unpacked.
  if (zip.type() == ZipReader::EntryType::Other) return {};
  std::optional<std::string> path = EntryPath(zip.name());
  if (!path) return {};
  const std::string target = root + "/" + *path;
  if (target.ends_with('/') || zip.type() == ZipReader::EntryType::Folder)
    return CreateDirectory(withoutTrailingSlash(target));
  // A declared size over the allowance is dealt with before the file is created; spend is called
  // here to word the refusal after the limit that was passed.
  if (zip.unpackedSize() && *zip.unpackedSize() > budget.allowance(zip.packedSize()))
    return budget.spend(target, *zip.unpackedSize(), zip.packedSize());
  FileResult result;
  FileWriter file = FileWriter::Create(target, result);
  if (!result) return result;
  // No result without a failure means the entry is too large for one call or its size is unknown,
  // so it is copied in pieces.
  if (auto whole = zip.readWhole(scratch, kWholeEntryBytes)) {
    if (result = budget.spend(target, whole->size(), zip.packedSize()); !result) return result;
    if (result = file.write(whole->data(), whole->size()); !result) return result;
  } else if (zip.failed()) {
    return FileResult::failure(zip.error());
  } else if (result = copyInPieces(zip, file, target, budget); !result) {
    return result;
  }
  // The result of close is the entry's result, so an error that shows only on closing still fails
  // the entry.
  return file.close();
}

// For "/data/Language" the first staging folder is "/data/.Language.unpacking-1". Being a sibling
// of the install folder, it lets entries be moved by renaming; the counter gives each object in
// the process its own name.
StagingFolder::StagingFolder(const std::string& installPath) : installPath_(withoutTrailingSlash(installPath)) {
  static std::atomic<unsigned> counter{0};
  const auto slash = installPath_.rfind('/');
  path_ = installPath_.substr(0, slash + 1) + "." + installPath_.substr(slash + 1) + ".unpacking-" +
          std::to_string(counter.fetch_add(1) + 1);
  unpacked_ = path_ + "/unpacked";
  replaced_ = path_ + "/replaced";
}

StagingFolder::~StagingFolder() { RemovePath(path_); }

FileResult StagingFolder::create() {
  const auto slash = path_.rfind('/');
  // The prefix runs up to and including the last "-", as in ".Language.unpacking-", so it matches
  // leftovers with any number but not those of a folder called "Language2". It also matches a
  // staging folder still in use, so installs into the same folder must not overlap.
  const std::string parent = path_.substr(0, slash), prefix = path_.substr(slash + 1, path_.rfind('-') - slash);
  for (const std::string& name : ListDirectory(parent))
    if (name.starts_with(prefix)) RemovePath(parent + "/" + name);
  if (FileResult made = CreateDirectory(unpacked_); !made) return made;
  return CreateDirectory(replaced_);
}

// Each staged entry moves into `to`; a staged folder whose place a folder already takes is
// merged into it entry by entry, and a file replaces the file there (set aside until the end).
FileResult StagingFolder::moveInto(const std::string& from, const std::string& to, std::vector<Move>& done) {
  for (const std::string& name : ListDirectory(from)) {
    Move move{from + "/" + name, to + "/" + name, ""};
    const bool taken = IsSymbolicLink(move.to) || FileExists(move.to);
    if (DirectoryExists(move.from)) {
      if (taken)
        return FileResult::failure("cannot install " + move.to +
                                   "/: a file or a link stands in the place of that folder");
      // A merged folder is not recorded itself, only the entries moved out of it. A folder with no
      // counterpart is renamed whole, contents included, and counts as one move.
      if (DirectoryExists(move.to)) {
        if (FileResult merged = moveInto(move.from, move.to, done); !merged) return merged;
        continue;
      }
    } else if (taken) {
      // `done` grows after each completed move, so its size is an unused name: with three moves
      // done, the file goes to "replaced/3". Numbers also keep files of the same name from
      // different folders apart.
      move.aside = replaced_ + "/" + std::to_string(done.size());
      if (FileResult setAside = RenameFile(move.to, move.aside); !setAside) return setAside;
    } else if (DirectoryExists(move.to)) {
      return FileResult::failure("cannot install " + move.to + ": a folder stands in the place of that file");
    }
    if (FileResult moved = RenameFile(move.from, move.to); !moved) {
      // This move is not in `done` yet, so moveIn would not undo it; the file set aside has to go
      // back here.
      if (!move.aside.empty()) RenameFile(move.aside, move.to);
      return moved;
    }
    done.push_back(std::move(move));
  }
  return {};
}

FileResult StagingFolder::moveIn() {
  std::vector<Move> done;
  FileResult result = moveInto(unpacked_, installPath_, done);
  if (result) return result;
  // Best effort: what cannot be put back stays installed; the rest goes with the staging folder.
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    // The new file must leave its place before the old one can return, so the old one is restored
    // only if that first rename worked.
    if (RenameFile(it->to, it->from) && !it->aside.empty()) RenameFile(it->aside, it->to);
  }
  return result;
}

std::string StagingFolder::asInstalled(std::string text) const {
  // The staging path is longer than the install path, so each replacement shortens the text and
  // the loop ends.
  for (std::size_t at; (at = text.find(unpacked_)) != std::string::npos;)
    text.replace(at, unpacked_.size(), installPath_);
  return text;
}

}  // namespace fc::pack
