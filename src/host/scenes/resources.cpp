// The resource store over the assets' resources/ folder (see resources.h).
#include "host/scenes/resources.h"

#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc::host {

std::optional<std::filesystem::path> Resources::find(std::string_view path,
                                                     const std::vector<std::string>& extensions) const {
  // Paths use forward slashes and are relative to the root; an empty, absolute or backslashed one
  // finds nothing and never reaches the disk.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return std::nullopt;
  std::filesystem::path relative(path);
  // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
  for (const auto& part : relative)
    if (part == ".." || part == ".") return std::nullopt;
  for (const auto& ext : extensions) {
    // The extension is appended, not swapped in, so "v1.2" with ".json" looks for "v1.2.json".
    auto file = root_ / (std::string(path) + ext);
    if (std::filesystem::is_regular_file(file)) return file;
  }
  return std::nullopt;
}

std::shared_ptr<const Template> Resources::loadTemplate(std::string_view path) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second;
  auto file = find(path, {".json"});
  if (!file) return nullptr;
  std::shared_ptr<const Template> loaded;
  try {
    loaded = std::make_shared<FileTemplate>(std::string(path),
                                            ParseTemplateText(ReadTextFile(*file), "template " + std::string(path)));
  } catch (const SceneFileError& e) {
    Host::current().log().error(e.what());
  }
  // A file that failed to parse is stored as null, so its error is logged once; a path without a
  // file is not stored and is looked up again next time.
  templates_.emplace(std::string(path), loaded);
  return loaded;
}

}  // namespace fc::host
