// Quoting outside text (see platform/quote.h).
#include "platform/quote.h"

#include <cstdint>

namespace fc {

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // The lead byte's high bits give the length: 110 means two bytes, 1110 three, 11110 four. A
  // stray continuation byte matches none and gives 0.
  const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // Keeps the lead byte's payload bits: for length 2 the mask is 0x1F, for 3 it is 0x0F, for 4 it
  // is 0x07.
  std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next >> 6) != 2) return 0;
    code = code << 6 | (next & 0x3F);
  }
  // Smallest code that needs each length, indexed by length. It rejects overlong forms: C0 80
  // decodes to 0, below 0x80.
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0, length; i < text.size(); i += length)
    if ((length = Utf8SequenceLength(text, i)) == 0) return false;
  return true;
}

namespace {

void escapeByte(unsigned char c, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (c == '\n')
    out += "\\n";
  else if (c == '\r')
    out += "\\r";
  else if (c == '\t')
    out += "\\t";
  else
    out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
}

}  // namespace

std::string Quote(std::string_view outside, std::size_t limit) {
  std::string out;
  std::size_t i = 0;
  // The limit counts characters read, with an invalid byte as one, not bytes written; an escape
  // such as \x1b uses up one.
  for (std::size_t characters = 0; i < outside.size() && characters < limit; ++characters) {
    const auto c = static_cast<unsigned char>(outside[i]);
    const std::size_t length = Utf8SequenceLength(outside, i);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      escapeByte(c, out);
      // Only one byte is consumed, so reading resumes right after a bad lead byte: E2 41 becomes
      // \xe2 followed by A.
      ++i;
    } else {
      out += outside.substr(i, length);
      i += length;
    }
  }
  if (i < outside.size()) out += "... (" + std::to_string(outside.size() - i) + " more bytes)";
  return out;
}

}  // namespace fc
