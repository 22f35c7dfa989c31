#pragma once
// What makes an unpacked language pack whole: a spoken name for every card, in the file the
// pronunciation task will ask for, not empty and decodable as that language's audio format.
#include <string>

#include "platform/files.h"

namespace fc::pack {

// Checks the pack `key` unpacked under `root` (which holds the folder `key`) against the
// shipped catalogue's cards. A key that is no pack language's folder has nothing to check, and
// neither has an app without the catalogue (its lookups say so when they run).
FileResult CheckNames(const std::string& root, const std::string& key);

}  // namespace fc::pack
