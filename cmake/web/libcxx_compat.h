#pragma once
// What the web build's standard library (emscripten's libc++ 13) lacks of C++20, filled in from
// what it has: coroutines from <experimental/coroutine>, std::bit_cast from the compiler's
// builtin, and floating-point std::from_chars over strtod. The toolchain file puts this folder's
// include/ first on the path, so `#include <coroutine>` lands here; other builds never see it.
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <experimental/coroutine>
#include <system_error>

namespace std {

using experimental::coroutine_handle;
using experimental::coroutine_traits;
using experimental::noop_coroutine;
using experimental::noop_coroutine_handle;
using experimental::suspend_always;
using experimental::suspend_never;

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
#endif

namespace web_compat {

// Parses as from_chars does for chars_format::general: no leading space or '+', no hex prefix,
// the text need not end in a NUL. musl's strtod reads numbers the same in every locale.
template <class Float>
from_chars_result FloatFromChars(const char* first, const char* last, Float& value) {
  char text[128];
  const size_t length = static_cast<size_t>(last - first) < sizeof text - 1 ? last - first : sizeof text - 1;
  memcpy(text, first, length);
  text[length] = '\0';
  char* digits = text[0] == '-' ? text + 1 : text;
  const bool leadsRight = (*digits >= '0' && *digits <= '9') || *digits == '.' || *digits == 'i' || *digits == 'I' ||
                          *digits == 'n' || *digits == 'N';
  if (!leadsRight) return {first, errc::invalid_argument};
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits[1] = '\0';
  char* end = nullptr;
  errno = 0;
  const long double parsed = strtold(text, &end);
  if (end == text) return {first, errc::invalid_argument};
  const char* stop = first + (end - text);
  const Float narrowed = static_cast<Float>(parsed);
  if (errno == ERANGE || (parsed != 0 && narrowed == 0) || (__builtin_isfinite(parsed) && !__builtin_isfinite(narrowed)))
    return {stop, errc::result_out_of_range};
  value = narrowed;
  return {stop, errc{}};
}

}  // namespace web_compat

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return web_compat::FloatFromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return web_compat::FloatFromChars(first, last, value);
}

}  // namespace std
