#pragma once
// What unpacking one language pack may still write (the pack limits of platform/settings.h),
// counted over its entries, so a small archive can never fill the phone.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/settings.h"

namespace fc::pack {

class UnpackBudget {
 public:
  UnpackBudget(PackLimits limits, std::uint64_t archiveBytes) : limits_(limits), archiveBytes_(archiveBytes) {}

  // Refuses an archive whose declared unpacked size is over the limit or over `freeBytes`.
  FileResult checkDeclared(std::optional<std::uint64_t> declared, std::optional<std::uint64_t> freeBytes) const;
  // The most that one file of `packed` bytes (nothing: unknown) may unpack to now.
  std::uint64_t allowance(std::optional<std::uint64_t> packed) const;
  // Counts `bytes` written for the file at `path`; a refusal naming the limit when they are more
  // than its allowance.
  FileResult spend(const std::string& path, std::uint64_t bytes, std::optional<std::uint64_t> packed);

 private:
  std::uint64_t ratioLimit(std::optional<std::uint64_t> packed) const;
  PackLimits limits_;
  std::uint64_t archiveBytes_;  // no entry packs smaller than the whole archive
  std::uint64_t spent_ = 0;
};

}  // namespace fc::pack
