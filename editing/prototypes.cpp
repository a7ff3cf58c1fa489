// The registry of object prototypes: for each class, the prototype files
// found in its class folders under the "object-prototypes" roots, the
// earlier roots first, so that the application's file and then the user's
// win over a package's of the same name.
//
// At start-up (step 50) the roots are the application's "object-prototypes"
// folder, then the user's "Prototypes" folder in the product folder (into
// which the older prototypes of the product's all-users package are moved
// first, without replacing any of the user's), then each package's; the first
// file of a name wins. It installs the box layer's prototype questions.
#include "tessel/editing/prototypes.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "box/box_editing_services.h"
#include "editing/prototype_registry.h"
#include "files/fourcc.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"

using tessel::files::fourcc;

namespace tessel::editing {

namespace {

// One class: its prototypes in the order found and the class folders
// scanned for it (each once).
struct ClassRecord {
    t_symbol *classname;
    std::vector<t_prototype_entry *> entries;
    std::vector<t_pathid> folders;
};

// The file types that are prototypes.
constexpr t_fourcc kPrototypeTypes[] = {fourcc("JSON"), fourcc("tsxb"), fourcc("TEXT"), fourcc("KytX"),
                                        fourcc("tPrj"), fourcc("tZip"), fourcc("tLsn"), fourcc("tPak")};
constexpr int16_t kPrototypeTypeCount = int16_t(sizeof(kPrototypeTypes) / sizeof(kPrototypeTypes[0]));

// Built once and kept until the program ends.
struct Registry {
    bool initialised = false;
    std::unordered_map<t_symbol *, ClassRecord *> classes;
    std::vector<ClassRecord *> order; // the classes in the order first met
};

// Never destroyed: the records stay reachable through the end of the
// program, whatever runs at exit.
Registry &registry() {
    static Registry *const r = new Registry;
    return *r;
}

ClassRecord *recordOf(t_symbol *classname) {
    Registry &r = registry();
    auto it = r.classes.find(classname);
    return it == r.classes.end() ? nullptr : it->second;
}

bool isPrototypeType(t_fourcc type) {
    for (t_fourcc t : kPrototypeTypes)
        if (t == type) return true;
    return false;
}

t_prototype_entry *entryNamed(ClassRecord *record, t_symbol *name) {
    if (!record) return nullptr;
    for (t_prototype_entry *e : record->entries)
        if (e->name == name) return e;
    return nullptr;
}

void scanFolder(ClassRecord *record, t_pathid folder, int depth) {
    // A folder tree deeper than this is a loop of links, not prototypes.
    if (depth > 32) return;
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return;
    t_fourcc type = 0;
    std::vector<char> name(MAX_PATH_CHARS);
    std::vector<std::string> subfolders;
    while (path_foldernextfile(f, &type, name.data(), PATH_NEXT_SNIFF)) {
        if (type == fourcc("fold")) {
            subfolders.emplace_back(name.data());
            continue;
        }
        if (!isPrototypeType(type)) continue;
        std::vector<char> base(name.begin(), name.end());
        fileformat_matchsuffix(base.data(), kPrototypeTypes, kPrototypeTypeCount, 0);
        t_symbol *protoName = gensym(base.data());
        // The first file found under a name wins.
        if (entryNamed(record, protoName)) continue;
        auto *e = reinterpret_cast<t_prototype_entry *>(sysmem_newptrclear(sizeof(t_prototype_entry)));
        if (!e) continue;
        e->filename = gensym(name.data());
        e->name = protoName;
        e->path = folder;
        record->entries.push_back(e);
    }
    path_closefolder(f);
    for (const std::string &sub : subfolders) {
        t_pathid id = 0;
        if (path_getsubfolder(folder, sub.c_str(), &id) == 0) scanFolder(record, id, depth + 1);
    }
}

// The names of a folder's subfolders, in listing order.
std::vector<std::string> subfoldersOf(t_pathid folder) {
    std::vector<std::string> out;
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return out;
    t_fourcc type = 0;
    std::vector<char> name(MAX_PATH_CHARS);
    while (path_foldernextfile(f, &type, name.data(), 0))
        if (type == fourcc("fold")) out.emplace_back(name.data());
    path_closefolder(f);
    return out;
}

// The names of every entry of a folder, read before any is moved.
std::vector<std::string> entriesOf(t_pathid folder) {
    std::vector<std::string> out;
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return out;
    std::vector<char> name(MAX_PATH_CHARS);
    while (path_foldernextfile(f, nullptr, name.data(), 0)) out.emplace_back(name.data());
    path_closefolder(f);
    return out;
}

void addClassFolder(t_symbol *classname, t_pathid folder) {
    Registry &r = registry();
    ClassRecord *record = recordOf(classname);
    if (!record) {
        record = new ClassRecord{classname, {}, {}};
        r.classes.emplace(classname, record);
        r.order.push_back(record);
    }
    bool known = false;
    for (t_pathid p : record->folders) known = known || p == folder;
    if (!known) record->folders.push_back(folder);
    // Every folder of the class again, the earlier roots first: a class
    // spread over several roots collects all its files.
    for (t_pathid p : record->folders) scanFolder(record, p, 0);
}

void scanRoot(t_pathid root) {
    for (const std::string &name : subfoldersOf(root)) {
        t_pathid sub = 0;
        if (path_getsubfolder(root, name.c_str(), &sub) != 0) continue;
        // These two hold class folders of their own one level down.
        if (name == "tessel" || name == "t4l") {
            for (const std::string &inner : subfoldersOf(sub)) {
                t_pathid classFolder = 0;
                if (path_getsubfolder(sub, inner.c_str(), &classFolder) == 0)
                    addClassFolder(gensym(inner.c_str()), classFolder);
            }
            continue;
        }
        addClassFolder(gensym(name.c_str()), sub);
    }
}

// Swallows every message sent to "#XXX".
void *sinkAnything(t_object *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

void bindSink() {
    static t_class *sinkClass = [] {
        t_class *c = class_new("protoxxx", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
        if (c) class_addmethod(c, reinterpret_cast<method>(sinkAnything), "anything", ATOMTYPE_GIMME, 0);
        return c;
    }();
    if (!sinkClass) return;
    if (void *sink = object_alloc(sinkClass)) gensym("#XXX")->s_thing = static_cast<t_object *>(sink);
}

bool isFolder(t_pathid folder, const char *name) { return path_isfolder(folder, name, 0) != 0; }

// Moves every entry of the folder into the target folder under its own
// name. A folder whose name the target has already gives its entries to
// that one; a file whose name is taken stays where it is, so nothing the
// user has is replaced and nothing old is lost.
void moveEntries(t_pathid from, t_pathid to, int depth) {
    if (depth > 16) return;
    for (const std::string &name : entriesOf(from)) {
        if (path_movefile(from, name.c_str(), to, name.c_str()) == 0) continue;
        t_pathid inner = 0, target = 0;
        if (isFolder(from, name.c_str()) && isFolder(to, name.c_str()) &&
            path_getsubfolder(from, name.c_str(), &inner) == 0 && path_getsubfolder(to, name.c_str(), &target) == 0)
            moveEntries(inner, target, depth + 1);
    }
}

// Prototypes of the older place, the product's own package in the
// all-users folder, move into the user's "Prototypes" folder. What could
// not be moved keeps its folder; the package folder goes once nothing but
// hidden files is left in it.
void migratePrototypes(t_pathid userPrototypes) {
    t_pathid common = path_commontesselfolder(), packages = 0, product = 0, old = 0;
    if (!common || !isFolder(common, "Packages") || path_getsubfolder(common, "Packages", &packages) != 0 ||
        !isFolder(packages, "Tessel") || path_getsubfolder(packages, "Tessel", &product) != 0)
        return;
    if (isFolder(product, "object-prototypes") && path_getsubfolder(product, "object-prototypes", &old) == 0) {
        moveEntries(old, userPrototypes, 0);
        if (path_folderisempty(old)) path_deleterecursive(product, "object-prototypes");
    }
    if (path_folderisempty(product)) path_deleterecursive(packages, "Tessel");
}

// The user's folder for prototypes: "Prototypes" in the user's product
// folder (made when missing; older prototypes are moved into it first),
// else the product folder itself; 0 when there is none.
t_pathid userFolder() {
    t_pathid product = path_usertesselfolder();
    if (!product) return 0;
    t_pathid folder = 0;
    if (path_getsubfolder(product, "Prototypes", &folder) != 0 &&
        (path_createfolder(product, "Prototypes", &folder) != 0 || !folder))
        return product;
    migratePrototypes(folder);
    return folder;
}

// A dragged item's prototype name: the file name of a path, without a
// suffix registered for a prototype type (as the registry names files).
t_symbol *prototypeNameOf(const char *item) {
    if (!item || !*item) return nullptr;
    const char *name = item;
    for (const char *p = item; *p; ++p)
        if (*p == '/' || *p == ':' || *p == '\\') name = p + 1;
    std::vector<char> base(MAX_PATH_CHARS);
    std::strncpy(base.data(), name, base.size() - 1);
    if (!base[0]) return nullptr;
    fileformat_matchsuffix(base.data(), kPrototypeTypes, kPrototypeTypeCount, 0);
    return gensym(base.data());
}

bool hasPrototype(t_symbol *classname, t_symbol *name) { return prototypes_find(classname, name) != nullptr; }

} // namespace

void buildPrototypeRegistry(const std::vector<t_pathid> &roots, t_pathid applicationRoot) {
    Registry &r = registry();
    if (r.initialised || roots.empty()) return;
    bindSink();
    r.initialised = true;
    for (t_pathid root : roots) {
        scanRoot(root);
        // The application's own prototypes are not files to open by name.
        if (root == applicationRoot) searchpath_remove(nullptr, root, 1);
    }
}

} // namespace tessel::editing

using namespace tessel::editing;

void prototypes_init(void) {
    // The rest of the table is the controller's, installed before.
    tessel::box::BoxEditingServices services = tessel::box::boxEditingServices();
    services.prototypeNameOf = prototypeNameOf;
    services.hasPrototype = hasPrototype;
    tessel::box::installBoxEditingServices(services);
    if (registry().initialised) return;
    std::vector<t_pathid> roots;
    if (t_linklist *list = packages_createsubpathlist("object-prototypes", 1)) {
        for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
            roots.push_back(t_pathid(intptr_t(linklist_getindex(list, i))));
        object_free(list);
    }
    // The application's own folder comes first when it has one.
    t_pathid own = 0;
    if (path_sysnameinpath("object-prototypes", &own) != 0 || roots.empty() || roots.front() != own) own = 0;
    if (t_pathid user = userFolder()) roots.insert(roots.begin() + (own ? 1 : 0), user);
    buildPrototypeRegistry(roots, own);
}

t_prototype_entry *prototypes_find(t_symbol *classname, t_symbol *name) {
    return entryNamed(recordOf(classname), name);
}

t_max_err prototypes_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    t_prototype_entry *e = nullptr;
    if (classname) {
        e = prototypes_find(classname, name);
    } else {
        for (ClassRecord *record : registry().order)
            if ((e = entryNamed(record, name))) break;
    }
    if (!e) return KERNEL_ERR_GENERIC;
    // Older prototypes are patcher files: the caller reads those itself.
    if (!std::strstr(e->filename->s_name, ".tesselproto")) {
        *out = nullptr;
        return KERNEL_ERR_GENERIC;
    }
    if (!path_fileexists(e->path, e->filename->s_name)) return KERNEL_ERR_GENERIC;
    return dictionary_read(e->filename->s_name, e->path, out);
}
