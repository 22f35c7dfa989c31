// The pack commands of the built flashcards command: `pack` builds packs the installer takes,
// `serve` serves them, and `run --pack-server` installs from a server with a progress bar.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "host/scenes/scene_file.h"
#include "support/archives.h"
#include "support/flashcards_command.h"
#include "support/http_servers.h"
#include "support/serve_command.h"
#include "support/test_host.h"

// Runs the built command in a fresh temporary folder for each test and judges it by its exit code,
// its output and the files it leaves. The base fixture lays out two source folders, which the
// tests turn into zips with the pack command or put behind a server started on a free port and
// question over HTTP. The derived fixture adds a tiny scene and a script that asks for one pack,
// so that a run goes through the whole path from address to installed file. Packs must be built
// before the server or run that needs them.
extern char** environ;

namespace fc {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::CommandOutcome;

// Asks unzip for the archive's entries, one line each: -Z1 gives bare names, -Zs adds the
// compression method. The UTF-8 locale keeps names such as 猫 readable instead of escaped. The exit
// status is dropped, so a pipe that does not open or an archive unzip cannot read shows up as
// lines that do not match.
std::vector<std::string> Listing(const fs::path& zip, const std::string& how = "-Z1") {
  std::vector<std::string> lines;
  FILE* pipe = popen(("LC_ALL=C.UTF-8 unzip " + how + " " + testing::Quoted(zip)).c_str(), "r");
  std::string text;
  char buf[4096];
  for (std::size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  if (pipe) pclose(pipe);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest builds a new fixture for each test, so changes one test makes to the source tree,
// such as adding links, do not reach another.
class PacksCliTest : public ::testing::Test {
 protected:
  PacksCliTest() {
    // The file sizes add up to the total the pack test expects, 5000 + 4 + 20000 = 25004 bytes, so
    // a change here changes that line too.
    testing::WriteFile(dir / "src/zhongwen01/猫/猫02.ogg", std::string(5000, 'o'));
    testing::WriteFile(dir / "src/zhongwen01/dog/dog02.ogg", "woof");
    testing::WriteFile(dir / "src/zhongwen01/readme.wav", std::string(20000, 'w'));
    testing::WriteFile(dir / "src/deyu/dog.mp3", "hund");
  }
  // Arguments are relative to the temporary folder, because the command runs there; its captured
  // output is left there as out.txt and err.txt.
  Outcome run(const std::string& args) { return testing::RunFlashcards(dir, args); }
  testing::TempDir dir;
};

// A reader that unpacks the entries in order then finds each folder made before the first file
// that goes into it. The names are in byte order, which puts 猫 after readme.wav.
TEST_F(PacksCliTest, PackWritesEveryFolderBeforeWhatLiesInIt) {
  Outcome o = run("pack src/zhongwen01 zh.zip");
  ASSERT_EQ(o.code, 0) << o.err;
  // The packed folder counts itself: zhongwen01, dog and 猫 make three.
  EXPECT_EQ(o.out, "packed zhongwen01: 3 folders, 3 files, 25004 bytes, into zh.zip\n");
  EXPECT_EQ(Listing(dir / "zh.zip"),
            (std::vector<std::string>{"zhongwen01/", "zhongwen01/dog/", "zhongwen01/dog/dog02.ogg",
                                      "zhongwen01/readme.wav", "zhongwen01/猫/", "zhongwen01/猫/猫02.ogg"}));
  // In the short listing the name is the last field, so the text after the last space is the name;
  // this holds only while the packed names have no spaces. The ogg of 5000 equal letters would
  // shrink well and is still expected stored, so the method follows the kind of file and not the
  // gain.
  std::string methods;
  for (const std::string& line : Listing(dir / "zh.zip", "-Zs"))
    if (line.find(".ogg") != std::string::npos || line.find(".wav") != std::string::npos)
      methods +=
          line.substr(line.rfind(' ') + 1) + (line.find("stor") != std::string::npos ? "=stored " : "=deflated ");
  EXPECT_EQ(methods, "zhongwen01/dog/dog02.ogg=stored zhongwen01/readme.wav=deflated zhongwen01/猫/猫02.ogg=stored ");
  // The test mode of unzip reads the entries through and checks their checksums, so an outside
  // program confirms the data as well as the listing.
  EXPECT_EQ(std::system(("unzip -tqq " + testing::Quoted(dir / "zh.zip")).c_str()), 0);
}

// Code 1 stands for a folder or target that pack refuses, code 2 for arguments the command line
// itself rejects.
TEST_F(PacksCliTest, PackRefusesWhatTheInstallerWouldNotTakeAndLeavesTheOldPack) {
  ASSERT_EQ(run("pack src/deyu out.zip").code, 0);
  const Bytes before = testing::ReadBytes(dir / "out.zip");
  // The link comes after the first pack, which has to succeed to give the old out.zip; from here
  // on the same folder is refused.
  fs::create_symlink("/etc/passwd", dir / "src/deyu/link.mp3");
  struct Case {
    std::string args;
    int code;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"pack src/deyu out.zip", 1, "link.mp3 is a symbolic link; a pack holds folders and files only"},
      {"pack src/zhongwen01 src/zhongwen01/self.zip", 1, "lies inside the folder it would pack"},
      {"pack src/nothing out.zip", 2, "Directory does not exist"},
      {"pack src/deyu", 2, "out is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome o = run(c.args);
    EXPECT_EQ(o.code, c.code);
    EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
  }
  EXPECT_TRUE(testing::ReadBytes(dir / "out.zip") == before);
  // A temporary file left beside the target would be a fifth entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4)
      << "src, out.zip, out.txt, err.txt only";
}

TEST_F(PacksCliTest, ServeAnswersWithThePacksAndNothingOutsideItsFolder) {
  ASSERT_EQ(run("pack src/deyu www/deyu.zip").code, 0);
  // Port 0 lets the system choose a free port, so tests can run side by side; a port of 0 read
  // back means that the server did not start.
  testing::Served server(dir.path(), "www --port 0");
  ASSERT_NE(server.port(), 0) << server.text();
  httplib::Client client("127.0.0.1", server.port());
  auto pack = client.Get("/deyu.zip");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->status, 200);
  EXPECT_EQ(pack->body.size(), fs::file_size(dir / "www/deyu.zip"));
  // The links and the folder appear while the server is running, so they must be judged when they
  // are asked for. same.zip leads to a real pack inside the served folder and is refused all the
  // same: being a link is enough.
  fs::create_symlink("/etc/passwd", dir / "www/link.zip");
  fs::create_symlink("deyu.zip", dir / "www/same.zip");
  fs::create_symlink("../src", dir / "www/src");
  fs::create_directories(dir / "www/folder.zip");
  // Only the plain name of a pack directly in the folder is answered. The rest covers a missing
  // pack, climbing out both plainly and percent-encoded, links, control characters in the name, a
  // folder named like a pack, the root, and other spellings of a good path.
  for (const char* path :
       {"/fayu.zip", "/../src/deyu/dog.mp3", "/%2e%2e/src/deyu/dog.mp3", "/link.zip", "/same.zip", "/src/deyu/dog.mp3",
        "/deyu.zip%00.txt", "/deyu.zip%0a", "/de%01yu.zip", "/folder.zip", "/", "//deyu.zip", "/./deyu.zip"}) {
    auto answer = client.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
  }
  auto head = client.Head("/deyu.zip");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(fs::file_size(dir / "www/deyu.zip")));
  // The server has to be stopped before its text is read for the closing line, and a stop that was
  // asked for is a clean exit with 0.
  EXPECT_EQ(server.stop(), 0);
  EXPECT_NE(server.text().find("GET /deyu.zip 200 "), std::string::npos) << server.text();
  EXPECT_TRUE(server.text().ends_with("stopped\n")) << server.text();
}

TEST_F(PacksCliTest, ServeWebGivesAPageItsContentTypesAndIsolationAndPacksNeither) {
  testing::WriteFile(dir / "site/index.html", "<!doctype html>");
  testing::WriteFile(dir / "site/flashcards.js", "//");
  // The length is given because the text starts with a zero byte; without it the string would be
  // empty.
  testing::WriteFile(dir / "site/flashcards.wasm", std::string("\0asm", 4));
  testing::WriteFile(dir / "site/flashcards.data", "d");
  testing::WriteFile(dir / "site/packs/deyu.zip", "z");
  testing::WriteFile(dir / "site/packs/index.html", "packs");
  fs::create_symlink("/etc/passwd", dir / "site/passwd.txt");
  testing::Served web(dir.path(), "--web site --port 0");
  ASSERT_NE(web.port(), 0) << web.text();
  httplib::Client client("127.0.0.1", web.port());
  // A null type or body is not checked. The wasm body is left out here because a C string would
  // end at its leading zero byte; the encoding cases below compare it in full.
  struct Case {
    const char* path;
    int status;
    const char* type;
    const char* body;
  };
  for (const Case& c :
       {Case{"/", 200, "text/html; charset=utf-8", "<!doctype html>"},
        Case{"/index.html", 200, "text/html; charset=utf-8", "<!doctype html>"},
        Case{"/flashcards.js", 200, "text/javascript; charset=utf-8", "//"},
        Case{"/flashcards.wasm", 200, "application/wasm", nullptr},
        Case{"/flashcards.data", 200, "application/octet-stream", "d"},
        Case{"/packs/deyu.zip", 200, "application/zip", "z"}, Case{"/packs/", 200, "text/html; charset=utf-8", "packs"},
        Case{"/packs", 404, nullptr, nullptr}, Case{"/passwd.txt", 404, nullptr, nullptr},
        Case{"/../site/index.html", 404, nullptr, nullptr}, Case{"//", 404, nullptr, nullptr}}) {
    auto answer = client.Get(c.path);
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path;
    if (c.type) {
      EXPECT_EQ(answer->get_header_value("Content-Type"), c.type) << c.path;
    }
    if (c.body) {
      EXPECT_EQ(answer->body, c.body) << c.path;
    }
    // Both headers are expected on refusals too. A browser isolates a page only when it gets the
    // two together.
    EXPECT_EQ(answer->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << c.path;
    EXPECT_EQ(answer->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << c.path;
  }
  // A brotli copy goes to a browser that takes brotli, under the file's own type; others get the file.
  testing::WriteFile(dir / "site/flashcards.wasm.br", "compressed");
  client.set_decompress(false);  // the body as it came
  const std::string wasm("\0asm", 4);
  struct Encoding {
    const char* accept;
    std::string body;
    const char* encoding;
  };
  // A quality of 0 refuses an encoding, so "br;q=0" gets the plain file although it names br,
  // while 0.5 still accepts it. Vary is expected on the plain answers as well, or a cache could
  // hand one form to a browser that asked for the other.
  for (const Encoding& e : {Encoding{"gzip, deflate, br", "compressed", "br"}, Encoding{"br;q=0.5", "compressed", "br"},
                            Encoding{"gzip, br;q=0", wasm, ""}, Encoding{"gzip", wasm, ""}, Encoding{"", wasm, ""}}) {
    auto answer = client.Get("/flashcards.wasm", {{"Accept-Encoding", e.accept}});
    ASSERT_TRUE(answer) << e.accept;
    EXPECT_EQ(answer->body, e.body) << e.accept;
    EXPECT_EQ(answer->get_header_value("Content-Encoding"), e.encoding) << e.accept;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/wasm") << e.accept;
    EXPECT_EQ(answer->get_header_value("Vary"), "Accept-Encoding") << e.accept;
  }
  auto plain = client.Get("/flashcards.data", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->body, "d") << "a file with no brotli copy is sent as it is";
  testing::WriteFile(dir / "site/flashcards.data.br", "stale");
  // The time is set back by ten seconds because two files written one after the other may carry
  // the same time, or the copy the later one.
  fs::last_write_time(dir / "site/flashcards.data.br",
                      fs::last_write_time(dir / "site/flashcards.data") - std::chrono::seconds(10));
  auto stale = client.Get("/flashcards.data", {{"Accept-Encoding", "br"}});
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->body, "d") << "a brotli copy older than its file is not sent";
  // Each answer carries a tag of what it sent: asked again with it, the server answers that the
  // browser's copy is current, with no body, until the file changes.
  auto first = client.Get("/flashcards.js");
  ASSERT_TRUE(first);
  const std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  auto compressed = client.Get("/flashcards.wasm", {{"Accept-Encoding", "br"}});
  auto uncompressed = client.Get("/flashcards.wasm");
  ASSERT_TRUE(compressed && uncompressed);
  // The two forms are different bytes under one address, so a shared tag would let a browser keep
  // the wrong one as current.
  EXPECT_NE(compressed->get_header_value("ETag"), uncompressed->get_header_value("ETag"));
  // The forms If-None-Match may take: the tag itself, the tag marked weak, the tag within a list,
  // and the star that matches whatever is there.
  for (const std::string& asked : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
    auto again = client.Get("/flashcards.js", {{"If-None-Match", asked}});
    ASSERT_TRUE(again) << asked;
    EXPECT_EQ(again->status, 304) << asked;
    EXPECT_EQ(again->body, "") << asked;
  }
  // The second value drops the tag's last character and closes the quote again, as "abc" would
  // become "ab", so a match on the beginning alone does not pass.
  for (const std::string& asked : {std::string("\"other\""), tag.substr(0, tag.size() - 2) + "\""}) {
    auto changed = client.Get("/flashcards.js", {{"If-None-Match", asked}});
    ASSERT_TRUE(changed) << asked;
    EXPECT_EQ(changed->status, 200) << asked;
  }
  testing::WriteFile(dir / "site/flashcards.js", "// changed");
  auto changed = client.Get("/flashcards.js", {{"If-None-Match", tag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "// changed");
  EXPECT_NE(changed->get_header_value("ETag"), tag);
  fs::create_directories(dir / "other");  // each server writes serve.txt where it runs
  // The same packs folder, served without --web, loses the page treatment: no index for the root,
  // no isolation headers and no HTML type.
  testing::Served packs(dir / "other", "../site/packs --port 0");
  ASSERT_NE(packs.port(), 0) << packs.text();
  auto index = httplib::Client("127.0.0.1", packs.port()).Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 404) << "a pack server lists and indexes nothing";
  EXPECT_FALSE(index->has_header("Cross-Origin-Embedder-Policy"));
  auto pack = httplib::Client("127.0.0.1", packs.port()).Get("/index.html");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->get_header_value("Content-Type"), "application/octet-stream");
}

TEST_F(PacksCliTest, ServeListensOnLoopbackUnlessToldAnotherAddress) {
  testing::WriteFile(dir / "www/x.zip", "x");
  testing::Served loopback(dir.path(), "www --port 0");
  EXPECT_NE(loopback.text().find("at http://127.0.0.1:"), std::string::npos) << loopback.text();
  fs::create_directories(dir / "other");
  // On Linux the whole 127 block is loopback, so a second address is there to bind without any
  // setup.
  testing::Served other(dir / "other", "../www --port 0 --host 127.0.0.2");
  ASSERT_NE(other.port(), 0) << other.text();
  EXPECT_NE(other.text().find("at http://127.0.0.2:" + std::to_string(other.port()) + "/"), std::string::npos)
      << other.text();
  auto answer = httplib::Client("127.0.0.2", other.port()).Get("/x.zip");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "x");
  // The result is empty because no connection is made; an error status would still count as an
  // answer.
  EXPECT_FALSE(httplib::Client("127.0.0.1", other.port()).Get("/x.zip")) << "bound to 127.0.0.2 only";
  // This address belongs to a block reserved for documentation, so no machine should own it and
  // the bind fails.
  Outcome o = run("serve www --port 0 --host 192.0.2.1");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("cannot listen on 192.0.2.1:0"), std::string::npos) << o.err;
}

TEST_F(PacksCliTest, ServeOnATakenPortSaysSo) {
  testing::WriteFile(dir / "www/x.zip", "x");
  testing::Served first(dir.path(), "www --port 0");
  ASSERT_NE(first.port(), 0);
  // The first server is still alive and holds the port while the second command tries to take it.
  Outcome o = run("serve www --port " + std::to_string(first.port()));
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.err.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << o.err;
}

// The smallest app that can fetch a pack: the settings open the scene, one object carries
// LoadMusic with an inactive object as its loading panel, and the script calls the download
// directly instead of pressing a button.
class RunWithPacksTest : public PacksCliTest {
 protected:
  RunWithPacksTest() {
    testing::WriteFile(dir / "assets/settings.json", R"({"firstScene": "Packs"})");
    testing::WriteFile(dir / "assets/scenes/Packs.json", R"({"objects":[
      {"name":"Packs","components":[{"type":"LoadMusic","UILoadGame":"Loading"}]},{"name":"Loading","active":false}]})");
    // The two frames after the call let the pack arrive and be unpacked before the run ends.
    testing::WriteFile(dir / "session.txt", "call Packs LoadMusic.DoadLanguage deyu\nwait 2\n");
  }
  // Looks for the pack's single file in the phone folder given as device, and does not read what
  // is in it.
  bool installed() { return fs::exists(dir / "device/data/data/com.flashcards.app/files/Language/deyu/dog.mp3"); }
};

TEST_F(RunWithPacksTest, InstallsFromTheServerGivenWithAProgressBar) {
  ASSERT_EQ(run("pack src/deyu www/deyu.zip").code, 0);
  testing::NginxServer nginx(dir / "www");
  std::string base = nginx.url("");
  // Takes off the closing slash, so the address is tried without one here and with one in the
  // settings test below.
  base.pop_back();
  Outcome o = run("run session.txt --assets assets --device device --pack-server " + base);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(installed()) << o.err;
  EXPECT_NE(o.err.find("deyu.zip [########################] 100%"), std::string::npos) << o.err;
  // The message means that the download succeeded.
  EXPECT_NE(o.err.find("下载成功"), std::string::npos) << o.err;
}

TEST_F(RunWithPacksTest, WithNoServerNamedTheAssetsOwnPacksAreServedInTheProcess) {
  fs::create_directories(dir / "assets/packs");
  // A plain copy takes only the files directly in the folder, which is enough for deyu. The packs
  // lie here as folders, yet the progress bar names deyu.zip, since the zip is made for serving.
  fs::copy(dir / "src/deyu", dir / "assets/packs/deyu");
  Outcome o = run("run session.txt --assets assets --device device");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(installed()) << o.err;
  EXPECT_NE(o.err.find("deyu.zip [########################] 100%"), std::string::npos) << o.err;
  // Without packs of its own and with no server named, a pack button has nowhere to fetch from.
  fs::remove_all(dir / "assets/packs");
  // Without this the file from the first run would still be there and installed() would be true.
  fs::remove_all(dir / "device");
  o = run("run session.txt --assets assets --device device");
  EXPECT_FALSE(installed());
  EXPECT_NE(o.err.find("LoadMusic: no pack server address is set"), std::string::npos) << o.err;
}

TEST_F(RunWithPacksTest, SettingsFileGivesTheDefaultAndBadAddressesStopTheRun) {
  ASSERT_EQ(run("pack src/deyu www/deyu.zip").code, 0);
  testing::NginxServer nginx(dir / "www");
  testing::WriteFile(dir / "assets/settings.json",
                     R"({"firstScene": "Packs", "packServer": ")" + nginx.url("") + R"("})");
  ASSERT_EQ(run("run session.txt --assets assets --device device").code, 0);
  EXPECT_TRUE(installed());
  struct Case {
    std::string options, settings, error;
  };
  // The order matters: the first case leaves the good settings file in place, so only the option
  // can stop that run, and the second then replaces the file.
  const std::vector<Case> cases = {
      {"--pack-server ftp://x/", "",
       "--pack-server: the pack server address \"ftp://x/\" is no http, https or file URL"},
      {"", R"({"firstScene": "Packs", "packServer": "packs.example.com"})",
       "settings.json: \"packServer\": the pack server address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + c.settings);
    if (!c.settings.empty()) testing::WriteFile(dir / "assets/settings.json", c.settings);
    Outcome o = run("run session.txt --assets assets --device device2 " + c.options);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
    // device2 is a phone folder no successful run has used, so a Language folder in it could only
    // come from a run that went on despite the bad address.
    EXPECT_FALSE(fs::exists(dir / "device2/data/data/com.flashcards.app/files/Language"));
  }
}

}  // namespace
}  // namespace fc
