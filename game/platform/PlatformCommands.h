// PlatformCommands.h - the platform layer's automation commands: a script
// answers the stand-in's dialogs as the player's buttons do (answer, choose,
// post, movie, close-ad) and switches the old full-screen ad cards on or off
// (ad-cards); the `--ad-cards` flag switches them on from the start. The game
// hands these rows to the engine (AppDelegate::automationCommands,
// AppDelegate::commandLineFlags).
#pragma once

#include <vector>

#include "engine/core/application.h"

std::vector<bf::ScriptCommand> PlatformScriptCommands();
std::vector<bf::CommandLineFlag> PlatformCommandLineFlags();
