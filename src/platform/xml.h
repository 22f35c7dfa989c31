#pragma once
// XML documents: pugixml's DOM as it stands, read from and saved to device paths. Comments and
// processing instructions are kept in the document (a save loses nothing) but XmlChildAt does not
// count them; whitespace-only text is not kept.
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace fc {

// false with `error` naming the path when the file is missing, unreadable or not well-formed.
bool LoadXmlFile(pugi::xml_document& doc, std::string_view devicePath, std::string& error);
// Replaces the file as a whole: a failed save leaves the old file as it was.
bool SaveXmlFile(const pugi::xml_document& doc, std::string_view devicePath, std::string& error);

std::string XmlTextContent(const pugi::xml_node& node);         // the text of the node and everything inside it
void SetXmlTextContent(pugi::xml_node node, std::string_view text);  // replaces what the node holds with the text
std::string XmlOuterText(const pugi::xml_node& node);           // the node written as XML on one line
pugi::xml_node XmlChildAt(const pugi::xml_node& parent, int index);  // element or text child; null when none

}  // namespace fc
