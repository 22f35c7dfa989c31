// Decoding of XML files (see xml_decode.h) over glibc's iconv.
#include "host/formats/xml_decode.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include "platform/quote.h"

namespace fc::host {
namespace {

struct Mark {
  std::string_view bytes;
  const char* encoding;
  bool isMark;
};

// Longest first, so UTF-32LE's mark is not taken for UTF-16LE's. The last two are no marks but
// the "<?" a UTF-16 document without one starts with.
constexpr std::array<Mark, 7> kMarks{{
    {{"\x00\x00\xFE\xFF", 4}, "UTF-32BE", true},
    {{"\xFF\xFE\x00\x00", 4}, "UTF-32LE", true},
    {"\xEF\xBB\xBF", "UTF-8", true},
    {"\xFE\xFF", "UTF-16BE", true},
    {"\xFF\xFE", "UTF-16LE", true},
    {{"\x00<\x00?", 4}, "UTF-16BE", false},
    {{"<\x00?\x00", 4}, "UTF-16LE", false},
}};
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// XML's EncName: a letter, then letters, digits, '.', '_' and '-'; nothing iconv reads as options.
bool isEncodingName(std::string_view name) {
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

// The encoding named in the declaration at the start of `text`; "" when it names none.
std::string declaredEncoding(std::string_view text) {
  if (!text.starts_with("<?xml")) return "";
  const std::string_view declaration = text.substr(0, text.find("?>"));
  const auto at = declaration.find("encoding");
  if (at == std::string_view::npos) return "";
  auto quote = declaration.find_first_of("\"'", at);
  if (quote == std::string_view::npos) return "";
  const auto end = declaration.find(declaration[quote], quote + 1);
  if (end == std::string_view::npos) return "";
  return std::string(declaration.substr(quote + 1, end - quote - 1));
}

std::optional<std::string> convert(std::string_view bytes, const std::string& from, std::string& why) {
  iconv_t cd = ::iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    why = "the encoding \"" + from + "\" is unknown";
    return std::nullopt;
  }
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  char* to = out.data();
  const std::size_t done = ::iconv(cd, &in, &inLeft, &to, &outLeft);
  const int error = errno;
  ::iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) {
    why =
        (error == E2BIG ? "too large in " : "not valid ") + from + " at byte " + std::to_string(bytes.size() - inLeft);
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  return out;
}

// The offset of the first byte that is not part of valid UTF-8; npos when all are.
std::size_t invalidUtf8At(std::string_view text) {
  for (std::size_t i = 0, length; i < text.size(); i += length)
    if ((length = Utf8SequenceLength(text, i)) == 0) return i;
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> XmlTextAsUtf8(std::string_view bytes, std::string& why) {
  std::string encoding;
  for (const Mark& mark : kMarks)
    if (bytes.starts_with(mark.bytes)) {
      encoding = mark.encoding;
      if (mark.isMark) bytes.remove_prefix(mark.bytes.size());
      break;
    }
  if (encoding.empty()) {
    encoding = declaredEncoding(bytes);
    if (encoding.empty()) encoding = "UTF-8";
    if (!isEncodingName(encoding)) {
      why = "the encoding \"" + encoding.substr(0, 40) + "\" is not a name";
      return std::nullopt;
    }
    const std::string name = lower(encoding);
    if (name.starts_with("utf-16") || name.starts_with("utf-32")) {
      why = "declared " + encoding + " but written in single bytes";
      return std::nullopt;
    }
  }
  std::optional<std::string> text;
  if (lower(encoding) == "utf-8" || lower(encoding) == "utf8")
    text = std::string(bytes);
  else if (!(text = convert(bytes, encoding, why)))
    return std::nullopt;
  if (const std::size_t at = invalidUtf8At(*text); at != std::string_view::npos) {
    why = "not valid UTF-8 at byte " + std::to_string(at);
    return std::nullopt;
  }
  if (text->starts_with(kUtf8Mark)) {
    why = "a second byte-order mark";
    return std::nullopt;
  }
  return text;
}

}  // namespace fc::host
