/*
 * Limits unpacking in two ways: a total over all entries, and an expansion ratio for each entry.
 * checkDeclared can refuse an archive up front, allowance tells how far an entry may go, and spend
 * makes the final check and adds to the running total, which a refusal leaves unchanged.
 */
#include "language/unpack_budget.h"

#include <algorithm>
#include <cmath>

#include "platform/time_log.h"

namespace fc::pack {

namespace {

// Rounds up to a tenth, so one byte over 1.5 MiB reads as 1.6 MiB.
std::string mib(std::uint64_t bytes) {
  return FormatNumber(std::ceil(static_cast<double>(bytes) / (1 << 20) * 10) / 10) + " MiB";
}

}  // namespace

FileResult UnpackBudget::checkDeclared(std::optional<std::uint64_t> declared,
                                       std::optional<std::uint64_t> freeBytes) const {
  if (!declared) return {};
  if (*declared > limits_.maxUnpackedBytes)
    return FileResult::failure("the pack is refused: its files unpack to " + mib(*declared) + ", more than the " +
                               mib(limits_.maxUnpackedBytes) + " a pack may take (the packMaxUnpackedMiB setting)");
  if (freeBytes && *declared > *freeBytes)
    return FileResult::failure("the pack is refused: its files unpack to " + mib(*declared) +
                               ", and the phone has only " + mib(*freeBytes) + " free");
  return {};
}

// An unknown packed size counts as the whole archive, the largest it could be. Converting a double
// beyond the 64-bit range is undefined, hence the cut-off at 1.8e19.
std::uint64_t UnpackBudget::ratioLimit(std::optional<std::uint64_t> packed) const {
  const double most = limits_.maxExpansionRatio * static_cast<double>(packed.value_or(archiveBytes_));
  return std::max(PackLimits::kRatioFreeBytes, most >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(most));
}

std::uint64_t UnpackBudget::allowance(std::optional<std::uint64_t> packed) const {
  // The inner min keeps the unsigned subtraction from wrapping. With a maximum of 300, 250 spent
  // and a ratio limit of 80, 50 remain.
  return std::min(limits_.maxUnpackedBytes - std::min(spent_, limits_.maxUnpackedBytes), ratioLimit(packed));
}

FileResult UnpackBudget::spend(const std::string& path, std::uint64_t bytes, std::optional<std::uint64_t> packed) {
  if (spent_ + bytes > limits_.maxUnpackedBytes)
    return FileResult::failure("the pack is refused: its files unpack to more than the " +
                               mib(limits_.maxUnpackedBytes) + " a pack may take (the packMaxUnpackedMiB setting)");
  if (bytes > ratioLimit(packed))
    return FileResult::failure("the pack is refused: " + path + " unpacks to more than " +
                               FormatNumber(limits_.maxExpansionRatio) +
                               " times its packed size (the packMaxExpansionRatio setting)");
  spent_ += bytes;
  return {};
}

}  // namespace fc::pack
