#pragma once
// XML's rules on characters and references, which pugixml does not hold a document to: only
// the characters XML allows (no NUL, no control characters but tab, line feed and carriage
// return, no U+FFFE or U+FFFF), character references only to such characters, and no entity
// references but XML's five predefined ones. pugixml would otherwise turn `&#1114112;` or
// `&#xD800;` into bytes that are not UTF-8, and keep `&k;` as text that a save writes back as
// `&amp;k;`.
#include <string>
#include <string_view>

namespace fc::host {

// Why the UTF-8 text of a document breaks those rules ("the character U+0001 at byte 12 is not
// allowed in XML", "the entity &k; is not declared", ...); "" when it does not.
std::string XmlReferenceFault(std::string_view text);

}  // namespace fc::host
