#pragma once
// Language packs: a pack button names a language key; when that language's folder is missing
// under the install folder, its ZIP archive is fetched from the pack server and unpacked there.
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

  void Describe(Schema& s) override;
};

}  // namespace fc
