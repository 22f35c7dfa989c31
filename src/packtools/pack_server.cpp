// The pack server (pack_server.h): stands in for the static file server that holds the packs.
// cpp-httplib answers GET and HEAD on its own threads; the files are looked up here, not by the
// library's mount point, which follows links out of the folder and cuts paths at a NUL byte.
// Only a regular file inside the folder is served: each part of its path is opened below the
// one before it without following a link, and the file is checked and read through the one
// descriptor it was opened as, so a link swapped in between a check and the open cannot lead
// outside. Parts that are empty, "." or ".." and paths holding control bytes are refused. A
// page's file with a brotli copy beside it is sent as that copy to a browser that takes it, and
// each of a page's files carries a tag, so a browser's copy still current costs no body.
// Limits: HTTP only; each file is read into memory when asked for. Depends on cpp-httplib.
#include "packtools/pack_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "packtools/site_headers.h"

namespace fc::host {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Closes its descriptor when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The regular file that the decoded request path `path` names below the open folder `root`,
// opened; empty when it is not one to serve.
Descriptor OpenServed(int root, std::string_view path) {
  if (!path.starts_with('/') || path.size() == 1 || std::any_of(path.begin(), path.end(), isControl)) return {};
  Descriptor at;
  for (std::string_view rest = path.substr(1);;) {
    const auto slash = rest.find('/');
    const std::string part(rest.substr(0, slash));
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) return {};
    const bool last = slash == std::string_view::npos;
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? O_NONBLOCK | O_NOCTTY : O_DIRECTORY);
    Descriptor next(::openat(at ? at.get() : root, part.c_str(), flags));
    if (!next) return {};
    at = std::move(next);
    if (last) break;
    rest = rest.substr(slash + 1);
  }
  struct stat info {};
  if (::fstat(at.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return at;
}

// The whole file behind `fd`, or nothing when it cannot be read.
std::optional<std::string> ReadAll(int fd) {
  std::string body;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      body.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0)
      return body;
    else if (errno != EINTR)
      return std::nullopt;
  }
}

// True when the file behind `a` was last changed before the one behind `b`.
bool OlderThan(int a, int b) {
  struct stat first {}, second {};
  if (::fstat(a, &first) != 0 || ::fstat(b, &second) != 0) return true;
  const auto& x = first.st_mtim;
  const auto& y = second.st_mtim;
  return x.tv_sec != y.tv_sec ? x.tv_sec < y.tv_sec : x.tv_nsec < y.tv_nsec;
}

// A tag for what `fd` holds as sent (its size and last change, and whether it is the brotli
// copy), so a browser asking again whether its copy is current can be told so without the body.
std::string EntityTag(int fd, bool brotli) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return "";
  return "\"" + std::to_string(info.st_size) + "-" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + (brotli ? "-br" : "") + "\"";
}

// The request's If-None-Match names `tag` (a list of tags, or any).
bool StillCurrent(const httplib::Request& request, const std::string& tag) {
  const std::string asked = request.get_header_value("If-None-Match");
  if (tag.empty() || asked.empty()) return false;
  if (asked == "*") return true;
  for (std::size_t at = asked.find(tag); at != std::string::npos; at = asked.find(tag, at + 1)) {
    const bool starts = at == 0 || asked[at - 1] == ' ' || asked[at - 1] == ',' || asked[at - 1] == '/';
    const std::size_t end = at + tag.size();
    if (starts && (end == asked.size() || asked[end] == ',' || asked[end] == ' ')) return true;
  }
  return false;
}

std::string_view PackContentType(const std::filesystem::path& file) {
  return file.extension() == ".zip" ? "application/zip" : "application/octet-stream";
}

void Answer(int root, PackServer::Serving serving, const httplib::Request& request, httplib::Response& response) {
  const bool site = serving == PackServer::Serving::site;
  if (site) {
    for (const auto& [name, value] : SiteHeaders()) response.set_header(std::string(name), std::string(value));
  }
  const std::string path = site && request.path.ends_with('/') ? request.path + "index.html" : request.path;
  // The page's program and data (which cpp-httplib does not compress, as it does text) may lie
  // beside a brotli copy (FILE.br, made with them), which a browser that takes brotli gets in
  // their place; a copy older than its file is stale and left alone.
  Descriptor file = OpenServed(root, path);
  bool brotli = false;
  if (file && site && AcceptsBrotli(request.get_header_value("Accept-Encoding"))) {
    Descriptor copy = OpenServed(root, path + ".br");
    if (copy && !OlderThan(copy.get(), file.get())) file = std::move(copy), brotli = true;
  }
  // A page's files are asked for again on every visit (no-cache): one the browser holds already
  // is answered by its tag alone.
  const std::string tag = file && site ? EntityTag(file.get(), brotli) : "";
  if (!tag.empty()) {
    response.set_header("ETag", tag);
    response.set_header("Vary", "Accept-Encoding");
    if (StillCurrent(request, tag)) {
      response.status = 304;
      return;
    }
  }
  std::optional<std::string> body;
  if (file) body = ReadAll(file.get());
  if (!body) {
    response.status = 404;
    return;
  }
  if (brotli) response.set_header("Content-Encoding", "br");
  const std::filesystem::path named(path);
  response.set_content(std::move(*body), std::string(site ? SiteContentType(named) : PackContentType(named)));
}

std::string HostInUrl(const std::string& host) { return host.find(':') == std::string::npos ? host : "[" + host + "]"; }

}  // namespace

struct PackServer::Impl {
  Descriptor folder;  // opened once: what is served stays below it, wherever its path leads later
  httplib::Server server;
  std::thread thread;
  std::atomic<bool> ended{false};  // the listening thread has returned
};

PackServer::PackServer(const std::filesystem::path& folder, int port, RequestLog log, const std::string& host,
                       Serving serving)
    : impl_(std::make_unique<Impl>()), host_(host) {
  impl_->folder = Descriptor(::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY));
  if (!impl_->folder) throw std::runtime_error("no folder to serve at " + folder.string());
  httplib::Server& server = impl_->server;
  server.Get(".*", [root = impl_->folder.get(), serving](const httplib::Request& request, httplib::Response& response) {
    Answer(root, serving, request, response);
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
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server.listen_after_bind();
    impl->ended = true;
  });
  // A stop before the thread began listening would be missed and the listening never end, so
  // the server is in service before it is handed out.
  while (!server.is_running() && !impl_->ended) std::this_thread::yield();
}

PackServer::~PackServer() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string PackServer::baseAddress() const { return "http://" + HostInUrl(host_) + ":" + std::to_string(port_) + "/"; }

}  // namespace fc::host
