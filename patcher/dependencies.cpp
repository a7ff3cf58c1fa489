// A patcher's explicit dependencies: the files it says it needs, kept as
// memory blocks in its `dependencies` list, read from and written to its
// dictionary form, and the "dependency" message that lists and clears them.
#include "tessel/patcher/dependencies.h"

#include <vector>

#include "object/liveness.h"
#include "patcher/dependencies.h"
#include "patcher/patcher_internal.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/object/obex.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::patcher::asPatcher;

namespace {

struct Entry {
    t_symbol *name;
    t_fourcc type; // 0: any
};

std::vector<Entry *> entriesOf(t_jpatcher *x) {
    std::vector<Entry *> out;
    if (!x || !x->dependencies) return out;
    for (t_atom_long i = 0, n = linklist_getsize(x->dependencies); i < n; ++i)
        out.push_back(static_cast<Entry *>(linklist_getindex(x->dependencies, i)));
    return out;
}

void editorUpdate(t_jpatcher *x) { object_method(&x->ob, gensym("updatedependencies")); }

} // namespace

t_atom_long jpatcher_dependency_find(t_object *p, t_symbol *name, t_fourcc type) {
    for (Entry *e : entriesOf(asPatcher(p)))
        if (e && e->name == name && (e->type == 0 || e->type == type)) return 1;
    return 0;
}

t_max_err jpatcher_adddependency(t_object *p, t_symbol *name, t_fourcc type) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !name || jpatcher_dependency_find(p, name, type)) return -1;
    if (!x->dependencies) {
        x->dependencies = linklist_new();
        if (!x->dependencies) return -1;
        linklist_flags(x->dependencies, COLLFLAG_MEMORY);
    }
    auto *e = reinterpret_cast<Entry *>(sysmem_newptrclear(sizeof(Entry)));
    if (e) {
        e->name = name;
        e->type = type;
        linklist_append(x->dependencies, e);
    }
    editorUpdate(x);
    return e ? KERNEL_ERR_NONE : -1;
}

void jpatcher_readdependencies(t_object *p, t_dictionary *d) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !d) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A dictionary without the key (a paste into the patcher, say) leaves
    // the entries as they are: only a fresh patcher is read whole, and it
    // has none yet.
    if (!dictionary_entryisatomarray(d, gensym("dependencies")) ||
        dictionary_getatoms(d, gensym("dependencies"), &ac, &av) != KERNEL_ERR_NONE)
        return;
    for (t_atom_long i = 0; i < ac; ++i) {
        if (!atomisdictionary(av + i)) continue;
        auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
        t_symbol *name = nullptr, *type = nullptr;
        if (dictionary_getsym(entry, gensym("name"), &name) != KERNEL_ERR_NONE || !name) continue;
        dictionary_getsym(entry, gensym("type"), &type);
        t_fourcc code = 0;
        fourcc_fromsymbol(type ? type : gensym(""), &code);
        // Patchers of a project hand their entries to the project, which
        // this system does not have: they are kept with the patcher.
        jpatcher_adddependency(p, name, code);
    }
}

void jpatcher_writedependencies(t_object *p, t_dictionary *d) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !d || x->project) return;
    std::vector<Entry *> entries = entriesOf(x);
    if (entries.empty()) return;
    t_atomarray *list = atomarray_new(0, nullptr);
    if (!list) return;
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN); // the entries go with the array
    for (Entry *e : entries) {
        t_dictionary *one = dictionary_new();
        if (!one) continue;
        t_symbol *type = gensym("");
        fourcc_tosymbol(e->type, &type);
        dictionary_appendsym(one, gensym("name"), e->name);
        dictionary_appendsym(one, gensym("type"), type ? type : gensym(""));
        t_atom a;
        atom_setobj(&a, one);
        atomarray_appendatom(list, &a);
    }
    dictionary_appendatomarray(d, gensym("dependencies"), reinterpret_cast<t_object *>(list));
}

namespace tessel::patcher {

void freeDependencies(t_jpatcher *x) {
    if (!x || !x->dependencies) return;
    object_free(x->dependencies);
    x->dependencies = nullptr;
}

void *updatedependenciesMethod(t_jpatcher *x) {
    void *editor = nullptr;
    if (object_obex_lookup(x, gensym("dependencies_editor"), &editor) == KERNEL_ERR_NONE && editor &&
        tessel::object::isLiveObject(editor))
        object_method(editor, gensym("updatedependencies"));
    return nullptr;
}

void *dependencyMethod(t_jpatcher *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYM) return nullptr;
    t_symbol *s = atom_getsym(av);
    if (s == gensym("dump")) {
        post("patcher dependencies:");
        for (Entry *e : entriesOf(x)) {
            t_symbol *type = gensym("");
            fourcc_tosymbol(e->type, &type);
            post("  %s (%s)", e->name->s_name, type ? type->s_name : "");
        }
    } else if (s == gensym("cleardependencylist")) {
        if (x->dependencylist) object_free(x->dependencylist);
        x->dependencylist = nullptr;
    }
    // "add", "addfolder", "remove", "removeat" and "clear" are accepted and
    // change nothing; the full list's dump and the container build need the
    // dependency-list service.
    return nullptr;
}

} // namespace tessel::patcher
