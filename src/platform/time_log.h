#pragma once
// The virtual clock as components read it, and the developer log.
// Every call here is made on the main thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace fc {

double Now();       // virtual seconds since the run began
float FrameTime();  // seconds of the current frame (1 / frame rate)
std::uint64_t FrameCount();
void LogInfo(std::string_view text);
void LogError(std::string_view text);
std::string FormatNumber(double value);  // up to 7 significant digits, no trailing zeros

}  // namespace fc
