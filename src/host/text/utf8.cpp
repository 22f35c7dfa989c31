// UTF-8 decoding with replacement (see utf8.h).
#include "host/text/utf8.h"

namespace fc::host::text {
namespace {

// The length of the sequence a lead byte starts, and the bounds of its second byte, which rule
// out overlong forms, surrogates and values past U+10FFFF; 0 for a byte that cannot lead.
struct Lead {
  int length;
  unsigned char low, high;
};

Lead leadOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const Lead lead = leadOf(b);
    if (lead.length == 1) {
      out.push_back(b);
      ++i;
      continue;
    }
    char32_t value = lead.length == 2 ? b & 0x1F : lead.length == 3 ? b & 0x0F : b & 0x07;
    std::size_t taken = 1;
    bool whole = lead.length > 0;
    for (int k = 1; whole && k < lead.length; ++k, ++taken) {
      if (i + taken >= bytes.size()) {
        whole = false;
        break;
      }
      const auto c = static_cast<unsigned char>(bytes[i + taken]);
      const unsigned char low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xBF;
      if (c < low || c > high) {
        whole = false;
        break;
      }
      value = (value << 6) | (c & 0x3F);
    }
    out.push_back(whole ? value : kReplacement);
    i += taken;
  }
  return out;
}

}  // namespace fc::host::text
