#pragma once
// Builds language pack archives: a ZIP of one language folder whose entries are named relative to
// the install folder ("zhongwen01/", "zhongwen01/cat/", "zhongwen01/cat/cat02.ogg"), every folder
// entry written before the files and folders inside it, as the installer needs them.
#include <cstdint>
#include <filesystem>
#include <string>

namespace fc::host {

struct PackContents {
  std::string key;          // the folder's name: the language key the pack installs
  std::size_t folders = 0;  // the language folder included
  std::size_t files = 0;
  std::uintmax_t bytes = 0;  // of the files, before compression
};

// Packs `folder` into the archive `out` (its folder made if missing), which is replaced only once
// it is complete. Audio that is compressed already (Ogg, MP3) is stored, the rest deflated.
// Throws std::runtime_error when the folder's name is no plain folder name, when the folder holds
// a link or anything but folders and files, when `out` lies inside it, or when reading or
// writing fails.
PackContents BuildPack(const std::filesystem::path& folder, const std::filesystem::path& out);

}  // namespace fc::host
