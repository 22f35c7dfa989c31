#pragma once
// Where a line of text may end, by each script's rules: between words where there are spaces,
// between CJK characters, and between Thai words (found with a dictionary, as Thai has no
// spaces). Depends on ICU's line break iterator.
#include <cstdint>
#include <string_view>
#include <vector>

namespace fc::host::text {

enum class BreakKind : std::uint8_t { None, Allowed, Mandatory };

// One entry per position 0..text.size(): may a line end before the character there (and, at
// text.size(), the end of the text)?
std::vector<BreakKind> lineBreaks(std::u32string_view text);

}  // namespace fc::host::text
