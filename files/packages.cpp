// The package scan: every folder in the package roots becomes a package
// record (its "package-info.json" with the scan's keys added) in one global
// dictionary; same-named copies are settled by their origin and version,
// incompatible packages are left out, and the packages' standard subfolders
// join the search path and their "support" folders the program search PATH.
//
// The roots are the two package roots and the user package folder (the
// "Packages" folder of the user's product folder, where installs go and whose
// copies are removable); a declared name must be a single folder name. Each
// record lists the files of its standard subfolders; the active translation's
// packages stand in for their namesakes. Pending installs (the queue
// "packages_install" in the preferences folder) are worked off at start-up
// step 42.
#include "files/packages_internal.h"
#include "files/program_search_path.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/application_services.h"
#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "files/special_folders_internal.h"
#include "kernel/char_class.h"
#include "platform/file_system.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/semver.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

using kernel::equalsIgnoringCase;

namespace {

// Single bits, so that "domains" can hold the union over all copies of a package. addPackage also
// compares them as numbers, which ranks family (1) below installed (4) below root (32); changing a
// value changes which copy wins.
constexpr int32_t kDomainFamily = 0x01, kDomainRoot = 0x20, kDomainInstalled = 4;
// A parent id that belongs to no scanned root; domainOf maps it to the installed domain just as it
// does the user folder.
constexpr t_pathid kInstalledParent = 0x7FFF;
const char *const kFamily[] = {"Tessel", "VQX", "Weft", "Tessel for Loom", "Kyt"};
// "snippets" must stay first: buildFileList and packageFolderNeedsRestart start at index 1 to pass
// over it. packages_scan skips it by name instead.
const char *const kSubfolders[] = {"snippets",   "examples", "extensions", "externals",    "patchers",
                                   "help",       "interfaces", "java-classes", "jsextensions", "jsui",
                                   "media",      "misc",     "docs",       "lessons",      "clippings",
                                   "javascript", "code",     "extras",     "tours",        "object-icons"};
// The runtime's own version, against which packages state their limits.
const t_semver kRuntimeVersion{7, 3, 5, nullptr, nullptr};

// An id of 0 means there is no such root. Once "set" is true, packages_initroots leaves the ids
// alone, so roots given through packagesSetRoots are not resolved again.
struct Roots {
    bool set = false;
    t_pathid factory = 0, local = 0;
    t_pathid user = 0; // where installs go; its copies are removable
};
Roots roots;
// Null until the first scan. Each scan builds a new dictionary and frees the old one, so a record
// pointer taken from here must not be held across packages_scan.
t_dictionary *packages = nullptr;
// The packages the active translation supplies, by folder name; read once.
t_dictionary *translationPackages = nullptr;
// Becomes true at the first attempt, even when the translation has no "packages" folder, so the
// disk is not searched again until packagesResetTranslation.
bool translationScanned = false;
// Symbols are compared by address, so an entry matches just the exact spelling it was marked with.
// Entries outlive a scan and are taken out of each new dictionary until they are unmarked.
std::unordered_set<t_symbol *> removed;

// path_frompathname splits the text into a folder id and a leftover name. An empty leftover means
// the text named the folder itself; otherwise the leftover is looked up as a subfolder of that id,
// and the call fails if there is none.
bool resolveFolder(const char *text, t_pathid *out) {
    char name[MAX_PATH_CHARS] = "";
    t_pathid id = 0;
    if (path_frompathname(text, &id, name) != 0) return false;
    if (!*name) {
        *out = id;
        return true;
    }
    return path_getsubfolder(id, name, out) == 0;
}

// The value may be stored as a symbol or as a string object, so both are tried. The text can
// belong to the dictionary: use it before the dictionary is freed, as factoryCopyIsNewer does. An
// empty text comes back as "", not as null.
const char *textOf(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == 0 && s) return s->s_name;
    const char *text = nullptr;
    if (dictionary_getstring(d, gensym(key), &text) == 0 && text) return text;
    return nullptr;
}

t_atom_long longOf(t_dictionary *d, const char *key, t_atom_long def) {
    t_atom_long v = def;
    dictionary_getdeflong(d, gensym(key), &v, def);
    return v;
}

// Accepts a null dictionary, so lookups can be nested, as packages_checkcompat does for "os" and
// then "windows". The result still belongs to the parent dictionary and must not be freed.
t_dictionary *dictionaryOf(t_dictionary *d, const char *key) {
    t_object *o = nullptr;
    if (!d || !dictionary_entryisdictionary(d, gensym(key))) return nullptr;
    return dictionary_getdictionary(d, gensym(key), &o) == 0 ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The key of the package dictionary that equals the name ignoring case, or null.
t_symbol *keyIgnoringCase(const char *name) {
    if (!packages) return nullptr;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    t_symbol *found = nullptr;
    if (dictionary_getkeys_ordered(packages, &n, &keys) != 0) return nullptr;
    // Both sides are cut to 511 characters, so longer names that differ only after that point
    // count as the same.
    std::string cut(name, strnlen(name, 511));
    for (t_atom_long i = 0; i < n && !found; ++i)
        if (equalsIgnoringCase(std::string(keys[i]->s_name, strnlen(keys[i]->s_name, 511)).c_str(), cut.c_str()))
            found = keys[i];
    dictionary_freekeys(packages, n, keys);
    return found;
}

// Compares with case, but scanRoot first maps a folder name to an existing key. A folder "weft"
// therefore arrives in addPackage as "Weft", which packages_scan has already entered.
bool isFamilyName(const char *name) {
    for (const char *f : kFamily)
        if (!std::strcmp(f, name)) return true;
    return false;
}

// With the factory root as parent, "Weft" gives 1 and any name outside the family gives 32; the
// user folder gives 4. Parent 0, used for translation packages without a folder in the roots,
// gives 0. The tests for a non-zero parent keep it from matching a root that is itself 0.
int32_t domainOf(t_pathid parent, const char *name) {
    if (parent && (parent == roots.factory || parent == roots.local)) return isFamilyName(name) ? kDomainFamily : kDomainRoot;
    return parent == kInstalledParent || (parent && parent == roots.user) ? kDomainInstalled : 0;
}

// Whether a folder holds a plug-in or a java archive at any depth.
bool holdsLoadableCode(t_pathid folder, FolderTrail &trail, int depth = 0) {
    // The depth limit and the trail end the walk when links lead back into a folder already being
    // walked. A refused folder was never entered, so this return must come before trail.leave().
    if (depth > 32 || !trail.enter(folder)) return false;
    t_pathfolder *f = path_openfolder(folder);
    bool found = false;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && !found && path_foldernextfile(f, &type, name, PATH_NEXT_SNIFF)) {
        if (type == fourcc("ts64") || type == fourcc("jar ")) found = true;
        t_pathid sub = 0;
        if (!found && type == fourcc("fold") && path_getsubfolder(folder, name, &sub) == 0)
            found = holdsLoadableCode(sub, trail, depth + 1);
    }
    if (f) path_closefolder(f);
    trail.leave();
    return found;
}

// Family and root packages need a restart whatever they contain. For others the folder's contents
// decide, and a record without a folder needs none.
bool needsRestart(int32_t domain, t_pathid vol) {
    if (domain & (kDomainFamily | kDomainRoot)) return true;
    return vol && packageFolderNeedsRestart(vol);
}

// The record's "vol" must already be in place, because the restart flag is worked out from it;
// scanRoot writes it before calling addPackage.
void setFlags(const char *name, t_dictionary *record, int32_t domain) {
    if (domain & (kDomainFamily | kDomainRoot)) dictionary_appendlong(record, gensym("h31install"), 1);
    dictionary_appendlong(record, gensym("domain"), domain);
    dictionary_appendlong(record, gensym("removable"), domain == kDomainInstalled ? 1 : 0);
    dictionary_appendlong(record, gensym("enable"), packages_isenabled(name) ? 1 : 0);
    dictionary_appendlong(record, gensym("needsrestart"),
                          needsRestart(domain, t_pathid(longOf(record, "vol", 0))) ? 1 : 0);
    dictionary_appendsym(record, gensym("type"), gensym("package"));
}

// Version texts that fail to parse count as equal.
int compareVersionTexts(const char *a, const char *b) {
    // Zeroed so that the four pointers freed below are defined even when the first text fails to
    // parse and the second is never tried.
    t_semver x{}, y{};
    int r = 0;
    if (semver_parse(a, &x) == 0 && semver_parse(b, &y) == 0) r = semver_compareversions(&x, &y);
    for (char *p : {x.prerelease, x.build, y.prerelease, y.build}) sysmem_freeptr(p);
    return r;
}

// Looks in the factory root for a folder with the package's name and compares the version in its
// file. With ours 1.2.0 and theirs 1.3.0 the answer is true; equal versions give false. A factory
// copy without a version is never newer, and one with a version beats a record that has none.
bool factoryCopyIsNewer(const char *name, t_dictionary *record) {
    t_pathid folder = 0;
    if (!roots.factory || path_getsubfolder(roots.factory, name, &folder) != 0) return false;
    t_dictionary *factory = nullptr;
    if (readDictionaryFile("package-info.json", folder, &factory) != 0 || !factory) return false;
    const char *theirs = textOf(factory, "version"), *ours = textOf(record, "version");
    bool newer = theirs && (!ours || compareVersionTexts(ours, theirs) < 0);
    object_free(factory);
    return newer;
}

// Takes over the record: it is either stored in the package dictionary or freed here, so callers
// must not touch it afterwards.
void addPackage(t_symbol *name, t_dictionary *record, t_pathid parent) {
    int32_t domain = domainOf(parent, name->s_name);
    setFlags(name->s_name, record, domain);
    t_dictionary *existing = dictionaryOf(packages, name->s_name);
    // Read before the new record goes in under the same key, since the old one is then no longer
    // there to ask.
    t_atom_long existingDomains = existing ? longOf(existing, "domains", 0) : 0;
    if (existing) {
        const t_atom_long settingsDomain = packages_getsettingsdomain(name->s_name);
        // The earlier copy stays in two cases. First, the new one is not built in and the factory
        // holds a newer version. Second, the earlier domain ranks lower and the settings don't
        // name the new domain: a user copy of "Weft" (4) loses to the family record (1) unless the
        // settings say 4. Otherwise the later copy wins, so a local copy (32) replaces a factory
        // copy (32), and a user copy (4) replaces either one unless the factory's version is
        // newer.
        bool keep = (!(domain & (kDomainFamily | kDomainRoot)) && factoryCopyIsNewer(name->s_name, record)) ||
                    (dictionary_hasentry(existing, gensym("domain")) && domain != settingsDomain &&
                     longOf(existing, "domain", 0) < domain);
        if (keep) {
            // The losing copy leaves its trace here: a family record (1) that outranks a user copy
            // (4) ends with "domains" 5.
            dictionary_appendlong(existing, gensym("domains"), existingDomains | domain);
            object_free(record);
            return;
        }
    }
    dictionary_appendlong(record, gensym("domains"), domain | existingDomains);
    dictionary_appenddictionary(packages, name, reinterpret_cast<t_object *>(record));
}

// Gives an empty text when the id can't be turned into a path.
std::string absolutePath(t_pathid id) {
    char out[512] = "";
    if (path_toabsolutesystempath(id, "", out) != 0) return "";
    return out;
}

void scanRoot(t_pathid root) {
    t_pathfolder *f = path_openfolder(root);
    if (!f) return;
    t_fourcc type = 0;
    char folderName[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, folderName, 0)) {
        if (type != fourcc("fold")) continue;
        t_pathid id = 0;
        if (path_getsubfolder(root, folderName, &id) != 0 || !id) continue;
        t_dictionary *info = nullptr;
        // A folder whose file is missing or unreadable still counts as a package; it gets a
        // minimal record under its folder name further down.
        if (readDictionaryFile("package-info.json", id, &info) != 0) info = nullptr;
        std::string name = folderName;
        if (const char *declared = info ? textOf(info, "name") : nullptr) {
            // The name becomes a folder name elsewhere (settings, removal):
            // only a single name component may stand for the package.
            if (!packageNameIsSingleComponent(declared)) {
                cpost("packages: package name (%s) is not a single folder name, using (%s)\n", declared, folderName);
            } else {
                name = declared;
                // A difference in case alone is not reported. A real mismatch is only posted: the
                // declared name is used all the same, and a duplicate still goes on to addPackage,
                // which settles it.
                if (!equalsIgnoringCase(declared, folderName)) {
                    cpost("packages: package name (%s) is different from folder name (%s)\n", declared, folderName);
                    t_dictionary *same = dictionaryOf(packages, declared);
                    if (same && longOf(same, "domain", -1) == domainOf(root, declared))
                        cpost("packages: package of the same name (%s) is already installed\n", declared);
                }
            }
        }
        // The first spelling met becomes the key. If the factory has "Foo" and the user folder
        // "foo", both land under "Foo" and compete in addPackage instead of becoming two packages.
        t_symbol *key = keyIgnoringCase(name.c_str());
        if (!key) key = gensym(name.c_str());
        if (t_dictionary *translated = dictionaryOf(translationPackages, key->s_name)) {
            // The translation's copy stands for this package, with its own
            // folder; this scan's dictionary gets a copy of its own.
            if (info) object_free(info);
            // translationPackages lasts over many scans, while packages_scan frees its own
            // dictionary at the next one; storing the original here would leave the translation's
            // entry dangling.
            t_dictionary *copy = dictionary_clone(translated);
            if (copy && packages_checkcompat(key->s_name, copy))
                addPackage(key, copy, root);
            else if (copy)
                object_free(copy);
            continue;
        }
        if (!info) {
            info = dictionary_new();
            dictionary_appendstring(info, gensym("name"), key->s_name);
        } else if (!packageNameIsSingleComponent(textOf(info, "name") ? textOf(info, "name") : "x")) {
            // A declared name that was refused above is replaced in the record too, so readers of
            // "name" don't get a path. The "x" stands for a file that declares no name; such a
            // record is left without one.
            dictionary_appendstring(info, gensym("name"), key->s_name);
        }
        // Written after the file has been read, so that a "path" or "vol" given in the file itself
        // doesn't stand, and before addPackage, which needs "vol".
        dictionary_appendstring(info, gensym("path"), absolutePath(id).c_str());
        dictionary_appendlong(info, gensym("vol"), id);
        if (packages_checkcompat(key->s_name, info))
            addPackage(key, info, root);
        else
            object_free(info);
    }
    path_closefolder(f);
}

// Every file below the folder as a path relative to it, in each folder's
// sorted order.
void collectFiles(t_pathid folder, const std::string &prefix, t_atomarray *out, FolderTrail &trail, int depth = 0) {
    // Same bounds as holdsLoadableCode: at most 32 levels down, and no folder inside itself. A
    // file "b.txt" in subfolder "a" is listed as "a/b.txt".
    if (depth > 32 || !trail.enter(folder)) return;
    t_pathfolder *f = path_openfolder(folder);
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && path_foldernextfile(f, &type, name, 0)) {
        t_pathid sub = 0;
        if (type == fourcc("fold")) {
            if (path_getsubfolder(folder, name, &sub) == 0) collectFiles(sub, prefix + name + "/", out, trail, depth + 1);
            continue;
        }
        t_atom a;
        atom_setobj(&a, reinterpret_cast<t_object *>(string_new((prefix + name).c_str())));
        if (a.a_w.w_obj) atomarray_appendatom(out, &a);
    }
    if (f) path_closefolder(f);
    trail.leave();
}

// Adds "filelist" to the record: one array of relative paths for each standard subfolder that
// holds files. Empty subfolders get no entry, and a record without a folder or without files gets
// no "filelist" at all.
void buildFileList(t_dictionary *record) {
    auto vol = t_pathid(longOf(record, "vol", 0));
    if (!vol) return;
    t_dictionary *lists = dictionary_new();
    if (!lists) return;
    for (size_t i = 1; i < std::size(kSubfolders); ++i) {
        t_pathid sub = 0;
        if (path_getsubfolder(vol, kSubfolders[i], &sub) != 0) continue;
        t_atomarray *files = atomarray_new(0, nullptr);
        if (!files) continue;
        // Makes the array own the string objects that collectFiles puts in it, so they go when the
        // array is freed.
        atomarray_flags(files, ATOMARRAY_FLAG_FREECHILDREN);
        FolderTrail trail;
        collectFiles(sub, "", files, trail);
        if (atomarray_getsize(files) > 0)
            dictionary_appendatomarray(lists, gensym(kSubfolders[i]), reinterpret_cast<t_object *>(files));
        else
            object_free(files);
    }
    if (dictionary_getentrycount(lists) > 0)
        dictionary_appenddictionary(record, gensym("filelist"), reinterpret_cast<t_object *>(lists));
    else
        object_free(lists);
}

// Calls fn(key, record) for every key of the dictionary whose value is a
// dictionary, in the dictionary's order.
template <class Fn> void forEachRecord(t_dictionary *d, Fn fn) {
    // The keys are fetched up front and each is looked up again before the call, so an entry that
    // fn removes is skipped later. A null dictionary is accepted, as translationPackages may be.
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != 0) return;
    for (t_atom_long i = 0; i < n; ++i)
        if (t_dictionary *record = dictionaryOf(d, keys[i]->s_name)) fn(keys[i], record);
    dictionary_freekeys(d, n, keys);
}

void prependToPath(const std::string &folder) { prependToProgramSearchPath(folder); }

// A record without the key counts as enabled.
bool enabled(t_dictionary *record) { return longOf(record, "enable", 1) != 0; }

// Folder ids are stored directly as pointer values, so the list's items must never be dereferenced
// or freed. Zero and ids already in the list are dropped, which keeps the first position of a
// folder.
void addSubpaths(t_linklist *list, t_pathid id) {
    if (id && linklist_objptr2index(list, reinterpret_cast<void *>(intptr_t(id))) < 0)
        linklist_append(list, reinterpret_cast<void *>(intptr_t(id)));
}

} // namespace

void packagesSetRoots(t_pathid factory, t_pathid local, t_pathid user) {
    roots.set = true;
    roots.factory = factory;
    roots.local = local;
    roots.user = user;
    packagesMakeObjects();
}

std::span<const char *const> packageSubfolders() { return kSubfolders; }

bool FolderTrail::enter(t_pathid folder) {
    // Compares the folders' identities, not their ids, so a folder reached again by another path
    // is recognised. A folder that can't be identified is refused. Only folders still on the trail
    // count: two siblings that lead to the same folder are both walked.
    FolderIdentity id;
    if (!folderIdentity(folder, &id)) return false;
    for (const auto &inside : trail_)
        if (inside == id) return false;
    trail_.push_back(id);
    return true;
}

t_pathid packagesRootAt(int i) { return i == 0 ? roots.factory : i == 1 ? roots.local : i == 2 ? roots.user : 0; }

t_pathid packagesUserFolder(bool create) {
    // Without "create" this reports just what is already known and doesn't look at the disk.
    if (roots.user || !create) return roots.user;
    // Installed packages live in the user's own product folder, which the
    // program may write, not beside the application.
    t_pathid home = userProductFolder(true);
    // An existing folder is preferred to a new one. The id is put back to 0 when both calls fail,
    // so that a half-written value isn't taken for a root.
    if (home && path_getsubfolder(home, "Packages", &roots.user) != 0 &&
        path_createfolder(home, "Packages", &roots.user) != 0)
        roots.user = 0;
    if (roots.user) packagesMakeObjects();
    return roots.user;
}

// A "support" folder is enough by itself, because its path joins the program search PATH during
// the scan; it is tested first, as it needs no walk. The other folders count only if they hold
// loadable code. One trail serves all the walks, since each leaves what it entered.
bool packageFolderNeedsRestart(t_pathid vol) {
    t_pathid sub = 0;
    FolderTrail trail;
    if (path_getsubfolder(vol, "support", &sub) == 0) return true;
    for (size_t i = 1; i < std::size(kSubfolders); ++i)
        if (path_getsubfolder(vol, kSubfolders[i], &sub) == 0 && holdsLoadableCode(sub, trail)) return true;
    return false;
}

// Doesn't touch the current dictionary; the package disappears at the next scan, even if its
// folder is still on disk.
void packagesMarkRemoved(t_symbol *name) {
    if (name) removed.insert(name);
}
void packagesUnmarkRemoved(t_symbol *name) { removed.erase(name); }

// The record belongs to the package dictionary and is valid until the next scan. The name must
// match the key's case.
t_dictionary *packageRecord(const char *name) { return name ? dictionaryOf(packages, name) : nullptr; }

// Lets the next packages_scansubfolder read a translation afresh. Records already in the package
// dictionary are clones and stay as they are until the next scan.
void packagesResetTranslation() {
    if (translationPackages) object_free(translationPackages);
    translationPackages = nullptr;
    translationScanned = false;
}

// "my.pack" passes; "", ".", "..", "a/b", "a\\b" and "c:" don't. The backslash and the colon are
// refused on every platform.
bool packageNameIsSingleComponent(const char *name) {
    if (!name || !*name || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
    return !std::strpbrk(name, "/\\:");
}

} // namespace tessel::files

using namespace tessel::files;
using tessel::kernel::equalsIgnoringCase;

void packages_initroots(void) {
    if (roots.set || tessel::files::applicationSafeMode()) return;
    roots.set = true;
    resolveFolder("H31:/packages/", &roots.factory);
    resolveFolder("./packages/", &roots.local);
    // A root that is the same folder as an earlier one is dropped; otherwise its packages would be
    // scanned twice and each would meet itself as a duplicate.
    if (roots.local == roots.factory) roots.local = 0;
    t_pathid home = path_usertesselfolder();
    // A missing user folder is not created here; packagesUserFolder(true) does that when it is
    // wanted.
    if (home && path_getsubfolder(home, "Packages", &roots.user) != 0) roots.user = 0;
    if (roots.user == roots.factory || roots.user == roots.local) roots.user = 0;
    packagesMakeObjects();
}

// This is the live dictionary, not a copy: null before the first scan and freed by the next.
// packages_getinfo gives a copy the caller may keep.
t_dictionary *packages_getdictionary(void) { return packages; }

void packages_scan(void) {
    if (tessel::files::applicationSafeMode()) return;
    packages_initroots();
    t_dictionary *previous = packages;
    packages = dictionary_new();
    // The family names go in first, so they exist even without a folder. Such a bare record has no
    // "vol" and adds nothing to the search paths; a factory folder of the same name has the same
    // domain and replaces it.
    for (const char *name : kFamily) {
        t_dictionary *record = dictionary_new();
        dictionary_appendstring(record, gensym("name"), name);
        addPackage(gensym(name), record, roots.factory);
    }
    // The order matters, because addPackage lets a later copy of equal domain win: local comes
    // before factory this way.
    for (t_pathid root : {roots.factory, roots.local, roots.user})
        if (root) scanRoot(root);
    // Translation packages without a folder of their own in the roots.
    forEachRecord(translationPackages, [](t_symbol *key, t_dictionary *record) {
        if (dictionary_hasentry(packages, key)) return;
        if (t_dictionary *copy = dictionary_clone(record)) addPackage(key, copy, 0);
    });
    // Must follow all the additions, or a removed package whose folder is still there would come
    // back. It comes before the file lists and search paths, so those never include it.
    for (t_symbol *name : removed) dictionary_deleteentry(packages, name);
    forEachRecord(packages, [](t_symbol *, t_dictionary *record) { buildFileList(record); });
    for (const char *sub : kSubfolders) {
        if (!std::strcmp(sub, "snippets")) continue; // never on the search path
        t_linklist *list = packages_createsubpathlist(sub, 0);
        for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
            path_build(path_searchlist(), t_pathid(intptr_t(linklist_getindex(list, i))), 1);
        if (list) object_free(list);
    }
    if (t_linklist *support = packages_createsubpathlist("support", 0)) {
        for (t_atom_long i = 0; i < linklist_getsize(support); ++i) {
            auto id = t_pathid(intptr_t(linklist_getindex(support, i)));
            prependToPath(absolutePath(id));
            t_pathfolder *f = path_openfolder(id);
            t_fourcc type = 0;
            char name[MAX_PATH_CHARS];
            while (f && path_foldernextfile(f, &type, name, 0)) {
                // The length test keeps "name + n - 2" inside the buffer for one-letter names.
                // Subfolders such as "lib64" join the PATH next to "support" itself; "lib32"
                // doesn't.
                size_t n = std::strlen(name);
                t_pathid sub = 0;
                if (type == fourcc("fold") && n >= 2 && !std::strcmp(name + n - 2, "64") &&
                    path_getsubfolder(id, name, &sub) == 0)
                    prependToPath(absolutePath(sub));
            }
            if (f) path_closefolder(f);
        }
        object_free(support);
    }
    // From here on, pointers obtained earlier from packages_getdictionary or packageRecord are
    // invalid.
    if (previous) object_free(previous);
}

// Gives the folders called "name" in all enabled packages, or with "." the package folders
// themselves. A negative "flags" is itself a folder id to put first; a positive one puts the
// program's own folder first; 0 means packages only. The caller frees the list. It is empty, not
// null, in safe mode or before a scan; null means it couldn't be made.
t_linklist *packages_createsubpathlist(const char *name, int16_t flags) {
    t_linklist *list = linklist_new();
    if (!list) return nullptr;
    // The items are plain ids, so the list must not treat them as objects when it is freed.
    linklist_flags(list, COLLFLAG_DATA);
    if (!name || tessel::files::applicationSafeMode() || !packages) return list;
    if (flags < 0) {
        addSubpaths(list, t_pathid(flags));
    } else if (flags > 0) {
        t_pathid own = 0;
        if (!std::strcmp(name, ".")) {
            char name2[MAX_PATH_CHARS] = "";
            if (path_frompathname(tessel::files::applicationSupportFolder().c_str(), &own, name2) == 0 && !*name2) addSubpaths(list, own);
        } else if (path_sysnameinpath(name, &own) == 0) {
            addSubpaths(list, own);
        }
    }
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(packages, &n, &keys) != 0) return list;
    for (t_atom_long i = 0; i < n; ++i) {
        t_dictionary *record = dictionaryOf(packages, keys[i]->s_name);
        t_pathid vol = record ? t_pathid(longOf(record, "vol", 0)) : 0;
        // Passes over disabled packages and family records that have no folder.
        if (!vol || !enabled(record)) continue;
        if (!std::strcmp(name, ".")) {
            addSubpaths(list, vol);
            continue;
        }
        // The folder is listed instead of asking for the name directly, so that "Extensions" on
        // disk is found for "extensions" even where file names are case-sensitive.
        t_pathfolder *f = path_openfolder(vol);
        t_fourcc type = 0;
        char entry[MAX_PATH_CHARS];
        while (f && path_foldernextfile(f, &type, entry, 0)) {
            t_pathid sub = 0;
            if (type == fourcc("fold") && equalsIgnoringCase(entry, name) && path_getsubfolder(vol, entry, &sub) == 0)
                addSubpaths(list, sub);
        }
        if (f) path_closefolder(f);
    }
    dictionary_freekeys(packages, n, keys);
    return list;
}

// Returns 0 both for an unknown package and for one without a folder.
t_pathid packages_getpackagepath(const char *name) {
    t_dictionary *record = name ? dictionaryOf(packages, name) : nullptr;
    return record ? t_pathid(longOf(record, "vol", 0)) : 0;
}

// Returns 1 to load and 0 to refuse, with a warning for each refusal. A missing limit is no limit,
// and a null dictionary passes. Callers keep ownership of "info" and free it themselves on
// refusal.
int32_t packages_checkcompat(const char *name, t_dictionary *info) {
    if (!info) return 1;
    if (!name) name = "";
    const char *min = textOf(info, "tessel_version_min"), *max = textOf(info, "tessel_version_max");
    const char *minOs = nullptr;
    t_atom_long platformCount = 0;
    t_atom *platform = nullptr;
    bool hasPlatform = false;
    if (dictionary_entryisdictionary(info, gensym("os"))) {
        t_dictionary *windows = dictionaryOf(dictionaryOf(info, "os"), "windows");
        // An "os" dictionary that doesn't list this system refuses the package, while a package
        // with no "os" entry runs anywhere.
        if (!windows) {
            object_warn(nullptr, "Could not load package '%s', unsupported platform '%s'.", name, "windows");
            return 0;
        }
        minOs = textOf(windows, "min_version");
        hasPlatform = dictionary_getatoms(windows, gensym("platform"), &platformCount, &platform) == 0;
    }
    // A text that doesn't begin with a digit, such as "none" or "", sets no limit.
    auto limit = [](const char *text, t_semver *v) {
        return text && tessel::kernel::isDigit(*text) && semver_parse(text, v) == 0;
    };
    t_semver v{};
    bool refuse = false;
    // Against runtime 7.3.5, a minimum of 7.4.0 refuses and 7.3.5 itself passes. The refusal is
    // only noted here, so that the parsed texts are freed before returning.
    if (limit(min, &v) && semver_compareversions(&v, &kRuntimeVersion) > 0) {
        object_warn(nullptr,
                    "Could not load package '%s', your version of Tessel is outdated. Tessel %d.%d.%d or higher required.",
                    name, v.major, v.minor, v.patch);
        refuse = true;
    }
    sysmem_freeptr(v.prerelease);
    sysmem_freeptr(v.build);
    if (refuse) return 0;
    // Must be cleared: if there is no maximum, nothing is parsed, and the pointers just freed
    // would be freed a second time below.
    v = t_semver{};
    // Too new a runtime only warns. A maximum of 7.2.0 gives the message and the checks go on.
    if (limit(max, &v) && semver_compareversions(&v, &kRuntimeVersion) < 0)
        object_warn(nullptr,
                    "Your version of Tessel is newer than package '%s's listed maximum version (Tessel %d.%d.%d). Loading anyway.",
                    name, v.major, v.minor, v.patch);
    sysmem_freeptr(v.prerelease);
    sysmem_freeptr(v.build);
    if (minOs && std::strcmp(minOs, "none")) {
        // This host is not the system those version names belong to; a
        // name the table knows is taken as met, any other refuses.
        static const char *const known[] = {"10", "8.1", "8", "7", "7SP1", "Vista", "VistaSP1", "VistaSP2", "XP"};
        // The match is exact, so "7SP1" passes and "7sp1" refuses. A missing entry or "none" skips
        // this test.
        bool ok = false;
        for (const char *k : known) ok = ok || !std::strcmp(k, minOs);
        if (!ok) {
            object_warn(nullptr, "Could not load package '%s', OS version unsupported.", name);
            return 0;
        }
    }
    if (hasPlatform) {
#if defined(__aarch64__)
        const char *arch = "arm64";
#else
        const char *arch = "x64";
#endif
        // Entries may be symbols or string objects, as in textOf. One match is enough; an empty
        // list matches nothing and refuses.
        for (t_atom_long i = 0; i < platformCount; ++i) {
            const t_atom &a = platform[i];
            if (a.a_type == ATOMTYPE_SYM && !std::strcmp(a.a_w.w_sym->s_name, arch)) return 1;
            if (a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("string") &&
                !std::strcmp(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)), arch))
                return 1;
        }
        object_warn(nullptr, "Could not load package '%s', %s architecture unsupported.", name, "64-bit");
        return 0;
    }
    return 1;
}

// The caller owns the result and frees it. It is a clone cut down to the keys below, so scan
// details such as "path", "vol" and "filelist" don't reach the caller, and the deletions leave the
// live records alone. Before the first scan it is an empty dictionary.
t_dictionary *packages_getinfo(void) {
    t_dictionary *copy = packages ? dictionary_clone(packages) : dictionary_new();
    if (!copy) return nullptr;
    static const char *const kept[] = {"name",    "author",     "description", "version",
                                       "domain",  "os",         "displayname", "domains",
                                       "tessel_version_min", "tessel_version_max", "website", "homepatcher",
                                       "extends", "extensible"};
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(copy, &n, &keys) != 0) return copy;
    for (t_atom_long i = 0; i < n; ++i) {
        t_dictionary *record = dictionaryOf(copy, keys[i]->s_name);
        if (!record) continue;
        t_atom_long rn = 0;
        t_symbol **rkeys = nullptr;
        if (dictionary_getkeys_ordered(record, &rn, &rkeys) != 0) continue;
        for (t_atom_long k = 0; k < rn; ++k) {
            bool keep = false;
            for (const char *name : kept) keep = keep || !std::strcmp(rkeys[k]->s_name, name);
            if (!keep) dictionary_deleteentry(record, rkeys[k]);
        }
        dictionary_freekeys(record, rn, rkeys);
    }
    dictionary_freekeys(copy, n, keys);
    return copy;
}

// Only collects the translation's records; they take effect in the next packages_scan, so this has
// to run first. Records are keyed by folder name, not by the name their file declares, and that is
// the key scanRoot looks up.
void packages_scansubfolder(t_symbol *translation, t_pathid folder) {
    if (translationScanned || tessel::files::applicationSafeMode()) return;
    translationScanned = true;
    t_pathid sub = 0;
    if (!translation || path_getsubfolder(folder, "packages", &sub) != 0) return;
    if (!translationPackages) translationPackages = dictionary_new();
    t_pathfolder *f = path_openfolder(sub);
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && translationPackages && path_foldernextfile(f, &type, name, 0)) {
        t_pathid id = 0;
        if (type != fourcc("fold") || path_getsubfolder(sub, name, &id) != 0 || !id) continue;
        t_dictionary *record = nullptr;
        if (readDictionaryFile("package-info.json", id, &record) != 0 || !record) {
            record = dictionary_new();
            if (!record) continue;
            dictionary_appendstring(record, gensym("name"), name);
        }
        dictionary_appendstring(record, gensym("path"), absolutePath(id).c_str());
        dictionary_appendlong(record, gensym("vol"), id);
        dictionary_appenddictionary(translationPackages, gensym(name), reinterpret_cast<t_object *>(record));
    }
    if (f) path_closefolder(f);
}

// Always returns 0; a caller sees failure as null lists. Either output may be null if it isn't
// wanted, and the caller frees the ones it receives.
t_max_err packages_getsubpathcontents(const char *name, const char *suffix, int16_t flags, t_linklist **folders,
                                      t_linklist **files) {
    if (folders) *folders = nullptr;
    if (files) *files = nullptr;
    t_linklist *list = packages_createsubpathlist(name, flags);
    if (!list) return 0;
    const std::string wanted = suffix ? suffix : "";
    std::vector<t_packagefile> found;
    std::unordered_set<t_symbol *> bases;
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i) {
        auto id = t_pathid(intptr_t(linklist_getindex(list, i)));
        t_pathfolder *f = path_openfolder(id);
        t_fourcc type = 0;
        char file[MAX_PATH_CHARS];
        while (f && path_foldernextfile(f, &type, file, 0)) {
            if (type == fourcc("fold")) continue;
            const char *dot = std::strrchr(file, '.');
            // The suffix includes its dot and is compared with case from the last dot on:
            // "a.b.json" matches ".json" and has the base "a.b". A null suffix matches no file.
            if (!dot || wanted != dot) continue;
            t_symbol *base = gensym(std::string(file, size_t(dot - file)).c_str());
            // Names are unique across all the folders, and the folder earlier in the list wins.
            // With a positive or negative "flags" the folder put first therefore overrides the
            // packages.
            if (!bases.insert(base).second) {
                object_warn(nullptr, "multiple %s files named '%s', only the first one will be used", name,
                            base->s_name);
                continue;
            }
            found.push_back({gensym(file), base, id});
        }
        if (f) path_closefolder(f);
    }
    if (files) {
        // Sorts by the first letter alone, ignoring case; the stable sort keeps files with the
        // same letter in folder order. "beta", "axe", "Alpha" become "axe", "Alpha", "beta". The
        // cast to unsigned puts bytes above 127 after the ASCII letters.
        std::stable_sort(found.begin(), found.end(), [](const t_packagefile &a, const t_packagefile &b) {
            return static_cast<unsigned char>(tessel::kernel::toLowerAscii(a.filename->s_name[0])) <
                   static_cast<unsigned char>(tessel::kernel::toLowerAscii(b.filename->s_name[0]));
        });
        *files = linklist_new();
        if (*files) {
            // The list owns the blocks allocated below and frees them along with itself.
            linklist_flags(*files, COLLFLAG_MEMORY);
            for (const t_packagefile &entry : found) {
                auto *block = reinterpret_cast<t_packagefile *>(sysmem_newptr(sizeof(t_packagefile)));
                if (!block) continue;
                *block = entry;
                linklist_append(*files, block);
            }
        }
    }
    // Either the caller takes over the folder list or it is freed here; "files" holds folder ids,
    // not references to this list.
    if (folders)
        *folders = list;
    else
        object_free(list);
    return 0;
}
