// script_commands.h - the engine's automation commands: time, touches, keys,
// the lifecycle, assets, the store, screenshots and dumps. One table row a
// command (name, usage, summary, handler); the application appends its own
// rows (Application::automationCommands).
#pragma once

#include <vector>

#include "engine/core/application.h"

namespace bf {

class Session;

// The engine's rows, driving `session`.
std::vector<ScriptCommand> EngineScriptCommands(Session& session);

}  // namespace bf
