// Output files written whole (output_file.h) over POSIX open, write and rename. They are not
// flushed to the disk before the rename: a run writes a frame a frame, and what a kill or a full
// disk could cut short is caught without it.
#include "host/formats/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/formats/regular_file.h"
#include "host/phone/temp_names.h"

namespace fc::host {
namespace {

bool writeAll(int fd, std::string_view bytes, std::string& why) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = SystemReason(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string OutputFault(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return "it is a folder";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, ec)) return ec ? SystemReason(ec.value()) : "no such folder";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return SystemReason(errno);
  return "";
}

bool WriteFileWhole(const std::filesystem::path& file, std::string_view bytes, std::string& why) {
  const std::string temp = TempNameBeside(file.string());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = SystemReason(errno);
    return false;
  }
  bool ok = writeAll(fd, bytes, why);
  if (::close(fd) != 0 && ok) ok = false, why = SystemReason(errno);
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) ok = false, why = SystemReason(errno);
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace fc::host
