// Project objects and their opening. A project answers what file lookup
// and device unfreezing ask of it: its folder ("getprojectpath"), its search
// path (its folder and every folder below it, "getsearchpath"), which files
// keep their disk copy ("filewantsglobal", "setfilewantsglobal"), and its
// attributes "name", "readonly", "pluginvol" and "devpathtype".
#include "projects/project.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "files/fourcc.h"
#include "files/package_install_internal.h"
#include "kernel/main_thread.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

namespace tessel::projects {

namespace {

constexpr const char *kProjectSuffix = ".tesselproj";
constexpr const char *kUnpackFolder = "projects";
// The folders of a project's search path are at most this deep below it.
constexpr int kSearchDepth = 16;

// folder and file together identify an open project. contents and wantsGlobal belong to the object
// and go in projectFree. filewantsglobal and setfilewantsglobal count on wantsGlobal being there,
// so project_open sets it before handing the object out.
struct t_project {
    t_object ob;
    t_symbol *name;        // the file's name without its suffix
    char readonly;
    t_atom_long pluginvol; // a container volume holding its plug-ins, or 0
    t_symbol *devpathtype;
    t_pathid folder;
    t_symbol *file;
    t_dictionary *contents;         // the project file's dictionary
    std::set<t_symbol *> *wantsGlobal; // files that keep their disk copy
};

t_class *projectClass = nullptr;

// Never destroyed: what they name goes at shutdown (project_cleanup).
std::vector<t_object *> &openProjects() {
    static std::vector<t_object *> &open = *new std::vector<t_object *>;
    return open;
}
std::vector<t_pathid> &unpackFolders() {
    static std::vector<t_pathid> &folders = *new std::vector<t_pathid>;
    return folders;
}

// The folder as a pointer-sized answer.
t_atom_long getprojectpath(t_project *x) { return x->folder; }

// Appends a folder before those below it, so the project's own folder heads the search path. A
// folder 16 levels down is still added but no longer opened, which bounds the walk.
void collectFolders(t_pathid folder, int depth, std::vector<t_pathid> &out) {
    out.push_back(folder);
    if (depth >= kSearchDepth) return;
    std::vector<std::string> subfolders;
    if (t_pathfolder *f = path_openfolder(folder)) {
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(f, &type, name, 0))
            if (type == files::fourcc("fold")) subfolders.emplace_back(name);
        path_closefolder(f);
    }
    // The folder is closed by now, so the recursion holds no handle open. Sorting makes the search
    // order independent of the order the listing gives; it goes by bytes, so "Beta" comes before
    // "alpha".
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string &s : subfolders) {
        t_pathid sub = 0;
        if (path_getsubfolder(folder, s.c_str(), &sub) == 0 && sub) collectFolders(sub, depth + 1, out);
    }
}

// The list is a kernel block the caller frees.
void *getsearchpath(t_project *x, int16_t *count, t_pathid **list) {
    if (!count || !list) return nullptr;
    std::vector<t_pathid> folders;
    if (x->folder) collectFolders(x->folder, 0, folders);
    *count = int16_t(std::min<size_t>(folders.size(), INT16_MAX));
    *list = reinterpret_cast<t_pathid *>(sysmem_newptr(sizeof(t_pathid) * (folders.empty() ? 1 : folders.size())));
    // The count is an int16_t: of 40000 folders the first 32767 are copied. An empty path still
    // gets a block of one entry, so a null list means that the allocation failed.
    if (!*list) *count = 0;
    else std::copy(folders.begin(), folders.begin() + *count, *list);
    return nullptr;
}

t_atom_long filewantsglobal(t_project *x, const char *name) {
    // Names are compared as symbols, so the spelling must match what setfilewantsglobal was given
    // exactly, case included.
    return name && x->wantsGlobal->count(gensym(name)) ? 1 : 0;
}

void *setfilewantsglobal(t_project *x, const char *name) {
    if (name) x->wantsGlobal->insert(gensym(name));
    return nullptr;
}

void projectFree(t_project *x) {
    if (x->contents) object_free(x->contents);
    delete x->wantsGlobal;
}

// "song.tesselproj" and "song.zip" both give "song", and "a.b.zip" gives "a.b". A name whose only
// dot comes first, such as ".zip", stays whole, so the result is empty only for an empty name.
std::string withoutProjectSuffix(const char *name) {
    std::string s = name;
    size_t n = std::strlen(kProjectSuffix);
    if (s.size() > n && s.compare(s.size() - n, n, kProjectSuffix) == 0) s.resize(s.size() - n);
    else if (size_t dot = s.rfind('.'); dot != std::string::npos && dot > 0) s.resize(dot);
    return s;
}

// The first project file in the folder, else in a folder one down.
bool findProjectFile(t_pathid folder, int depth, t_pathid *where, std::string *file) {
    std::vector<std::string> subfolders;
    bool found = false;
    if (t_pathfolder *f = path_openfolder(folder)) {
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        // Stops at the first match in the order the listing gives, with path_closefolder still to
        // run. Subfolders are gathered on the way, so the folder is read once.
        while (!found && path_foldernextfile(f, &type, name, 0)) {
            std::string n = name;
            if (type == files::fourcc("fold")) subfolders.push_back(n);
            else if (n.size() > std::strlen(kProjectSuffix) &&
                     n.compare(n.size() - std::strlen(kProjectSuffix), std::string::npos, kProjectSuffix) == 0) {
                *where = folder;
                *file = n;
                found = true;
            }
        }
        path_closefolder(f);
    }
    // The search ends at depth 1, so a project file two folders down isn't found. where and file
    // are written only with a match; after false they hold nothing new.
    if (found || depth > 0) return found;
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string &s : subfolders) {
        t_pathid sub = 0;
        if (path_getsubfolder(folder, s.c_str(), &sub) == 0 && sub && findProjectFile(sub, depth + 1, where, file))
            return true;
    }
    return false;
}

// A new folder below the run's temporary folder for one unpacked archive,
// named after it.
t_pathid unpackFolderFor(const std::string &base) {
    t_pathid temp = path_tempfolder(), parent = 0;
    if (!temp) return 0;
    if (path_getsubfolder(temp, kUnpackFolder, &parent) != 0 && path_createfolder(temp, kUnpackFolder, &parent) != 0)
        return 0;
    // For "song" the names tried are "song", "song-2" and so on up to "song-999". A name already
    // taken is passed over, not reused, so files of an earlier unpacking don't mix with the new
    // ones. The answer is 0 when no folder could be made.
    for (int n = 1; n < 1000; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        t_pathid made = 0;
        if (path_fileexists(parent, name.c_str())) continue;
        if (path_createfolder(parent, name.c_str(), &made) == 0) return made;
    }
    return 0;
}

} // namespace

void project_registerclass() {
    if (projectClass) return;
    projectClass = class_new("project", nullptr, reinterpret_cast<method>(projectFree), int32_t(sizeof(t_project)),
                             nullptr, 0);
    class_addattr(projectClass, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr,
                                                int32_t(offsetof(t_project, name))));
    class_addattr(projectClass, attr_offset_new("readonly", gensym("char"), 0, nullptr, nullptr,
                                                int32_t(offsetof(t_project, readonly))));
    class_addattr(projectClass, attr_offset_new("pluginvol", gensym("atom_long"), 0, nullptr, nullptr,
                                                int32_t(offsetof(t_project, pluginvol))));
    class_addattr(projectClass, attr_offset_new("devpathtype", gensym("symbol"), 0, nullptr, nullptr,
                                                int32_t(offsetof(t_project, devpathtype))));
    // ATOMTYPE_CANT marks methods with plain C arguments: code calls them with the exact types
    // above, and they can't be sent as a message with atoms.
    class_addmethod(projectClass, reinterpret_cast<method>(getprojectpath), "getprojectpath", ATOMTYPE_CANT, 0);
    class_addmethod(projectClass, reinterpret_cast<method>(getsearchpath), "getsearchpath", ATOMTYPE_CANT, 0);
    class_addmethod(projectClass, reinterpret_cast<method>(filewantsglobal), "filewantsglobal", ATOMTYPE_CANT, 0);
    class_addmethod(projectClass, reinterpret_cast<method>(setfilewantsglobal), "setfilewantsglobal", ATOMTYPE_CANT,
                    0);
    class_register(gensym("nobox"), projectClass);
}

t_object *project_open(const char *name, t_pathid path) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!name) return nullptr;
    project_registerclass();
    t_symbol *file = gensym(name);
    // Opening the same file of the same folder again gives the object already open. Symbols are
    // unique per spelling, so comparing pointers is enough.
    for (t_object *o : openProjects()) {
        auto *p = reinterpret_cast<t_project *>(o);
        if (p->file == file && p->folder == path) return o;
    }
    // Read before the object is made, so an unreadable file leaves no half-made project in the
    // list. Once read, the dictionary has to be freed here if the object can't be made; otherwise
    // the project owns it.
    t_dictionary *contents = nullptr;
    if (dictionary_read(name, path, &contents) != 0 || !contents) {
        error("project %s: can't open", name);
        return nullptr;
    }
    auto *x = static_cast<t_project *>(object_alloc(projectClass));
    if (!x) {
        object_free(contents);
        return nullptr;
    }
    x->name = gensym(withoutProjectSuffix(name).c_str());
    x->devpathtype = gensym("");
    x->folder = path;
    x->file = file;
    x->contents = contents;
    x->wantsGlobal = new std::set<t_symbol *>;
    openProjects().push_back(&x->ob);
    return &x->ob;
}

t_object *project_openzipped(const char *name, t_pathid path) {
    TESSEL_ASSERT_MAIN_THREAD();
    char archive[MAX_PATH_CHARS];
    if (!name || path_toabsolutesystempath(path, name, archive) != 0) {
        error("project %s: can't open", name ? name : "");
        return nullptr;
    }
    t_pathid target = unpackFolderFor(withoutProjectSuffix(name));
    char destination[MAX_PATH_CHARS];
    t_object *reader = files::newArchiveReader();
    // Each step needs the one before: without a folder, a reader or a destination path the unzip
    // is never called. A null answer from it is taken as success.
    bool unpacked = target && reader && path_toabsolutesystempath(target, "", destination) == 0 &&
                    object_method(reader, gensym("unzip"), gensym(archive), gensym(destination)) == nullptr;
    if (reader) object_free(reader);
    if (target) unpackFolders().push_back(target);
    if (!unpacked) {
        error("project %s: can't open", name);
        return nullptr;
    }
    // When the attribute "opentesselzip" of the object bound to "tessel" is 0, the archive stays
    // unpacked but no project is opened, and no error is posted, unlike the failures above.
    // Without such an object the opening goes on.
    auto *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (global && object_attr_getlong(global, gensym("opentesselzip")) == 0) return nullptr;
    t_pathid where = 0;
    std::string file;
    if (!findProjectFile(target, 0, &where, &file)) {
        error("project %s: can't open", name);
        return nullptr;
    }
    // Each call unpacks into a new folder, so opening one archive twice gives two projects:
    // project_open compares the folder too.
    return project_open(file.c_str(), where);
}

std::vector<t_object *> project_openprojects() { return openProjects(); }

void project_cleanup() {
    // From here on, pointers obtained from project_open or project_openprojects are dead. Both
    // vectors end up empty, so a second call finds nothing to do.
    for (t_object *o : openProjects()) object_free(o);
    openProjects().clear();
    for (t_pathid folder : unpackFolders()) {
        char name[MAX_PATH_CHARS];
        t_pathid parent = 0;
        if (path_folderisempty(folder) && path_getname(folder, name, &parent) == 0) path_deleterecursive(parent, name);
    }
    unpackFolders().clear();
}

} // namespace tessel::projects
