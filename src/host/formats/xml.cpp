// XML documents through the files layer (platform/xml.h), over pugixml.
#include "platform/xml.h"

#include <sstream>

#include "platform/files.h"

namespace fc {

bool LoadXmlFile(pugi::xml_document& doc, std::string_view devicePath, std::string& error) {
  Bytes bytes;
  if (FileResult r = ReadFile(devicePath, bytes); !r) {
    error = r.error;
    return false;
  }
  // Comments and processing instructions are kept, so saving the document loses nothing and
  // the text nodes around them stay apart; XmlChildAt does not count them.
  const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
  if (!parsed) {
    error = std::string(devicePath) + ": not well-formed XML at byte " + std::to_string(parsed.offset) + ": " + parsed.description();
    return false;
  }
  return true;
}

bool SaveXmlFile(const pugi::xml_document& doc, std::string_view devicePath, std::string& error) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  if (FileResult r = WriteText(devicePath, out.str()); !r) {
    error = r.error;
    return false;
  }
  return true;
}

std::string XmlTextContent(const pugi::xml_node& node) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return node.value();
  std::string text;
  for (pugi::xml_node child : node.children()) text += XmlTextContent(child);
  return text;
}

void SetXmlTextContent(pugi::xml_node node, std::string_view text) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    node.set_value(std::string(text).c_str());
    return;
  }
  while (node.first_child()) node.remove_child(node.first_child());
  node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

std::string XmlOuterText(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

pugi::xml_node XmlChildAt(const pugi::xml_node& parent, int index) {
  if (index < 0) return {};
  int position = 0;
  for (pugi::xml_node child : parent.children()) {
    auto type = child.type();
    if (type != pugi::node_element && type != pugi::node_pcdata && type != pugi::node_cdata) continue;
    if (position++ == index) return child;
  }
  return {};
}

}  // namespace fc
