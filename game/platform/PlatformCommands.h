// PlatformCommands.h - the platform layer's automation commands: a script
// answers the stand-in's dialogs as the player's buttons do (answer, choose,
// post, movie, close-ad). The game hands these rows to the engine's command
// table (AppDelegate::automationCommands).
#pragma once

#include <vector>

#include "engine/core/application.h"

std::vector<bf::ScriptCommand> PlatformScriptCommands();
