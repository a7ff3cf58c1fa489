// Interface translations: the table from English interface texts to the
// active translation's texts, and the lookups every part of the interface
// asks for its texts. The table is filled at start-up and only read after,
// so lookups from any thread need no lock.
//
// The saved translation fills the table at start-up step 17; step 21 defines
// the "translation" preference, listing each translation folder by its
// language's own name (app/translations_names.cpp), and moves the folders
// (app/translations_folders.cpp).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/preferences_internal.h"
#include "app/startup_state.h"
#include "app/translations.h"
#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "kernel/char_class.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::app {

namespace {
// Keyed by symbol address: gensym gives equal texts the same symbol, so hashing the pointer is
// enough to find a text. The map is never deleted, so a lookup made while statics are being
// destroyed still finds it.
std::unordered_map<t_symbol *, t_symbol *> &table() {
    static auto *t = new std::unordered_map<t_symbol *, t_symbol *>; // kept for the run
    return *t;
}
// str_tr and gensym_tr test this before they look anything up; symbol_tr does not, so entries
// stored while it is false already show through symbol_tr.
bool active = false;
} // namespace

// Storing the same text twice keeps the later translation, so the order in which tables are parsed
// matters. An empty translation is stored like any other; a null on either side is ignored.
void translationStore(t_symbol *english, t_symbol *translated) {
    if (english && translated) table()[english] = translated;
}

void translationSetActive(bool on) { active = on; }
bool translationActive() { return active; }

void translationReset();

// Empties the table and clears the flag itself, then leaves the folder list, the settings and the
// once-only guard to translationReset, so that translationInitFrom can run again.
void translationClear() {
    table().clear();
    active = false;
    translationReset();
}

} // namespace tessel::app

// A text without an entry comes back as itself, so callers need no fallback. The lookup is a
// single step: a translation that is also an English key is not translated again.
t_symbol *symbol_tr(t_symbol *s) {
    if (!s) return nullptr;
    auto &t = tessel::app::table();
    auto it = t.find(s);
    return it == t.end() ? s : it->second;
}

// While no translation is active the caller's own pointer comes back and nothing is interned. Once
// one is active the result is a symbol's name, a different pointer even for a text that has no
// entry.
const char *str_tr(const char *s) {
    if (!s || !tessel::app::active) return s;
    return symbol_tr(gensym(s))->s_name;
}

t_symbol *gensym_tr(const char *s) {
    if (!s) return nullptr;
    t_symbol *sym = gensym(s);
    return tessel::app::active ? symbol_tr(sym) : sym;
}

namespace {

// The arguments a printf format reads, one token per argument ('*' widths
// included): its length modifier and the kind of its conversion. Empty
// optional when the format holds a conversion that must not come from a
// table ("%n", positional arguments) or one that cannot be read.
std::optional<std::string> formatArguments(const char *format) {
    // For example, "%-5.*ld" gives "i;li;": the '*' reads an int, then the long itself. Flags,
    // digits and plain text leave no token, so a translation may change them freely.
    std::string out;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') continue;
        // "%%" reads no argument; the loop's own step then moves past the second sign.
        if (*++p == '%') continue;
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        auto width = [&] {
            if (*p == '*') {
                out += "i;";
                ++p;
            }
            while (tessel::kernel::isDigit(*p)) ++p;
        };
        width();
        // Digits followed by '$' name an argument by position, as in "%2$s"; the width step has
        // already skipped the digits when the '$' is seen.
        if (*p == '$') return std::nullopt;
        if (*p == '.') {
            ++p;
            width();
        }
        std::string length;
        while (*p && std::strchr("hljztLq", *p)) length += *p++;
        char kind = 0;
        // A character is a kind of its own: "%lc" reads a wint_t where
        // "%ld" reads a long.
        if (*p && std::strchr("diouxX", *p)) kind = 'i';
        else if (*p == 'c') kind = 'c';
        else if (*p && std::strchr("eEfFgGaA", *p)) kind = 'f';
        else if (*p == 's') kind = 's';
        else if (*p == 'p') kind = 'p';
        // This also catches a format that ends inside a conversion, and returns before the loop
        // could step past the terminating null.
        if (!kind) return std::nullopt;
        out += length + kind + ';';
    }
    return out;
}

} // namespace

namespace tessel::app {

// A translated format comes from a text table: it is used only when it reads
// the same arguments as the English one.
const char *translatedFormat(const char *format) {
    if (!format) return format;
    const char *f = str_tr(format);
    // str_tr can return another pointer to the same characters, so the texts are compared before
    // the formats are taken apart.
    if (f != format && std::strcmp(f, format) != 0) {
        auto wanted = formatArguments(format), given = formatArguments(f);
        // The test for an empty `given` is needed because two empty optionals compare equal, which
        // would let an unreadable pair through. Order counts too: "%s: %d" gives "s;i;" and "%d:
        // %s" gives "i;s;", so that translation is dropped for the English format.
        if (!given || given != wanted) f = format;
    }
    return f;
}

} // namespace tessel::app

long sprintf_tr(char *buffer, const char *format, ...) {
    if (!buffer || !format) return 0;
    // The arguments were passed to suit the English format; they can be read through another one
    // only because translatedFormat has matched the two argument lists.
    const char *f = tessel::app::translatedFormat(format);
    va_list ap;
    va_start(ap, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsprintf(buffer, f, ap);
#pragma GCC diagnostic pop
    va_end(ap);
    return n;
}

// Adds quotes around a text that holds a space, unless it already has them. A quoted result lives
// in one static buffer and lasts until the next call that quotes; otherwise the caller's own
// pointer comes back.
const char *mayquote(const char *s) {
    static char quoted[512];
    if (!s) return s;
    size_t n = std::strlen(s);
    // 509 characters, two quotes and the terminating null fill the 512 bytes exactly; a longer
    // text is returned unquoted rather than cut.
    if ((n >= 2 && s[0] == '"' && s[n - 1] == '"') || !std::strchr(s, ' ') || n > 509) return s;
    std::snprintf(quoted, sizeof quoted, "\"%s\"", s);
    return quoted;
}

namespace tessel::app {

namespace {

std::string currentName = "English (en)";
bool initialised = false;

} // namespace

// The two characters after the first '(', or the first two of a name without one: "English (en)"
// and "en" both give "en". Choices and folders are matched by this code, so their names may be
// spelled differently.
std::string translationCode(const std::string &displayName) {
    size_t open = displayName.find('(');
    std::string code = open == std::string::npos ? displayName : displayName.substr(open + 1);
    return code.substr(0, 2);
}

namespace {

// The translation records found at start-up, in folder order.
std::vector<Translation> &translationList() {
    static auto *list = new std::vector<Translation>; // kept for the run
    return *list;
}
int activeIndex = -1;

// A file that cannot be opened or read gives the empty text, which the parsers take as a table
// without entries.
std::string readText(const char *name, t_pathid folder) {
    t_sysfile *f = nullptr;
    if (path_opensysfile(name, folder, &f, PATH_READ_PERM) != 0 || !f) return "";
    t_handle h = sysmem_newhandle(0);
    std::string text;
    // Line feeds alone: a table written with carriage returns reads the same.
    if (h && sysfile_readtextfile(f, h, 0, SYSFILE_TEXT_LF) == 0) text.assign(*h, size_t(sysmem_handlesize(h)));
    sysfile_close(f);
    sysmem_freehandle(h);
    return text;
}

// A missing or unreadable file, or one without the key, counts as version 0.
int32_t versionOf(t_pathid folder) {
    t_dictionary *d = nullptr;
    if (tessel::files::readDictionaryFile("versioninfo.json", folder, &d) != 0 || !d) return 0;
    t_atom_long v = 0;
    dictionary_getlong(d, gensym("version"), &v);
    object_free(d);
    return int32_t(v);
}

// With a root of 0 the list is left empty. Folder order is kept, and it decides which record wins
// when two share a language code.
void buildList(t_pathid root) {
    auto &list = translationList();
    list.clear();
    t_pathfolder *f = root ? path_openfolder(root) : nullptr;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && path_foldernextfile(f, &type, name, 0)) {
        t_pathid id = 0;
        if (type != tessel::files::fourcc("fold") || path_getsubfolder(root, name, &id) != 0 || !id) continue;
        Translation t;
        t.name = gensym(name);
        t.folder = id;
        t.version = versionOf(id);
        list.push_back(t);
    }
    if (f) path_closefolder(f);
}

// The text tables: every entry typed 'TEXT' or with ".csv" in its name.
void loadTables(const Translation &t) {
    t_pathfolder *f = path_openfolder(t.folder);
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && path_foldernextfile(f, &type, name, PATH_NEXT_SNIFF)) {
        // ".csv" may stand anywhere in the name and its case matters; such a file is read as CSV
        // whatever its type, and the other text files as quoted pairs.
        bool csv = std::strstr(name, ".csv") != nullptr;
        if (type == tessel::files::fourcc("fold") || (!csv && type != tessel::files::fourcc("TEXT"))) continue;
        const std::string text = readText(name, t.folder);
        if (csv) translation_parse_csv(text.c_str());
        else translation_parse_text(text.c_str());
    }
    if (f) path_closefolder(f);
}

// Owned here. translationChoose adds its choice to this dictionary and writes the whole of it, so
// the other settings read at start-up are kept in the file.
t_dictionary *settingsDictionary = nullptr;

} // namespace

std::vector<Translation> &translations() { return translationList(); }
Translation *activeTranslation() {
    auto &list = translationList();
    // The index is checked against the list because translations() hands callers the list itself,
    // which they can shorten.
    return active && activeIndex >= 0 && size_t(activeIndex) < list.size() ? &list[size_t(activeIndex)] : nullptr;
}

// Takes ownership of `settings` on every path: it is freed at once on a repeated call and
// otherwise kept in settingsDictionary.
void translationInitFrom(t_pathid translationsFolder, t_dictionary *settings) {
    if (initialised) {
        if (settings) object_free(settings);
        return;
    }
    initialised = true;
    currentName = "English (en)";
    buildList(translationsFolder);
    if (settingsDictionary) object_free(settingsDictionary);
    settingsDictionary = settings;
    if (!settings) return;
    t_symbol *chosen = nullptr;
    const char *text = nullptr;
    // The choice may be stored as a string or as a symbol; both are accepted, the string first.
    // With neither, the interface stays English.
    if (dictionary_getstring(settings, gensym("current_translation"), &text) != 0 || !text) {
        if (dictionary_getsym(settings, gensym("current_translation"), &chosen) != 0 || !chosen) return;
        text = chosen->s_name;
    }
    std::string code = translationCode(text);
    // English needs no table: `active` stays as it was and nothing is loaded.
    if (code == "en") return;
    auto &list = translationList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (translationCode(list[i].name->s_name) != code) continue;
        loadTables(list[i]);
        currentName = text;
        packages_scansubfolder(gensym(text), list[i].folder);
        activeIndex = int(i);
        // Set after the tables are loaded and the index is known; until then str_tr and gensym_tr
        // go on returning the English texts.
        active = true;
        return;
    }
}

t_pathid folderIdOf(const std::string &path) {
    t_pathentry e;
    if (path.empty() || pathentry_fromfolder(&e, path.c_str()) != 0) return 0;
    return path_id_ensure(&e);
}

// Splits the settings path at its last slash into folder and file name. Without a slash, or when
// the file cannot be read, the folder list is still built, with no settings.
void translationInit(const std::string &translationsFolder, const std::string &settingsFile) {
    t_dictionary *settings = nullptr;
    size_t slash = settingsFile.rfind('/');
    if (slash != std::string::npos) {
        t_pathid folder = folderIdOf(settingsFile.substr(0, slash));
        if (folder && tessel::files::readDictionaryFile(settingsFile.c_str() + slash + 1, folder, &settings) != 0) settings = nullptr;
    }
    translationInitFrom(folderIdOf(translationsFolder), settings);
}

const std::string &translationCurrentName() { return currentName; }

// Does not touch the table or `active`; translationClear clears those before it calls this.
void translationReset() {
    initialised = false;
    currentName = "English (en)";
    activeIndex = -1;
    translationList().clear();
    if (settingsDictionary) object_free(settingsDictionary);
    settingsDictionary = nullptr;
    translationForgetFolders();
}

} // namespace tessel::app

void translation_init(void) {
    using namespace tessel::app;
    if (translationInitialised()) return;
    startupGuard = true;
    preferences_addwatcher([](int32_t event, t_pathid) {
        if (event == 1) startupGuard = false; // the preference file was read
    });
    t_pathid root = 0, support = path_getsupportpath(), common = path_commontesselfolder();
    // The support folder is tried first, then the common one. If neither has the subfolder the
    // root is 0, which gives an empty list while the settings are still kept.
    if (!(support && path_getsubfolder(support, "translations", &root) == 0) &&
        !(common && path_getsubfolder(common, "Translations", &root) == 0))
        root = 0;
    t_dictionary *settings = nullptr;
    t_pathid prefs = 0;
    bool havePrefs = preferences_path(nullptr, 0, &prefs) == 0 && prefs;
    // The first file that reads wins. "translation2.tesselpref" in the preferences folder comes
    // first; it is the file translationSetMessage writes, so a choice made there overrides both
    // older places.
    if (!(havePrefs && tessel::files::readDictionaryFile("translation2.tesselpref", prefs, &settings) == 0 && settings) &&
        !(support && tessel::files::readDictionaryFile("translation.tesselpref", support, &settings) == 0 && settings) &&
        !(havePrefs && tessel::files::readDictionaryFile("translation.tesselpref", prefs, &settings) == 0 && settings))
        settings = nullptr;
    translationInitFrom(root, settings);
}

namespace tessel::app {

bool startupGuard = false;

bool translationInitialised() { return initialised; }

int translationChoose(const std::string &name, const std::string &settingsFile) {
    std::string chosen = name;
    if (name.empty() || translationCode(name) == "en") {
        chosen = translationDisplayName("en");
    } else {
        bool found = false;
        // Compares codes, not whole names. An unknown code returns before currentName or the
        // settings are changed.
        for (const Translation &t : translationList()) found = found || translationCode(t.name->s_name) == translationCode(name);
        if (!found) {
            object_error(nullptr, "%s: no such translation", name.c_str());
            return -1;
        }
    }
    currentName = chosen; // used from the next start; the table stays
    if (!settingsDictionary) settingsDictionary = dictionary_new();
    if (!settingsDictionary) return -1;
    dictionary_appendsym(settingsDictionary, gensym("current_translation"), gensym(chosen.c_str()));
    size_t slash = settingsFile.rfind('/');
    // Without a folder in the path nothing is written: the choice is held in memory and the call
    // still succeeds. translationSetMessage relies on this when it finds no preferences folder and
    // passes an empty path.
    if (slash == std::string::npos) return 0;
    t_pathid folder = folderIdOf(settingsFile.substr(0, slash));
    if (!folder || tessel::files::writeDictionaryFile(settingsDictionary, settingsFile.c_str() + slash + 1, folder) != 0) return -1;
    return 0;
}

// A null name is passed on as the empty text, which translationChoose takes as English.
void *translationSetMessage(void *, t_symbol *name) {
    std::string settings;
    t_pathid prefs = 0;
    char folder[MAX_PATH_CHARS] = "";
    if (preferences_path(nullptr, 1, &prefs) == 0 && prefs && path_toabsolutesystempath(prefs, "", folder) == 0)
        settings = std::string(folder) + "/translation2.tesselpref";
    translationChoose(name ? name->s_name : "", settings);
    return nullptr;
}

} // namespace tessel::app
