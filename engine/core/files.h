// files.h - where the game finds its resources and keeps its data.
//
// Resources (pictures, sounds, fonts, shaders) are looked up by a relative
// name such as "sound/se/button.mp3" in an ordered list of folders. On the
// desktop the list is the first of these that holds the resources (the
// marker file kResourceMarker):
//   1. next to the program: its `resources/` (the committed files, copied by
//      the build) then its `generated/` (the build tree);
//   2. the installed data folder, found from the program's own place
//      (BINDIR/../share/NAME, so an unpacked package runs where it lies), then
//      the one the build was configured to install to;
//   3. the folders of BF_RESOURCES (colon-separated).
// The data folder holds what the game writes (the save store, logs).
#pragma once

#include <string>
#include <vector>

namespace bf {
namespace files {

// A file every complete set of resources holds (the renderer's shader).
constexpr const char* kResourceMarker = "shader.vsh";

// Replaces the resource folders, searched in the given order. Without a call
// the list is the first complete set of the places above.
void setSearchPaths(std::vector<std::string> paths);
// Appends one folder to the end of the search list.
void addSearchPath(const std::string& path);
// The folders currently searched, in order.
const std::vector<std::string>& searchPaths();

// True when the search folders hold the resources (kResourceMarker). False
// with a message naming every place looked in, for the player, otherwise.
bool haveResources(std::string* error);

// Full path of the first existing regular file called `name` in the search
// folders, or "" when there is none. Absolute names and names with a ".."
// component are refused and give "".
std::string fullPath(const std::string& name);
// Reads the whole resource `name` into *bytes; false (and *bytes empty) when
// it is missing or cannot be read.
bool readFile(const std::string& name, std::string* bytes);

// Sets the folder the game writes to and creates it with its parents. False
// when it cannot be made, with the message in *error (logged when `error` is
// null); the folder is set all the same.
bool setDataDir(std::string path, std::string* error = nullptr);
// The data folder. The session sets it before anything is written; unset,
// it is the current folder (with a warning).
const std::string& dataDir();
// $XDG_DATA_HOME/NAME, or ~/.local/share/NAME, for the program called NAME.
std::string defaultDataDir(const std::string& programName);

// Creates `path` and its missing parents; true when it exists as a folder.
// False, with the reason in *error, when it cannot be made: then none of the
// folders it made is left behind.
bool makeDirs(const std::string& path, std::string* error = nullptr);

}  // namespace files
}  // namespace bf
