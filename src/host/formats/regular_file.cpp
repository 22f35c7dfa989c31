// Reading a regular file whole (regular_file.h) over POSIX open, fstat and read.
#include "host/formats/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <system_error>

namespace fc::host {
namespace {

// Fills `bytes`, which the caller has already sized to the length fstat gave. A read may hand over
// less than it was asked for, so the loop goes on from `got` until that length is reached.
bool readAll(int fd, std::string& bytes, std::string& why) {
  for (std::size_t got = 0; got < bytes.size();) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A read of 0 means the file ended before the expected length; going round again would never
      // finish.
      why = n < 0 ? SystemReason(errno) : "the file shrank while it was read";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string SystemReason(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, std::string& bytes, std::string& why) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = SystemReason(errno);
    return false;
  }
  struct stat info {};
  bool ok = false;
  if (::fstat(fd, &info) != 0)
    why = SystemReason(errno);
  else if (!S_ISREG(info.st_mode))
    why = "not a regular file";
  else if (static_cast<std::uint64_t>(info.st_size) > limit)
    why = "larger than " + std::to_string(limit) + " bytes";
  else {
    // An empty file makes readAll succeed without a read. Bytes added after the fstat are left
    // out, so the result never passes `limit`.
    bytes.resize(static_cast<std::size_t>(info.st_size));
    ok = readAll(fd, bytes, why);
  }
  ::close(fd);
  // A read that failed halfway has filled part of the buffer; none of it reaches the caller.
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace fc::host
