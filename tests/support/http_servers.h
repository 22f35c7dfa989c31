#pragma once
// Web servers on 127.0.0.1 for tests: nginx serving a folder (as the real pack server would),
// and a faulty server that answers with errors, cuts bodies short or never answers.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_host.h"

extern char** environ;

namespace fc::testing {

// A port on 127.0.0.1 that nothing listened on a moment ago.
inline int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

inline bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Waits (in real time, up to `limit`) until `done` holds.
inline bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// nginx from the system's packages, serving `root` over HTTP and, with a self-signed
// certificate, over HTTPS; stopped when this goes.
class NginxServer {
 public:
  explicit NginxServer(std::filesystem::path root) : root_(std::move(root)) {
    const auto key = dir_ / "key.pem", cert = dir_ / "cert.pem";
    std::string openssl = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" +
                          key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(openssl.c_str()), 0) << "could not make a certificate";
    for (int attempt = 0; attempt < 5 && !pid_; ++attempt) start();
    EXPECT_NE(pid_, 0) << "nginx did not start; see " << (dir_ / "error.log").string();
  }
  ~NginxServer() {
    if (!pid_) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  std::string tlsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(tlsPort_) + "/" + path;
  }

 private:
  void start() {
    port_ = FreePort();
    tlsPort_ = FreePort();
    const auto conf = dir_ / "nginx.conf";
    std::ofstream(conf) << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                        << "pid " << (dir_ / "nginx.pid").string() << ";\n"
                        << "error_log " << (dir_ / "error.log").string() << ";\n"
                        << "events { worker_connections 64; }\n"
                        << "http {\n  access_log off;\n  default_type application/octet-stream;\n"
                        << "  types { application/zip zip; text/plain txt; }\n"
                        << "  client_body_temp_path " << (dir_ / "tmp").string() << ";\n"
                        << "  proxy_temp_path " << (dir_ / "tmp").string() << ";\n"
                        << "  fastcgi_temp_path " << (dir_ / "tmp").string() << ";\n"
                        << "  uwsgi_temp_path " << (dir_ / "tmp").string() << ";\n"
                        << "  scgi_temp_path " << (dir_ / "tmp").string() << ";\n"
                        << "  server { listen 127.0.0.1:" << port_ << "; root " << root_.string() << "; }\n"
                        << "  server { listen 127.0.0.1:" << tlsPort_ << " ssl; root " << root_.string() << ";\n"
                        << "    ssl_certificate " << (dir_ / "cert.pem").string() << ";\n"
                        << "    ssl_certificate_key " << (dir_ / "key.pem").string() << "; }\n}\n";
    std::filesystem::create_directories(dir_ / "tmp");
    std::string errorLog = (dir_ / "error.log").string(), prefix = dir_.path().string(), confPath = conf.string();
    std::vector<char*> argv = {
        const_cast<char*>("nginx"), const_cast<char*>("-e"), errorLog.data(), const_cast<char*>("-p"), prefix.data(),
        const_cast<char*>("-c"),    confPath.data(),         nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "nginx", nullptr, nullptr, argv.data(), environ) != 0) return;
    bool up =
        Eventually([&] { return (Accepts(port_) && Accepts(tlsPort_)) || ::waitpid(pid, nullptr, WNOHANG) == pid; });
    if (up && Accepts(port_) && Accepts(tlsPort_)) {
      pid_ = pid;
    } else {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }

  std::filesystem::path root_;
  TempDir dir_;
  pid_t pid_ = 0;
  int port_ = 0, tlsPort_ = 0;
};

// Answers by path: "/status/404" and "/status/500" with that error and a short body, "/cut" with
// half of the body it announces before closing, "/notzip" with 200 and a text, and anything else
// (e.g. "/silent") never: it keeps such connections open and counts those the client closes.
// A ".zip" ending is ignored, so "/status/404.zip" is asked for as a pack would be.
class FaultyServer {
 public:
  static constexpr std::size_t kCutAnnounced = 200000;

  FaultyServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(listen_, 16);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    EXPECT_EQ(::pipe(wake_), 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~FaultyServer() {
    (void)!::write(wake_[1], "x", 1);
    thread_.join();
    for (int fd : silent_) ::close(fd);
    ::close(listen_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  FaultyServer(const FaultyServer&) = delete;
  FaultyServer& operator=(const FaultyServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  int waiting() const { return waiting_; }                // connections left without an answer
  int closedByClient() const { return closedByClient_; }  // of those, the ones the client closed

 private:
  void serve() {
    for (;;) {
      std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (int fd : silent_) fds.push_back({fd, POLLIN, 0});
      ::poll(fds.data(), fds.size(), -1);
      if (fds[0].revents) return;
      for (std::size_t i = 2; i < fds.size(); ++i) {
        char buf[256];
        if (fds[i].revents && ::recv(fds[i].fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) {
          ::close(fds[i].fd);
          std::erase(silent_, fds[i].fd);
          --waiting_;
          ++closedByClient_;
        }
      }
      if (fds[1].revents) answer(::accept(listen_, nullptr, nullptr));
    }
  }

  void answer(int fd) {
    std::string request, body;
    char buf[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    std::string path = request.substr(4, request.find(' ', 4) - 4);
    if (path.ends_with(".zip")) path.resize(path.size() - 4);
    std::string head;
    if (path == "/status/404")
      head = "HTTP/1.1 404 Not Found", body = "no such pack";
    else if (path == "/status/500")
      head = "HTTP/1.1 500 Internal Server Error", body = "server fault";
    else if (path == "/notzip")
      head = "HTTP/1.1 200 OK", body = "this is no archive";
    if (path == "/cut") {
      std::string start = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kCutAnnounced) + "\r\n\r\n";
      sendAll(fd, start + std::string(kCutAnnounced / 2, 'x'));
    } else if (!head.empty()) {
      sendAll(fd, head + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    } else {
      silent_.push_back(fd);
      ++waiting_;
      return;
    }
    ::close(fd);
  }

  static void sendAll(int fd, const std::string& data) {
    for (std::size_t sent = 0; sent < data.size();) {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listen_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::vector<int> silent_;
  std::atomic<int> waiting_{0};
  std::atomic<int> closedByClient_{0};
  std::thread thread_;
};

// A test suite served by nginx (over the folder www()) and the faulty server, both started once
// for the suite. A suite that serves files writes them in its own SetUpTestSuite after calling
// this one's; nginx serves what the folder holds at each request.
class ServedSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers_ = std::make_unique<Servers>(); }
  static void TearDownTestSuite() { servers_.reset(); }
  static const TempDir& www() { return servers_->www; }
  static NginxServer& nginx() { return servers_->nginx; }
  static FaultyServer& faulty() { return servers_->faulty; }

 private:
  struct Servers {
    TempDir www;
    NginxServer nginx{www.path()};
    FaultyServer faulty;
  };
  static inline std::unique_ptr<Servers> servers_;
};

}  // namespace fc::testing
