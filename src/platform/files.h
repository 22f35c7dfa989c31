#pragma once
// Files and folders of the phone, named by device paths ("/data/data/<app>/files/...").
// Every path is mapped into the device folder; a path that would leave it is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

using Bytes = std::vector<std::uint8_t>;

struct FileResult {
  bool ok = true;
  std::string error;  // names the device path and what went wrong
  explicit operator bool() const { return ok; }
  static FileResult failure(std::string e) { return {false, std::move(e)}; }
};

std::string AppDataPath();        // the app's private folder
std::string ShippedAssetsPath();  // the shipped assets folder

bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
FileResult CreateDirectory(std::string_view path);  // parents included; fine if present
FileResult ReadFile(std::string_view path, Bytes& out);
FileResult WriteFile(std::string_view path, const void* data, std::size_t size);  // create or replace
FileResult WriteText(std::string_view path, std::string_view text);
FileResult RenameFile(std::string_view from, std::string_view to);  // replaces `to` atomically
FileResult RemovePath(std::string_view path);                       // a file, or a folder with its content
std::vector<std::string> ListDirectory(std::string_view path);      // entry names, sorted
bool IsSymbolicLink(std::string_view path);
// Bytes free for the app on the storage that holds `path`; nothing when it cannot be told.
std::optional<std::uint64_t> FreeSpace(std::string_view path);

// A file written piece by piece; closed on destruction.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  static FileWriter Create(std::string_view path, FileResult& result);  // never follows a link
  FileResult write(const void* data, std::size_t size);
  FileResult close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace fc
