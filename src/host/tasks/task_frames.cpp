// Task frames (platform/task.h). A frame of up to four cache lines comes from slabs of lines that
// are handed out one after another and reused last freed first, so the frames of tasks started
// together lie together and a slot's walk over them reads memory in order. Larger frames come
// from the heap, on a cache line. Slabs stay for the life of the process; tasks may be made on
// any thread.
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#include "platform/task.h"

#if defined(__SANITIZE_ADDRESS__)
#define FLASHCARDS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FLASHCARDS_ASAN 1
#endif
#endif
#ifdef FLASHCARDS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fc {
namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kMaxLines = 4;
constexpr std::size_t kSlabBytes = 64 * 1024;

// A freed frame holds the link to the one freed before it of its size.
struct FreeFrame {
  FreeFrame* next;
};

// Freed frames are poisoned for the address sanitizer, so a task frame used after its task was
// destroyed is still reported.
void hide([[maybe_unused]] void* frame, [[maybe_unused]] std::size_t bytes) {
#ifdef FLASHCARDS_ASAN
  ASAN_POISON_MEMORY_REGION(frame, bytes);
#endif
}
void show([[maybe_unused]] void* frame, [[maybe_unused]] std::size_t bytes) {
#ifdef FLASHCARDS_ASAN
  ASAN_UNPOISON_MEMORY_REGION(frame, bytes);
#endif
}

class FramePool {
 public:
  void* take(std::size_t lines) {
    std::lock_guard lock(mutex_);
    const std::size_t bytes = lines * kLine;
    if (FreeFrame* frame = freed_[lines - 1]) {
      show(frame, bytes);
      freed_[lines - 1] = frame->next;
      return frame;
    }
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
      // The rest of the old slab is too short for this frame; it stays unused.
      next_ = static_cast<std::byte*>(::operator new (kSlabBytes, std::align_val_t{kLine}));
      end_ = next_ + kSlabBytes;
      slabs_.push_back(next_);
    }
    void* frame = next_;
    next_ += bytes;
    return frame;
  }

  void give(void* frame, std::size_t lines) noexcept {
    std::lock_guard lock(mutex_);
    auto* freed = static_cast<FreeFrame*>(frame);
    freed->next = freed_[lines - 1];
    freed_[lines - 1] = freed;
    hide(frame, lines * kLine);
  }

 private:
  std::mutex mutex_;
  FreeFrame* freed_[kMaxLines] = {};
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
  std::vector<std::byte*> slabs_;  // kept, so leak checkers see every slab in use
};

FramePool& pool() {
  static auto* frames = new FramePool;  // never destroyed: frames may be freed at any exit stage
  return *frames;
}

std::size_t linesOf(std::size_t size) { return (size + kLine - 1) / kLine; }

}  // namespace

void* AllocateTaskFrame(std::size_t size) {
  const std::size_t lines = linesOf(size);
  if (lines > kMaxLines) return ::operator new (size, std::align_val_t{kLine});
  return pool().take(lines);
}

void FreeTaskFrame(void* frame, std::size_t size) noexcept {
  const std::size_t lines = linesOf(size);
  if (lines > kMaxLines) return ::operator delete (frame, std::align_val_t{kLine});
  pool().give(frame, lines);
}

}  // namespace fc
