#pragma once
// The scene dump: every loaded scene's objects as a JSON tree with their poses and the state
// their components show (format in docs/sessions.md). Numbers are rounded (vectors to 4 decimals,
// other numbers to 6) so the same run dumps the same text on every machine.
#include <filesystem>
#include <string>

namespace fc::host {

class Host;

std::string DumpScenes(Host& host, bool indented);              // one JSON document; else on one line
void WriteDump(Host& host, const std::filesystem::path& file);  // indented; throws std::runtime_error

}  // namespace fc::host
