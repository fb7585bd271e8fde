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

#ifndef BF_SOURCE_RESOURCES
#define BF_SOURCE_RESOURCES "resources"
#endif
#ifndef BF_GENERATED_DIR
#define BF_GENERATED_DIR "generated"
#endif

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

// Fills the search list from the environment or the build settings on first use.
void ensureSearchPaths() {
    if (g_searchPathsSet) return;
    g_searchPathsSet = true;
    const char* env = getenv(kResourcesEnv);
    if (env && *env) {
        g_searchPaths = splitColons(env);
        if (!g_searchPaths.empty()) return;
    }
    g_searchPaths = {BF_SOURCE_RESOURCES, BF_GENERATED_DIR};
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
