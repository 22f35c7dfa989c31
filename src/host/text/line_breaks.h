#pragma once
// Where a line of text may end, by each script's rules: between words where there are spaces,
// between CJK characters, and between Thai words (found with a dictionary, as Thai has no
// spaces). Depends on ICU's line break iterator, opened once and kept.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct UBreakIterator;

namespace fc::host::text {

enum class BreakKind : std::uint8_t { None, Allowed, Mandatory };

class LineBreaker {
 public:
  LineBreaker();
  ~LineBreaker();
  LineBreaker(const LineBreaker&) = delete;
  LineBreaker& operator=(const LineBreaker&) = delete;

  // One entry per position 0..text.size(): may a line end before the character there (and, at
  // text.size(), the end of the text)?
  std::vector<BreakKind> breaks(std::u32string_view text);

 private:
  UBreakIterator* iterator_ = nullptr;  // null when ICU could not open one: only ends of text
};

}  // namespace fc::host::text
