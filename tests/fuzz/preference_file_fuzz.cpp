// Fuzz target: any bytes as the preference file, read at start-up into the
// preferences of `tessel`. Whatever the reader takes must be written back as
// a file that reads again to the same preferences: the file a run writes at
// its end is the one the next run starts from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/preferences_internal.h"
#include "inspector/console/console_entry.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The preference file by its system path, in a configuration folder of the
// run's own (never the user's).
std::string &preferenceFile() {
    static std::string file;
    return file;
}

void writeFile(const std::string &bytes) {
    std::ofstream out(preferenceFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readFile() {
    std::ifstream in(preferenceFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file read as the start-up reads it, then written as a run's end
// writes it; the text written.
std::string readAndSave() {
    tessel::app::preferences_read();
    tessel::app::preferences_save();
    // Reports of an unusable file and of values refused are posted; the
    // console keeps entries until it opens, so they go here.
    tessel::inspector::clearPendingConsoleEntries();
    return readFile();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static std::string config = (std::filesystem::temp_directory_path() / "tessel-preference-fuzz-XXXXXX").string();
    if (!mkdtemp(config.data())) std::abort();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    });
    tessel::fuzz::startKernelOnce();
    t_pathid folder = 0;
    char path[MAX_PATH_CHARS];
    if (preferences_path(nullptr, 1, &folder) != 0 ||
        path_toabsolutesystempath(folder, tessel::app::kPreferenceFileName, path) != 0)
        std::abort();
    preferenceFile() = path;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tessel::app::preferences_setdefaults();
    writeFile(std::string(reinterpret_cast<const char *>(data), size));
    const std::string once = readAndSave();
    // What was written reads back to the preferences it was written from.
    const std::string twice = readAndSave();
    if (twice != once) __builtin_trap();
    return 0;
}
