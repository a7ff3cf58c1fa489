// Opening the command-line files. Each argument is trimmed, loses one
// surrounding quote on each side, and is then an option that ends or skips
// the scan, or a path: its folder gets a path identifier and the file is
// opened by its type. A path that cannot be resolved is reported in the
// debugger output only, and the scan goes on.
#include "app/command_line.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

#include "app/console_window.h"
#include "app/window_list.h"
#include "platform/special_folders.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

// The file loader's opener by type, unless a test put another in its place.
t_max_err openByType(const char *name, t_pathid folder) { return openfile_bytype(name, folder) ? 0 : -1; }
std::atomic<FileOpener> opener{openByType};

std::string trimmed(const std::string &arg) {
    const char *blanks = " \t\r\n";
    size_t start = arg.find_first_not_of(blanks);
    if (start == std::string::npos) return {};
    std::string s = arg.substr(start, arg.find_last_not_of(blanks) - start + 1);
    if (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.erase(0, 1);
    if (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.pop_back();
    return s;
}

bool endsTheScan(const std::string &arg) {
    if (arg == "/sms") return true;
    long number = 0;
    return std::sscanf(arg.c_str(), "tfl_%ld", &number) == 1;
}

void openPath(const std::string &arg, const std::string &folder) {
    namespace fs = std::filesystem;
    fs::path path = fs::path(arg).is_absolute() ? fs::path(arg) : fs::path(folder) / arg;
    std::string full = path.lexically_normal().string();
    char name[MAX_PATH_CHARS] = "";
    t_pathid id = 0;
    if (full.size() >= MAX_PATH_CHARS || path_frompotentialpathname(full.c_str(), &id, name) != 0 || !*name) {
        cpost("Tessel: unable to open %s\n", arg.c_str());
        return;
    }
    FileOpener open = opener.load(std::memory_order_acquire);
    // A file that does not open (missing, or of no type that opens) is
    // named in the debugger output too.
    if (open(name, id) != 0) cpost("Tessel: unable to open %s\n", arg.c_str());
}

} // namespace

void setCommandLineOpener(FileOpener open) { opener.store(open ? open : openByType, std::memory_order_release); }

void openCommandLine(const std::vector<std::string> &arguments, const std::string &folder) {
    std::string base = folder.empty() ? platform::currentFolder() : folder;
    for (const std::string &raw : arguments) {
        std::string arg = trimmed(raw);
        if (endsTheScan(arg)) break;
        if (arg.empty() || arg.front() == '-') continue;
        openPath(arg, base);
    }
}

void ensureMenuBar() {
    bool hasMenu = false;
    forEachWindowObject([&](t_object *w) {
        if (w && object_attr_getlong(w, gensym("reallyhasmenu"))) hasMenu = true;
    });
    if (!hasMenu) showConsoleWindow();
}

} // namespace tessel::app
