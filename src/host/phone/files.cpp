// Files and folders of the phone (platform/files.h) over the simulated phone's device folder.
// Stands in for the phone's file system calls: every device path goes through Device::resolve, so
// nothing outside the device folder is touched, and the device's injected faults apply here.
// Limits: POSIX only; files are written with mode 0644. A replacement by rename is flushed to the
// disk on both sides, so a power cut leaves the old file or the new one, never an empty one.
// Depends on the running Host for its Device.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "host/loop/host.h"
#include "host/phone/device.h"
#include "host/phone/temp_names.h"

namespace fc {

namespace fs = std::filesystem;
using host::Device;

namespace {

Device& device() { return host::Host::current().service<host::Device>(); }

std::string reason(int error) {
  if (error == ELOOP) return "it is a symbolic link";
  std::string text = std::generic_category().message(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

FileResult fail(std::string_view action, std::string_view path, std::string_view why) {
  return FileResult::failure(std::string(action) + " " + std::string(path) + ": " + std::string(why));
}

bool isLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// Opens `path` for writing from scratch, never through a link; on failure says why.
std::optional<std::string> openForWrite(std::string_view path, int& fd) {
  std::string why;
  auto host = device().resolveEntry(path, why);
  if (!host) return why;
  if (auto fault = device().changeFault(path)) return fault;
  fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return reason(errno);
  return {};
}

// Bytes count against the faults of `budgetPath`; what a fault refuses is not written.
std::optional<std::string> writeAll(int fd, std::string_view budgetPath, const void* data, std::size_t size) {
  std::size_t allowed = device().admitBytes(budgetPath, size);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t done = 0; done < allowed;) {
    ssize_t n = ::write(fd, bytes + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return reason(errno);
    done += static_cast<std::size_t>(n);
  }
  if (allowed < size) return std::string(Device::kFaultReason);
  return {};
}

// `everything`: the whole filesystem that holds `path` (syncfs), which covers a folder with all
// beneath it in one flush instead of one per file.
std::optional<std::string> flushOne(const fs::path& path, bool folder, bool everything = false) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return reason(errno);
  const int rc = everything ? ::syncfs(fd) : ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) return reason(error);
  return {};
}

// Flushes a file's bytes to the disk, or a folder's with every file and folder beneath it (a
// pack holds hundreds of files: one fsync each cost a second); a link is moved as it is, so
// there is nothing of it to flush.
std::optional<std::string> flushTree(const fs::path& top) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(top, ec);
  if (ec) return reason(ec.value());
  if (fs::is_symlink(status)) return {};
  const bool folder = fs::is_directory(status);
  return flushOne(top, folder, folder);
}

// The one atomic replacement: rename(2) replaces `to` in one step, with what is moved flushed
// before and the folder that now holds it after. Links are moved or replaced, never followed.
std::optional<std::string> renameEntry(std::string_view from, std::string_view to) {
  std::string why;
  auto source = device().resolveEntry(from, why);
  if (!source) return std::string(from) + ": " + why;
  auto target = device().resolveEntry(to, why);
  if (!target) return std::string(to) + ": " + why;
  auto fault = device().changeFault(from);
  if (!fault) fault = device().changeFault(to);
  if (fault) return fault;
  if (auto problem = flushTree(*source)) return problem;
  if (::rename(source->c_str(), target->c_str()) != 0) return reason(errno);
  return flushOne(target->parent_path(), true);
}

}  // namespace

std::string AppDataPath() { return device().appDataPath(); }
std::string ShippedAssetsPath() { return device().shippedAssetsPath(); }

bool FileExists(std::string_view path) {
  std::string why;
  auto host = device().resolve(path, why);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec);
}

std::optional<std::uint64_t> FreeSpace(std::string_view path) {
  std::string why;
  auto host = device().resolve(path, why);
  struct statvfs disk {};
  if (!host || statvfs(host->c_str(), &disk) != 0) return {};
  const std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
  return std::min(free, device().freeSpaceLimit().value_or(free));
}

bool DirectoryExists(std::string_view path) {
  std::string why;
  auto host = device().resolve(path, why);
  std::error_code ec;
  return host && fs::is_directory(*host, ec);
}

bool IsSymbolicLink(std::string_view path) {
  std::string why;
  auto host = device().resolveEntry(path, why);
  return host && isLink(*host);
}

FileResult CreateDirectory(std::string_view path) {
  std::string why;
  auto host = device().resolve(path, why);
  if (!host) return fail("cannot create folder", path, why);
  std::error_code ec;
  if (fs::is_directory(*host, ec)) return {};
  if (auto fault = device().changeFault(path)) return fail("cannot create folder", path, *fault);
  fs::create_directories(*host, ec);
  if (ec) return fail("cannot create folder", path, reason(ec.value()));
  return {};
}

FileResult ReadFile(std::string_view path, Bytes& out) {
  out.clear();
  std::string why;
  auto host = device().resolve(path, why);
  if (!host) return fail("cannot read", path, why);
  int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot read", path, reason(errno));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : 0;
      ::close(fd);
      if (error) {
        out.clear();
        return fail("cannot read", path, reason(error));
      }
      return {};
    }
    out.insert(out.end(), buffer, buffer + n);
  }
}

// Written beside the target and renamed over it, so a failed write leaves the old file whole.
FileResult WriteFile(std::string_view path, const void* data, std::size_t size) {
  std::string why;
  auto host = device().resolveEntry(path, why);
  if (!host) return fail("cannot write", path, why);
  if (isLink(*host)) return fail("cannot write", path, reason(ELOOP));
  std::string temp = host::TempNameBeside(path);
  int fd = -1;
  auto problem = openForWrite(temp, fd);
  if (!problem) problem = writeAll(fd, path, data, size);
  if (fd >= 0 && ::close(fd) != 0 && !problem) problem = reason(errno);
  if (!problem) problem = renameEntry(temp, path);
  if (!problem) return {};
  RemovePath(temp);
  return fail("cannot write", path, *problem);
}

FileResult WriteText(std::string_view path, std::string_view text) { return WriteFile(path, text.data(), text.size()); }

FileResult RenameFile(std::string_view from, std::string_view to) {
  if (auto problem = renameEntry(from, to)) return fail("cannot rename " + std::string(from) + " to", to, *problem);
  return {};
}

FileResult RemovePath(std::string_view path) {
  std::string why;
  auto host = device().resolveEntry(path, why);
  if (!host) return fail("cannot remove", path, why);
  if (*host == device().root()) return fail("cannot remove", path, "it is the device's root folder");
  std::error_code ec;
  fs::remove_all(*host, ec);  // removes links themselves, never what they point to
  if (ec) return fail("cannot remove", path, reason(ec.value()));
  return {};
}

std::vector<std::string> ListDirectory(std::string_view path) {
  std::vector<std::string> names;
  std::string why;
  auto host = device().resolve(path, why);
  if (!host) return names;
  std::error_code ec;
  // A replacement's temporary file is no entry of the folder's: a killed write leaves one.
  for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!host::IsTempName(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

FileWriter::FileWriter(FileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileWriter& FileWriter::operator=(FileWriter&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileWriter FileWriter::Create(std::string_view path, FileResult& result) {
  FileWriter writer;
  if (auto problem = openForWrite(path, writer.fd_)) {
    result = fail("cannot write", path, *problem);
  } else {
    result = {};
    writer.path_ = std::string(path);
  }
  return writer;
}

FileResult FileWriter::write(const void* data, std::size_t size) {
  if (fd_ < 0) return fail("cannot write", path_.empty() ? "a file" : path_, "the file is not open");
  if (auto problem = writeAll(fd_, path_, data, size)) return fail("cannot write", path_, *problem);
  return {};
}

FileResult FileWriter::close() {
  if (fd_ < 0) return {};
  int rc = ::close(std::exchange(fd_, -1));
  if (rc != 0) return fail("cannot write", path_, reason(errno));
  return {};
}

}  // namespace fc
