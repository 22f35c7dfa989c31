#pragma once
// Language packs: a pack button names a language key; when that language's folder is missing
// under the install folder, its ZIP archive is fetched from the pack server and unpacked there.
// While it downloads, the loading panel names the language and shows the bytes received; when it
// fails, the panel says so in plain words, and Retry (or any later DoadLanguage) tries again.
#include <string>

#include "platform/engine.h"
#include "platform/files.h"

namespace fc {

class LoadMusic : public Component {
 public:
  std::string yinyue = "Language";  // the install folder, directly in the app's data folder
  GameObject UILoadGame;            // the loading panel, shown while a pack downloads

  void DoadLanguage(std::string name);
  Task Wait_LoadDown(std::string ZipID, std::string url);
  // Unpacks the archive into the app's data folder + "/" + ZipID, whole or not at all. True
  // when the whole archive was read and its entries are in place.
  bool SaveZip(const std::string& ZipID, const Bytes& ZipByte);
  void Retry();  // fetches the last pack asked for again, when it is still missing
  void Close();  // hides the loading panel

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  // SaveZip, with the spoken names of the pack `key` checked before anything moves in.
  bool install(const std::string& ZipID, const Bytes& ZipByte, const std::string* key);
  void failed(const std::string& message);
  std::string languageName(const std::string& key) const;
  std::string downloading_;  // the key whose pack is on its way; "" when none is
  std::string lastKey_;      // the key Retry asks for again
};

}  // namespace fc
