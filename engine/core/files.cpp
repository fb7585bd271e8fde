// files.cpp - resource search folders and the data folder.
#include "engine/core/files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

// Build settings: where the installed resources lie relative to the
// program's folder (BF_INSTALLED_RESOURCES_RELATIVE) and the data folder the
// build installs to (BF_INSTALLED_RESOURCES); a browser build packs its files
// at BF_SOURCE_RESOURCES and BF_GENERATED_DIR instead.

namespace bf {
namespace files {

namespace {

constexpr const char* kResourcesEnv = "BF_RESOURCES";

bool g_searchPathsSet = false;
std::vector<std::string> g_searchPaths;
std::string g_dataDir;

// Splits "a:b:c" into its non-empty parts.
std::vector<std::string> splitColons(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ':')) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// The folder the running program lies in, "" when it cannot be told.
std::string programFolder() {
#if defined(__EMSCRIPTEN__)
    return "";
#else
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    const std::string path(buffer, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
#endif
}

bool holdsMarker(const std::vector<std::string>& folders);

// The places the resources may be, in the order they are tried.
std::vector<std::vector<std::string>> candidateSearchPaths() {
    std::vector<std::vector<std::string>> candidates;
#if defined(BF_SOURCE_RESOURCES) && defined(BF_GENERATED_DIR)
    // A build that packs its files at fixed places (the browser's).
    candidates.push_back({BF_SOURCE_RESOURCES, BF_GENERATED_DIR});
#endif
    const std::string here = programFolder();
    if (!here.empty()) candidates.push_back({here + "/resources", here + "/generated"});
#if defined(BF_INSTALLED_RESOURCES_RELATIVE)
    if (!here.empty()) candidates.push_back({here + "/" + BF_INSTALLED_RESOURCES_RELATIVE});
#endif
#if defined(BF_INSTALLED_RESOURCES)
    candidates.push_back({BF_INSTALLED_RESOURCES});
#endif
    const char* env = getenv(kResourcesEnv);
    if (env && *env) candidates.push_back(splitColons(env));
    return candidates;
}

// Fills the search list on first use: the first place that holds the
// resources, else (for the message) the program's own.
void ensureSearchPaths() {
    if (g_searchPathsSet) return;
    g_searchPathsSet = true;
    const std::vector<std::vector<std::string>> candidates = candidateSearchPaths();
    for (const std::vector<std::string>& folders : candidates) {
        if (holdsMarker(folders)) {
            g_searchPaths = folders;
            return;
        }
    }
    g_searchPaths = candidates.empty() ? std::vector<std::string>() : candidates.front();
}

// True for relative names without "..", empty or NUL-carrying parts.
bool isSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool holdsMarker(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        if (isRegularFile(folder + "/" + kResourceMarker)) return true;
    return false;
}

}  // namespace

// --- resource search -------------------------------------------------------

void setSearchPaths(std::vector<std::string> paths) {
    g_searchPathsSet = true;
    g_searchPaths = std::move(paths);
}

void addSearchPath(const std::string& path) {
    ensureSearchPaths();
    g_searchPaths.push_back(path);
}

const std::vector<std::string>& searchPaths() {
    ensureSearchPaths();
    return g_searchPaths;
}

bool haveResources(std::string* error) {
    ensureSearchPaths();
    if (holdsMarker(g_searchPaths)) return true;
    std::string places;
    for (const std::vector<std::string>& folders : candidateSearchPaths())
        for (const std::string& folder : folders) places += "\n  " + folder;
    *error = std::string("cannot find the game's pictures, sounds and fonts; looked in:") + places +
        "\nreinstall the game, or set " + kResourcesEnv + " to the folder that holds them";
    return false;
}

std::string fullPath(const std::string& name) {
    if (!isSafeName(name)) return "";
    ensureSearchPaths();
    for (const std::string& folder : g_searchPaths) {
        std::string candidate = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool readFile(const std::string& name, std::string* bytes) {
    bytes->clear();
    std::string path = fullPath(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    *bytes = content.str();
    return true;
}

// --- data folder -------------------------------------------------------------

bool makeDirs(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "no folder named";
        return false;
    }
    if (isDirectory(path)) return true;
    // Create each ancestor in turn: "a", "a/b", "a/b/c". When one cannot be
    // made, the ones made so far are removed again: a failure leaves nothing.
    std::vector<std::string> made;
    size_t pos = 0;
    while (true) {
        pos = path.find('/', pos + 1);
        std::string prefix = path.substr(0, pos);
        if (!prefix.empty() && !isDirectory(prefix)) {
            if (mkdir(prefix.c_str(), 0755) == 0) {
                made.push_back(prefix);
            } else if (const int failed = errno; failed != EEXIST || !isDirectory(prefix)) {
                // Something not a folder is in the way (EEXIST), or nothing can be made there.
                const int why = failed == EEXIST ? ENOTDIR : failed;
                for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
                if (error) *error = std::strerror(why);
                return false;
            }
        }
        if (pos == std::string::npos) break;
    }
    return true;
}

bool setDataDir(std::string path, std::string* error) {
    g_dataDir = std::move(path);
    std::string why;
    if (makeDirs(g_dataDir, &why)) return true;
    const std::string message = "cannot create the data folder '" + g_dataDir + "': " + why;
    if (error)
        *error = message;
    else
        logError("%s", message.c_str());
    return false;
}

const std::string& dataDir() {
    if (g_dataDir.empty()) {
        logWarn("no data folder was set; using the current folder");
        setDataDir(".");
    }
    return g_dataDir;
}

std::string defaultDataDir(const std::string& programName) {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/" + programName;
    const char* home = getenv("HOME");
    std::string base = home && *home ? home : ".";
    return base + "/.local/share/" + programName;
}

}  // namespace files
}  // namespace bf
