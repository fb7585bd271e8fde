// GameVersion.h - the game's version, written into exported saves so that a
// person can tell which game made a file.
#pragma once

constexpr const char* kGameVersion = "1.0.0";
