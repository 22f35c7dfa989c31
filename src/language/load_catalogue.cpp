// The catalogue operations of `load` (see load.h and language/catalogue.h). They only locate the
// card's entry; what lasts is the key of the current language's section, in languageKinds.
// Failures stop the lookup with an error line and nothing else.
#include <array>
#include <memory>
#include <string_view>

#include "cards/move.h"
#include "language/catalogue.h"
#include "language/load.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/xml.h"

namespace fc {
namespace {

void walk(const pugi::xml_document& doc, std::string_view key, const std::optional<std::string>& card) {
  catalogue::Walk result = catalogue::WalkSections(doc, key, card);
  if (!result.error.empty()) LogError(result.error);
}

void walkText(const std::string& text, std::string_view key, const std::optional<std::string>& card) {
  pugi::xml_document doc;
  std::string error;
  if (!catalogue::Parse(doc, text, error)) {
    LogError(error);
    return;
  }
  walk(doc, key, card);
}

void walkFile(const std::string& path, std::string_view key, const std::optional<std::string>& card) {
  pugi::xml_document doc;
  std::string error;
  if (!LoadXmlFile(doc, path, error)) {
    LogError(error);
    return;
  }
  walk(doc, key, card);
}

constexpr std::string_view kEnglish = "English";

}  // namespace

void load::OnCreate() { LanguagePath = ShippedAssetsPath() + "/" + std::string(catalogue::kFileName); }

void load::chooseCatalogueKey() {
  std::optional<std::string_view> key = catalogue::KeyOf(LanguageSel);
  if (!key) return;
  languageKinds = std::string(*key);
  if (LanguageSel == Direction::Chinese) LogInfo("启动识别对象 2222323343");
}

// The request goes with the task's frame on every way out, since the task holds the only
// reference to it.
Task load::LoadLanguage() {
  std::shared_ptr<WebRequest> request = WebRequest::Get("file://" + LanguagePath);
  co_await request->Wait();
  if (request->isNetworkError() || request->isHttpError()) {
    LogError(request->error());
    co_return;
  }
  const std::string text = request->text();
  ParseXml(text, Move::sbName);
  ParseXmlChinese(text, Move::sbName);
}

void load::ParseXml(const std::string& www, const std::optional<std::string>& animalname) {
  walkText(www, kEnglish, animalname);
}

void load::ParseXmlChinese(const std::string& www, const std::optional<std::string>& animalname) {
  chooseCatalogueKey();
  walkText(www, languageKinds, animalname);
}

void load::AnimalNaimal(const std::optional<std::string>& animalname, const std::string& languagePath) {
  chooseCatalogueKey();
  walkFile(languagePath, languageKinds, animalname);
}

void load::AnimalNaimalEng(const std::optional<std::string>& animalname, const std::string& languagePath) {
  walkFile(languagePath, kEnglish, animalname);
}

void load::describeCatalogue(Schema& s) {
  s.field("languageKinds", languageKinds);
  // Nothing in the app runs these; scenes and session scripts may, on the shipped catalogue.
  s.operation("LoadLanguage", &load::startLoadLanguage);
  s.operation("AnimalNaimal", &load::animalNaimalShipped);
  s.operation("AnimalNaimalEng", &load::animalNaimalEngShipped);
}

namespace {
constexpr std::array<const char*, 20> kDirectionNames{"Chinese",   "English", "Japan",      "Alabai",   "Deyu",
                                                      "Fayu",      "Eyu",     "Yinduyu",    "Xibanya",  "Putaoyayu",
                                                      "Wukelanyu", "Hanyu",   "XibolaiWen", "Yuenanyu", "Tuerqiyu",
                                                      "Malaiyu",   "Yinniyu", "Taiyu",      "Bosiyu",   "Jiekeyu"};
}  // namespace

void load::DumpState(StateWriter& w) const {
  const auto selected = static_cast<std::size_t>(LanguageSel);
  w.write("LanguageSel", std::string_view(selected < kDirectionNames.size() ? kDirectionNames[selected] : "?"));
  w.write("languageKinds", languageKinds);
  w.write("LanguagePath", LanguagePath);
}

}  // namespace fc
