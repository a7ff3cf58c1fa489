// The start-up state of the process. The names are computed once, on the
// main thread before anything else runs, and never change afterwards, so
// readers on other threads need no lock.
#include "app/startup_state.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include "files/program_search_path.h"
#include "platform/executable.h"
#include "platform/private_folder.h"

namespace tessel::app {

namespace {

// Paths derived from the running executable sit in one lazily filled record; safe mode and two
// forms of the command line are held beside it. Each path getter first calls
// recordApplicationNames, so callers need no set-up order, and returns a reference into that
// record. The text from setCommandLineText is independent of processCommandLine, which reads the
// kernel's own copy.
struct Names {
    std::string path;
    std::string fileName;
    std::string folder;
    std::string support;
};

// Built on first call, so use during another file's static initialisation still finds a
// constructed record.
Names &names() {
    static Names n;
    return n;
}
std::once_flag namesOnce;

std::atomic<bool> safe{false};
std::string commandLine;

} // namespace

void recordApplicationNames() {
    std::call_once(namesOnce, [] {
        Names &n = names();
        n.path = platform::executablePath();
        n.fileName = platform::executableName();
        size_t slash = n.path.rfind('/');
        // "/opt/app/tessel" gives "/opt/app"; "/tessel" has its slash at 0 and keeps that one
        // character, giving "/". Without a slash the folder is empty.
        n.folder = slash == std::string::npos ? std::string() : n.path.substr(0, slash == 0 ? 1 : slash);
        // An empty folder leaves support empty too, rather than yielding a path from the root. The
        // root folder adds no second slash: "/resources/support".
        n.support = n.folder.empty() ? std::string() : n.folder + (n.folder == "/" ? "" : "/") + "resources/support";
    });
}

const std::string &applicationPath() {
    recordApplicationNames();
    return names().path;
}
const std::string &applicationFileName() {
    recordApplicationNames();
    return names().fileName;
}
const std::string &applicationFolder() {
    recordApplicationNames();
    return names().folder;
}
const std::string &supportFolder() {
    recordApplicationNames();
    return names().support;
}

// The product word; the system has no string resource to override it with.
const char *applicationDisplayName() { return "Tessel"; }

void prependSupportFolderToPath() {
    files::prependToProgramSearchPath(supportFolder());
}

// The acquire load pairs with the release store in setSafeMode: a reader that sees the new value
// also sees what was written before it.
bool safeMode() { return safe.load(std::memory_order_acquire); }
void setSafeMode(bool on) { safe.store(on, std::memory_order_release); }

void setCommandLineText(const std::vector<std::string> &arguments) {
    std::string text;
    for (const std::string &a : arguments) {
        if (!text.empty()) text += ' ';
        text += a;
    }
    commandLine = text;
}
const std::string &commandLineText() { return commandLine; }

const std::string &processCommandLine() {
    static const std::string line = [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string out;
        size_t start = 0;
        while (start < raw.size()) {
            size_t end = raw.find('\0', start);
            // A last argument without a closing NUL runs to the end of the data; start then passes
            // the size and the loop ends.
            if (end == std::string::npos) end = raw.size();
            std::string arg = raw.substr(start, end - start);
            if (!out.empty()) out += ' ';
            // The bytes "app\0my file\0" become: app "my file".
            out += arg.find_first_of(" \t") == std::string::npos ? arg : "\"" + arg + "\"";
            start = end + 1;
        }
        return out;
    }();
    return line;
}


} // namespace tessel::app
