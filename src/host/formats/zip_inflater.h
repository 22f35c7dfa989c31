#pragma once
// Inflates the deflated entries of a ZIP archive's directory, and checks the CRC-32 of the stored
// ones, ahead of the reader on the worker pool, in the order of their data in the archive
// (libarchive's order), so that this slow part of unpacking runs beside the writing of the
// entries before. The bytes inflated and not yet taken stay under a bound. Depends on libdeflate.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "host/formats/zip_directory.h"
#include "host/loop/worker_pool.h"

namespace fc::host {

// Inflates the deflated `record`'s `packed` bytes into `out` (resized to its unpacked size), or
// only checks a stored one; false when the data does not inflate to exactly that size or its
// CRC-32 differs.
bool InflateChecked(const ZipRecord& record, std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out);

class ZipInflater {
 public:
  // Entries of at most `mostEntryBytes` unpacked; at most `mostAhead` bytes inflated ahead.
  ZipInflater(const ZipDirectory& directory, std::size_t mostEntryBytes, std::size_t mostAhead);
  ~ZipInflater();  // stops the helpers, withdrawing those not started
  ZipInflater(const ZipInflater&) = delete;
  ZipInflater& operator=(const ZipInflater&) = delete;

  // The inflated data of a deflated `record` into `out`, checked against its CRC-32 (a stored
  // one is only checked), waiting for it if need be. True when done, with `damaged` set when its
  // data is damaged; false when it was not to be read ahead. Entries before it in the archive
  // are dropped: the reader has passed them.
  bool take(const ZipRecord& record, std::vector<std::uint8_t>& out, bool& damaged);

 private:
  static constexpr std::size_t kMostHelpers = 3;
  enum class State { Waiting, Running, Done, Damaged, Dropped };
  struct Job {
    ZipRecord record;
    std::span<const std::uint8_t> packed;
    State state = State::Waiting;
    bool counted = false;  // its bytes are in ahead_
    std::vector<std::uint8_t> data;
  };
  void help();
  std::optional<std::size_t> nextJob();  // under the lock
  void pass(std::size_t index, std::unique_lock<std::mutex>& lock);

  std::vector<Job> jobs_;  // in the order of their data
  std::map<std::uint64_t, std::size_t> byOffset_;
  std::size_t mostAhead_;
  std::size_t next_ = 0, passed_ = 0, ahead_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<PoolWork>> helpers_;
};

}  // namespace fc::host
