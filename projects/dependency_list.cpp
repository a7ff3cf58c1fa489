// The dependency list of a patcher in its first form: the explicit entries
// the patcher carries, then every plug-in class file and abstraction file of
// its boxes at any depth, each once, with the names of the patchers that use
// it. A file is
// looked up by name when the list is filled; its date and size are those it
// had then.
#include "projects/dependency_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "files/fourcc.h"
#include "object/liveness.h"
#include "patcher/dependencies.h"
#include "patcher/patcher_record.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/sysfile.h"

namespace tessel::projects {

namespace {

// Instances come from object_alloc, which runs no constructor, so the vector is held by pointer
// and findOrAdd sets the fields by hand. A file.folder of 0 means that no file was located.
struct Dependency {
    t_object ob;
    t_symbol *name;
    t_atom_long type; // four-character code
    t_atom_long flags;
    std::vector<t_symbol *> *sources;
    DependencyFile file;
};

// The list owns its entries and frees them in clear. The patcher is only pointed to, so
// dependencylist_refresh passes it through asPatcher again before using it.
struct DependencyList {
    t_object ob;
    t_object *patcher;
    std::vector<Dependency *> *entries;
};

t_class *listClass = nullptr;
t_class *dependencyClass = nullptr;

// The liveness test has to come before object_classname, which would otherwise read the memory of
// an object already freed. A pointer to another class gives null.
Dependency *asDependency(void *x) {
    return x && object::isLiveObject(x) && object_classname(x) == gensym("dependency") ? static_cast<Dependency *>(x)
                                                                                       : nullptr;
}
DependencyList *asList(void *x) {
    return x && object::isLiveObject(x) && object_classname(x) == gensym("dependencylist")
               ? static_cast<DependencyList *>(x)
               : nullptr;
}

void dependencyFree(Dependency *d) {
    delete d->sources;
    d->sources = nullptr;
}

// Both *ac and *av are read first, so the caller must set them. With three sources, room for two
// atoms or a null *av makes a new kernel block of three, left to the caller; room for three or
// more is filled in place. With no sources *av stays untouched.
t_max_err getSources(Dependency *d, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    const size_t n = d->sources ? d->sources->size() : 0;
    if (n == 0) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    if (*ac < t_atom_long(n) || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n));
        if (!*av) return KERNEL_ERR_GENERIC;
    }
    for (size_t i = 0; i < n; ++i) atom_setsym(*av + i, (*d->sources)[i]);
    *ac = t_atom_long(n);
    return KERNEL_ERR_NONE;
}

void clear(DependencyList *l) {
    // Pointers handed out by dependencylist_get die here, so none may be kept across a refresh.
    for (Dependency *d : *l->entries) object_free(d);
    l->entries->clear();
}

void listFree(DependencyList *l) {
    clear(l);
    delete l->entries;
    l->entries = nullptr;
}

// Finds an entry by name and type, or makes one. A type of 0 on either side matches any: an
// explicit entry "a" of type 0 also serves a later request for "a" as 'JSON'. An entry found keeps
// its first flags, type and folder; the folder takes no part in the match. Null only when the
// object can't be made.
Dependency *findOrAdd(DependencyList *l, t_symbol *name, t_fourcc type, t_atom_long flags, t_pathid known = 0) {
    for (Dependency *d : *l->entries)
        if (d->name == name && (d->type == t_atom_long(type) || !type || !d->type)) return d;
    auto *d = static_cast<Dependency *>(object_alloc(dependencyClass));
    if (!d) return nullptr;
    d->name = name;
    d->type = t_atom_long(type);
    d->flags = flags;
    d->sources = new std::vector<t_symbol *>;
    d->file = DependencyFile{0, 0, 0};
    char found[MAX_PATH_CHARS];
    // The copy needs room for the ending zero, hence the strict comparison. A name too long for
    // the buffer is still listed, but with folder, date and size 0.
    if (std::strlen(name->s_name) < sizeof found) {
        std::strcpy(found, name->s_name);
        t_pathid folder = 0;
        t_fourcc foundType = 0;
        // A known folder is taken without a search, so a file outside the search path is still
        // placed. Otherwise the name is looked up, except for a folder entry ('fold'): its
        // file.folder stays 0, and dependencylist_buildcollective passes over it.
        if (known) {
            d->file.folder = known;
            path_getfilemoddate(found, known, &d->file.modified);
            path_getfilesize(found, known, &d->file.size);
        } else if (type != tessel::files::fourcc("fold") &&
                   locatefile_extended(found, &folder, &foundType, nullptr, 0) == 0) {
            d->file.folder = folder;
            path_getfilemoddate(found, folder, &d->file.modified);
            path_getfilesize(found, folder, &d->file.size);
        }
    }
    l->entries->push_back(d);
    return d;
}

void addSource(Dependency *d, t_symbol *source) {
    // d is null when findOrAdd failed, so callers may pass its result straight on. Sources are
    // compared as symbols, so a patcher with ten boxes of one class is named once.
    if (d && source && std::find(d->sources->begin(), d->sources->end(), source) == d->sources->end())
        d->sources->push_back(source);
}

// The abstractions below a patcher, depth first, each recorded with the
// name of the patcher that holds its box.
void collectAbstractions(DependencyList *l, t_object *patcher, int depth) {
    if (depth > 64) return;
    t_jpatcher *p = tessel::patcher::asPatcher(patcher);
    if (!p) return;
    // The boxes in the order "firstobject" and each box's "nextobject" give
    // them (the patcher's list, which nothing below changes), read from the
    // list at once: each save walks every box, and each of those answers
    // was an attribute found and read.
    static t_symbol *const sFilevolume = gensym("filevolume");
    std::vector<void *> boxes;
    if (const t_atom_long n = p->boxes ? linklist_getsize(p->boxes) : 0; n > 0) {
        boxes.resize(size_t(n));
        // linklist_makearray reports how many pointers it copied; cutting the vector to that, with
        // a negative result taken as 0, keeps unfilled slots out of the loop.
        boxes.resize(size_t(std::max<t_atom_long>(0, linklist_makearray(p->boxes, boxes.data(), n))));
    }
    for (void *entry : boxes) {
        auto *box = static_cast<t_object *>(entry);
        t_object *inner = jbox_get_object(box);
        if (!inner) continue;
        // A plug-in object: its class's file, where the class was loaded from.
        if (class_extra_lookup(object_class(inner), sFilevolume)) {
            std::string file = std::string(object_classname(inner)->s_name) + ".tse64";
            addSource(findOrAdd(l, gensym(file.c_str()), tessel::files::fourcc("ts64"), 0,
                                class_getpath(object_class(inner))),
                      p->name);
        }
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(inner, &index, nullptr)) {
            t_jpatcher *sp = tessel::patcher::asPatcher(sub);
            // index is carried between the calls to object_subpatcher. A result that is no
            // patcher, or is this same patcher, ends the loop; descending into the latter would
            // walk these boxes again.
            if (!sp || sp == p) break;
            // The abstraction's own folder, where it was read from: the
            // search path need not know it (a patcher beside its parent).
            if (sp->filename && *sp->filename->s_name)
                addSource(findOrAdd(l, sp->filename, tessel::files::fourcc("JSON"), 0, t_pathid(sp->vol)), p->name);
            // Runs also for a subpatcher without a file: it adds no entry itself, but the boxes
            // inside may, and those are credited to its own name.
            collectAbstractions(l, sub, depth + 1);
        }
    }
}

} // namespace

void dependencylist_initclass() {
    if (listClass) return;
    dependencyClass = class_new("dependency", nullptr, reinterpret_cast<method>(dependencyFree),
                                int32_t(sizeof(Dependency)), nullptr, 0);
    class_addattr(dependencyClass, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr,
                                                   int32_t(offsetof(Dependency, name))));
    class_addattr(dependencyClass, attr_offset_new("type", gensym("atom_long"), 0, nullptr,
                                                   nullptr, int32_t(offsetof(Dependency, type))));
    class_addattr(dependencyClass, attr_offset_new("flags", gensym("atom_long"), 0, nullptr,
                                                   nullptr, int32_t(offsetof(Dependency, flags))));
    class_addattr(dependencyClass, attr_offset_new("sources", gensym("symbol"), 0,
                                                   reinterpret_cast<method>(getSources), nullptr, 0));
    class_register(gensym("nobox"), dependencyClass);
    listClass = class_new("dependencylist", nullptr, reinterpret_cast<method>(listFree),
                          int32_t(sizeof(DependencyList)), nullptr, 0);
    class_register(gensym("nobox"), listClass);
}

t_object *dependencylist_new(t_object *patcher) {
    if (!tessel::patcher::asPatcher(patcher)) return nullptr;
    dependencylist_initclass();
    auto *l = static_cast<DependencyList *>(object_alloc(listClass));
    if (!l) return nullptr;
    l->patcher = patcher;
    l->entries = new std::vector<Dependency *>;
    dependencylist_refresh(&l->ob);
    return &l->ob;
}

void dependencylist_refresh(t_object *list) {
    DependencyList *l = asList(list);
    if (!l) return;
    // Emptied before the patcher is checked, so a list whose patcher is no longer accepted ends up
    // empty instead of keeping old entries.
    clear(l);
    t_jpatcher *p = tessel::patcher::asPatcher(l->patcher);
    if (!p) return;
    // Explicit entries go in first so that they keep kDependencyExplicit: when a box later needs
    // the same file, findOrAdd returns this entry and only the box's patcher is added as a source.
    for (const auto &[name, type] : tessel::patcher::explicitDependencies(p))
        addSource(findOrAdd(l, name, type, kDependencyExplicit), p->name);
    collectAbstractions(l, l->patcher, 0);
}

t_atom_long dependencylist_getsize(t_object *list) {
    DependencyList *l = asList(list);
    return l ? t_atom_long(l->entries->size()) : 0;
}

t_object *dependencylist_get(t_object *list, t_atom_long index) {
    DependencyList *l = asList(list);
    if (!l || index < 0 || size_t(index) >= l->entries->size()) return nullptr;
    return &(*l->entries)[size_t(index)]->ob;
}

bool dependency_fileinfo(t_object *dependency, DependencyFile *out) {
    Dependency *d = asDependency(dependency);
    if (!d || !out) return false;
    *out = d->file;
    return true;
}

t_atom_long dependencylist_buildcollective(t_object *list, t_object *container, t_atom_long) {
    DependencyList *l = asList(list);
    if (!l || !container) return 0;
    auto *coll = reinterpret_cast<t_xpcoll *>(container);
    t_atom_long added = 0;
    for (Dependency *d : *l->entries) {
        // An entry without a folder, or whose file no longer opens, is skipped without an error
        // and not counted. The date passed on is the one read when the list was filled.
        if (!d->file.folder) continue;
        t_sysfile *f = nullptr;
        if (path_opensysfile(d->name->s_name, d->file.folder, &f, PATH_READ_PERM) != 0 || !f) continue;
        if (xpcoll_addsysfile(coll, d->name->s_name, f, t_fourcc(d->type), d->file.modified, 0)) ++added;
        sysfile_close(f);
    }
    return added;
}

} // namespace tessel::projects
