#pragma once
// A static file server for language packs, on 127.0.0.1 unless told otherwise: what
// `flashcards serve` runs, and the demo's own pack server inside the run. It also serves the web
// build's page (`serve --web`).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fc::host {

class PackServer {
 public:
  // Called for each answered request, on the server's threads.
  using RequestLog =
      std::function<void(const std::string& method, const std::string& path, int status, std::size_t bytes)>;

  // What the folder holds. A site's files go with the content types their extensions name, a
  // folder's address answers with its index.html, and every answer isolates the page from other
  // origins, as a page that runs threads needs.
  enum class Serving { packs, site };

  // Serves the regular files under `folder` on `port` (0: a free one) of the address `host`.
  // Throws std::runtime_error when the folder is missing or the port cannot be bound.
  explicit PackServer(const std::filesystem::path& folder, int port = 0, RequestLog log = {},
                      const std::string& host = "127.0.0.1", Serving serving = Serving::packs);
  ~PackServer();  // stops serving
  PackServer(const PackServer&) = delete;
  PackServer& operator=(const PackServer&) = delete;

  int port() const { return port_; }
  std::string baseAddress() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string host_;
  int port_ = 0;
};

}  // namespace fc::host
