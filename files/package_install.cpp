// Installing package archives (".tesselpack") into the user package folder,
// removing installed packages, and the queue of both that waits for the
// next start when a package's plug-ins are loaded. An archive comes from
// outside: before anything is unpacked its package name must be one folder
// name and every member must stay inside the package's folder, and an
// archive opened as a document is installed only when the user agrees.
// Removal deletes only a package folder that lies in the user package
// folder.
#include <juce_core/juce_core.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "files/application_services.h"
#include "files/fourcc.h"
#include "files/package_install_internal.h"
#include "files/packages_internal.h"
#include "files/patcher_model.h"
#include "kernel/char_class.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

constexpr const char *kQueueFolder = "packages_install";
constexpr const char *kQueueFile = "packages_install.json";
// Seconds from 1 January 1904 to 1 January 1970.
constexpr uint64_t kEpoch1904 = 2082844800ull;

bool atStartup = false;

std::string absolute(t_pathid folder, const char *name) {
    char out[MAX_PATH_CHARS] = "";
    return path_toabsolutesystempath(folder, name ? name : "", out) == 0 ? out : "";
}

t_pathid queueFolder(bool create) {
    t_pathid prefs = 0, queue = 0;
    if (applicationPreferencesPath(nullptr, create ? 1 : 0, &prefs) != 0) return 0;
    return applicationPreferencesSubpath(kQueueFolder, prefs, create ? 1 : 0, &queue) == 0 ? queue : 0;
}

// Appends a text to one of the queue file's arrays; false when the queue
// cannot be written.
bool enqueue(const char *key, const char *text) {
    t_pathid queue = queueFolder(true);
    if (!queue) return false;
    t_dictionary *d = nullptr;
    if (readDictionaryFile(kQueueFile, queue, &d) != 0 || !d) d = dictionary_new();
    if (!d) return false;
    t_atom a;
    atom_setobj(&a, reinterpret_cast<t_object *>(string_new(text)));
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, gensym(key), &array) == 0 && array) {
        atomarray_appendatom(reinterpret_cast<t_atomarray *>(array), &a);
    } else {
        t_atomarray *fresh = atomarray_new(1, &a);
        if (fresh) atomarray_flags(fresh, ATOMARRAY_FLAG_FREECHILDREN);
        dictionary_appendatomarray(d, gensym(key), reinterpret_cast<t_object *>(fresh));
    }
    bool ok = writeDictionaryFile(d, kQueueFile, queue) == 0;
    object_free(d);
    return ok;
}

// The texts of the string (or symbol) elements of a queue array.
std::vector<std::string> queued(t_dictionary *d, const char *key) {
    std::vector<std::string> out;
    t_object *array = nullptr;
    if (dictionary_getatomarray(d, gensym(key), &array) != 0 || !array) return out;
    auto *a = reinterpret_cast<t_atomarray *>(array);
    for (t_atom_long i = 0; i < atomarray_getsize(a); ++i) {
        t_atom e;
        atomarray_getindex(a, i, &e);
        if (e.a_type == ATOMTYPE_OBJ && e.a_w.w_obj && object_classname(e.a_w.w_obj) == gensym("string"))
            out.push_back(string_getptr(reinterpret_cast<t_string *>(e.a_w.w_obj)));
        else if (e.a_type == ATOMTYPE_SYM)
            out.push_back(e.a_w.w_sym->s_name);
    }
    return out;
}

t_atom_long longOf(t_dictionary *d, const char *key) {
    t_atom_long v = 0;
    if (d) dictionary_getdeflong(d, gensym(key), &v, 0);
    return v;
}

bool modifiedBelow(t_pathid folder, uint64_t since, FolderTrail &trail, int depth = 0) {
    if (depth > 32 || !trail.enter(folder)) return false;
    t_pathfolder *f = path_openfolder(folder);
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    bool modified = false;
    while (!modified && f && path_foldernextfile(f, &type, name, 0)) {
        uint64_t date = 0;
        t_pathid sub = 0;
        if (type == fourcc("fold")) {
            if (path_getsubfolder(folder, name, &sub) != 0) continue;
            if (path_getmoddate(sub, &date) == 0 && date > since + 5) {
                cpost("Modified folder %s found (mod: %llu, install: %llu\n", name, (unsigned long long)date,
                      (unsigned long long)since);
                modified = true;
            } else {
                modified = modifiedBelow(sub, since, trail, depth + 1);
            }
        } else if (path_getfilemoddate(name, folder, &date) == 0 && date > since + 5) {
            cpost("Modified file %s found (mod: %llu, install: %llu\n", name, (unsigned long long)date,
                  (unsigned long long)since);
            modified = true;
        }
    }
    if (f) path_closefolder(f);
    trail.leave();
    return modified;
}

bool modifiedSinceInstall(t_dictionary *record) {
    auto vol = t_pathid(longOf(record, "vol"));
    t_atom_long installed = longOf(record, "installdate");
    FolderTrail trail;
    return vol && installed && modifiedBelow(vol, uint64_t(installed), trail);
}

void forget(const char *name) {
    packages_setenabled(name, -1);
    packagesMarkRemoved(gensym(name));
    if (t_dictionary *packages = packages_getdictionary()) dictionary_deleteentry(packages, gensym(name));
}

// The folder of an installed package, when it is a folder of the user
// package folder: only such a folder is ever deleted.
bool installedFolder(t_pathid vol, t_pathid *parent, std::string *name) {
    char folderName[MAX_PATH_CHARS] = "";
    t_pathid user = packagesUserFolder(false);
    if (!vol || !user || path_getname(vol, folderName, parent) != 0 || *parent != user) return false;
    if (!packageNameIsSingleComponent(folderName)) return false;
    *name = folderName;
    return true;
}

t_object *makeReader() { return newArchiveReader(); }

struct ArchiveInfo {
    std::string top;        // the first folder member without its last character
    std::string infoMember; // the member holding the description
    std::string name;       // the package name it declares, NFC
    bool contained = true;  // every member stays below where it is unpacked
    bool allInTop = true;   // every member lies in the top folder
};

// The top folder, the description and the package name of the archive; -1
// when the archive cannot be read, has no usable description or a member
// that would leave its folder.
int readArchive(t_object *reader, const std::string &path, ArchiveInfo *info) {
    auto *list = static_cast<t_atomarray *>(object_method(reader, gensym("getfilelist"), gensym(path.c_str())));
    if (!list) return -1;
    std::vector<std::string> members;
    for (t_atom_long i = 0; i < atomarray_getsize(list); ++i) {
        t_atom a;
        atomarray_getindex(list, i, &a);
        if (a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj) members.push_back(string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj)));
    }
    object_free(list);
    bool haveTop = false;
    for (const std::string &m : members) {
        if (!archiveMemberIsContained(m)) info->contained = false;
        char last = m.empty() ? 0 : m.back();
        if (!haveTop && (last == '/' || last == ':' || last == '\\')) {
            info->top = m.substr(0, m.size() - 1);
            haveTop = true;
        }
        if (info->infoMember.empty() && m.find("package-info.json") != std::string::npos) info->infoMember = m;
    }
    for (const std::string &m : members)
        if (!haveTop || m.compare(0, info->top.size() + 1, info->top + "/") != 0) info->allInTop = false;
    if (!info->contained) {
        cpost("package installer: archive members would leave the package folder. Can't extract.\n");
        return -1;
    }
    if (info->infoMember.empty()) return -1;
    t_handle data = nullptr;
    t_atom_long length = 0;
    if (object_method(reader, gensym("getfiledata"), gensym(path.c_str()), gensym(info->infoMember.c_str()), &data,
                      &length) != nullptr ||
        !data)
        return -1;
    t_jsonreader *json = jsonreader_new();
    t_atom result{};
    int r = -1;
    if (json && jsonreader_parse(json, *data, length, &result) == 0 && atomisdictionary(&result)) {
        auto *d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
        const char *name = nullptr;
        t_symbol *sym = nullptr;
        if (dictionary_getstring(d, gensym("name"), &name) != 0 || !name) {
            if (dictionary_getsym(d, gensym("name"), &sym) == 0 && sym) name = sym->s_name;
        }
        if (!name) {
            cpost("package installer: package-info.json is missing package name. Can't extract.\n");
        } else {
            char normal[MAX_PATH_CHARS] = "";
            std::snprintf(normal, sizeof normal, "%s", name);
            path_nfcnormalize(normal);
            if (packageNameIsSingleComponent(normal)) {
                info->name = normal;
                r = 0;
            } else {
                cpost("package installer: package name '%s' is not a single folder name. Can't extract.\n", name);
            }
        }
    }
    if (result.a_type == ATOMTYPE_OBJ && result.a_w.w_obj) object_free(result.a_w.w_obj);
    if (json) object_free(json);
    sysmem_freehandle(data);
    return r;
}

// An installed copy that is in the way goes: deleted when the installer put
// it there and nobody changed it, else kept as an archive (or the folder
// itself) in "Packages (removed)" on the desktop. A copy that can be kept
// nowhere stays, and the install fails: it may hold the user's own work.
// What the record says of the installed copy holds only for its own folder:
// a folder of the name that is another's (the installed copy lives under
// another folder name) is kept like a changed one.
bool clearWay(t_object *reader, t_pathid user, const std::string &name, t_pathid installed, bool installerCopy,
              bool modified) {
    if (!path_isfolder(user, name.c_str(), 0)) {
        if (path_fileexists(user, name.c_str())) path_deletefile(name.c_str(), user);
        return true;
    }
    t_pathid here = 0;
    if (path_getsubfolder(user, name.c_str(), &here) != 0 || here != installed) installerCopy = false;
    if (!installerCopy || modified) {
        t_pathid desktop = path_desktopfolder(), removed = 0;
        if (desktop && path_getsubfolder(desktop, "Packages (removed)", &removed) != 0 &&
            path_createfolder(desktop, "Packages (removed)", &removed) != 0)
            removed = 0;
        std::string stamp = juce::Time::getCurrentTime().toString(true, true).toStdString();
        for (char &c : stamp)
            if (tessel::kernel::isBlank(c) || std::ispunct((unsigned char)c)) c = '_';
        std::string backup = name + "_" + stamp;
        bool saved = removed && object_method(reader, gensym("zipext"), gensym(absolute(user, name.c_str()).c_str()),
                                              gensym(absolute(removed, backup.c_str()).c_str()),
                                              gensym(".tesselpack")) == nullptr;
        if (!saved) return desktop && path_movefile(user, name.c_str(), desktop, name.c_str()) == 0;
    }
    return path_deleterecursive(user, name.c_str()) == 0;
}

// The latest modification date below a folder.
uint64_t newestBelow(t_pathid folder, FolderTrail &trail, int depth = 0) {
    uint64_t newest = 0;
    if (depth > 32 || !trail.enter(folder)) return newest;
    t_pathfolder *f = path_openfolder(folder);
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (f && path_foldernextfile(f, &type, name, 0)) {
        uint64_t date = 0;
        t_pathid sub = 0;
        if (type == fourcc("fold") && path_getsubfolder(folder, name, &sub) == 0) {
            if (path_getmoddate(sub, &date) == 0 && date > newest) newest = date;
            if ((date = newestBelow(sub, trail, depth + 1)) > newest) newest = date;
        } else if (path_getfilemoddate(name, folder, &date) == 0 && date > newest) {
            newest = date;
        }
    }
    if (f) path_closefolder(f);
    trail.leave();
    return newest;
}

// The new folder's description records when the installer put it there.
// Unpacked files keep the dates the archive gives them, which may lie
// ahead of the clock: the install counts from the later of the two, so an
// untouched copy never looks changed.
void stampInstall(t_pathid folder) {
    t_dictionary *d = nullptr;
    if (readDictionaryFile("package-info.json", folder, &d) != 0 || !d) return;
    FolderTrail trail;
    uint64_t now = uint64_t(std::time(nullptr)) + kEpoch1904, newest = newestBelow(folder, trail);
    dictionary_appendlong(d, gensym("h31install"), 1);
    dictionary_appendlong(d, gensym("installdate"), t_atom_long(newest > now ? newest : now));
    writeDictionaryFile(d, "package-info.json", folder);
    object_free(d);
}

struct WatcherPause {
    WatcherPause() { packagesStopWatcher(); }
    ~WatcherPause() { packagesRestartWatcher(); }
};

} // namespace

bool installingAtStartup() { return atStartup; }

} // namespace tessel::files

using namespace tessel::files;

t_atom_long packages_remove(const char *name) {
    t_dictionary *record = packageRecord(name);
    if (!record || !packageNameIsSingleComponent(name) || !longOf(record, "removable") || !longOf(record, "vol"))
        return -1;
    auto vol = t_pathid(longOf(record, "vol"));
    if (!installingAtStartup()) {
        packages_setenabled(name, 0);
        if (packageFolderNeedsRestart(vol)) {
            enqueue("remove", name);
            cpost("package installer: scheduling for deletion on restart\n");
            forget(name);
            packagesNotifyChanged();
            return 1;
        }
    }
    t_pathid parent = 0;
    std::string folder;
    if (!installedFolder(vol, &parent, &folder)) return -1;
    int32_t err = 0;
    {
        WatcherPause pause;
        err = path_deleterecursive(parent, folder.c_str());
    }
    forget(name);
    packagesNotifyChanged();
    return err == 0 ? 0 : -1;
}

t_atom_long packages_installarchive(const char *filename, t_pathid folder, t_atom_long force, t_atom_long atstartup) {
    if (!filename || !*filename) return -1;
    const bool startup = atstartup || installingAtStartup();
    t_object *reader = makeReader();
    if (!reader) return -1;
    struct Free {
        t_object *o;
        ~Free() { object_free(o); }
    } freeReader{reader};
    const std::string path = absolute(folder, filename);
    ArchiveInfo info;
    if (path.empty() || readArchive(reader, path, &info) != 0) return -1;
    const char *name = info.name.c_str();
    // An archive opened as a document holds code that runs once the
    // package is enabled: the user decides.
    if (!force && !atstartup) {
        char message[MAX_PATH_CHARS + 64];
        std::snprintf(message, sizeof message, "Install the package \"%s\"?", name);
        if (askUser(message, "Its patchers and plug-ins will run in this program. Install only packages you trust.",
                          "Install", "Cancel", "", 1) != 1)
            return -1;
    }

    t_dictionary *existing = packageRecord(name);
    bool installerCopy = existing && longOf(existing, "h31install");
    bool modified = existing && modifiedSinceInstall(existing);
    auto existingVol = t_pathid(existing ? longOf(existing, "vol") : 0);
    if (existing) {
        packages_setenabled(name, 0);
        if (existingVol && !force) return -1;
    }
    if (!startup && existingVol && packageFolderNeedsRestart(existingVol)) {
        // Scheduled only when the next start will find both the archive and
        // its queue entry.
        t_pathid queue = queueFolder(true);
        if (!queue || (queue != folder && path_copyfile(folder, filename, queue, filename) != 0) ||
            !enqueue("install", filename)) {
            cpost("package installer: can't schedule '%s' for installation on restart\n", name);
            return -1;
        }
        cpost("package installer: scheduling '%s' for installation on restart\n", name);
        return 1;
    }

    t_pathid user = packagesUserFolder(true);
    if (!user) return -1;
    WatcherPause pause;
    if (existingVol && !clearWay(reader, user, name, existingVol, installerCopy, modified)) return -1;
    bool own = info.infoMember == "package-info.json";
    // The folder the unpack fills; made by this install when it is not there
    // yet, and then taken away again when the unpack fails half way, so that
    // no broken package is left for the next scan.
    const std::string filled = own ? info.name : info.top;
    const bool fresh = !path_isfolder(user, filled.c_str(), 0);
    t_pathid destination = user;
    if (own && path_getsubfolder(user, name, &destination) != 0 && path_createfolder(user, name, &destination) != 0)
        return -1;
    // Unpacked beside other packages, the archive may only fill its one
    // top folder.
    if (!own && (!info.allInTop || !packageNameIsSingleComponent(info.top.c_str()))) {
        cpost("package installer: archive members lie outside its top folder. Can't extract.\n");
        return -1;
    }
    // A top folder named otherwise must not land in another package's folder.
    if (!own && info.top != info.name && path_isfolder(user, info.top.c_str(), 0)) {
        cpost("package installer: folder '%s' is in the way. Can't extract.\n", info.top.c_str());
        return -1;
    }
    if (object_method(reader, gensym("unzip"), gensym(path.c_str()), gensym(absolute(destination, "").c_str())) !=
        nullptr) {
        if (fresh && packageNameIsSingleComponent(filled.c_str())) path_deleterecursive(user, filled.c_str());
        cpost("package installer: unpacking '%s' failed\n", name);
        return -1;
    }
    t_pathid installed = 0;
    if (!own && info.top != info.name && path_renamefile(info.top.c_str(), user, name) != 0) {
        path_deleterecursive(user, info.top.c_str()); // unpacked here just now
        return -1;
    }
    if (path_getsubfolder(user, name, &installed) != 0) return -1;
    if (startup) {
        stampInstall(installed);
        path_copyfile(folder, filename, user, filename);
    }
    packagesUnmarkRemoved(gensym(name));
    setSettingsDomain(name, 4);
    if (!startup && packageFolderNeedsRestart(installed)) {
        packages_setenabled(name, 1);
    } else {
        if (t_dictionary *packages = packages_getdictionary()) {
            t_dictionary *record = packageRecord(name);
            if (!record && (record = dictionary_new()))
                dictionary_appenddictionary(packages, gensym(name), reinterpret_cast<t_object *>(record));
            if (record) dictionary_appendlong(record, gensym("domain"), 4);
        }
        packages_setenabled(name, 0);
        packages_setenabled(name, 1);
    }
    packagesNotifyChanged();
    return 0;
}

void packages_installpending(void) {
    if (tessel::files::applicationSafeMode()) return;
    packages_initroots();
    atStartup = true;
    t_pathid prefs = 0, queue = 0;
    if (applicationPreferencesPath(nullptr, 0, &prefs) == 0 && applicationPreferencesSubpath(kQueueFolder, prefs, 0, &queue) == 0) {
        t_dictionary *d = nullptr;
        if (readDictionaryFile(kQueueFile, queue, &d) == 0 && d) {
            for (const std::string &name : queued(d, "remove")) packages_remove(name.c_str());
            for (const std::string &file : queued(d, "install"))
                if (packageNameIsSingleComponent(file.c_str()) && path_fileexists(queue, file.c_str()))
                    packages_installarchive(file.c_str(), queue, 1, 1);
            object_free(d);
            path_deletefile(kQueueFile, queue);
        }
        path_deleterecursive(prefs, kQueueFolder);
    }
    atStartup = false;
}

