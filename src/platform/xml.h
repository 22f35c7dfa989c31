#pragma once
// XML documents: pugixml's DOM as it stands, read from and saved to device paths. Every XML file
// from outside (the preference file, the catalogue) is read by ParseXml: it is decoded to UTF-8
// (a byte-order mark or the declared encoding says from what), must be well-formed (one root
// element, nothing but markup and whitespace around it) and nested at most kMaxXmlDepth elements
// deep. The document keeps its comments, processing instructions and whitespace, so a save
// writes it back as it was formatted, changed only where it was changed, in UTF-8 and declared
// so. Child walks (XmlChildren) pass over comments, processing instructions and whitespace-only
// text.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace fc {

// Deeper documents are refused as unreadable; real ones are a few elements deep.
inline constexpr int kMaxXmlDepth = 256;

// false with `error` naming `name` when the bytes do not decode, are not well-formed or nest too deep.
bool ParseXml(pugi::xml_document& doc, std::string_view bytes, std::string_view name, std::string& error);
// As ParseXml on the file's bytes; `error` also names the path when the file is missing or unreadable.
bool LoadXmlFile(pugi::xml_document& doc, std::string_view devicePath, std::string& error);
// Replaces the file as a whole, in UTF-8: a failed save leaves the old file as it was.
bool SaveXmlFile(const pugi::xml_document& doc, std::string_view devicePath, std::string& error);

// The children a walk counts: elements and text, but no whitespace-only text, comments or processing instructions.
std::vector<pugi::xml_node> XmlChildren(const pugi::xml_node& parent);
pugi::xml_node XmlChildAt(const pugi::xml_node& parent, int index);  // of XmlChildren; null when none
std::string XmlTextContent(const pugi::xml_node& node);              // the text of the node and everything inside it
void SetXmlTextContent(pugi::xml_node node, std::string_view text);  // replaces what the node holds with the text
std::string XmlOuterText(const pugi::xml_node& node);                // the node as XML, without whitespace-only text

}  // namespace fc
