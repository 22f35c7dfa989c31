// The pack server (pack_server.h): stands in for the static file server that holds the packs.
// cpp-httplib answers GET and HEAD on its own threads; the files are looked up here, not by the
// library's mount point, which follows links out of the folder and cuts paths at a NUL byte.
// Only a regular file inside the folder is served: no part of its path may be a link, "." or
// "..", and paths holding control bytes are refused. Limits: HTTP only; each file is read into
// memory when asked for. Depends on cpp-httplib.
#include "packtools/pack_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include "packtools/site_headers.h"

namespace fc::host {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The file that the decoded request path `path` names under `folder`, when it is one to serve.
std::optional<std::filesystem::path> ServedFile(const std::filesystem::path& folder, std::string_view path) {
  if (!path.starts_with('/') || std::any_of(path.begin(), path.end(), isControl)) return {};
  std::filesystem::path file = folder;
  std::error_code ec;
  for (std::string_view rest = path.substr(1); !rest.empty();) {
    const auto slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return {};
    file /= std::string(part);
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::symlink) return {};
  }
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) return {};
  // The folder itself may lie behind a link; what is served must still resolve inside it.
  const auto root = std::filesystem::canonical(folder, ec);
  const auto inside = std::filesystem::canonical(file, ec).lexically_relative(root);
  if (ec || inside.empty() || *inside.begin() == "..") return {};
  return file;
}

std::string_view PackContentType(const std::filesystem::path& file) {
  return file.extension() == ".zip" ? "application/zip" : "application/octet-stream";
}

void Answer(const std::filesystem::path& folder, PackServer::Serving serving, const httplib::Request& request,
            httplib::Response& response) {
  const bool site = serving == PackServer::Serving::site;
  if (site) {
    for (const auto& [name, value] : SiteHeaders()) response.set_header(std::string(name), std::string(value));
  }
  const std::string path = site && request.path.ends_with('/') ? request.path + "index.html" : request.path;
  const std::optional<std::filesystem::path> file = ServedFile(folder, path);
  std::ifstream in;
  if (file) in.open(*file, std::ios::binary);
  if (!file || !in) {
    response.status = 404;
    return;
  }
  std::string body((std::istreambuf_iterator<char>(in)), {});
  response.set_content(std::move(body), std::string(site ? SiteContentType(*file) : PackContentType(*file)));
}

std::string HostInUrl(const std::string& host) { return host.find(':') == std::string::npos ? host : "[" + host + "]"; }

}  // namespace

struct PackServer::Impl {
  httplib::Server server;
  std::thread thread;
};

PackServer::PackServer(const std::filesystem::path& folder, int port, RequestLog log, const std::string& host,
                       Serving serving)
    : impl_(std::make_unique<Impl>()), host_(host) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw std::runtime_error("no folder to serve at " + folder.string());
  httplib::Server& server = impl_->server;
  server.Get(".*", [folder, serving](const httplib::Request& request, httplib::Response& response) {
    Answer(folder, serving, request, response);
  });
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
  if (port == 0)
    port_ = server.bind_to_any_port(host);
  else if (server.bind_to_port(host, port))
    port_ = port;
  if (port_ <= 0)
    throw std::runtime_error("cannot listen on " + HostInUrl(host) + ":" + std::to_string(port) +
                             " (is the port taken, or the address not one of this machine's?)");
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
}

PackServer::~PackServer() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string PackServer::baseAddress() const { return "http://" + HostInUrl(host_) + ":" + std::to_string(port_) + "/"; }

}  // namespace fc::host
