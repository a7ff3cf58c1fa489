// The loading family: files loaded by name and folder, by name on the
// search path, with instance-numbered arguments, reusing an open window, and
// documents opened by their type. Each ends in lowload_jpatcher_fromfile.
#include <cstring>
#include <string>

#include "files/application_services.h"
#include "files/container_load.h"
#include "files/fourcc.h"
#include "files/open_handlers.h"
#include "files/patcher_load_state.h"
#include "files/patcher_model.h"
#include "files/path_text.h"
#include "files/project_openers.h"
#include "kernel/char_class.h"
#include "kernel/memory.h"
#include "tessel/files/container.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/nametable.h"
#include "tessel/files/object_byname.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using namespace tessel::files;

namespace {

const t_fourcc kPatcherTypes[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"),
                                  fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak")};
const t_fourcc kDocumentTypes[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"),
                                   fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak"),
                                   fourcc("ts@c"), fourcc("atsd"), fourcc("tSnp")};
const t_fourcc kOpenTypes[] = {fourcc("ts64"), fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"),
                               fourcc("KytX"), fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"),
                               fourcc("tPak"), fourcc("ts@c"), fourcc("atsd"), fourcc("tSnp")};

template <size_t N> int16_t countOf(const t_fourcc (&)[N]) { return int16_t(N); }

// A copy of at most `limit` bytes (the rest cut), NFC-normalised.
std::string normalisedName(const char *name, size_t limit) {
    char buf[MAX_PATH_CHARS] = {};
    std::strncpy(buf, name, std::min(limit, sizeof buf - 1));
    path_nfcnormalize(buf);
    return buf;
}

// Finds a file by name: the loading container and the open containers
// first, then the search path. 0 with its folder and type, else non-zero.
int16_t locateDocument(std::string &name, const t_fourcc *types, int16_t count, t_pathid *path, t_fourcc *type) {
    char buf[MAX_PATH_CHARS] = {};
    std::strncpy(buf, name.c_str(), sizeof buf - 1);
    if (locatefile_extended(buf, path, type, types, count) != 0) return 1;
    name = buf;
    return 0;
}

// The type of a file in its folder (or its container's entry), within the
// list; 0 when it has none of them.
t_fourcc typeWithin(const char *name, t_pathid path, const t_fourcc *types, int16_t count) {
    t_fourcc t = 0;
    if (path > 0) {
        if (xpcoll_entryinfo(name, path, const_cast<t_fourcc *>(types), count, &t) == 0) return t;
        return 0;
    }
    if (fileformat_gettype(name, path, &t, types, count, 1)) {
        for (int16_t i = 0; i < count; ++i)
            if (types[i] == t) return t;
    }
    return 0;
}

t_object *patcherOfWindow(t_object *window) {
    if (!window) return nullptr;
    return reinterpret_cast<t_object *>(object_attr_getobj(window, gensym("patcher")));
}

void sendVis(t_object *x) {
    if (x) object_method(x, gensym("vis"));
}

// A folder path ID makes that folder the whole default list for a load.
// A load without its folder could miss the abstractions beside its file,
// so one whose folder could not be set for want of memory is refused.
struct DefaultFolderForLoad {
    bool set = true;
    explicit DefaultFolderForLoad(t_pathid path) {
        if (path >= 0) return;
        tessel::kernel::OutOfMemoryScope memory;
        path_setdefaultlist(path);
        set = !memory.ranOut();
    }
    bool refused(const char *name) const {
        if (!set) error("%s: can't load, out of memory", name);
        return !set;
    }
};

} // namespace

// The patcher of the first open window showing the file, or null. Windows
// are walked through the window class; without one nothing is open.
t_object *patcher_findopen(const char *name, t_pathid path) {
    if (!name) return nullptr;
    t_class *wind = class_getifloaded(gensym("nobox"), gensym("jwind"));
    if (!wind) return nullptr;
    method iterate = class_method(wind, gensym("iterate"));
    if (!iterate) return nullptr;
    char full[MAX_PATH_CHARS] = {};
    if (path < 0 && path_topathname(path, name, full) != 0) return nullptr;
    if (path >= 0) std::strncpy(full, name, sizeof full - 1);
    struct Search {
        t_symbol *wanted;
        t_object *found;
    } search{gensym(full), nullptr};
    auto visit = [](t_object *window, void *arg) -> t_atom_long {
        auto *s = static_cast<Search *>(arg);
        t_object *p = patcherOfWindow(window);
        if (p && object_attr_getsym(p, gensym("filepath")) == s->wanted) {
            s->found = p;
            return 1;
        }
        return 0;
    };
    reinterpret_cast<void *(*)(t_atom_long (*)(t_object *, void *), void *)>(iterate)(+visit, &search);
    return search.found;
}

t_object *fileload_extended(const char *name, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv, int16_t *out) {
    if (out) *out = 0;
    if (!name || !*name) return nullptr;
    std::string copy(name, std::min<size_t>(std::strlen(name), 511));
    // Finding the file's type and reading its first bytes need memory too:
    // a load that found nothing because memory ran out says so.
    tessel::kernel::OutOfMemoryScope memory;
    DefaultFolderForLoad folder(path);
    if (folder.refused(name)) return nullptr;
    PatcherLoadState &s = patcherLoadState();
    s.containerLoad = path > 0;
    if (type == 0) type = typeWithin(copy.c_str(), path, kPatcherTypes, countOf(kPatcherTypes));
    s.loadingNames.clear();
    t_object *made = lowload_jpatcher_fromfile(copy.c_str(), path, type, argc, argv, 1);
    s.containerLoad = false;
    if (!made && memory.ranOut()) error("%s: can't load, out of memory", copy.c_str());
    return made;
}

t_object *fileload_type(const char *name, t_pathid path, t_fourcc type) {
    t_atom args[10];
    crosshatch(args);
    int16_t out = 0;
    return fileload_extended(name, path, type, 10, args, &out);
}

t_object *fileload(const char *name, t_pathid path) { return fileload_type(name, path, 0); }

// As fileload_extended without resetting the names being loaded and
// without showing text.
t_object *fileload_defaultpath(const char *name, t_pathid path, t_fourcc type) {
    if (!name || !*name) return nullptr;
    t_atom args[10];
    crosshatch(args);
    DefaultFolderForLoad folder(path);
    if (folder.refused(name)) return nullptr;
    PatcherLoadState &s = patcherLoadState();
    s.containerLoad = path > 0;
    t_object *made = lowload_jpatcher_fromfile(name, path, type, 10, args, 0);
    s.containerLoad = false;
    return made;
}

t_object *fileload_reuse(const char *name, t_pathid path, t_fourcc type, int16_t reuse) {
    if (reuse)
        if (t_object *open = patcher_findopen(name, path)) return open;
    t_atom args[10];
    crosshatch(args);
    int16_t out = 0;
    return fileload_extended(name, path, type, 10, args, &out);
}

t_object *intload(const char *name, t_pathid path, t_symbol *, int16_t argc, t_atom *argv, int16_t showText) {
    if (!name || loadRanOutOfMemory()) return nullptr;
    t_fourcc type = typeWithin(name, path, kPatcherTypes, countOf(kPatcherTypes));
    if (!type) return nullptr;
    t_atom args[10];
    instanceArguments(argc, argv, args);
    return lowload_jpatcher_fromfile(name, path, type, 10, args, showText);
}

t_object *nameload_unique_internal(const char *name, t_pathid path, t_fourcc type, int16_t argc, t_atom *argv,
                                   int16_t front, int16_t reuse) {
    if (!name) return nullptr;
    if (reuse)
        if (t_object *open = patcher_findopen(name, path)) {
            if (front) object_method(open, gensym("front"));
            return open;
        }
    if (type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("tSnp") || type == fourcc("tsxb")) {
        patcherLoadState().loadingNames.clear();
        t_object *made = newobj_abstraction(name, path, type, argc, argv);
        if (made && front) {
            if (tessel::kernel::endsWithIgnoringCase(name, ".tesselhelp"))
                object_attr_setlong(made, gensym("ishelpfile"), 1);
            sendVis(made);
        }
        return made;
    }
    if (type == fourcc("tsxc") || type == fourcc("ts@c")) xpcoll_open(name, path, type, 1, argc, argv);
    return nullptr;
}

t_object *nameload_unique(const char *name, int16_t argc, t_atom *argv, int16_t front, int16_t reuse) {
    if (!name || !*name) return nullptr;
    std::string n = normalisedName(name, 2047);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locateDocument(n, kDocumentTypes, countOf(kDocumentTypes), &path, &type) != 0) return nullptr;
    return nameload_unique_internal(n.c_str(), path, type, argc, argv, front, reuse);
}

t_object *nameload(const char *name, int16_t argc, t_atom *argv, int16_t front) {
    return nameload_unique(name, argc, argv, front, 0);
}

t_object *nameload_bytypes(const char *name, int16_t reuse) {
    if (!name || !*name) return nullptr;
    std::string n = normalisedName(name, 2047);
    t_pathid path = 0;
    t_fourcc type = 0;
    if (locateDocument(n, kPatcherTypes, countOf(kPatcherTypes), &path, &type) != 0) return nullptr;
    t_object *made = reuse ? patcher_findopen(n.c_str(), path) : nullptr;
    if (!made) {
        t_atom args[10];
        crosshatch(args);
        int16_t out = 0;
        made = fileload_extended(n.c_str(), path, type, 10, args, &out);
    }
    sendVis(made);
    return made;
}

t_object *stringload(const char *name) { return nameload_bytypes(name, 0); }

t_object *onecopy_fileload(const char *name, t_pathid path) {
    t_object *made = patcher_findopen(name, path);
    if (!made) {
        t_atom args[10];
        crosshatch(args);
        int16_t out = 0;
        made = fileload_extended(name, path, 0, 10, args, &out);
        // A patcher file that is not one (broken, empty, cut short) is turned
        // away by the loader without a word, to be shown as text; with no
        // text editor to show it, the one who chose it hears why nothing
        // opened. Files that fail later are reported by the loader itself.
        if (!made && name && *name && !textFileOpener()) {
            t_fourcc type = typeWithin(name, path, kPatcherTypes, countOf(kPatcherTypes));
            if (type == fourcc("JSON") && !isPatcherFile(name, path))
                error(translatedFormat("error parsing patcher file %s"), name);
        }
    }
    sendVis(made);
    return made;
}

// Loads a file at start-up with "//" addressing the global object.
int16_t startupfile_loadpatcher(const char *name, t_pathid path, t_fourcc type) {
    t_symbol *slashes = gensym("//");
    void *previous = slashes->s_thing;
    slashes->s_thing = gensym("tessel")->s_thing;
    t_object *made = fileload_defaultpath(name, path, type);
    slashes->s_thing = previous;
    if (!made) return 0;
    object_method(made, gensym("front"));
    return 1;
}

int16_t openfile_bytype(const char *name, t_pathid path) {
    if (!name || !*name) return 0;
    t_fourcc type = typeWithin(name, path, kOpenTypes, countOf(kOpenTypes));
    if (!type) return 0;
    if (type == fourcc("tsxc") || type == fourcc("ts@c")) {
        if (path < 0) path_setdefaultlist(path);
        t_atom args[10];
        crosshatch(args);
        t_xpcoll *coll = type == fourcc("ts@c") ? xpcoll_openbyname(gensym(name), path) : nullptr;
        if (!coll) {
            error("%s: error opening file", name);
            return 1;
        }
        if (int16_t err = xpcoll_readdirectory(coll)) {
            error("%s: error %d making directory", name, int(err));
            xpcoll_dereference(coll);
            return 1;
        }
        xpcoll_load(coll, 10, args);
        return 1;
    }
    if (type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("atsd") || type == fourcc("tSnp") ||
        type == fourcc("tsxb")) {
        t_object *made = fileload_reuse(name, path, type, 1);
        sendVis(made);
        if (!made) handToOpenHandlers(name, path, type);
        return 1;
    }
    if (type == fourcc("ts64")) {
        // The class the name table knows for the file, else its base name.
        t_symbol *classname = nullptr;
        nametab_findexternal(name, &classname);
        load_external_dll(name, path, classname);
        return 1;
    }
    if (type == fourcc("tPak")) {
        packages_installarchive(name, path, 0, 0);
        return 1;
    }
    if (type == fourcc("tPrj") || type == fourcc("tZip")) {
        const ProjectOpeners &open = projectOpeners();
        if (auto opener = type == fourcc("tPrj") ? open.openProject : open.openZippedProject) opener(name, path);
        return 1;
    }
    // A lesson opens and the open handlers still get the file.
    if (type == fourcc("tLsn")) openLessonFile(name, path, true);
    handToOpenHandlers(name, path, type);
    return 0;
}

t_object *openfile_fordialog(const char *name, t_pathid path, t_fourcc type, t_fourcc defaultType) {
    if (type == fourcc("tsxc") || type == fourcc("ts@c")) {
        xpcoll_open(name, path, type, 1, 0, nullptr);
        return nullptr;
    }
    if (type == fourcc("tPak")) {
        packages_installarchive(name, path, 0, 0);
        return nullptr;
    }
    if (type == fourcc("tLsn")) {
        openLessonFile(name, path, true);
        return nullptr;
    }
    if (type == fourcc("tPrj") || type == fourcc("tZip")) {
        const ProjectOpeners &open = projectOpeners();
        if (auto opener = type == fourcc("tPrj") ? open.openProject : open.openZippedProject) opener(name, path);
        return nullptr;
    }
    return fileload_type(name, path, defaultType);
}

// The open command: the chosen item is typed here for the default case. A
// folder is typed as a folder (a ".tso" one as a bundle); a file by its
// suffix or contents, a container entry by its own type, within the
// document list.
void opendialog_openfile(void) {
    char name[MAX_PATH_CHARS] = {};
    t_pathid path = 0;
    t_fourcc type = 0;
    if (open_dialog(name, &path, &type, kDocumentTypes, countOf(kDocumentTypes)) != 0) return;
    t_fourcc worked = type;
    if (path > 0) {
        if (t_fourcc entry = typeWithin(name, path, kDocumentTypes, countOf(kDocumentTypes))) worked = entry;
    } else if (path_isfolder(path, name, 0)) {
        worked = isBundleName(name) ? fourcc("iLaX") : fourcc("fold");
    } else {
        fileformat_gettype(name, path, &worked, kDocumentTypes, countOf(kDocumentTypes), 1);
    }
    sendVis(openfile_fordialog(name, path, type, worked));
}

namespace tessel::files {

namespace {

// A container's entry loaded as a document; an opened patcher is reported
// on the console with what it holds (its load-bang has run by now).
t_object *loadContainerEntry(const char *name, t_pathid vol, t_fourcc type) {
    t_object *made = fileload_type(name, vol, type);
    const PatcherModel &model = patcherModel();
    if (made && model.isPatcher && model.isPatcher(made)) {
        t_atom_long boxes = model.boxCount ? model.boxCount(made) : 0;
        t_atom_long cords = model.cordCount ? model.cordCount(made) : 0;
        post("%s: patcher opened, %ld box%s, %ld patch cord%s, load-bang sent", name, long(boxes),
             boxes == 1 ? "" : "es", long(cords), cords == 1 ? "" : "s");
    }
    return made;
}

} // namespace

void patcherLoaderInit() { containerLoadServices().loadFile = loadContainerEntry; }

} // namespace tessel::files
