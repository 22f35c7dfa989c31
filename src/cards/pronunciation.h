#pragma once
// Speaking a card's name: where each of the twenty pronunciation languages keeps its files, and
// the stepwise task that plays one. Card targets run it as XuanZe, `load` as XuanZe2; both read
// the same table.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "language/load.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace fc::pronunciation {

enum class Source { Pack, Store };

struct Language {
  load::Direction language;
  Source source;
  std::string_view folder;     // pack: under "/Language/"; store: the resource folder
  std::string_view extension;  // pack files only
  AudioFormat format;          // pack files only
  bool folderPerCard = false;  // the file is N + "/" + N + "02" in the folder
};

// The row of `language`; null for a value outside the twenty.
const Language* Find(load::Direction language);
// The pack language whose folder is `folder` ("riyu01"); null for any other name.
const Language* FindPack(std::string_view folder);

// Pack: the file's place under the persistent data folder ("/Language/riyu01/cat.wav");
// store: the clip's resource path ("english/cat").
std::string Location(const Language& row, std::string_view baseName);

// XuanZe logs more than XuanZe2: the Czech marker line and the Chinese progress and clip length.
enum class Detail { Full, Plain };

// Reads the language when its first step runs and the base name from `baseName` then; plays at
// most one clip on the main player. Its request is released on every way out.
Task Speak(std::function<std::string()> baseName, Detail detail);

}  // namespace fc::pronunciation
