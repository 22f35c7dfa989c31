#pragma once
// The language pack commands of flashcards: `serve` (a static pack server), `pack` (a pack
// from a language folder), the pack server address and download progress of a run, and the
// demo's own pack server.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "host/loop/host.h"
#include "host/net/download_progress.h"
#include "packtools/pack_server.h"

namespace fc::app {

struct PackFlags {
  std::filesystem::path serveDir, packFolder, packOut;
  int port = 8080;
  bool serveWeb = false;           // serve --web: the folder is the web build's page
  std::string host = "127.0.0.1";  // serve --host: loopback unless a phone must reach it
  std::string packServer;          // run --pack-server; empty: the assets' settings.json
  CLI::App* serve = nullptr;
  CLI::App* pack = nullptr;
};

// Adds the serve and pack commands, and --pack-server to the run command (added before).
void AddPackCommands(CLI::App& app, PackFlags& flags);
// Runs serve or pack when one was given; -1 when neither was.
int RunPackCommand(const PackFlags& flags);
int ServeCommand(const PackFlags& flags);  // until SIGINT or SIGTERM
int PackCommand(const PackFlags& flags);

// Points the run at the pack server `address` (none: the settings file's) and feeds downloads
// to `progress`. Throws RunError when the address in use is unusable.
void SetUpPacks(host::Host& host, const std::string& address, host::DownloadProgress* progress);

// The demo's packs: every language folder under `sources` packed into `outDir`, and served.
class DemoPacks {
 public:
  DemoPacks(const std::filesystem::path& sources, const std::filesystem::path& outDir, std::ostream& summary);
  std::string baseAddress() const { return server_->baseAddress(); }

 private:
  std::unique_ptr<host::PackServer> server_;
};

}  // namespace fc::app
