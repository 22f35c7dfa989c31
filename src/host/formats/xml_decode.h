#pragma once
// The bytes of an XML file turned into UTF-8 text for the parser: a byte-order mark (UTF-8,
// UTF-16 or UTF-32) or else the declaration's encoding (any that iconv knows) says what they are in.
#include <optional>
#include <string>
#include <string_view>

namespace fc::host {

// The text in UTF-8 without its byte-order mark; nothing, with `why` set, when it does not decode.
std::optional<std::string> XmlTextAsUtf8(std::string_view bytes, std::string& why);

}  // namespace fc::host
