// `flashcards serve` raced and fed hostile paths: while clients ask for a pack, another thread
// swaps the pack, or the folder that holds it, with a link to a file outside the served folder,
// and back, as fast as it can (an atomic exchange of the two names), and no answer may ever hold
// the outside file; paths with line breaks and terminal escapes are logged escaped.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/serve_command.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

struct Race {
  const char* what;
  const char* request;   // what the clients ask for
  const char* swapped;   // the name under www/ exchanged with...
  const char* link;      // ...a link to the outside, made beside it
  const char* target;
};

TEST(ServeRace, ALinkSwappedInBetweenTheCheckAndTheOpenIsNeverFollowed) {
  testing::TempDir dir;
  testing::WriteFile(dir / "outside/deyu.zip", "SECRET outside the served folder");
  testing::WriteFile(dir / "www/deyu.zip", "the pack");
  testing::WriteFile(dir / "www/sub/deyu.zip", "the pack");
  const Race races[] = {
      {"the file", "/deyu.zip", "deyu.zip", "deyu-link", "../outside/deyu.zip"},
      {"a folder on the way", "/sub/deyu.zip", "sub", "sub-link", "../outside"},
  };
  testing::Served server(dir.path(), "www --port 0");
  ASSERT_NE(server.port(), 0) << server.text();
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    fs::create_symlink(race.target, dir / "www" / race.link);
    std::atomic<bool> done = false;
    const std::string a = (dir / "www" / race.swapped).string(), b = (dir / "www" / race.link).string();
    std::thread swapper([&] {
      while (!done) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    int answers = 0, packs = 0, outside = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    while (std::chrono::steady_clock::now() < until) {
      auto answer = client.Get(race.request);
      if (!answer) continue;
      ++answers;
      packs += answer->status == 200 && answer->body == "the pack";
      outside += answer->body.find("SECRET") != std::string::npos;
    }
    done = true;
    swapper.join();
    EXPECT_EQ(outside, 0) << "of " << answers << " answers";
    EXPECT_GT(packs, 0) << "of " << answers << " answers, none was the pack";
    if (fs::is_symlink(a)) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    fs::remove(b);
  }
}

TEST(ServeLog, DecodedPathsAreLoggedEscapedSoNoRequestForgesALineOrReachesTheTerminal) {
  testing::TempDir dir;
  testing::WriteFile(dir / "www/deyu.zip", "the pack");
  testing::Served server(dir.path(), "www --port 0");
  ASSERT_NE(server.port(), 0) << server.text();
  httplib::Client client("127.0.0.1", server.port());
  for (const char* path : {"/a%0aGET%20/deyu.zip%20200%208%20bytes", "/%1b[2J%1b]0;title%07", "/b%0d%09c"})
    ASSERT_TRUE(client.Get(path)) << path;
  EXPECT_EQ(server.stop(), 0);
  const std::string log = server.text();
  for (const char* line : {"\nGET /a\\nGET /deyu.zip 200 8 bytes 404 0 bytes\n",
                           "\nGET /\\x1b[2J\\x1b]0;title\\x07 404 0 bytes\n", "\nGET /b\\r\\tc 404 0 bytes\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_EQ(log.find("\nGET /deyu.zip 200"), std::string::npos) << "a forged line: " << log;
}

}  // namespace
}  // namespace fc
