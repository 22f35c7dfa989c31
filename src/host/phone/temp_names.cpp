// Temporary names of replacements (temp_names.h).
#include "host/phone/temp_names.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace fc::host {
namespace {

namespace fs = std::filesystem;

// When this process started, near enough: before anything it writes.
const fs::file_time_type kProcessStart = fs::file_time_type::clock::now();

bool digits(std::string_view text) {
  // Empty text is refused, so a name missing its PID or its counter, such as ".a.tmp-3", does not
  // pass.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

std::string TempNameBeside(std::string_view path) {
  static std::atomic<unsigned> counter{0};
  const auto slash = path.rfind('/');
  // Without a slash the whole path is the file name; "/data/a.json" in process 123 first gives
  // "/data/.a.json.tmp123-0".
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(path.substr(0, name)) + "." + std::string(path.substr(name)) + ".tmp" +
         std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

bool IsTempName(std::string_view name) {
  // The last ".tmp" is taken because NAME may hold one itself; an index below 2 would leave NAME
  // empty, as in "..tmp5-0".
  const auto tmp = name.rfind(".tmp");
  if (name.size() < 2 || name[0] != '.' || tmp == std::string_view::npos || tmp < 2) return false;
  const std::string_view serial = name.substr(tmp + 4);
  const auto dash = serial.find('-');
  return dash != std::string_view::npos && digits(serial.substr(0, dash)) && digits(serial.substr(dash + 1));
}

void RemoveStaleTempFiles(const fs::path& root) {
  std::error_code ec;
  // A root that cannot be opened sets `ec`, and the loop ends before its first entry.
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    // is_regular_file follows links, hence the separate link test.
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
    if (!IsTempName(it->path().filename().string())) continue;
    // A failed last_write_time returns the earliest time, which would pass as stale without the
    // error test.
    if (it->last_write_time(entryError) < kProcessStart && !entryError) fs::remove(it->path(), entryError);
  }
}

}  // namespace fc::host
