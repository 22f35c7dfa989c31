// The pack server (pack_server.h): stands in for the static file server that holds the packs.
// cpp-httplib serves GET and HEAD of the files under one folder on its own threads; paths that
// climb out of the folder are refused by the library. Limits: loopback only, HTTP only; each file
// is read into memory when asked for. Depends on cpp-httplib.
#include "packtools/pack_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <stdexcept>
#include <thread>

namespace fc::host {

struct PackServer::Impl {
  httplib::Server server;
  std::thread thread;
};

PackServer::PackServer(const std::filesystem::path& folder, int port, RequestLog log) : impl_(std::make_unique<Impl>()) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw std::runtime_error("no folder to serve at " + folder.string());
  httplib::Server& server = impl_->server;
  if (!server.set_mount_point("/", folder.string())) throw std::runtime_error("cannot serve " + folder.string());
  server.set_file_extension_and_mimetype_mapping("zip", "application/zip");
  // The library's default also sets SO_REUSEPORT, which would let a second server share a port.
  server.set_socket_options([](int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (log) {
    server.set_logger([log](const httplib::Request& request, const httplib::Response& response) {
      log(request.method, request.path, response.status, response.body.size());
    });
  }
  if (port == 0) port_ = server.bind_to_any_port("127.0.0.1");
  else if (server.bind_to_port("127.0.0.1", port)) port_ = port;
  if (port_ <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + " (is the port taken?)");
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
}

PackServer::~PackServer() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace fc::host
