// The user history: for each category the entered texts, most recent first,
// each text at most once (its latest use). Loaded from the preference file
// on first use, kept in memory for the run and written at shutdown. A file
// that does not parse is set aside and the history starts empty, so one bad
// write never blocks recording for good. Main thread only.
//
// The file is "userhistory.tesselpref"; it is written at shutdown step 10,
// and one that does not parse is kept beside as "<name>.bak".
#include "app/user_history.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/preferences_folder.h"
#include "kernel/main_thread.h"
#include "tessel/app/preferences.h"
#include "tessel/app/userhistory.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

constexpr const char *kHistoryFile = "userhistory.tesselpref";

struct Category {
    t_symbol *name;
    int64_t counter = 0;            // last number given
    std::deque<t_userhistory_entry> entries; // most recent first
};

struct History {
    bool loaded = false;
    std::vector<Category> categories; // in order of first use
};

History history;

Category &categoryOf(t_symbol *name) {
    for (Category &c : history.categories)
        if (c.name == name) return c;
    history.categories.push_back(Category{name, 0, {}});
    return history.categories.back();
}

t_symbol *symOr(t_dictionary *d, const char *key, t_symbol *fallback) {
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) != KERNEL_ERR_NONE || !s) return fallback;
    return s;
}

void loadCategory(t_symbol *key, t_dictionary *file) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(file, key, &argc, &argv) != KERNEL_ERR_NONE) return;
    std::vector<t_dictionary *> found;
    for (t_atom_long i = 0; i < argc; ++i)
        if (atomisdictionary(argv + i)) found.push_back(reinterpret_cast<t_dictionary *>(atom_getobj(argv + i)));
    if (found.empty()) return;
    Category &c = categoryOf(key);
    // The stored dates are not used: file order is recency order.
    int64_t n = int64_t(found.size());
    for (t_dictionary *d : found) {
        t_symbol *text = symOr(d, "text", nullptr);
        if (!text) {
            --n;
            continue;
        }
        c.entries.push_back({text, symOr(d, "kind", gensym("")), symOr(d, "othertext", gensym("")), n--});
    }
    c.counter = std::max<int64_t>(c.counter, int64_t(found.size()));
}

void load() {
    if (history.loaded) return;
    history.loaded = true;
    std::string folder = preferencesFolderPath(nullptr, false);
    if (folder.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(folder + "/" + kHistoryFile, ec)) return;
    t_dictionary *file = nullptr;
    if (preferences_readdictionary(kHistoryFile, &file) != KERNEL_ERR_NONE || !file) {
        setAsideUnusablePreferenceFile(kHistoryFile);
        return;
    }
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(file, &count, &keys) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < count; ++i) loadCategory(keys[i], file);
        dictionary_freekeys(file, count, keys);
    }
    object_free(file);
}

t_dictionary *entryDictionary(const t_userhistory_entry &e) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("kind"), e.kind ? e.kind : gensym(""));
    if (e.othertext && e.othertext->s_name[0]) dictionary_appendsym(d, gensym("othertext"), e.othertext);
    dictionary_appendlong(d, gensym("date"), t_atom_long(e.number));
    dictionary_appendsym(d, gensym("text"), e.text);
    return d;
}

} // namespace

bool setAsideUnusablePreferenceFile(const char *name) {
    std::string folder = preferencesFolderPath(nullptr, false);
    if (folder.empty() || !name) return false;
    std::filesystem::path file = std::filesystem::path(folder) / name;
    std::filesystem::path backup = file;
    backup += ".bak";
    std::error_code ec;
    std::filesystem::rename(file, backup, ec);
    if (ec) {
        error("%s could not be read, and could not be kept aside: %s", name, ec.message().c_str());
        return false;
    }
    // The empty dictionary goes in under a temporary name and is renamed into
    // place, so no reader ever meets a half-written file.
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "{\r\n}\r\n";
    }
    std::filesystem::rename(temporary, file, ec);
    error("%s could not be read: it starts empty, and the old file is kept as %s", name,
          backup.filename().c_str());
    return true;
}

void userHistoryReset() { history = History{}; }

} // namespace tessel::app

using namespace tessel::app;

void userhistory_add(t_symbol *category, t_symbol *text, t_symbol *kind, t_symbol *othertext) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!category || !text) return;
    load();
    Category &c = categoryOf(category);
    auto same = std::find_if(c.entries.begin(), c.entries.end(),
                             [text](const t_userhistory_entry &e) { return e.text == text; });
    if (same != c.entries.end()) c.entries.erase(same);
    c.entries.push_front({text, kind ? kind : gensym(""), othertext ? othertext : gensym(""), ++c.counter});
}

void userhistory_getentries(t_symbol *category, t_symbol *text, t_atom_long *count, t_userhistory_entry **entries) {
    if (count) *count = 0;
    if (entries) *entries = nullptr;
    if (!category || !count || !entries) return;
    load();
    const char *needle = text ? text->s_name : "";
    std::vector<t_userhistory_entry> found;
    for (Category &c : history.categories)
        if (c.name == category)
            for (const t_userhistory_entry &e : c.entries)
                if (std::strstr(e.text->s_name, needle)) found.push_back(e);
    if (found.empty()) return;
    auto *out = reinterpret_cast<t_userhistory_entry *>(sysmem_newptr(int64_t(found.size() * sizeof(t_userhistory_entry))));
    if (!out) return;
    std::copy(found.begin(), found.end(), out);
    *count = t_atom_long(found.size());
    *entries = out;
}

t_max_err userhistory_save(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    // Without a preferences folder nothing is written.
    if (preferencesFolderPath(nullptr, false).empty()) return KERNEL_ERR_GENERIC;
    load();
    t_dictionary *d = dictionary_new();
    if (!d) return KERNEL_ERR_GENERIC;
    for (Category &c : history.categories) {
        t_atomarray *list = atomarray_new(0, nullptr);
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
        for (const t_userhistory_entry &e : c.entries) {
            t_atom a;
            atom_setobj(&a, reinterpret_cast<t_object *>(entryDictionary(e)));
            atomarray_appendatom(list, &a);
        }
        dictionary_appendatomarray(d, c.name, reinterpret_cast<t_object *>(list));
    }
    t_max_err err = preferences_writedictionary(d, kHistoryFile);
    object_free(d);
    return err;
}
