// scratch_dir.h - a fresh folder of a test's own: made (mkdtemp) as a new
// sub-folder of the system's temporary folder, removed with everything in it
// when the object goes. A folder that cannot be made is a failed test, never
// the temporary folder itself.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class ScratchDir {
public:
    // `tag` names the folder ("bf-<tag>-XXXXXX") so a leftover says whose it is.
    explicit ScratchDir(const std::string& tag) {
        const std::string pattern = (std::filesystem::temp_directory_path() / ("bf-" + tag + "-XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
        else
            ADD_FAILURE() << "cannot make a scratch folder like " << pattern;
    }
    ~ScratchDir() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};
