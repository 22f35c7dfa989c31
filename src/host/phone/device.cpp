// The simulated phone's storage (see device.h).
// Stands in for the phone's file system: device paths map one to one under the device folder.
// Limits: no permissions or quotas, only the injected faults; a link is checked when a path is
// resolved, so a link swapped in between the check and the use is not caught (nothing else writes
// the device folder during a run). Depends on std::filesystem only.
#include "host/phone/device.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "host/loop/host.h"
#include "host/phone/temp_names.h"

namespace fc::host {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links followed in one lookup

bool within(const fs::path& path, const fs::path& root) {
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

// The first link on `path` below `root` (the root itself is canonical), or nothing.
std::optional<fs::path> firstLink(const fs::path& path, const fs::path& root) {
  fs::path prefix = root;
  for (const auto& part : path.lexically_relative(root)) {
    prefix /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(prefix, ec))) return prefix;
  }
  return {};
}

// Why `path` ends up outside `root` once its links are followed, or nothing when it stays inside.
// weakly_canonical leaves a dangling link in place, yet creating a file through it would follow
// it, so such links are followed here by hand.
std::optional<std::string> leavesRoot(fs::path path, const fs::path& root) {
  // A normalised path below the canonical root with no link on it stays inside: the common case,
  // told by one status look-up per part.
  if (within(path, root) && !firstLink(path, root)) return {};
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    std::error_code ec;
    path = fs::weakly_canonical(path, ec);
    if (ec) return "cannot be looked up: " + ec.message();
    if (!within(path, root)) return "leads outside the device folder through a link";
    auto link = firstLink(path, root);
    if (!link) return {};
    auto target = fs::read_symlink(*link, ec);
    if (ec) return "cannot be looked up: " + ec.message();
    path = (link->parent_path() / target) / path.lexically_relative(*link);
  }
  return "passes through too many links";
}

bool usableAppId(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

fs::path makeTempDevice() {
  std::random_device rd;
  auto dir = fs::temp_directory_path() / ("flashcards-device-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  return dir;
}

}  // namespace

Device::OwnedFolder::~OwnedFolder() {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove_all(path, ec);
}

Device::Device(Host& host)
    : Device(host.config().deviceDir.empty() ? OwnedFolder(makeTempDevice()) : OwnedFolder(), host.config().deviceDir,
             host.config().appId, host.config().assetsDir / "streaming") {}

Device::Device(fs::path root, std::string appId, fs::path shippedAssetsDir)
    : Device(OwnedFolder(), std::move(root), std::move(appId), std::move(shippedAssetsDir)) {}

Device::Device(OwnedFolder owned, fs::path root, std::string appId, fs::path shippedAssetsDir)
    : owned_(std::move(owned)), appId_(std::move(appId)) {
  if (root.empty()) root = owned_.path;
  if (!usableAppId(appId_)) throw std::invalid_argument("unusable app id \"" + appId_ + "\"");
  std::error_code ec;
  fs::create_directories(root, ec);
  if (!ec) root_ = fs::canonical(root, ec);
  if (ec) throw std::runtime_error("cannot create the device folder " + root.string() + ": " + ec.message());
  for (const std::string& folder : {appDataPath(), std::string(kSharedStorage)}) {
    fs::create_directories(root_ / fs::path(folder).relative_path(), ec);
    if (ec) throw std::runtime_error("cannot create " + folder + " in the device folder: " + ec.message());
    // What a write killed between its temporary file and the rename left behind.
    RemoveStaleTempFiles(root_ / fs::path(folder).relative_path());
  }
  installAssets(shippedAssetsDir);
}

// Like installing the app: the assets folder holds exactly what ships, whatever an earlier run left.
void Device::installAssets(const fs::path& shippedAssetsDir) {
  const fs::path target = root_ / fs::path(shippedAssetsPath()).relative_path();
  std::error_code ec;
  fs::remove_all(target, ec);
  if (!ec) fs::create_directories(target, ec);
  if (!ec && !shippedAssetsDir.empty() && fs::exists(shippedAssetsDir)) {
    // Links are copied as links, so a link in the assets cannot pull outside files in.
    fs::copy(shippedAssetsDir, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  }
  if (ec) {
    throw std::runtime_error("cannot install the shipped assets from " + shippedAssetsDir.string() + ": " +
                             ec.message());
  }
}

std::optional<std::string> Device::normalize(std::string_view devicePath, std::string& error) {
  if (devicePath.find('\0') != std::string_view::npos) {
    error = "the path holds a NUL character";
    return {};
  }
  if (devicePath.empty() || devicePath.front() != '/') {
    error = "not an absolute device path";
    return {};
  }
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0; pos < devicePath.size();) {
    std::size_t end = std::min(devicePath.find('/', pos), devicePath.size());
    std::string_view part = devicePath.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      parts.push_back(part);
    } else if (parts.empty()) {
      error = "leads outside the device folder";
      return {};
    } else {
      parts.pop_back();
    }
  }
  std::string out;
  for (auto part : parts) out.append("/").append(part);
  return out.empty() ? "/" : out;
}

std::optional<fs::path> Device::map(std::string_view devicePath, bool followLast, std::string& error) const {
  auto normal = normalize(devicePath, error);
  if (!normal) return {};
  if (*normal == "/") return root_;
  fs::path host = root_ / fs::path(*normal).relative_path();
  if (auto why = leavesRoot(followLast ? host : host.parent_path(), root_)) {
    error = *why;
    return {};
  }
  return host;
}

std::optional<fs::path> Device::resolve(std::string_view devicePath, std::string& error) const {
  return map(devicePath, true, error);
}

std::optional<fs::path> Device::resolveEntry(std::string_view devicePath, std::string& error) const {
  return map(devicePath, false, error);
}

void Device::failWritesUnder(std::string devicePrefix, std::optional<std::size_t> afterBytes) {
  std::string error;
  auto prefix = normalize(devicePrefix, error);
  if (!prefix) throw std::invalid_argument("cannot fail writes under " + devicePrefix + ": " + error);
  faults_.push_back({*prefix, afterBytes, !afterBytes});
}

bool Device::covers(const Fault& fault, std::string_view normalisedPath) {
  if (fault.prefix == "/") return true;
  return normalisedPath.starts_with(fault.prefix) &&
         (normalisedPath.size() == fault.prefix.size() || normalisedPath[fault.prefix.size()] == '/');
}

std::optional<std::string> Device::changeFault(std::string_view devicePath) const {
  std::string error;
  auto normal = normalize(devicePath, error);
  if (!normal) return {};
  for (const auto& fault : faults_) {
    if (fault.full && covers(fault, *normal)) return std::string(kFaultReason);
  }
  return {};
}

std::size_t Device::admitBytes(std::string_view devicePath, std::size_t size) {
  std::string error;
  auto normal = normalize(devicePath, error);
  if (!normal) return size;
  std::size_t allowed = size;
  for (const auto& fault : faults_) {
    if (covers(fault, *normal)) allowed = fault.full ? 0 : std::min(allowed, *fault.bytesLeft);
  }
  for (auto& fault : faults_) {
    if (fault.full || !covers(fault, *normal)) continue;
    if (*fault.bytesLeft < size) fault.full = true;
    *fault.bytesLeft -= allowed;
  }
  return allowed;
}

}  // namespace fc::host
