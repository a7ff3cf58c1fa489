// Trusted pages (media/web/page_trust.h). The selectors a trusted page may
// send to `tessel` are those that show documents or open the application's
// own files; options, quitting and the like stay out of a page's reach.
#include "media/web/page_trust.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>

#include "files/container_record.h"
#include "files/container_tempfolder.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"

namespace tessel::media::web {

namespace {

// Gives each folder or file one spelling, so that paths can be compared as plain strings. Links
// are resolved for the part of the path that exists and the rest is only normalised, so a missing
// file still gets a path. Trailing slashes go ("/a/b/" becomes "/a/b"), but a lone "/" stays.
// Empty means failure.
std::string canonicalPath(const std::string &path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec) return {};
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

} // namespace

std::vector<std::string> trustedFolders() {
    std::vector<std::string> folders;
    t_pathnode **list = path_searchlist();
    t_pathid id = 0;
    while (list && path_getnext(*list, &id) == 0) {
        char full[MAX_PATH_CHARS] = {0};
        if (path_topathname(id, "", full) != 0) continue;
        char native[MAX_PATH_CHARS] = {0};
        if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE) != 0) continue;
        std::string c = canonicalPath(native);
        // Failed paths are dropped, and a folder reached by two entries or through a link is
        // listed once.
        if (!c.empty() && std::find(folders.begin(), folders.end(), c) == folders.end()) folders.push_back(c);
    }
    // A container's pages are shown from its own temporary folder.
    for (t_xpcoll *x : files::openContainers()) {
        std::string c = canonicalPath(files::containerTempFolderPath(x));
        if (!c.empty() && std::find(folders.begin(), folders.end(), c) == folders.end()) folders.push_back(c);
    }
    return folders;
}

bool pageIsTrusted(const std::string &url, const std::vector<std::string> &folders) {
    juce::URL u(juce::String::fromUTF8(url.c_str()));
    if (!u.isLocalFile()) return false;
    // Resolving comes before the folder is taken, so a link is judged by where its target lies.
    // With the folder "/a/pages", "/a/pages/x.html" passes, while "/a/pages/sub/x.html" and
    // "/a/pages/../x.html" do not.
    std::string file = canonicalPath(u.getLocalFile().getFullPathName().toStdString());
    if (file.empty()) return false;
    std::string folder = std::filesystem::path(file).parent_path().string();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// Builds the folder list anew on each call, so changes to the search path or the open containers
// count at once.
bool pageIsTrusted(const std::string &url) { return pageIsTrusted(url, trustedFolders()); }

bool tesselSchemeSelectorAllowed(t_symbol *selector) {
    static const char *const allowed[] = {"showdoc", "opendoc", "openfile", "launchbrowser",
                                          "tutorial", "vignette", "docintro"};
    if (!selector) return false;
    // Symbols are unique per name, so comparing pointers compares whole names, case included.
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [&](const char *name) { return selector == gensym(name); });
}

} // namespace tessel::media::web
