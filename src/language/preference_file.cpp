/*
 * Keeps the language choice in a small XML file that is parsed afresh on each call, so no state is
 * held between calls. Read and Write address a child by position and log what went wrong; Peek
 * follows the same path as Read in silence. Write changes an existing file only, so WriteDefault
 * has to have made one first.
 */
#include "language/preference_file.h"

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/quote.h"
#include "platform/xml.h"

namespace fc::preference {
namespace {

std::string childListText(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child : XmlChildren(node)) text += XmlOuterText(child);
  return text;
}

bool load(pugi::xml_document& doc, std::string_view path) {
  std::string error;
  if (LoadXmlFile(doc, path, error)) return true;
  LogError(error);
  return false;
}

}  // namespace

// kFileName brings its own leading slash, so the two parts are simply joined.
std::string FilePath() { return AppDataPath() + std::string(kFileName); }

bool WriteDefault(std::string_view path) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<yuyan>\n  <kind>" + std::string(kDefaultKey) + "</kind>\n</yuyan>\n";
  if (FileResult written = WriteText(path, text); !written) {
    LogError(written.error);
    return false;
  }
  return true;
}

std::optional<std::string> Read(std::string_view path, int position, bool chatty) {
  pugi::xml_document doc;
  if (!load(doc, path)) return std::nullopt;
  // Read insists on the element's name, while Write takes whatever root the document has.
  pugi::xml_node element = doc.child("yuyan");
  if (!element) {
    LogError(std::string(path) + ": no yuyan element");
    return std::nullopt;
  }
  if (chatty) LogInfo(element.name());
  LogInfo(Quote(childListText(element)));
  pugi::xml_node child = XmlChildAt(element, position);
  if (!child) {
    LogError(std::string(path) + ": yuyan has no child at " + std::to_string(position));
    return std::nullopt;
  }
  std::string text = XmlTextContent(child);
  if (chatty) LogInfo(Quote(text));
  return text;
}

// Calls LoadXmlFile directly because the load helper would log a failure.
std::optional<std::string> Peek(std::string_view path) {
  pugi::xml_document doc;
  std::string error;
  if (!LoadXmlFile(doc, path, error)) return std::nullopt;
  pugi::xml_node child = XmlChildAt(doc.child("yuyan"), 0);
  if (!child) return std::nullopt;
  return XmlTextContent(child);
}

bool Write(std::string_view path, int position, std::string_view kind, bool chatty) {
  pugi::xml_document doc;
  if (!load(doc, path)) return false;
  pugi::xml_node root = doc.document_element();
  if (chatty) LogInfo(Quote(childListText(root)));
  pugi::xml_node child = XmlChildAt(root, position);
  if (!child) {
    LogError(std::string(path) + ": the root has no child at " + std::to_string(position));
    return false;
  }
  // Changes only the document in memory; the file keeps its old text until SaveXmlFile succeeds.
  SetXmlTextContent(child, kind);
  std::string error;
  if (SaveXmlFile(doc, path, error)) return true;
  LogError(error);
  return false;
}

}  // namespace fc::preference
