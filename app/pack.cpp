// `flashcards pack`, the pack server setting of a run, and the demo's packs (see packs.h).
#include <algorithm>
#include <iostream>

#include "host/net/http_requests.h"
#include "host/phone/settings.h"
#include "packs.h"
#include "packtools/pack_builder.h"
#include "run.h"

namespace fc::app {

// Builds language packs from folders and connects a session to the server that offers them.
// AddPackCommands binds the options to a PackFlags that must outlive the parsing, and
// RunPackCommand dispatches on the subcommand pointers kept there. SetUpPacks applies the server
// address to a host's settings, while DemoPacks builds its packs first and then serves them for as
// long as the object lives.
int PackCommand(const PackFlags& flags) {
  const host::PackContents made = host::BuildPack(flags.packFolder, flags.packOut);
  std::cout << "packed " << made.key << ": " << made.folders << " folders, " << made.files << " files, " << made.bytes
            << " bytes, into " << flags.packOut.string() << '\n';
  return 0;
}

void AddPackCommands(CLI::App& app, PackFlags& flags) {
  flags.serve = app.add_subcommand(
      "serve",
      "Serve the language packs in DIR over HTTP (on 127.0.0.1 unless --host says otherwise) until interrupted");
  flags.serve->add_option("dir", flags.serveDir, "Folder of packs (KEY.zip files), or with --web the web page's folder")
      ->required()
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  flags.serve->add_option("--port", flags.port, "Port to listen on (0: a free one)")
      ->type_name("N")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  flags.serve
      ->add_option("--host", flags.host, "Address to listen on; 0.0.0.0 lets phones on the same network reach it")
      ->type_name("ADDR")
      ->capture_default_str();
  flags.serve->add_flag(
      "--web", flags.serveWeb,
      "Serve a web page's folder (scripts/web.sh builds one into build-web/site): files with their "
      "content types, index.html for a folder, the cross-origin isolation headers its threads need, and a "
      "file's brotli copy (FILE.br) to a browser that takes brotli");
  flags.pack = app.add_subcommand("pack", "Build a language pack from a language folder, as the installer needs it");
  flags.pack->add_option("folder", flags.packFolder, "The language folder, named as its language key")
      ->required()
      ->type_name("FOLDER")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  flags.pack->add_option("out", flags.packOut, "The pack to write (replaced once complete)")
      ->required()
      ->type_name("OUT.zip");
  for (const char* session : {"run", "play"}) {
    if (CLI::App* run = app.get_subcommand(session))
      run->add_option(
             "--pack-server", flags.packServer,
             "Base address of the language pack server (default: \"packServer\" in the assets' settings.json; without "
             "one, the packs of the assets' packs/ folder, served on a free port of 127.0.0.1 in this process)")
          ->type_name("URL");
  }
}

// Returns -1 when neither command was parsed, so that the caller goes on to the others.
int RunPackCommand(const PackFlags& flags) {
  if (flags.pack && flags.pack->parsed()) return PackCommand(flags);
  if (flags.serve && flags.serve->parsed()) return ServeCommand(flags);
  return -1;
}

void SetUpPacks(host::Host& host, const std::string& address, host::DownloadProgress* progress,
                std::unique_ptr<host::BundledPacks>* bundled) {
  auto& settings = host.service<host::Settings>();
  std::string error;
  if (!address.empty() && !settings.setPackServer(address, error)) throw RunError("--pack-server: " + error);
  if (!settings.problem().empty()) throw RunError(settings.problem());
  const std::filesystem::path sources = host.config().assetsDir / "packs";
  if (settings.packServer().empty() && bundled && host::HasBundledPacks(sources)) {
    try {
      *bundled = std::make_unique<host::BundledPacks>(sources);
    } catch (const std::runtime_error& e) {
      throw RunError(std::string("the bundled packs cannot be served: ") + e.what());
    }
    if (!settings.setPackServer((*bundled)->baseAddress(), error)) throw RunError(error);
  }
  if (progress) progress->attach(host.service<host::Requests>());
}

}  // namespace fc::app
