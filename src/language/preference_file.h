#pragma once
// The language preference file ("yuyankind.xml" in the app's data folder): root `yuyan` holding
// one child `kind` with the stored language key. Both language components read and write it by
// child position, whatever the child's name.
#include <optional>
#include <string>
#include <string_view>

namespace fc::preference {

inline constexpr std::string_view kFileName = "/yuyankind.xml";
inline constexpr std::string_view kDefaultKey = "yingyu";

std::string FilePath();                    // data folder + "/yuyankind.xml"
bool WriteDefault(std::string_view path);  // root `yuyan` with `kind` "yingyu", replacing any file

// The text of the child at `position` of the element `yuyan`; nothing when the file is missing,
// unreadable or not well-formed, or has no such element or child. `chatty` adds the element's
// name before and the text after the child list that is always logged.
std::optional<std::string> Read(std::string_view path, int position, bool chatty);
// The stored key as Read finds it, without a line in the log: for showing the choice.
std::optional<std::string> Peek(std::string_view path);
// Sets the text of the root's child at `position` and saves the file; false when it could not.
// `chatty` logs the child list first.
bool Write(std::string_view path, int position, std::string_view kind, bool chatty);

}  // namespace fc::preference
