#pragma once
// The temporary files a replacement is written to before it is renamed over the file it
// replaces: ".NAME.tmpPID-N" beside NAME. A process killed between the two leaves one behind;
// the next start removes those older than itself, and folder listings never show them.
#include <filesystem>
#include <string>
#include <string_view>

namespace fc::host {

// A fresh temporary name beside the device or host path `path`, unique in this process.
std::string TempNameBeside(std::string_view path);
// Whether `name` (a file name, no folder) is one TempNameBeside makes.
bool IsTempName(std::string_view name);
// Removes the temporary files under `root` (links are not followed) last written before this
// process started; one written since may belong to a replacement under way.
void RemoveStaleTempFiles(const std::filesystem::path& root);

}  // namespace fc::host
