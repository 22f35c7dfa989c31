#pragma once
// The product's web site, opened in the system browser; a setting of the build
// (cmake -DFLASHCARDS_PRODUCT_PAGE=...).
#include <string_view>

namespace fc {

#ifndef FLASHCARDS_PRODUCT_PAGE
#error "FLASHCARDS_PRODUCT_PAGE is set by the build"
#endif
inline constexpr std::string_view kProductPage = FLASHCARDS_PRODUCT_PAGE;

}  // namespace fc
