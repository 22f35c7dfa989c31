#pragma once
// ZIP entry names in UTF-8 on the calling thread. libarchive converts entry names between UTF-8
// and the thread's character set, and hands out no name at all when that set is plain ASCII, as
// it is in a program that never chose a locale. While a Utf8Names lives, the thread that made it
// works in UTF-8; the process's locale stays as it was, since setting that one would change what
// every other thread reads as it runs (and race with them).
#include <locale.h>

namespace fc::host {

class Utf8Names {
 public:
  Utf8Names() : previous_(utf8() ? uselocale(utf8()) : static_cast<locale_t>(0)) {}
  ~Utf8Names() {
    if (previous_) uselocale(previous_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  // C's conventions with UTF-8 characters, made once and kept for the process.
  static locale_t utf8() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
  }
  locale_t previous_;
};

}  // namespace fc::host
