#pragma once
// The phone around the app: which platform runs it, the system browser, quitting.
#include <string>
#include <string_view>

namespace fc {

enum class RuntimePlatform { Android, Desktop };

RuntimePlatform CurrentPlatform();
void OpenUrl(std::string_view url);        // hands the address to the system browser
void QuitApp();                            // the app ends after the current frame

}  // namespace fc
