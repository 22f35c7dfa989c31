// Inflating ZIP entries ahead of the reader (zip_inflater.h).
#include "host/formats/zip_inflater.h"

#include <libdeflate.h>

#include <algorithm>

namespace fc::host {

namespace {

// What the entry's bytes ahead cost in memory: a stored entry is checked where it lies.
std::uint64_t Cost(const ZipRecord& record) { return record.method == 8 ? record.unpackedSize : 0; }

}  // namespace

bool InflateChecked(const ZipRecord& record, std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out) {
  // A stored entry leaves `out` untouched; its bytes are used where they lie.
  if (record.method == 0) return libdeflate_crc32(0, packed.data(), packed.size()) == record.crc;
  out.resize(record.unpackedSize);
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (!inflater) return false;
  // With no place given for the actual size, libdeflate succeeds only if the output fills `out`
  // exactly, so the resize above is part of the check.
  const bool whole = libdeflate_deflate_decompress(inflater, packed.data(), packed.size(), out.data(), out.size(),
                                                   nullptr) == LIBDEFLATE_SUCCESS;
  libdeflate_free_decompressor(inflater);
  return whole && libdeflate_crc32(0, out.data(), out.size()) == record.crc;
}

ZipInflater::ZipInflater(const ZipDirectory& directory, std::size_t mostEntryBytes, std::size_t mostAhead)
    : mostAhead_(mostAhead) {
  for (const ZipRecord& r : directory.records()) {
    const bool stored = r.method == 0 && r.packedSize == r.unpackedSize;
    if (r.encrypted() || (r.method != 8 && !stored) || r.unpackedSize > mostEntryBytes) continue;
    if (auto packed = directory.packedData(r)) jobs_.push_back({r, *packed, State::Waiting, false, {}});
  }
  auto byData = [](const Job& a, const Job& b) { return a.record.localHeader < b.record.localHeader; };
  auto sameData = [](const Job& a, const Job& b) { return a.record.localHeader == b.record.localHeader; };
  std::sort(jobs_.begin(), jobs_.end(), byData);
  jobs_.erase(std::unique(jobs_.begin(), jobs_.end(), sameData), jobs_.end());
  for (std::size_t i = 0; i < jobs_.size(); ++i) byOffset_.emplace(jobs_[i].record.localHeader, i);
  // The reader inflates what no helper has started, so helpers still queued behind other work
  // (or behind the reader itself, on a pool of one) hold nothing up.
  WorkerPool& pool = WorkerPool::shared();
  const std::size_t helpers = std::min<std::size_t>({pool.size(), kMostHelpers, jobs_.size()});
  for (std::size_t i = 0; i < helpers; ++i) helpers_.push_back(pool.run([this] { help(); }));
}

ZipInflater::~ZipInflater() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& helper : helpers_) helper->settle();
}

// The next entry to inflate, once the bytes ahead leave room for it (or nothing is ahead).
std::optional<std::size_t> ZipInflater::nextJob() {
  while (next_ < jobs_.size() && jobs_[next_].state != State::Waiting) ++next_;
  // With a bound of 4 MB and 3 MB ahead, a 2 MB entry waits. One larger than the whole bound may
  // run when nothing is ahead, or it would hold up the queue for good.
  if (next_ == jobs_.size() || (ahead_ > 0 && ahead_ + Cost(jobs_[next_].record) > mostAhead_)) return {};
  Job& job = jobs_[next_];
  // The room is reserved before inflating starts, so two helpers cannot both claim it.
  ahead_ += Cost(job.record);
  job.counted = true;
  job.state = State::Running;
  return next_++;
}

void ZipInflater::help() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::optional<std::size_t> index;
    // The condition itself claims the job through nextJob(), under the lock, so no two helpers get
    // the same one. An empty index means stopping or no entries left.
    changed_.wait(lock, [&] { return stopping_ || next_ == jobs_.size() || (index = nextJob()); });
    if (!index) return;
    Job& job = jobs_[*index];
    // Inflating runs unlocked; the Running state keeps pass() and take() away from job.data
    // meanwhile.
    lock.unlock();
    const bool sound = InflateChecked(job.record, job.packed, job.data);
    lock.lock();
    job.state = sound ? State::Done : State::Damaged;
    changed_.notify_all();
  }
}

// Drops the entries before `index`: the reader has passed them.
void ZipInflater::pass(std::size_t index, std::unique_lock<std::mutex>& lock) {
  for (; passed_ < index; ++passed_) {
    Job& job = jobs_[passed_];
    // A helper may still be writing this entry's data, so it cannot be freed yet.
    changed_.wait(lock, [&] { return job.state != State::Running; });
    // Entries no helper claimed were never added to ahead_, so only counted ones are subtracted.
    if (job.counted) ahead_ -= Cost(job.record);
    job.counted = false;
    job.state = State::Dropped;
    // Swapping with an empty vector gives the memory back, where clear() would keep it.
    std::vector<std::uint8_t>().swap(job.data);
  }
  // Wakes helpers waiting for room.
  changed_.notify_all();
}

bool ZipInflater::take(const ZipRecord& record, std::vector<std::uint8_t>& out, bool& damaged) {
  const auto found = byOffset_.find(record.localHeader);
  // passed_ is read without the lock, so calls to take() must not overlap. An entry already passed
  // returns false, and readWhole then inflates it itself.
  if (found == byOffset_.end() || found->second < passed_) return false;
  std::unique_lock lock(mutex_);
  pass(found->second, lock);
  Job& job = jobs_[found->second];
  if (job.state == State::Waiting) {
    // Not started yet: inflated here rather than waited for.
    job.state = State::Running;
    lock.unlock();
    damaged = !InflateChecked(job.record, job.packed, out);
    lock.lock();
    job.state = State::Done;
  } else {
    changed_.wait(lock, [&] { return job.state != State::Running; });
    damaged = job.state == State::Damaged;
    // A stored entry has no data to hand over, so `out` stays as it was.
    if (job.record.method == 8) out = std::move(job.data);
  }
  // Passes this entry too, which returns its share of the bound to the helpers.
  pass(found->second + 1, lock);
  return true;
}

}  // namespace fc::host
