#pragma once
// The language chooser: creates the preference file on first start and stores the chosen key.
#include <optional>
#include <string>

#include "platform/engine.h"

namespace fc {

class LanguageSelect : public Component {
 public:
  static bool isChinese;  // the interface language: Chinese when set, else English

  GameObject English;        // shown for the English interface
  GameObject LanguageUi;     // the chooser panel, hidden once a language is chosen
  std::string LanguageKind;  // full path of the preference file

  void OnFirstFrame() override;
  void YuYanXuanZe(std::string mm);
  void ChieseLaguage(std::string mm);
  void EnglishLaguage(std::string mm);
  bool ModifyYuyanXmlInformation(const std::string& xmlFilePath, int scenename, const std::string& kind);
  std::optional<std::string> GetYuYanXMLInformation(const std::string& xmlFilePath, int scenename);

  void Describe(Schema& s) override;
  static void ResetProcessState() { isChinese = false; }  // as at process start (each new host)

 private:
  void choose(const std::string& key, bool chinese);
};

}  // namespace fc
