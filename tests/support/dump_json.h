#pragma once
// Looking objects up in a scene dump read back as JSON.
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fc::testing {

// The object at `path` ("Canvas/Help/Page1") among the first dumped scene's roots; null when none.
inline const nlohmann::json* FindInDump(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* level = &dump["scenes"][0]["objects"];
  const nlohmann::json* found = nullptr;
  std::istringstream names(path);
  for (std::string name; std::getline(names, name, '/'); level = &(*found)["children"]) {
    found = nullptr;
    for (const nlohmann::json& o : *level)
      if (o["name"] == name) found = &o;
    if (!found) return nullptr;
  }
  return found;
}

}  // namespace fc::testing
