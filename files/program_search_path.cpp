// The program search PATH: a package's "support" folder joins it once, a
// rescan moves a folder already in it to the front instead of adding it
// again, and an empty folder never joins.
#include "files/program_search_path.h"

#include <cstdlib>
#include <vector>

namespace tessel::files {

namespace {

constexpr char kSeparator = ':';

// The entries of PATH as they stand, empty ones included: only what this
// process adds is kept free of them.
std::vector<std::string> currentEntries() {
    std::vector<std::string> entries;
    const char *old = std::getenv("PATH");
    if (!old || !*old) return entries;
    std::string text = old;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(kSeparator, start);
        entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return entries;
}

void store(const std::vector<std::string> &entries) {
    std::string value;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) value += kSeparator;
        value += entries[i];
    }
    setenv("PATH", value.c_str(), 1);
}

} // namespace

void prependToProgramSearchPath(const std::string &folder) {
    if (folder.empty()) return;
    std::vector<std::string> entries{folder};
    for (std::string &e : currentEntries())
        if (e != folder) entries.push_back(std::move(e));
    store(entries);
}

void appendToProgramSearchPath(const std::string &folder) {
    if (folder.empty()) return;
    std::vector<std::string> entries = currentEntries();
    for (const std::string &e : entries)
        if (e == folder) return;
    entries.push_back(folder);
    store(entries);
}

} // namespace tessel::files
