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
    Chinese, English, Japan, Alabai, Deyu, Fayu, Eyu, Yinduyu, Xibanya, Putaoyayu,
    Wukelanyu, Hanyu, XibolaiWen, Yuenanyu, Tuerqiyu, Malaiyu, Yinniyu, Taiyu, Bosiyu, Jiekeyu,
  };
  static Direction LanguageSel;            // written only by the restore step

  std::string LanguageKind;                // full path of the preference file

  void OnFirstFrame() override;
  void LanguageKinds();                    // the restore step
  std::optional<std::string> GetYuYanXMLInformation(const std::string& xmlFilePath, int scenename);
  bool ModifyYuyanXmlInformation(const std::string& xmlFilePath, int scenename, const std::string& kind);
  void Active(GameObject gameobj);
  void LoadUrl();
  // Speaks Move.sbName in the chosen language; nothing in the app starts it, a scene may.
  Task XuanZe2();

  void Describe(Schema& s) override;
  static void ResetForTests() { LanguageSel = Direction::Chinese; }

 private:
  void startXuanZe2() { StartTask(XuanZe2()); }
};

}  // namespace fc
