// Line break opportunities from ICU (see line_breaks.h).
#include "host/text/line_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <string>

namespace fc::host::text {

// If ICU fails to open the iterator, it stays null and breaks() reports only the end of the text.
LineBreaker::LineBreaker() {
  UErrorCode status = U_ZERO_ERROR;
  iterator_ = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
  if (U_FAILURE(status)) iterator_ = nullptr;
}

LineBreaker::~LineBreaker() {
  if (iterator_) ubrk_close(iterator_);
}

std::vector<BreakKind> LineBreaker::breaks(std::u32string_view text) {
  std::vector<BreakKind> kinds(text.size() + 1, BreakKind::None);
  // The end is Mandatory even for empty text or when ICU fails, because Paragraphs in
  // text_layout.cpp measures a paragraph only on reaching a Mandatory entry.
  kinds.back() = BreakKind::Mandatory;
  if (text.empty() || !iterator_) return kinds;
  std::u16string units;
  std::vector<std::size_t> indexOfUnit;  // the character each UTF-16 unit belongs to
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
  // ICU also returns the boundary after the last unit, so the map needs one entry more than there
  // are units. An emoji, a space and "a" give 0, 0, 1, 2, 3: a break at unit 3 lands on character
  // 2.
  indexOfUnit.push_back(text.size());
  UErrorCode status = U_ZERO_ERROR;
  // The iterator reads units in place, so units must stay unchanged until the loop ends.
  ubrk_setText(iterator_, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) return kinds;
  for (int32_t at = ubrk_following(iterator_, 0); at != UBRK_DONE; at = ubrk_next(iterator_)) {
    const bool hard = ubrk_getRuleStatus(iterator_) >= UBRK_LINE_HARD;
    kinds[indexOfUnit[static_cast<std::size_t>(at)]] = hard ? BreakKind::Mandatory : BreakKind::Allowed;
  }
  // The loop may have marked the end as merely Allowed.
  kinds.back() = BreakKind::Mandatory;
  return kinds;
}

}  // namespace fc::host::text
