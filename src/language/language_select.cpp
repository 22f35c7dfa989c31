/*
 * Stores the chosen language key through the preference functions and switches the scene's objects
 * to match. OnFirstFrame sets the file path that both choices write to, so it has to run before
 * either of them. The two choices share one path through `choose` and differ only in the flag,
 * which lands in a static shared by all instances.
 */
#include "language/language_select.h"

#include "language/preference_file.h"
#include "platform/files.h"
#include "platform/required.h"

namespace fc {

bool LanguageSelect::isChinese = false;

void LanguageSelect::OnFirstFrame() {
  LanguageKind = preference::FilePath();
  // The default is written only when no file exists, so an earlier choice survives a restart.
  if (!FileExists(LanguageKind)) YuYanXuanZe(LanguageKind);
}

void LanguageSelect::YuYanXuanZe(std::string mm) { preference::WriteDefault(mm); }

void LanguageSelect::ChieseLaguage(std::string mm) { choose(mm, true); }
void LanguageSelect::EnglishLaguage(std::string mm) { choose(mm, false); }

void LanguageSelect::choose(const std::string& key, bool chinese) {
  if (!ModifyYuyanXmlInformation(LanguageKind, 0, key)) return;  // a failed write changes nothing else
  // Set before the object checks, so an unassigned panel doesn't hold back a choice already
  // stored.
  isChinese = chinese;
  if (Required(*this, LanguageUi, "LanguageUi")) LanguageUi.setActive(false);
  if (Required(*this, English, "English")) English.setActive(!chinese);
}

bool LanguageSelect::ModifyYuyanXmlInformation(const std::string& xmlFilePath, int scenename, const std::string& kind) {
  return preference::Write(xmlFilePath, scenename, kind, true);
}

std::optional<std::string> LanguageSelect::GetYuYanXMLInformation(const std::string& xmlFilePath, int scenename) {
  return preference::Read(xmlFilePath, scenename, true);
}

void LanguageSelect::Describe(Schema& s) {
  s.field("English", English);
  s.field("LanguageUi", LanguageUi);
  s.operation("ChieseLaguage", &LanguageSelect::ChieseLaguage);
  s.operation("EnglishLaguage", &LanguageSelect::EnglishLaguage);
}

}  // namespace fc
