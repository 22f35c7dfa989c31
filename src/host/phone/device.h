#pragma once
// The simulated phone's storage: a folder on this computer that stands in for the phone's file
// system. The app sees device paths ("/data/data/<app id>/files/...", "/storage/emulated/0/...");
// each is mapped to the same path under the device folder, and a path that would leave the folder
// (by "..", or through a link) is refused. Tests can make writes under a folder fail, as a full
// disk or a read-only folder would (permissions stop nothing when tests run as root).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fc::host {

class Host;

class Device {
 public:
  static constexpr std::string_view kSharedStorage = "/storage/emulated/0";

  // The running host's phone, made as the host starts (Host::service<Device>()): in the config's
  // device folder, or in a fresh temporary one that goes with it.
  explicit Device(Host& host);

  // Creates `root` and the phone's standard folders; installs the shipped assets (the contents of
  // `shippedAssetsDir`, when it exists) afresh. Throws std::runtime_error when that fails.
  Device(std::filesystem::path root, std::string appId, std::filesystem::path shippedAssetsDir);

  const std::filesystem::path& root() const { return root_; }
  const std::string& appId() const { return appId_; }
  std::string appDataPath() const { return "/data/data/" + appId_ + "/files"; }
  std::string shippedAssetsPath() const { return "/data/app/" + appId_ + "/assets"; }

  // "/a/./b/../c" -> "/a/c"; refuses relative paths, NUL characters and climbing above "/".
  // On refusal `error` says what is wrong (the caller names the path and the action).
  static std::optional<std::string> normalize(std::string_view devicePath, std::string& error);
  // The file on this computer for a device path, following links, which must stay in the folder.
  std::optional<std::filesystem::path> resolve(std::string_view devicePath, std::string& error) const;
  // As resolve, but the last part is not followed: for acting on a link itself.
  std::optional<std::filesystem::path> resolveEntry(std::string_view devicePath, std::string& error) const;

  // Every later file creation, write, rename or folder creation at or under `devicePrefix` fails
  // until clearFaults(); with `afterBytes`, only once that many bytes were written there.
  void failWritesUnder(std::string devicePrefix, std::optional<std::size_t> afterBytes = {});
  void clearFaults() { faults_.clear(); }
  // Why a creation, rename or folder creation at `devicePath` fails now; nothing when it may go on.
  std::optional<std::string> changeFault(std::string_view devicePath) const;
  // How many of `size` bytes may be written to `devicePath`; the rest hit a fault.
  std::size_t admitBytes(std::string_view devicePath, std::size_t size);
  static constexpr std::string_view kFaultReason = "no space left on device";
  // Makes FreeSpace report at most `bytes` (a nearly full phone); nothing: the disk's own figure.
  void limitFreeSpace(std::optional<std::uint64_t> bytes) { freeSpaceLimit_ = bytes; }
  std::optional<std::uint64_t> freeSpaceLimit() const { return freeSpaceLimit_; }

 private:
  // A folder removed with the device (the temporary device folder); empty: none.
  struct OwnedFolder {
    std::filesystem::path path;
    OwnedFolder() = default;
    explicit OwnedFolder(std::filesystem::path p) : path(std::move(p)) {}
    OwnedFolder(OwnedFolder&& other) noexcept : path(std::exchange(other.path, {})) {}
    OwnedFolder& operator=(OwnedFolder&&) = delete;
    ~OwnedFolder();
  };
  Device(OwnedFolder owned, std::filesystem::path root, std::string appId, std::filesystem::path shippedAssetsDir);
  struct Fault {
    std::string prefix;  // normalised device path
    std::optional<std::size_t> bytesLeft;
    bool full = false;
  };
  std::optional<std::filesystem::path> map(std::string_view devicePath, bool followLast, std::string& error) const;
  static bool covers(const Fault& fault, std::string_view normalisedPath);
  void installAssets(const std::filesystem::path& shippedAssetsDir);

  OwnedFolder owned_;           // first: removed when the rest fails to be made
  std::filesystem::path root_;  // canonical
  std::string appId_;
  std::vector<Fault> faults_;
  std::optional<std::uint64_t> freeSpaceLimit_;
};

}  // namespace fc::host
