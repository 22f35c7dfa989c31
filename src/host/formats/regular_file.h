#pragma once
// Reading a file from outside whole, with a limit on its size: opened without blocking and
// checked on the open descriptor, so a named pipe, a device or a file swapped in between a check
// and the open never holds up or misleads the reader.
#include <cstdint>
#include <filesystem>
#include <string>

namespace fc::host {

// The bytes of the regular file at `file` when it holds at most `limit` of them. Else false,
// with `why` the reason: the system's ("no such file or directory"), "not a regular file", or
// "larger than LIMIT bytes".
bool ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit, std::string& bytes, std::string& why);

// The system's reason for the error number `error`, as messages put it ("no space left on device").
std::string SystemReason(int error);

}  // namespace fc::host
