/*
 * Maps a pronunciation language to its catalogue key, fills a caller's document from text or the
 * shipped assets, and searches its sections. The nodes a walk returns are pugixml handles into
 * that document, so it must outlive them. The card list and the language name come from the first
 * section with the key, while a walk goes through them all.
 */
#include "language/catalogue.h"

#include <array>

#include "platform/files.h"
#include "platform/xml.h"

namespace fc::catalogue {
namespace {

// Indexed by the language's value; the keys are capitalised and differ from the stored keys
// and from the pack folders.
constexpr std::array<std::string_view, 20> kKeys{
    "Chinese",  "English",   "Riyu",      "Alabo",     "Deyu",   "Fayu",       "Eyu",
    "Yinduyu",  "Xibanyayu", "Putaoyayu", "Wukelanyu", "Hanyu",  "Xibolaiwen", "Yuenanyu",
    "Tuerqiyu", "Malaiyu",   "Yinniyu",   "Taiyu",     "Bosiyu", "Jiekeyu",
};

}  // namespace

std::optional<std::string_view> KeyOf(load::Direction language) {
  const auto index = static_cast<std::int32_t>(language);
  // The table's 20 entries accept 0 to 19: 19 gives "Jiekeyu", while 20 or -1 gives nothing.
  if (index < 0 || index >= static_cast<std::int32_t>(kKeys.size())) return std::nullopt;
  return kKeys[static_cast<std::size_t>(index)];
}

bool Parse(pugi::xml_document& doc, const std::string& text, std::string& error) {
  return ParseXml(doc, text, kFileName, error);
}

bool LoadShipped(pugi::xml_document& doc, std::string& error) {
  return LoadXmlFile(doc, ShippedAssetsPath() + "/" + std::string(kFileName), error);
}

namespace {

pugi::xml_node section(const pugi::xml_document& doc, std::string_view key) {
  for (pugi::xml_node child : XmlChildren(doc.child("languageCards")))
    if (child.attribute("key").value() == key) return child;
  return {};
}

}  // namespace

std::vector<std::string> CardNames(const pugi::xml_document& doc) {
  std::vector<std::string> names;
  for (pugi::xml_node entry : XmlChildren(section(doc, "English"))) names.emplace_back(entry.name());
  return names;
}

std::optional<std::string> LanguageName(const pugi::xml_document& doc, std::string_view key) {
  const pugi::xml_attribute name = section(doc, key).attribute("name");
  // A missing section yields a null node, whose attribute is null too, so it ends here like a
  // missing or empty name.
  if (!name || !*name.value()) return std::nullopt;
  return std::string(name.value());
}

Walk WalkSections(const pugi::xml_document& doc, std::string_view key, const std::optional<std::string>& card) {
  Walk walk;
  const pugi::xml_node cards = doc.child("languageCards");
  if (!cards) {
    walk.error = std::string(kFileName) + ": no languageCards element";
    return walk;
  }
  int position = 0;
  for (pugi::xml_node section : XmlChildren(cards)) {
    ++position;
    const pugi::xml_attribute sectionKey = section.attribute("key");
    // Tested before the key is compared, so a keyless section stops the walk whatever key is
    // sought; entries found earlier stay in the result.
    if (!sectionKey) {
      walk.error = std::string(kFileName) + ": child " + std::to_string(position) + " of languageCards has no key";
      return walk;
    }
    // Without a card nothing is collected, but later sections are still checked for a key.
    if (sectionKey.value() != key || !card) continue;
    for (pugi::xml_node entry : section.children())
      if (entry.type() == pugi::node_element && entry.name() == *card) walk.found.push_back(entry);
  }
  return walk;
}

}  // namespace fc::catalogue
