/*
 * Builds one ZIP per language folder and then serves the folder that holds them. The packs are
 * finished before the server starts, and the server is stopped before a temporary folder is
 * removed.
 */
#include "packtools/bundled_packs.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

#include "packtools/pack_builder.h"

namespace fc::host {
namespace fs = std::filesystem;
namespace {

std::vector<fs::path> languageFolders(const fs::path& sources) {
  std::vector<fs::path> folders;
  // With the error code, an absent folder yields an empty list instead of an exception.
  std::error_code ec;
  if (!fs::is_directory(sources, ec)) return folders;
  for (const auto& entry : fs::directory_iterator(sources, ec))
    if (entry.is_directory(ec)) folders.push_back(entry.path());
  // Directory iteration has no set order; sorting fixes the order of the keys.
  std::sort(folders.begin(), folders.end());
  return folders;
}

fs::path temporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "flashcards-packs-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a folder for the bundled packs in " + fs::temp_directory_path().string());
  return pattern;
}

}  // namespace

bool HasBundledPacks(const fs::path& sources) { return !languageFolders(sources).empty(); }

BundledPacks::BundledPacks(const fs::path& sources, fs::path outDir) : folder_(std::move(outDir)) {
  temporary_ = folder_.empty();
  if (temporary_) {
    folder_ = temporaryFolder();
  } else {
    // A folder named by the caller is emptied first, whatever it held.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  try {
    for (const fs::path& language : languageFolders(sources))
      keys_.push_back(BuildPack(language, folder_ / (language.filename().string() + ".zip")).key);
    server_ = std::make_unique<PackServer>(folder_);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the temporary folder is removed
    // here.
    if (temporary_) fs::remove_all(folder_);
    throw;
  }
}

BundledPacks::~BundledPacks() {
  server_.reset();
  std::error_code ec;
  if (temporary_) fs::remove_all(folder_, ec);
}

}  // namespace fc::host
