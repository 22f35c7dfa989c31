// XML's character and reference rules (xml_references.h). The characters are checked over the
// whole text; the references in each text and attribute value of the document as pugixml reads
// it with its own expansion of references turned off, so comments, CDATA sections and
// processing instructions, where an ampersand is only an ampersand, are passed over.
#include "host/formats/xml_references.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include <pugixml.hpp>

#include "platform/quote.h"

namespace fc::host {
namespace {

// Without parse_escapes a reference stays in the value as it was written, for referencesFault to
// see. The document type is kept because `declared` searches it.
constexpr unsigned kRawOptions = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype |
                                 pugi::parse_ws_pcdata | pugi::parse_fragment;
constexpr std::string_view kPredefined[] = {"amp", "lt", "gt", "quot", "apos"};

bool allowed(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

std::string hex(std::uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", c);
  return text;
}

// The code point of the valid UTF-8 sequence of `length` bytes at `at`.
std::uint32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
  // Masks for the lead byte, by sequence length. For the bytes E2 82 AC the length is 3: E2 & 0F
  // is 2, then 2 << 6 | 02 is 0x82, and 0x82 << 6 | 2C is 0x20AC. Entry 0 is not reached, as
  // characterFault returns on a length of 0.
  static constexpr unsigned char kLead[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  std::uint32_t c = static_cast<unsigned char>(text[at]) & kLead[length];
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return c;
}

std::string characterFault(std::string_view text) {
  for (std::size_t at = 0, length; at < text.size(); at += length) {
    length = Utf8SequenceLength(text, at);
    // Returning is needed for more than the message: a length of 0 would leave `at` in place and
    // the loop without an end.
    if (length == 0) return "the bytes at " + std::to_string(at) + " are not UTF-8";
    if (const std::uint32_t c = codePoint(text, at, length); !allowed(c))
      return "the character " + hex(c) + " at byte " + std::to_string(at) + " is not allowed in XML";
  }
  return "";
}

// Each byte from 0x80 up counts, so a name in letters beyond ASCII is taken whole and not cut
// inside a character.
bool isNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether the document type's internal subset declares the general entity `name`.
bool declared(const pugi::xml_document& doc, std::string_view name) {
  // The answer only chooses between two messages in referencesFault; the reference is refused
  // either way.
  for (pugi::xml_node node : doc.children()) {
    if (node.type() != pugi::node_doctype) continue;
    const std::string_view subset = node.value();
    for (auto at = subset.find("<!ENTITY"); at != std::string_view::npos; at = subset.find("<!ENTITY", at + 1)) {
      std::size_t from = at + 8;
      while (from < subset.size() && std::isspace(static_cast<unsigned char>(subset[from]))) ++from;
      // The character after the match must end the name, so looking for k does not find a
      // declaration of key. A parameter entity does not match, since its percent sign comes before
      // the name.
      if (subset.substr(from, name.size()) == name && from + name.size() < subset.size() &&
          !isNameCharacter(subset[from + name.size()]))
        return true;
    }
  }
  return false;
}

// `reference` comes without its ampersand and semicolon: #x41 has the digits 41 and the value 4 *
// 16 + 1 = 65. Only a small x marks hexadecimal, so #X41 is malformed, as is a # with no digits.
std::string characterReferenceFault(std::string_view reference) {
  const bool isHex = reference.size() > 1 && reference[1] == 'x';
  const std::string_view digits = reference.substr(isHex ? 2 : 1);
  std::uint64_t value = 0;
  for (char d : digits) {
    const int digit = std::isdigit(static_cast<unsigned char>(d))                 ? d - '0'
                      : isHex && std::isxdigit(static_cast<unsigned char>(d)) ? std::tolower(d) - 'a' + 10
                                                                                    : -1;
    if (digit < 0) return "the character reference &" + std::string(reference) + "; is malformed";
    // Held at 0x110000, one past the last code point, so a long row of digits cannot overflow or
    // wrap round to an allowed character.
    value = std::min<std::uint64_t>(value * (isHex ? 16 : 10) + digit, 0x110000);
  }
  if (digits.empty()) return "the character reference &" + std::string(reference) + "; is malformed";
  if (!allowed(static_cast<std::uint32_t>(value)))
    return "the character reference &" + std::string(reference) + "; names " +
           (value > 0x10FFFF ? std::string("no character") : hex(static_cast<std::uint32_t>(value))) +
           ", which XML does not allow";
  return "";
}

// Why the references in one raw text or attribute value are refused; "" when they are not.
std::string referencesFault(const pugi::xml_document& doc, std::string_view value) {
  for (auto at = value.find('&'); at != std::string_view::npos; at = value.find('&', at + 1)) {
    const auto end = value.find(';', at);
    // With no semicolon after it, the reference comes out empty and is refused below. So is " b",
    // which is what "a & b;" gives, for its space.
    const std::string_view reference = value.substr(at + 1, end == std::string_view::npos ? 0 : end - at - 1);
    if (reference.empty() || !std::all_of(reference.begin(), reference.end(), [](char c) {
          return isNameCharacter(c) || c == '#';
        }))
      return "an & that starts no reference (write &amp; for the character)";
    if (reference[0] == '#') {
      if (std::string fault = characterReferenceFault(reference); !fault.empty()) return fault;
      continue;
    }
    // The comparison is exact, so AMP in capitals is not let through.
    if (std::find(std::begin(kPredefined), std::end(kPredefined), reference) != std::end(kPredefined)) continue;
    const std::string shown = Quote("&" + std::string(reference) + ";");
    if (declared(doc, reference))
      return "the entity " + shown + " is declared in the document type, which is not read here";
    return "the entity " + shown + " is not declared";
  }
  return "";
}

}  // namespace

std::string XmlReferenceFault(std::string_view text) {
  // Goes first so that a NUL is refused before the values are read as C strings, which would end
  // at it.
  if (std::string fault = characterFault(text); !fault.empty()) return fault;
  pugi::xml_document raw;
  if (!raw.load_buffer(text.data(), text.size(), kRawOptions, pugi::encoding_utf8)) return "";  // the parse says why
  for (pugi::xml_node node = raw.first_child(); node;) {
    if (node.type() == pugi::node_pcdata)
      if (std::string fault = referencesFault(raw, node.value()); !fault.empty()) return fault;
    for (pugi::xml_attribute attribute : node.attributes())
      if (std::string fault = referencesFault(raw, attribute.value()); !fault.empty()) return fault;
    // Children come first, then siblings, then the way up. From the last node the climb goes past
    // the document, which has no parent, and the null node ends the loop.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return "";
}

}  // namespace fc::host
