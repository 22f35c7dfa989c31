#pragma once
// The card-name catalogue, "LanguagePeizhi.xml" at the top of the shipped assets: the element
// `languageCards` holds language sections, each keyed by its `key` attribute (a catalogue key
// such as "English" or "Riyu"), each holding one entry per card, named by the card's base name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "language/load.h"

namespace fc::catalogue {

inline constexpr std::string_view kFileName = "LanguagePeizhi.xml";

// The catalogue key of a pronunciation language; none for a value outside the twenty.
std::optional<std::string_view> KeyOf(load::Direction language);

// A walk through every section whose key is `key` (every character counting), to the entries
// named like the card. Sections with other keys are passed over.
struct Walk {
  std::vector<pugi::xml_node> found;  // in document order
  std::string error;                  // why the walk stopped short; "" when it went through
};
Walk WalkSections(const pugi::xml_document& doc, std::string_view key, const std::optional<std::string>& card);

// The catalogue read from its text; false with `error` set when it is not well-formed.
bool Parse(pugi::xml_document& doc, const std::string& text, std::string& error);
// The shipped catalogue, read from the shipped assets; false with `error` set when it cannot be.
bool LoadShipped(pugi::xml_document& doc, std::string& error);

// The cards, by base name in the English section's order: every card has a name there.
std::vector<std::string> CardNames(const pugi::xml_document& doc);
// The name the language of the section `key` calls itself ("Deutsch"); nothing when no section
// with that key names it.
std::optional<std::string> LanguageName(const pugi::xml_document& doc, std::string_view key);

}  // namespace fc::catalogue
