#pragma once
// The pronunciation language: restored from the preference file when a scene carrying `load`
// starts, and kept for the whole process.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace fc {

class load : public Component {
 public:
  enum class Direction : std::int32_t {
    Chinese,
    English,
    Japan,
    Alabai,
    Deyu,
    Fayu,
    Eyu,
    Yinduyu,
    Xibanya,
    Putaoyayu,
    Wukelanyu,
    Hanyu,
    XibolaiWen,
    Yuenanyu,
    Tuerqiyu,
    Malaiyu,
    Yinniyu,
    Taiyu,
    Bosiyu,
    Jiekeyu,
  };
  static Direction LanguageSel;  // written only by the restore step

  std::string LanguageKind;  // full path of the preference file
  // The card-name catalogue (load_catalogue.cpp): the key of the current language's section as
  // the last lookup chose it (first from the scene), and the catalogue's device path.
  std::string languageKinds;
  std::string LanguagePath;

  void OnCreate() override;  // sets LanguagePath
  void OnFirstFrame() override;
  void LanguageKinds();  // the restore step
  std::optional<std::string> GetYuYanXMLInformation(const std::string& xmlFilePath, int scenename);
  bool ModifyYuyanXmlInformation(const std::string& xmlFilePath, int scenename, const std::string& kind);
  void Active(GameObject gameobj);
  void LoadUrl();
  // Speaks Move.sbName in the chosen language; nothing in the app starts it, a scene may.
  Task XuanZe2();

  // Catalogue lookups of a card name: the English section, or the current language's. Nothing
  // in the app runs them; they locate the card's entry and take nothing from it.
  Task LoadLanguage();  // fetches the shipped catalogue, looks Move.sbName up
  void ParseXml(const std::string& www, const std::optional<std::string>& animalname);
  void ParseXmlChinese(const std::string& www, const std::optional<std::string>& animalname);
  void AnimalNaimal(const std::optional<std::string>& animalname, const std::string& languagePath);
  void AnimalNaimalEng(const std::optional<std::string>& animalname, const std::string& languagePath);

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;
  static void ResetProcessState() { LanguageSel = Direction::Chinese; }  // as at process start (each new host)

 private:
  void startXuanZe2() { StartTask(XuanZe2()); }
  void chooseCatalogueKey();  // languageKinds for LanguageSel, when it has a key
  void startLoadLanguage() { StartTask(LoadLanguage()); }
  void animalNaimalShipped(std::string animalname) { AnimalNaimal(animalname, LanguagePath); }
  void animalNaimalEngShipped(std::string animalname) { AnimalNaimalEng(animalname, LanguagePath); }
  void describeCatalogue(Schema& s);
};

}  // namespace fc
