// `flashcards serve DIR [--web] [--port N] [--host ADDR]` (see packs.h): serves until SIGINT or SIGTERM.
#include <signal.h>

#include <iostream>
#include <mutex>

#include "host/loop/log.h"
#include "packs.h"

namespace fc::app {

namespace {

// Called from the server's threads. The decoded path is escaped as the app's log lines are, so a
// request cannot write a line of its own ("%0a") or reach the terminal ("%1b").
void logRequest(const std::string& method, const std::string& path, int status, std::size_t bytes) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cout << host::Log::escape(method) << ' ' << host::Log::escape(path) << ' ' << status << ' ' << bytes
            << " bytes" << std::endl;
}

}  // namespace

int ServeCommand(const PackFlags& flags) {
  // Blocked before the server's threads start, so they inherit the mask and only sigwait sees them.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  int signal = 0;
  {
    host::PackServer server(flags.serveDir, flags.port, logRequest, flags.host,
                            flags.serveWeb ? host::PackServer::Serving::site : host::PackServer::Serving::packs);
    std::cout << "serving " << flags.serveDir.string() << " at " << server.baseAddress() << " (Ctrl-C stops)"
              << std::endl;
    sigwait(&stops, &signal);
  }
  std::cout << "stopped" << std::endl;
  return 0;
}

}  // namespace fc::app
