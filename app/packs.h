#pragma once
// The language pack commands of flashcards: `serve` (a static pack server), `pack` (a pack
// from a language folder), and the pack server address and download progress of a run: a real
// server when one is named, else the packs bundled with the assets, served in the process.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "host/loop/host.h"
#include "host/net/download_progress.h"
#include "packtools/bundled_packs.h"

namespace fc::app {

struct PackFlags {
  std::filesystem::path serveDir, packFolder, packOut;
  int port = 8080;
  bool serveWeb = false;           // serve --web: the folder is the web build's page
  std::string host = "127.0.0.1";  // serve --host: loopback unless a phone must reach it
  std::string packServer;          // run --pack-server; empty: the assets' settings.json, else the bundled packs
  CLI::App* serve = nullptr;
  CLI::App* pack = nullptr;
};

// Adds the serve and pack commands, and --pack-server to the run command (added before).
void AddPackCommands(CLI::App& app, PackFlags& flags);
// Runs serve or pack when one was given; -1 when neither was.
int RunPackCommand(const PackFlags& flags);
int ServeCommand(const PackFlags& flags);  // until SIGINT or SIGTERM
int PackCommand(const PackFlags& flags);

// Points the run at the pack server `address`; without one, at the settings file's; without
// that, when `bundled` is given, at the packs of the assets' packs/ folder served in the process
// (kept in `bundled` for the run). Feeds downloads to `progress`. Throws RunError when the
// address in use is unusable or the bundled packs cannot be served.
void SetUpPacks(host::Host& host, const std::string& address, host::DownloadProgress* progress,
                std::unique_ptr<host::BundledPacks>* bundled = nullptr);

}  // namespace fc::app
