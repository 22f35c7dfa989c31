// Line break opportunities from ICU (see line_breaks.h).
#include "host/text/line_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <memory>

namespace fc::host::text {

std::vector<BreakKind> lineBreaks(std::u32string_view text) {
  std::vector<BreakKind> kinds(text.size() + 1, BreakKind::None);
  if (text.empty()) return kinds;
  std::u16string units;
  std::vector<std::size_t> indexOfUnit;  // the code point each UTF-16 unit belongs to
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c > 0xFFFF) {
      units.push_back(static_cast<char16_t>(U16_LEAD(c)));
      units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
      indexOfUnit.insert(indexOfUnit.end(), 2, i);
    } else {
      units.push_back(static_cast<char16_t>(c));
      indexOfUnit.push_back(i);
    }
  }
  indexOfUnit.push_back(text.size());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
      ubrk_open(UBRK_LINE, "", reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status),
      &ubrk_close);
  if (U_FAILURE(status)) {
    kinds.back() = BreakKind::Mandatory;
    return kinds;
  }
  for (int32_t at = ubrk_following(breaks.get(), 0); at != UBRK_DONE; at = ubrk_next(breaks.get())) {
    const bool hard = ubrk_getRuleStatus(breaks.get()) >= UBRK_LINE_HARD;
    kinds[indexOfUnit[static_cast<std::size_t>(at)]] = hard ? BreakKind::Mandatory : BreakKind::Allowed;
  }
  kinds.back() = BreakKind::Mandatory;
  return kinds;
}

}  // namespace fc::host::text
