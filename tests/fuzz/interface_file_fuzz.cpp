// Fuzz target: any bytes as an interface description file, read as the
// start-up reads the shipped one into colours, commands, menus, the menu
// bar, command groups, toolbar controls and toolbars, and then read once
// more over what the first read made, as a later file replaces commands and
// menus of the same names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/path_table.h"
#include "inspector/console/console_entry.h"
#include "tessel/app/jmenu.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char *kName = "fuzzinterface.json";

std::string &folderName() {
    static std::string folder;
    return folder;
}
t_pathid folderId = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    tessel::fuzz::startKernelOnce();
    folderName() = (std::filesystem::temp_directory_path() / "tessel-interface-fuzz-XXXXXX").string();
    if (!mkdtemp(folderName().data())) std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folderName(), ignored);
    });
    folderId = tessel::files::pathTableAdd(folderName());
    if (!folderId) std::abort();
    jmenu_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    {
        std::ofstream out(std::filesystem::path(folderName()) / kName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    jmenu_interface_fromfile(kName, folderId);
    jmenu_interface_fromfile(kName, folderId);
    // A file that cannot be used is reported; the console keeps entries
    // until it opens, so they go here.
    tessel::inspector::clearPendingConsoleEntries();
    return 0;
}
