// A folder of the benchmark process's own in the temporary folder, made on
// first use and removed with the object. Two benchmark runs at once (two
// builds compared side by side) would otherwise write and read the same
// fixture files, and one could read a file the other is rewriting.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tessel::bench {

class ScratchFolder {
public:
    explicit ScratchFolder(const char *stem) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace tessel::bench
