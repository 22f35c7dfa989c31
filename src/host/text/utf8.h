#pragma once
// UTF-8 text as code points, for shaping and line breaking.
#include <string>
#include <string_view>

namespace fc::host::text {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Each maximal ill-formed sequence (a stray continuation byte, a truncated or overlong sequence,
// a surrogate, a value past U+10FFFF) becomes one U+FFFD, so any bytes decode.
std::u32string decodeUtf8(std::string_view bytes);

}  // namespace fc::host::text
