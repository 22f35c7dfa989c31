// XML documents through the files layer (platform/xml.h), over pugixml. Walks go by the nodes'
// parent and sibling links, never by recursion, so no document's depth costs stack.
#include "platform/xml.h"

#include <sstream>

#include "host/formats/xml_decode.h"
#include "host/formats/xml_references.h"
#include "platform/files.h"

namespace fc {
namespace {

// Comments, processing instructions and whitespace are kept, so a save writes the document back
// as it was; as a fragment, so what lies outside the root is there to be refused.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata |
                                   pugi::parse_fragment;

// True for empty text as well. CDATA counts as content even when it holds only spaces.
bool isWhitespaceText(const pugi::xml_node& node) {
  if (node.type() != pugi::node_pcdata) return false;
  for (const char* c = node.value(); *c; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r') return false;
  return true;
}

// The next node after `node` in document order inside `top`; with `enter`, its children come first.
pugi::xml_node nextInside(const pugi::xml_node& top, pugi::xml_node node, bool enter, int& depth) {
  if (enter && node.first_child()) {
    ++depth;
    return node.first_child();
  }
  // Climbs until a node has a next sibling or `top` is reached, so the walk never strays to the
  // siblings of `top`. Say a holds b and d, and b holds c: stepping on from c goes up to b, taking
  // `depth` from 3 to 2, and returns d.
  while (node != top && !node.next_sibling()) {
    node = node.parent();
    --depth;
  }
  return node == top ? pugi::xml_node() : node.next_sibling();
}

// Why the nodes outside the root make the document not well-formed; "" when they do not.
std::string outsideRootFault(const pugi::xml_document& doc) {
  int elements = 0;
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_element && ++elements > 1) return "a second root element";
    if (node.type() == pugi::node_pcdata && !isWhitespaceText(node)) return "text outside the root element";
    if (node.type() == pugi::node_cdata) return "text outside the root element";
    if (node.type() == pugi::node_declaration && node != doc.first_child()) return "a declaration after the start";
  }
  return elements == 0 ? "no root element" : "";
}

// With a limit of 2, a child element of the root passes and a grandchild is refused. Only elements
// are tested, so text may lie one level deeper.
bool nestedDeeperThan(const pugi::xml_document& doc, int limit) {
  int depth = 1;  // of the node at hand, the root element's being 1
  for (pugi::xml_node node = doc.first_child(); node; node = nextInside(doc, node, true, depth))
    if (node.type() == pugi::node_element && depth > limit) return true;
  return false;
}

// SaveXmlFile writes UTF-8, so a declaration that still named UTF-16 would make XmlTextAsUtf8
// refuse the saved file. One that names no encoding can stay, UTF-8 being XML's default.
void declareUtf8(pugi::xml_document& doc) {
  pugi::xml_node declaration = doc.first_child();
  if (declaration.type() != pugi::node_declaration) return;
  if (pugi::xml_attribute encoding = declaration.attribute("encoding")) encoding.set_value("UTF-8");
}

bool refuse(pugi::xml_document& doc, std::string& error, std::string text) {
  // A refusal may come after the parse has succeeded, so the tree is emptied here.
  doc.reset();
  error = std::move(text);
  return false;
}

}  // namespace

bool ParseXml(pugi::xml_document& doc, std::string_view bytes, std::string_view name, std::string& error) {
  const std::string file(name);
  std::string why;
  std::optional<std::string> text = host::XmlTextAsUtf8(bytes, why);
  if (!text) return refuse(doc, error, file + ": cannot decode: " + why);
  // Needs the decoded text, and has to come before the parse below, which expands the references.
  if (std::string fault = host::XmlReferenceFault(*text); !fault.empty())
    return refuse(doc, error, file + ": not well-formed XML: " + fault);
  // load_buffer copies the text, so the nodes outlive `text`. The offset in the message below
  // counts bytes of the decoded text, which for a UTF-16 file is not the place in the file.
  pugi::xml_parse_result parsed = doc.load_buffer(text->data(), text->size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed)
    return refuse(
        doc, error,
        file + ": not well-formed XML at byte " + std::to_string(parsed.offset) + ": " + parsed.description());
  if (std::string fault = outsideRootFault(doc); !fault.empty())
    return refuse(doc, error, file + ": not well-formed XML: " + fault);
  if (nestedDeeperThan(doc, kMaxXmlDepth))
    return refuse(doc, error, file + ": unreadable: elements nested deeper than " + std::to_string(kMaxXmlDepth));
  declareUtf8(doc);
  return true;
}

// When the file cannot be read, `doc` keeps what it held; when it is read but refused, ParseXml
// empties it.
bool LoadXmlFile(pugi::xml_document& doc, std::string_view devicePath, std::string& error) {
  Bytes bytes;
  if (FileResult r = ReadFile(devicePath, bytes); !r) {
    error = r.error;
    return false;
  }
  return ParseXml(doc, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, devicePath, error);
}

bool SaveXmlFile(const pugi::xml_document& doc, std::string_view devicePath, std::string& error) {
  std::ostringstream out;
  // The flag only keeps pugixml from adding a declaration of its own; one that is in the document
  // is still written. Raw format adds no indentation to the whitespace the tree already holds.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  if (FileResult r = WriteText(devicePath, out.str()); !r) {
    error = r.error;
    return false;
  }
  return true;
}

std::vector<pugi::xml_node> XmlChildren(const pugi::xml_node& parent) {
  std::vector<pugi::xml_node> children;
  for (pugi::xml_node child : parent.children()) {
    const auto type = child.type();
    if (type == pugi::node_element || type == pugi::node_cdata ||
        (type == pugi::node_pcdata && !isWhitespaceText(child)))
      children.push_back(child);
  }
  return children;
}

// `index` counts only what XmlChildren keeps: in an element holding a comment, an element and some
// text, index 1 is the text. A negative index or one past the end gives a null node.
pugi::xml_node XmlChildAt(const pugi::xml_node& parent, int index) {
  if (index < 0) return {};
  int position = 0;
  for (pugi::xml_node child : XmlChildren(parent))
    if (position++ == index) return child;
  return {};
}

std::string XmlTextContent(const pugi::xml_node& node) {
  std::string text;
  int depth = 0;
  // Starts at `node` itself, so a text node gives its own value. `depth` is here only because
  // nextInside asks for it.
  for (pugi::xml_node at = node; at; at = nextInside(node, at, true, depth))
    if (at.type() == pugi::node_cdata || (at.type() == pugi::node_pcdata && !isWhitespaceText(at))) text += at.value();
  return text;
}

void SetXmlTextContent(pugi::xml_node node, std::string_view text) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    node.set_value(std::string(text).c_str());
    return;
  }
  while (node.first_child()) node.remove_child(node.first_child());
  // Child elements are gone by now along with the old text. Empty text still adds a text node,
  // with an empty value.
  node.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

std::string XmlOuterText(const pugi::xml_node& node) {
  // Whitespace is dropped from a copy, so the node's own document keeps it for a later save.
  pugi::xml_document copy;
  pugi::xml_node top = copy.append_copy(node);
  int depth = 0;
  for (pugi::xml_node at = top; at;) {
    // Looked up before the removal, which would take away the links it is found by. Only text
    // nodes are removed, and they have no children, so `next` is never removed with them.
    pugi::xml_node next = nextInside(top, at, true, depth);
    if (isWhitespaceText(at)) at.parent().remove_child(at);
    at = next;
  }
  std::ostringstream out;
  copy.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace fc
