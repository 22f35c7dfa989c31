#include "language/pack_install.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <vector>

namespace fc::pack {

namespace {

constexpr std::size_t kCopyBuffer = 2048;
constexpr std::size_t kWriteBuffer = 64 * 1024;

// Gathers the copy loop's small writes into few large ones, as a buffered file stream does.
class BufferedFile {
 public:
  explicit BufferedFile(FileWriter& file) : file_(file) { buffer_.reserve(kWriteBuffer); }
  FileResult write(const std::uint8_t* data, std::size_t size) {
    if (buffer_.size() + size > kWriteBuffer) {
      if (FileResult flushed = flush(); !flushed) return flushed;
    }
    buffer_.insert(buffer_.end(), data, data + size);
    return {};
  }
  FileResult close() {
    FileResult flushed = flush();
    FileResult closed = file_.close();
    return flushed ? closed : flushed;
  }

 private:
  FileResult flush() {
    FileResult written = buffer_.empty() ? FileResult{} : file_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
  }
  FileWriter& file_;
  std::vector<std::uint8_t> buffer_;
};

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool occupied(const std::string& path) { return IsSymbolicLink(path) || FileExists(path) || DirectoryExists(path); }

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
    if (std::isalnum(c) && c < 0x80) out += static_cast<char>(c);
    else if (c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else out += {'%', kHex[c >> 4], kHex[c & 15]};
  }
  return out;
}

std::optional<std::string> EntryPath(std::string_view name) {
  if (name.empty()) return {};
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.front() == '/') return {};
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') return {};
  std::vector<std::string_view> parts;
  std::string_view rest(path), last;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    last = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (last.empty() || last == ".") continue;
    if (last != "..") parts.push_back(last);
    else if (parts.empty()) return {};
    else parts.pop_back();
  }
  if (parts.empty()) return {};
  std::string out;
  for (std::string_view part : parts) (out += part) += '/';
  // A name ending in "/", "." or ".." can only mean a folder.
  if (!path.ends_with('/') && last != "." && last != "..") out.pop_back();
  return out;
}

FileResult UnpackEntry(ZipReader& zip, const std::string& root) {
  if (zip.type() == ZipReader::EntryType::Other) return {};
  std::optional<std::string> path = EntryPath(zip.name());
  if (!path) return {};
  const std::string target = root + "/" + *path;
  if (target.ends_with('/') || zip.type() == ZipReader::EntryType::Folder) return CreateDirectory(withoutTrailingSlash(target));
  FileResult result;
  FileWriter writer = FileWriter::Create(target, result);
  if (!result) return result;
  BufferedFile file(writer);
  std::uint8_t buffer[kCopyBuffer];
  for (std::ptrdiff_t got; (got = zip.read(buffer, sizeof buffer)) != 0;) {
    if (got < 0) return FileResult::failure(zip.error());
    if (result = file.write(buffer, static_cast<std::size_t>(got)); !result) return result;
  }
  return file.close();
}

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
  const std::string parent = path_.substr(0, slash), prefix = path_.substr(slash + 1, path_.rfind('-') - slash);
  for (const std::string& name : ListDirectory(parent))
    if (name.starts_with(prefix)) RemovePath(parent + "/" + name);
  if (FileResult made = CreateDirectory(unpacked_); !made) return made;
  return CreateDirectory(replaced_);
}

FileResult StagingFolder::moveIn() {
  struct Move { std::string from, to, aside; };
  std::vector<Move> done;
  FileResult result;
  for (const std::string& name : ListDirectory(unpacked_)) {
    Move move{unpacked_ + "/" + name, installPath_ + "/" + name, ""};
    const bool folder = DirectoryExists(move.from);
    if (folder && occupied(move.to)) continue;
    if (!folder && (IsSymbolicLink(move.to) || FileExists(move.to))) {
      move.aside = replaced_ + "/" + name;
      if (result = RenameFile(move.to, move.aside); !result) break;
    }
    if (result = RenameFile(move.from, move.to); !result) {
      if (!move.aside.empty()) RenameFile(move.aside, move.to);
      break;
    }
    done.push_back(std::move(move));
  }
  if (result) return result;
  // Best effort: what cannot be put back stays installed; the rest goes with the staging folder.
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (RenameFile(it->to, it->from) && !it->aside.empty()) RenameFile(it->aside, it->to);
  }
  return result;
}

}  // namespace fc::pack
