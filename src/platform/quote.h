#pragma once
// Outside text (a file's content, a script's word) as a log line or an error quotes it: at most
// kQuoteLimit characters of it, so a huge input is never echoed whole, with control bytes and
// bytes that are not UTF-8 escaped (\n, \r and \t as such, the others as \xHH), so a quote is
// one line of readable text.
#include <cstddef>
#include <string>
#include <string_view>

namespace fc {

inline constexpr std::size_t kQuoteLimit = 200;

// What is left off is said: "... (N more bytes)".
std::string Quote(std::string_view outside, std::size_t limit = kQuoteLimit);

// The length of the valid UTF-8 sequence starting at `text[at]`; 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether all of `text` is valid UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace fc
