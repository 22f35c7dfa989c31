#pragma once
// The resource store: the assets' resources/ folder, addressed by paths without extension
// ("daoju/apple", "yinxiao/cat"). A path that would leave the folder finds nothing.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/scenes/scene_file.h"
#include "platform/engine.h"

namespace fc::host {

class Resources {
 public:
  explicit Resources(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }

  // The file for `path` with the first of `extensions` (".json", ".wav", ...) that exists.
  std::optional<std::filesystem::path> find(std::string_view path, const std::vector<std::string>& extensions) const;
  // A template, parsed once per path; null when none (a broken file is logged as an error).
  std::shared_ptr<const Template> loadTemplate(std::string_view path);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
};

}  // namespace fc::host
