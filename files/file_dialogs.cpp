// Open and save dialogs and the folder chooser over the toolkit's file
// choosers: filters built from file types, the starting folder remembered
// per dialog key (kept in "tesseldialogpaths.txt"), the prompts, and the
// rename that keeps a save name's suffix in step with the chosen filter.
//
// Dialogs run through a replaceable runner (test programs suppress every
// dialog); the program's own is the file dialog window
// (files/file_dialog_window.cpp), which offers the whole filter list and
// renames a save name when the filter changes.
#include "files/file_dialogs_internal.h"
#include "files/file_dialog_window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/application_services.h"
#include "files/fourcc.h"
#include "kernel/toolkit_text.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

// Turns lists of file types into dialog requests, runs them and hands back a folder identifier
// with a file name. One shared state object carries settings that callers make before a dialog:
// the key, prompts, preselected type and starting folder. open_dialog and saveasdialog_extended
// build a request from it, pass it through chooseFile to the runner, and on success endWithChoice
// records the folder under the key. The key, selected type and save folder serve one dialog, while
// prompts and suppression stay until changed. Filter numbering is shared by dialogFilters,
// initialFilter and renameForFilter, so the three must agree on it.
struct DialogState {
    // Zero means no key, in which case the chosen folder is not remembered.
    t_fourcc key = 0;
    std::string openPrompt, savePrompt, openMessage, saveMessage;
    t_fourcc selectedSaveType = 0;
    // Zero means none; when set, it takes precedence over the folder remembered for the key in the
    // next save dialog.
    t_pathid saveFolder = 0;
    bool toFilePath = true;
    int16_t autoExtension = 1;
    // While nonzero, the open, save and folder dialogs return 1 without calling the runner.
    t_atom_long suppressed = 0;
    // Each key appears at most once, because dialogpath_set replaces the folder of a key it finds.
    std::vector<std::pair<t_fourcc, t_pathid>> folders; // in the order of first use
    DialogRunner runner = nullptr;
};
DialogState &state() {
    static auto *s = new DialogState; // kept for the run
    return *s;
}

// Reads at most FILEFORMAT_MAX_SUFFIXES suffixes and skips null ones. The description is that of
// the first suffix, or empty when the type has none.
std::vector<std::string> suffixesOf(t_fourcc type, std::string *description) {
    t_symbol *suffixes[FILEFORMAT_MAX_SUFFIXES] = {};
    t_symbol *descriptions[FILEFORMAT_MAX_SUFFIXES] = {};
    int32_t n = fileformat_suffixesfortype(type, suffixes, descriptions);
    std::vector<std::string> out;
    for (int32_t i = 0; i < n && i < FILEFORMAT_MAX_SUFFIXES; ++i)
        if (suffixes[i]) out.push_back(suffixes[i]->s_name);
    if (description) *description = n > 0 && descriptions[0] ? descriptions[0]->s_name : "";
    return out;
}

// Writes the most significant byte first, so 0x41424344 becomes "ABCD". A zero byte ends the text
// early.
std::string typeText(t_fourcc t) {
    char s[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
    return s;
}

// For example, ".a" and ".b" with "*" before and ", " between give "*.a, *.b".
std::string joined(const std::vector<std::string> &items, const char *before, const char *between) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? between : "") + std::string(before) + items[i];
    return out;
}

// With a single type the combined entry would only repeat that type's own. Both the list builder
// and initialFilter ask here, which keeps their numbering in step.
bool writesAllDocuments(int16_t ntypes, bool allDocuments) { return allDocuments && ntypes > 1; }

// Returns an empty text for a zero or unresolvable folder; the dialog window reads that as the
// working directory.
std::string nativeFolder(t_pathid id) {
    char out[MAX_PATH_CHARS] = "";
    if (!id || path_toabsolutesystempath(id, "", out) != 0) return "";
    return out;
}

// The folder of a chosen native path, as an identifier.
t_pathid folderOfChoice(const std::string &chosen) {
    char name[MAX_PATH_CHARS] = "";
    t_pathid id = 0;
    return path_frompotentialpathname(chosen.c_str(), &id, name) == 0 ? id : 0;
}

bool run(const DialogRequest &r, std::string &chosen) {
    return (state().runner ? state().runner : runFileDialog)(r, chosen);
}

// A choice whose folder cannot be resolved yields 0, which dialogpath_set ignores, so the folder
// remembered earlier survives.
void endWithChoice(const std::string &chosen) {
    auto &s = state();
    if (s.key) dialogpath_set(s.key, folderOfChoice(chosen));
    s.key = 0;
}

// Shows the dialog and splits the chosen native path into its folder and
// file name through `resolve` (an existing file for opening, a possible one
// for saving). False when the dialog is cancelled or the path does not
// resolve (posting `failure`); the dialog key is then spent.
bool chooseFile(const DialogRequest &r, int16_t (*resolve)(const char *, t_pathid *, char *), const char *failure,
                std::string &chosen, char *file, t_pathid &folder) {
    if (run(r, chosen)) {
        // On success the key is left in place, because endWithChoice still needs it to record the
        // folder.
        if (resolve(chosen.c_str(), &folder, file) == 0) return true;
        object_error(nullptr, "%s", failure);
    }
    state().key = 0;
    return false;
}

} // namespace

// Entry 1 is always "All Files". The combined entry, if there is one, is entry 2, and the types
// follow in the given order, leaving out those without suffixes.
std::vector<DialogFilter> dialogFilters(const t_fourcc *types, int16_t ntypes, bool allDocuments) {
    std::vector<DialogFilter> out{{"All Files (*.*)", "*.*"}};
    if (!types || ntypes <= 0) return out;
    if (writesAllDocuments(ntypes, allDocuments)) {
        std::vector<std::string> all;
        for (int16_t i = 0; i < ntypes; ++i)
            for (auto &s : suffixesOf(types[i], nullptr)) all.push_back(s);
        // The label lists patterns with commas for the reader, while the pattern itself separates
        // them with semicolons, as the wildcard filter and renameForFilter expect.
        out.push_back({"All Documents (" + joined(all, "*", ", ") + ")", joined(all, "*", ";")});
    }
    for (int16_t i = 0; i < ntypes; ++i) {
        std::string description;
        auto suffixes = suffixesOf(types[i], &description);
        if (suffixes.empty()) continue;
        std::string head = description.empty() ? typeText(types[i]) + " Files" : description;
        out.push_back({head + " (" + joined(suffixes, "*", ", ") + ")", joined(suffixes, "*", ";")});
    }
    return out;
}

// Counts as dialogFilters does. For two types that both have suffixes and no combined entry, the
// second one is number 3: "All Files", the first type, then itself. When the selected type is not
// listed, the result is the combined entry if present, else "All Files".
int initialFilter(const t_fourcc *types, int16_t ntypes, t_fourcc selected, bool allDocuments) {
    bool all = writesAllDocuments(ntypes, allDocuments);
    int entry = all ? 3 : 2;
    for (int16_t i = 0; types && i < ntypes; ++i) {
        // A type without suffixes has no entry in the list, so counting it would shift every
        // number after it.
        if (suffixesOf(types[i], nullptr).empty()) continue;
        if (types[i] == selected) return entry;
        ++entry;
    }
    return all ? 2 : 1;
}

// Returns the new file name without its folder, or an empty text when the name should stay. Given
// "/work/a.txt", a chosen "*.json", no default extension and "*.txt" elsewhere in the list, the
// result is "a.json".
std::string renameForFilter(const std::string &path, const std::vector<DialogFilter> &filters, int selected,
                            const std::string &defaultExtension) {
    if (selected < 1 || size_t(selected) > filters.size()) return "";
    const std::string &pattern = filters[size_t(selected - 1)].pattern;
    std::string base = path;
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "/my.dir/a" has no extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string extension = path.substr(dot + 1);
        if (pattern.find(extension) != std::string::npos) return "";
        // Only an extension known to some filter is cut off. With "v2" in no pattern, "a.v2"
        // becomes "a.v2.json" rather than losing part of its name.
        for (const auto &f : filters)
            if (f.pattern.find(extension) != std::string::npos) {
                base = path.substr(0, dot);
                break;
            }
    }
    std::string extension;
    if (!defaultExtension.empty() && pattern.find(defaultExtension) != std::string::npos)
        extension = defaultExtension;
    else {
        std::string first = pattern.substr(0, pattern.find(';'));
        size_t d = first.find('.');
        // "*.*" names no particular suffix, so there is nothing to append and the name stays.
        if (d == std::string::npos || d + 1 >= first.size() || first[d + 1] == '*') return "";
        extension = first.substr(d + 1);
    }
    std::string renamed = base + "." + extension;
    size_t cut = renamed.find_last_of("/\\");
    return cut == std::string::npos ? renamed : renamed.substr(cut + 1);
}

// Returns the runner it replaces so that the caller can put it back; null selects the built-in
// dialog window.
DialogRunner setDialogRunner(DialogRunner runner) {
    DialogRunner previous = state().runner;
    state().runner = runner;
    return previous;
}

void setDialogSuppression(t_atom_long on) { state().suppressed = on; }
t_atom_long dialogSuppression() { return state().suppressed; }
void setDialogToFilePath(bool on) { state().toFilePath = on; }
bool dialogToFilePath() { return state().toFilePath; }

void dialogpath_set(t_fourcc key, t_pathid folder) {
    // Zero stands for a folder that could not be found and must not overwrite a good one.
    if (!folder) return;
    for (auto &entry : state().folders)
        if (entry.first == key) {
            entry.second = folder;
            return;
        }
    state().folders.emplace_back(key, folder);
}

void dialogpath_setbyname(const char *key, const char *folder) {
    if (!key || !folder) return;
    // A folder that no longer exists is dropped.
    t_pathentry entry;
    if (!juce::File(tessel::kernel::toolkitText(folder)).isDirectory() || pathentry_fromfolder(&entry, folder) != 0) return;
    t_pathid id = path_id_ensure(&entry);
    if (!id) return;
    // Short keys are padded with spaces to four characters, so "ab" becomes "ab" and two spaces;
    // longer keys are cut to four.
    char k[5] = "    ";
    for (int i = 0; i < 4 && key[i]; ++i) k[i] = key[i];
    dialogpath_set(fourcc(k), id);
}

// Gives 0 for a key that has no folder yet.
t_pathid dialogpath_get(t_fourcc key) {
    for (auto &entry : state().folders)
        if (entry.first == key) return entry.second;
    return 0;
}

void dialogpaths_save() {
    t_pathid prefs = 0;
    if (applicationPreferencesPath(nullptr, 1, &prefs) != 0 || !prefs) return;
    const ApplicationServices &app = applicationServices();
    // All three services are checked before opening, since a buffer that was opened also has to be
    // filled and closed.
    if (!app.openTextPreferences || !app.addTextPreference || !app.closeTextPreferences) return;
    t_binbuf *b = app.openTextPreferences();
    if (!b) return;
    for (auto &[key, folder] : state().folders) {
        std::string path = nativeFolder(folder);
        // Folders that no longer exist are left out of the saved file, though they stay in memory
        // for this run.
        if (path.empty() || !juce::File(tessel::kernel::toolkitText(path.c_str())).isDirectory()) continue;
        std::string k = typeText(key);
        // Cuts the key at its first space, removing the padding that dialogpath_setbyname puts
        // back.
        k = k.substr(0, k.find(' '));
        // The format's "s" takes symbols, not texts.
        app.addTextPreference(b, "sss", gensym("setdialogpath"), gensym(k.c_str()), gensym(path.c_str()));
    }
    app.closeTextPreferences(b, "tesseldialogpaths.txt", prefs);
}

void *dialogMessageSetPath(void *, t_symbol *key, t_symbol *folder) {
    if (key && folder) dialogpath_setbyname(key->s_name, folder->s_name);
    return nullptr;
}
void *dialogMessageToFilePath(void *, t_atom_long on) {
    setDialogToFilePath(on != 0);
    return nullptr;
}
void *dialogMessageSuppress(void *, t_atom_long on) {
    setDialogSuppression(on);
    return nullptr;
}

// The symbol's s_thing holds a function address here, not an object, so whoever looks it up must
// cast it back to dialog_setkey's signature and must not send it messages.
void dialogpaths_init() { gensym("dialog_setkey")->s_thing = reinterpret_cast<void *>(dialog_setkey); }

} // namespace tessel::files

using namespace tessel::files;

// Types come out in table order whatever the flags. No capacity is passed, so the caller's array
// must have room for every selected row: 15 types when all seven flags are set.
void typelist_make(t_fourcc *types, long flags, int16_t *count) {
    static const struct {
        long flag;
        std::vector<t_fourcc> types;
    } table[] = {
        {TYPELIST_PLUGINS, {fourcc("ts64")}},
        {TYPELIST_DOCUMENTS,
         {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"), fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"),
          fourcc("tPak")}},
        {TYPELIST_CONTAINERS, {fourcc("ts@c")}},
        {TYPELIST_DEVICES, {fourcc("atsd")}},
        {TYPELIST_SNAPSHOTS, {fourcc("ts@s")}},
        {TYPELIST_GENERATORS, {fourcc("gDSP"), fourcc("gWFT")}},
        {TYPELIST_SNIPPETS, {fourcc("tSnp")}},
    };
    int16_t n = 0;
    for (const auto &row : table)
        if (flags & row.flag)
            for (t_fourcc t : row.types)
                if (types) types[n++] = t;
    if (count) *count = n;
}

// Returns 0 for a choice and 1 when suppressed, cancelled or unresolved; the outputs are written
// only on success. A name buffer must hold MAX_PATH_CHARS characters.
int16_t open_dialog(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t ntypes) {
    auto &s = state();
    if (s.suppressed) return 1;
    DialogRequest r{DialogKind::Open, s.openPrompt, "", "", dialogFilters(types, ntypes, true),
                    initialFilter(types, ntypes, 0, true), ""};
    if (s.key) r.initialFolder = nativeFolder(dialogpath_get(s.key));
    std::string chosen;
    char file[MAX_PATH_CHARS] = "";
    t_pathid folder = 0;
    if (!chooseFile(r, path_frompathname, "Error in file open dialog!\n", chosen, file, folder)) return 1;
    if (name) std::snprintf(name, MAX_PATH_CHARS, "%s", file);
    if (path) *path = folder;
    if (type) {
        // With a type list the file itself is looked up against it; without one, only the suffix
        // of the name decides.
        if (types && ntypes > 0)
            fileformat_gettype(file, folder, type, types, ntypes, 1);
        else
            fileformat_typeforsuffix(file, type);
    }
    endWithChoice(chosen);
    return 0;
}

int16_t saveasdialog_extended(char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types, int16_t ntypes) {
    auto &s = state();
    if (s.suppressed) return 1;
    if (!types || ntypes <= 0) {
        static const t_fourcc text[] = {fourcc("TEXT")};
        t_fourcc own = text[0];
        // The call is repeated before any one-time setting is read, so the inner call still finds
        // the selected type, save folder and key.
        return saveasdialog_extended(name, path, &own, text, 1);
    }
    // A type set beforehand wins, then the caller's own nonzero type, then the first in the list.
    t_fourcc selected = s.selectedSaveType ? s.selectedSaveType : type && *type ? *type : types[0];
    // Cleared before the dialog runs, so a cancelled dialog does not pass its preselection on to
    // the next one; the save folder below is treated the same way.
    s.selectedSaveType = 0;
    DialogRequest r{DialogKind::Save, s.savePrompt, "", name ? name : "", dialogFilters(types, ntypes, false),
                    initialFilter(types, ntypes, selected, false), ""};
    t_pathid start = s.saveFolder ? s.saveFolder : s.key ? dialogpath_get(s.key) : 0;
    r.initialFolder = nativeFolder(start);
    s.saveFolder = 0;
    if (name) {
        char suffix[MAX_PATH_CHARS] = "";
        fileformat_findsuffix(name, suffix, types, ntypes);
        // Drops the leading dot because renameForFilter adds its own: ".json" is passed on as
        // "json".
        r.defaultExtension = suffix[0] == '.' ? suffix + 1 : suffix;
    }
    std::string chosen;
    char file[MAX_PATH_CHARS] = "";
    t_pathid folder = 0;
    if (!chooseFile(r, path_frompotentialpathname, "Error in save dialog!\n", chosen, file, folder)) return 1;
    if (name) std::snprintf(name, MAX_PATH_CHARS, "%s", file);
    if (path) *path = folder;
    // A name without a dot, or with an unknown suffix, leaves the caller's type as it was.
    if (type && std::strchr(file, '.')) {
        t_fourcc t = 0;
        if (fileformat_typeforsuffix(file, &t)) *type = t;
    }
    endWithChoice(chosen);
    return 0;
}

// The binary flag works both ways: nonzero preselects "tsxb", and a successful save sets it to 2
// for that type or 0 otherwise. Starting from 1, a name with a suffix of type "TEXT" brings back
// 0, while a name without a dot keeps "tsxb" and gives 2. A failed dialog leaves it unchanged.
int16_t saveas_dialog(char *name, t_pathid *path, int16_t *binary) {
    if (!binary) {
        const t_fourcc text[] = {fourcc("TEXT")};
        t_fourcc t = text[0];
        return saveasdialog_extended(name, path, &t, text, 1);
    }
    const t_fourcc both[] = {fourcc("tsxb"), fourcc("TEXT")};
    t_fourcc t = *binary ? both[0] : both[1];
    int16_t r = saveasdialog_extended(name, path, &t, both, 2);
    if (r == 0) *binary = t == both[0] ? 2 : 0;
    return r;
}

// Calls the runner directly, so a pending dialog key is neither used nor spent. Cancelling returns
// -1 and zeroes the path, whereas suppression returns 1 and leaves it alone.
int16_t getfolder(t_pathid *path) {
    if (state().suppressed) return 1;
    DialogRequest r{DialogKind::Folder, "", "", "", {}, 1, ""};
    std::string chosen;
    if (!run(r, chosen)) {
        if (path) *path = 0;
        return -1;
    }
    t_pathentry entry;
    if (pathentry_fromfolder(&entry, chosen.c_str()) == 0)
        if (t_pathid id = path_id_ensure(&entry); id && path) *path = id;
    return 0;
}

// Set this just before the dialog it is meant for, since the next open or save dialog that runs
// uses it up.
void dialog_setkey(t_fourcc key) { state().key = key; }
// Null clears the prompt, and the window then falls back to its default title.
void open_promptset(const char *text) { state().openPrompt = text ? text : ""; }
void saveas_promptset(const char *text) { state().savePrompt = text ? text : ""; }
void open_messageset(const char *text) { state().openMessage = text ? text : ""; }
void saveas_messageset(const char *text) { state().saveMessage = text ? text : ""; }
void saveas_setselectedtype(t_fourcc type) { state().selectedSaveType = type; }
void saveas_autoextension(int16_t flag) { state().autoExtension = flag; }
// Without force, the path is taken only while the to-file-path setting is on; otherwise any folder
// already set stays.
void saveasdialog_pathset(t_pathid path, int16_t force) {
    if (force || state().toFilePath) state().saveFolder = path;
}
