// store_files.cpp - the small file operations the save store is built on:
// whether a file exists, reading one whole, a byte-exact copy that survives a
// killed process, and the names of the rolling backups.
#include <sys/stat.h>

#include <cstdio>

#include "engine/store/store_internal.h"

namespace bf {
namespace store_detail {

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string BackupName(const std::string& path, int n) { return path + ".backup-" + std::to_string(n); }

std::string UriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char hex[4];
            snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool readWhole(const std::string& path, std::string* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool writeWhole(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fflush(f) == 0 && ok;  // in the system's hands: it survives a killed process
    ok = fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    return readWhole(from, &bytes) && writeWhole(to, bytes);
}

}  // namespace store_detail
}  // namespace bf
