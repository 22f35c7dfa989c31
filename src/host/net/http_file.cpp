// "file://" requests: stand in for the phone's loader of local files. The URL's path is a device
// path: its percent-escapes are decoded first and the result goes through the device folder's
// checks (Device::resolve), so neither "..", "%2e%2e" nor a link can reach outside the folder.
// The file is read whole on a worker thread. Limits: only this device (an empty host or
// "localhost"); a query or fragment is not part of the path; a folder reads as an empty body,
// as on the phone; files over 1 GiB are refused. Depends on the Device and POSIX file calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "host/net/http_requests.h"
#include "host/phone/device.h"

namespace fc::host {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return {};
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string Reason(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

// Reads the file at `file` (a path on this computer) into `result`; errors name `shown`.
void ReadWhole(const std::filesystem::path& file, const std::string& shown, FetchResult& result) {
  auto fail = [&](std::string why) {
    result.networkError = true;
    result.error = "cannot read " + shown + ": " + why;
    result.body = {};
  };
  // Not blocking, so a named pipe cannot hold the worker; regular files read as usual.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(Reason(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    fail(Reason(errno));
  } else if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxBodyBytes) {
    fail("larger than 1 GiB");
  } else if (S_ISREG(info.st_mode)) {
    result.body.resize(static_cast<std::size_t>(info.st_size));
    for (std::size_t got = 0; got < result.body.size();) {
      ssize_t n = ::read(fd, result.body.data() + got, result.body.size() - got);
      if (n > 0)
        got += static_cast<std::size_t>(n);
      else if (n < 0 && errno == EINTR)
        continue;
      else {
        fail(n < 0 ? Reason(errno) : "the file shrank while it was read");
        break;
      }
    }
  } else if (!S_ISDIR(info.st_mode)) {
    fail("not a regular file");
  }
  ::close(fd);
}

class LocalFetch : public FetchJob {
 public:
  LocalFetch(std::filesystem::path file, std::string shown, ProcessStep process, DeliverStep deliver)
      : FetchJob(std::move(process), std::move(deliver)) {
    startWorker([this, file = std::move(file), shown = std::move(shown)] { ReadWhole(file, shown, result_); });
  }
  bool finished() override { return !workerBusy(); }
  void waitSome(std::chrono::milliseconds limit) override { waitForWorker(limit); }
};

}  // namespace

std::optional<std::string> FileUrlPath(std::string_view url, std::string& error) {
  constexpr std::string_view kScheme = "file://";
  auto fail = [&](std::string why) -> std::optional<std::string> {
    error = "malformed file URL " + std::string(url) + ": " + why;
    return {};
  };
  if (url.size() < kScheme.size() || !EqualsIgnoringCase(url.substr(0, kScheme.size()), kScheme))
    return fail("it does not begin with file://");
  std::string_view rest = url.substr(kScheme.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::size_t slash = rest.find('/');
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !EqualsIgnoringCase(host, "localhost"))
    return fail("it names the host \"" + std::string(host) + "\"; only this device's files can be read");
  if (slash == std::string_view::npos) return fail("it names no path");
  auto path = PercentDecoded(rest.substr(slash));
  if (!path) return fail("a percent-escape is not two hexadecimal digits");
  // "file://" + a path that begins with "/" carries one slash more; it names the same file.
  std::size_t extra = path->find_first_not_of('/');
  if (extra != std::string::npos && extra > 1) path->erase(0, extra - 1);
  return path;
}

std::shared_ptr<FetchJob> FetchFile(const Device& device, std::string_view url, ProcessStep process,
                                    DeliverStep deliver) {
  FetchResult failure;
  failure.networkError = true;
  auto path = FileUrlPath(url, failure.error);
  if (!path) return std::make_shared<ReadyFetch>(std::move(failure), std::move(deliver));
  std::string why;
  std::string shown = Device::normalize(*path, why).value_or(*path);
  auto file = device.resolve(*path, why);
  if (!file) {
    failure.error = "cannot read " + shown + ": " + why;
    return std::make_shared<ReadyFetch>(std::move(failure), std::move(deliver));
  }
  return std::make_shared<LocalFetch>(std::move(*file), std::move(shown), std::move(process), std::move(deliver));
}

}  // namespace fc::host
