#pragma once
// Files a run writes for people (the dump, frames, the sound, the video): checked before any of
// them is opened, and each written whole to a temporary name beside it and renamed over it, so a
// refused run leaves earlier files as they were and a full disk leaves no half a file.
#include <filesystem>
#include <string>
#include <string_view>

namespace fc::host {

// Why `file` could not be written, found without touching it (its folder is missing or not
// writable, or it is a folder itself); "" when it can.
std::string OutputFault(const std::filesystem::path& file);

// Writes `bytes` to a temporary name beside `file`, then renames it over
// `file`. False with `why` (the system's reason: "no space left on device") when it cannot; the
// temporary file is removed and `file` left as it was.
bool WriteFileWhole(const std::filesystem::path& file, std::string_view bytes, std::string& why);

}  // namespace fc::host
