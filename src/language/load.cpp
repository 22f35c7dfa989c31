#include "language/load.h"

#include <array>

#include "cards/move.h"
#include "cards/pronunciation.h"
#include "language/preference_file.h"
#include "navigation/product_page.h"
#include "platform/android.h"

namespace fc {

load::Direction load::LanguageSel = load::Direction::Chinese;

namespace {

struct Restore {
  std::string_view storedKey;
  load::Direction language;
  std::string_view writtenBack;
};

// Stored keys are compared as whole texts, every character counting. Ukrainian, Hebrew and
// Persian take the keys their chooser buttons have always stored, the names of their clip
// folders, which no other row uses; without them those three could never be chosen.
constexpr std::array<Restore, 21> kRestoreTable{{
    {"zhongwen", load::Direction::Chinese, "zhongwen"},
    {"yingyu", load::Direction::English, "yingyu"},
    {"riyu", load::Direction::Japan, "riyu"},
    {"alabo", load::Direction::Alabai, "alabo"},
    {"deyu", load::Direction::Deyu, "deyu"},
    {"fayu", load::Direction::Fayu, "fayu"},
    {"eyu", load::Direction::Eyu, "eyu"},
    {"yinduyu", load::Direction::Yinduyu, "yinduyu"},
    {"xibanyayayu", load::Direction::Xibanya, "xibanyayu"},
    {"xibanyayu", load::Direction::Xibanya, "xibanyayu"},
    {"putaoya", load::Direction::Putaoyayu, "putaoya"},
    {"hanyu", load::Direction::Hanyu, "hanyu"},
    {"yuenanyu", load::Direction::Yuenanyu, "yuenanyu"},
    {"tuerqiyu", load::Direction::Tuerqiyu, "tuerqiyu"},
    {"malaiyu", load::Direction::Malaiyu, "malaiyu"},
    {"yinniyu", load::Direction::Yinniyu, "yinniyu"},
    {"taiyu", load::Direction::Taiyu, "taiyu"},
    {"jiekeyu", load::Direction::Jiekeyu, "jiekeyu"},
    {"wukelan", load::Direction::Wukelanyu, "wukelan"},
    {"xibolaiwen", load::Direction::XibolaiWen, "xibolaiwen"},
    {"bosiyu", load::Direction::Bosiyu, "bosiyu"},
}};

}  // namespace

void load::OnFirstFrame() {
  LanguageKind = preference::FilePath();
  LanguageKinds();
}

void load::LanguageKinds() {
  std::optional<std::string> key = GetYuYanXMLInformation(LanguageKind, 0);
  if (!key) return;
  for (const Restore& row : kRestoreTable) {
    if (row.storedKey != *key) continue;
    // The write-back comes first: when it fails, the language stays as it was.
    if (ModifyYuyanXmlInformation(LanguageKind, 0, std::string(row.writtenBack))) LanguageSel = row.language;
    return;
  }
}

std::optional<std::string> load::GetYuYanXMLInformation(const std::string& xmlFilePath, int scenename) {
  return preference::Read(xmlFilePath, scenename, false);
}

bool load::ModifyYuyanXmlInformation(const std::string& xmlFilePath, int scenename, const std::string& kind) {
  return preference::Write(xmlFilePath, scenename, kind, false);
}

void load::Active(GameObject gameobj) { gameobj.setActive(!gameobj.activeSelf()); }

void load::LoadUrl() { OpenUrl(kProductPage); }

Task load::XuanZe2() {
  return pronunciation::Speak([] { return Move::sbName.value_or(""); }, pronunciation::Detail::Plain);
}

void load::Describe(Schema& s) {
  s.operation("Active", &load::Active);
  s.operation("LoadUrl", &load::LoadUrl);
  // For scenes and session scripts: re-read the stored language, speak the last card again.
  s.operation("LanguageKinds", &load::LanguageKinds);
  s.operation("XuanZe2", &load::startXuanZe2);
  describeCatalogue(s);
}

}  // namespace fc
