// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends, with whole-file writes and reads of the files inside.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessel::test {

class TempFolder {
public:
    // prefix names the folder ("/tmp/<prefix>-XXXXXX"), so a leftover tells
    // which test made it.
    explicit TempFolder(const char *prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path &path() const { return path_; }
    std::string file(const char *name) const { return (path_ / name).string(); }
    void write(const char *name, const std::string &bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string read(const char *name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::filesystem::path path_;
};

} // namespace tessel::test
