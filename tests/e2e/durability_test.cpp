// Replacements by rename survive a power cut: the built command, traced by strace, flushes what
// it moves (the new preference file, the unpacked pack) before the rename and the folder that
// holds it after, for the preference file and for the pack's move-in alike.
#include <gtest/gtest.h>

#include <sstream>

#include "host/scenes/scene_file.h"
#include "support/archives.h"
#include "support/flashcards_command.h"
#include "support/http_servers.h"
#include "support/test_host.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

struct Call {
  std::string name;      // fsync, syncfs (a folder with all beneath it) or rename
  std::string path, to;  // the file flushed, or the rename's two paths
};

// The quoted texts of a strace line, in order ("..." with no escapes inside: test paths have none).
std::vector<std::string> QuotedTexts(const std::string& line) {
  std::vector<std::string> texts;
  for (std::size_t open = line.find('"'), close; open != std::string::npos; open = line.find('"', close + 1)) {
    if ((close = line.find('"', open + 1)) == std::string::npos) break;
    texts.push_back(line.substr(open + 1, close - open - 1));
  }
  return texts;
}

// strace -y lines of successful calls: "PID fsync(FD</path>) = 0", "PID rename("from", "to") = 0"
// (or renameat/renameat2 with AT_FDCWD).
std::vector<Call> ReadTrace(const fs::path& file) {
  std::vector<Call> calls;
  std::istringstream in(host::ReadTextFile(file));
  for (std::string line; std::getline(in, line);) {
    if (!line.ends_with(") = 0")) continue;
    const auto fsyncAt = line.find(" fsync("), syncfsAt = line.find(" syncfs(");
    if (const auto at = std::min(fsyncAt, syncfsAt); at != std::string::npos) {
      const auto open = line.find('<', at), close = line.rfind(">)");
      if (open != std::string::npos && close != std::string::npos && close > open)
        calls.push_back({at == fsyncAt ? "fsync" : "syncfs", line.substr(open + 1, close - open - 1), ""});
    } else if (line.find(" rename") != std::string::npos) {
      const std::vector<std::string> paths = QuotedTexts(line);
      if (paths.size() == 2) calls.push_back({"rename", paths[0], paths[1]});
    }
  }
  return calls;
}

// The rename that put something at `target`, with what was moved flushed before it (all of it,
// for a folder: one syncfs of its filesystem, or an fsync of each entry) and `target`'s folder
// flushed after it.
void ExpectDurableRename(const std::vector<Call>& calls, const fs::path& target) {
  SCOPED_TRACE(target.string());
  auto renamed =
      std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == "rename" && c.to == target; });
  ASSERT_NE(renamed, calls.end());
  const std::string from = renamed->path;
  const bool flushedBefore = std::any_of(calls.begin(), renamed, [&](const Call& c) {
    return (c.name == "fsync" || c.name == "syncfs") && c.path == from;
  });
  EXPECT_TRUE(flushedBefore) << from;
  const bool wholeFilesystem =
      std::any_of(calls.begin(), renamed, [&](const Call& c) { return c.name == "syncfs" && c.path == from; });
  if (fs::is_directory(target) && !wholeFilesystem) {
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
      const std::string before = from + entry.path().string().substr(target.string().size());
      EXPECT_TRUE(std::any_of(calls.begin(), renamed, [&](const Call& c) {
        return c.name == "fsync" && c.path == before;
      })) << before;
    }
  }
  const auto next = std::find_if(renamed + 1, calls.end(), [](const Call& c) { return c.name == "fsync"; });
  ASSERT_NE(next, calls.end());
  EXPECT_EQ(next->path, target.parent_path().string());
}

TEST(DurabilityTest, ThePreferenceFileAndThePackAreFlushedBeforeTheirRenameAndTheirFolderAfter) {
  testing::TempDir dir;
  testing::WriteFile(dir / "src/deyu/hund/dog.mp3", "hund");
  testing::WriteFile(dir / "assets/settings.json", R"({"firstScene": "Packs"})");
  testing::WriteFile(dir / "assets/scenes/Packs.json", R"({"objects":[
    {"name":"Packs","components":[{"type":"LoadMusic","UILoadGame":"Loading"},
                                  {"type":"LanguageSelect","English":"English","LanguageUi":"Ui"}]},
    {"name":"Loading","active":false},{"name":"English"},{"name":"Ui"}]})");
  testing::WriteFile(dir / "session.txt", "wait 1\ncall Packs LoadMusic.DoadLanguage deyu\nwait 2\n");
  ASSERT_EQ(testing::RunFlashcards(dir, "pack src/deyu www/deyu.zip").code, 0);
  testing::NginxServer nginx(dir / "www");
  // A sanitizer build's leak check at exit traces the process itself, which strace already does.
  const testing::CommandOutcome o =
      testing::RunFlashcards(dir, "run session.txt --assets assets --device device --pack-server " + nginx.url(""),
                             "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                             "strace -f -qq -y -e trace=fsync,syncfs,rename,renameat,renameat2 -o trace.txt");
  ASSERT_EQ(o.code, 0) << o.err;

  const std::vector<Call> calls = ReadTrace(dir / "trace.txt");
  const fs::path files = fs::canonical(dir / "device") / "data/data/com.flashcards.app/files";
  ASSERT_TRUE(fs::exists(files / "Language/deyu/hund/dog.mp3"));
  ExpectDurableRename(calls, files / "yuyankind.xml");
  ExpectDurableRename(calls, files / "Language/deyu");
}

}  // namespace
}  // namespace fc
