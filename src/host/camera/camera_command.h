#pragma once
// The session script's `camera SOURCE` line (camera_command.cpp).
#include <functional>

namespace fc::host {

struct ScriptLine;
class ScriptRun;
struct ScriptCommand;

std::function<void(ScriptRun&, const ScriptCommand&)> ParseCameraCommand(const ScriptLine& line);

}  // namespace fc::host
