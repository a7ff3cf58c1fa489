// The object explorer's category tests and search match.
#include "dataview/sidebar/explorer_filters.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/symbol.h"

namespace tessel::dataview {

namespace {

// Decides which items the object explorer lists. explorer_filterstate first asks whether a chosen
// category admits the item's flags, then tries the search text on the name and, failing that, on
// the digest. Patchers take a further step, which hides those lying in the examples or docs
// folders unless this switch is on. The folder lookups are remembered for the whole run.
bool listExamples = false;

std::string lower(const char *s) {
    std::string out = s ? s : "";
    for (char &c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Case is ignored, and null counts as empty text; an empty part is found in any text.
bool contains(const char *text, const char *part) { return lower(text).find(lower(part)) != std::string::npos; }

bool categoryPasses(int index, t_symbol *name, t_atom_long flags) {
    switch (index) {
    case kAllCategory:
        return true;
    case kUiCategory:
        return flags & kItemInterface;
    case kTesselCategory:
        // Defined by exclusion, so an interface item that is neither patcher, audio nor video
        // passes here as well as under UI.
        return !(flags & (kItemPatcher | kItemAudio | kItemVideo));
    case kVqxCategory:
        return flags & kItemAudio;
    case kWeftCategory:
        return flags & kItemVideo;
    case kPatchersCategory:
        return explorer_patchersfilter(name, flags);
    default:
        return false;
    }
}

// The full path of a folder found by name on the search path, or empty.
std::string folderPath(const char *name) {
    t_pathid id = 0;
    char full[MAX_PATH_CHARS] = {};
    if (path_sysnameinpath(name, &id) != 0) return {};
    if (path_topathname(id, "", full) != 0) return {};
    return full;
}

} // namespace

t_symbol *explorer_categoryname(int index) {
    static const char *const names[kCategoryCount] = {"All", "UI Objects", "Tessel", "VQX", "Weft", "Patchers"};
    return index >= 0 && index < kCategoryCount ? symbol_tr(gensym(names[index])) : nullptr;
}

void explorer_setcategorystate(ExplorerFilterState &state, int index, bool exclusive) {
    if (index < 0 || index >= kCategoryCount) return;
    // All replaces the other choices even when the call is not exclusive.
    if (exclusive || index == kAllCategory) state.categories.fill(false);
    state.categories[size_t(index)] = true;
}

bool explorer_namematches(const char *name, const char *text) {
    if (!name || !text) return false;
    const size_t n = std::strlen(text);
    // Two or more characters may match anywhere: "og" finds "toggle".
    if (n > 1) return contains(name, text);
    if (n == 0) return true;
    // As a substring a single character would match far too much, so it is held to the start of
    // the name: "t" finds "toggle" but not "button".
    if (std::tolower(static_cast<unsigned char>(name[0])) == std::tolower(static_cast<unsigned char>(text[0])))
        return true;
    const char *dot = std::strrchr(name, '.');
    return dot && dot[1] == text[0];
}

bool explorer_filterstate(const ExplorerFilterState &state, t_symbol *name, t_symbol *digest, t_atom_long flags) {
    bool passes = false;
    // One passing category is enough; with none set, the item is rejected.
    for (int i = 0; i < kCategoryCount && !passes; ++i)
        if (state.categories[size_t(i)]) passes = categoryPasses(i, name, flags);
    if (!passes) return false;
    const char *text = state.searchText ? state.searchText->s_name : "";
    if (!*text) return true;
    if (explorer_namematches(name ? name->s_name : "", text)) return true;
    if (!digest || std::strlen(text) == 1) return false;
    return contains(digest->s_name, text);
}

bool explorer_patchersfilter(t_symbol *name, t_atom_long flags) {
    if (!(flags & kItemPatcher)) return false;
    // Tested ahead of the cache, so the switch takes effect at once and the remembered answers
    // stay valid.
    if (listExamples) return true;
    // Where each patcher lies never changes for a run: a name found once is
    // not looked up again.
    static std::map<t_symbol *, bool> inExamples;
    // A folder that is not found gives an empty string, which the tests below must skip, since
    // every path begins with an empty prefix.
    static const std::string examples = folderPath("examples"), docs = folderPath("docs");
    if (auto it = inExamples.find(name); it != inExamples.end()) return !it->second;
    char file[MAX_PATH_CHARS] = {};
    std::snprintf(file, sizeof file, "%s", name ? name->s_name : "");
    t_pathid path = 0;
    t_fourcc type = 0, json = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';
    // A patcher that cannot be located stays listed, and that answer is remembered too.
    bool hidden = false;
    if (locatefile_extended(file, &path, &type, &json, 1) == 0) {
        char full[MAX_PATH_CHARS] = {};
        if (path_topathname(path, "", full) == 0) {
            const std::string folder = full;
            hidden = (!examples.empty() && folder.compare(0, examples.size(), examples) == 0) ||
                     (!docs.empty() && folder.compare(0, docs.size(), docs) == 0);
        }
    }
    inExamples[name] = hidden;
    return !hidden;
}

bool explorer_listexamples() { return listExamples; }
void explorer_setlistexamples(bool on) { listExamples = on; }

} // namespace tessel::dataview
