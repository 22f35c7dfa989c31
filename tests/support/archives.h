#pragma once
// Archives made at test time by the tools people make packs with (Info-ZIP, bsdtar, 7z,
// Python's zipfile), from files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "support/test_host.h"

namespace fc::testing {

inline Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every folder ("name/") and file (with its content) under `root`, by relative path; links as
// "name -> target".
inline std::map<std::string, std::string> Tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string rel = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      tree[rel + " -> " + std::filesystem::read_symlink(entry.path()).string()] = "";
    } else if (entry.is_directory()) {
      tree[rel + "/"] = "";
    } else {
      Bytes b = ReadBytes(entry.path());
      tree[rel] = std::string(b.begin(), b.end());
    }
  }
  return tree;
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Runs `command` in `folder` through the shell; OUT in it stands for `out`, quoted.
inline void RunTool(const std::filesystem::path& folder, std::string command, const std::filesystem::path& out) {
  for (std::size_t at; (at = command.find("OUT")) != std::string::npos;) command.replace(at, 3, Quoted(out));
  const std::string line = "cd " + Quoted(folder) + " && (" + command + ") >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// Writes an archive with Python's zipfile holding exactly `entries`, in order, named as given
// (backslashes, empty and climbing names included); a name ending in "/" is a folder entry.
inline void PythonZip(const std::filesystem::path& out,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
  TempDir dir;
  std::ofstream script(dir / "make.py");
  script << "import json, sys, zipfile\n"
            "entries = json.load(open(sys.argv[2]))\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for name, data in entries:\n"
            "        info = zipfile.ZipInfo(name)\n"
            "        info.external_attr = (0o40755 if name.endswith('/') else 0o100644) << 16\n"
            "        z.writestr(info, data.encode('latin-1'), zipfile.ZIP_DEFLATED)\n";
  script.close();
  std::ofstream list(dir / "entries.json", std::ios::binary);
  list << "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    list << (i ? "," : "") << "[\"";
    for (char c : entries[i].first + '\0' + entries[i].second) {
      if (c == '\0')
        list << "\",\"";
      else if (c == '\\' || c == '"')
        list << '\\' << c;
      else
        list << c;
    }
    list << "\"]";
  }
  list << "]";
  list.close();
  RunTool(dir.path(), "python3 make.py OUT entries.json", out);
}

}  // namespace fc::testing
