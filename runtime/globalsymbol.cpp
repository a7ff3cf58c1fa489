// Global symbols: entries keyed by "name_classname" in one table under one
// lock. The lock guards the table and the entries' counts and bound
// objects; notifications, attaching and freeing happen after it is left,
// and an entry is held (retained) while its clients are told, so a client
// that references or dereferences meanwhile neither deadlocks nor frees
// the entry under the notification. An entry with a bound object is never
// freed.
#include <cstdio>
#include <string>

#include "kernel/diagnostics.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/globalsymbol.h"
#include "tessel/runtime/post.h"

namespace {

struct Entry {
    t_object ob;
    void *obex; // registration and clients
    t_symbol *name;
    t_symbol *classname;
    int32_t refcount;
    t_object *bound;
};

struct State {
    t_class *entryClass = nullptr;
    t_hashtab *table = nullptr;
    t_critical lock = nullptr;
    t_symbol *binding = nullptr;
    t_symbol *unbinding = nullptr;
};
State state;

class Locked {
public:
    Locked() { critical_enter(state.lock); }
    ~Locked() { critical_exit(state.lock); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;
};

bool verbose() { return tessel::kernel::diagnosticsOn(); }

t_symbol *keyOf(const char *name, t_symbol *classname) {
    return gensym((std::string(name) + "_" + (classname ? classname->s_name : "")).c_str());
}

Entry *find(t_symbol *key) {
    t_object *o = nullptr;
    return hashtab_lookup(state.table, key, &o) == KERNEL_ERR_NONE ? reinterpret_cast<Entry *>(o) : nullptr;
}

// A new entry in the table and the registry; lock held.
Entry *makeEntry(t_symbol *key, const char *name, t_symbol *classname) {
    auto *e = static_cast<Entry *>(object_alloc(state.entryClass));
    if (!e) return nullptr;
    e->name = gensym(name);
    e->classname = classname;
    e->refcount = 0;
    e->bound = nullptr;
    object_register(gensym("nobox"), symbol_unique(), e);
    hashtab_storeflags(state.table, key, &e->ob, COLLFLAG_REF);
    return e;
}

// Out of the table; freed by the caller once the lock is left.
void dropEntry(t_symbol *key) { hashtab_chuckkey(state.table, key); }

// Tells the entry's clients, then lets go of the hold taken under the lock.
t_max_err tellAndRelease(Entry *e, t_symbol *message, void *data) {
    t_max_err r = object_notify(e, message, data);
    object_free(e); // the hold
    return r;
}

void *entryNew() { return nullptr; } // entries are made only here
void entryFree(Entry *) {}
t_symbol *entryGetname(Entry *e) { return e->name; }

} // namespace

void globalsymbol_initclass(void) {
    if (state.entryClass) return;
    t_class *c = class_new("globalsymbol", reinterpret_cast<method>(entryNew), reinterpret_cast<method>(entryFree),
                           int32_t(sizeof(Entry)), nullptr, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(Entry, obex)));
    class_addmethod(c, reinterpret_cast<method>(entryGetname), "getname", ATOMTYPE_CANT, 0);
    state.table = hashtab_new(0);
    if (!state.table) return;
    hashtab_flags(state.table, COLLFLAG_REF);
    critical_new(&state.lock);
    state.binding = gensym("globalsymbol_binding");
    state.unbinding = gensym("globalsymbol_unbinding");
    state.entryClass = c;
}

t_max_err globalsymbol_bind(t_object *x, const char *name) {
    if (!state.entryClass || !x || !name || !*name) return -1;
    t_symbol *cls = object_classname(x);
    t_symbol *key = keyOf(name, cls);
    Entry *told = nullptr;
    t_symbol *conflict = nullptr;
    {
        Locked g;
        if (Entry *e = find(key)) {
            if (e->classname == cls) {
                if (verbose()) cpost("binding globalsymbol %s (class %s) existing %lx\n", name, cls->s_name, (unsigned long)(uintptr_t)e);
                e->bound = x;
                object_retain(&e->ob);
                told = e;
            } else {
                conflict = e->classname;
            }
        } else {
            if (verbose()) cpost("creating new globalsymbol (bind) %s (class %s)\n", name, cls->s_name);
            Entry *made = makeEntry(key, name, cls);
            if (!made) return -1;
            made->bound = x; // nobody can be attached yet: no one to tell
        }
    }
    if (conflict) {
        object_error(x, "%s: already bound to a %s", name, conflict->s_name);
        return -1;
    }
    if (told) tellAndRelease(told, state.binding, x);
    return 0;
}

void globalsymbol_unbind(t_object *x, const char *name) {
    if (!state.entryClass || !x || !name || !*name) return;
    t_symbol *cls = object_classname(x);
    t_symbol *key = keyOf(name, cls);
    Entry *e = nullptr;
    {
        Locked g;
        e = find(key);
        if (!e || e->classname != cls) {
            if (verbose()) cpost("globalsymbol_unbind, no associated %s\n", name);
            return;
        }
        if (verbose()) cpost("unbinding globalsymbol %s (class %s)\n", name, cls->s_name);
        object_retain(&e->ob);
    }
    tellAndRelease(e, state.unbinding, x);
    bool drop = false;
    {
        Locked g;
        if (e->bound == x) e->bound = nullptr;
        if (e->refcount == 0 && !e->bound) {
            dropEntry(key);
            drop = true;
        }
    }
    if (drop) object_free(e);
}

void *globalsymbol_reference(t_object *client, const char *name, const char *classname) {
    if (!state.entryClass || !name || !*name || !classname) return nullptr;
    t_symbol *cls = gensym(classname);
    t_symbol *key = keyOf(name, cls);
    Entry *e = nullptr;
    t_object *bound = nullptr;
    {
        Locked g;
        e = find(key);
        if (!e) {
            if (verbose()) cpost("creating new globalsymbol (ref) %s (class %s)\n", name, classname);
            if (!(e = makeEntry(key, name, cls))) return nullptr;
        }
        ++e->refcount; // counted, so the entry stays until this client lets go
        bound = e->bound;
        if (verbose() && bound)
            cpost("globalsymbol returning %s (%lx) already bound to %s\n", name, (unsigned long)(uintptr_t)bound,
                  object_classname(bound)->s_name);
    }
    if (client) object_attach_byptr(client, e);
    return bound;
}

void globalsymbol_dereference(t_object *client, const char *name, const char *classname) {
    if (!state.entryClass || !name || !*name || !classname) return;
    t_symbol *cls = gensym(classname);
    t_symbol *key = keyOf(name, cls);
    Entry *e = nullptr;
    bool drop = false;
    {
        Locked g;
        e = find(key);
        if (!e) {
            if (verbose()) cpost("globalsymbol_dereference, nothing at %s\n", name);
            return;
        }
        if (e->classname != cls) {
            if (verbose())
                cpost("globalsymbol_dereference, class conflict (associated class %s, deref class %s)\n",
                      e->classname->s_name, classname);
            return;
        }
        if (e->refcount > 0) --e->refcount;
        if (verbose()) cpost("globalsymbol_dereference (%s), refcount is now %d\n", name, e->refcount);
        if (e->refcount == 0 && !e->bound) {
            if (verbose()) cpost("globalsymbol_dereference (%s), refcount 0, null bound object, freeing\n", name);
            dropEntry(key);
            drop = true;
        }
        if (!drop) object_retain(&e->ob); // held while the client detaches
    }
    if (client) object_detach_byptr(client, e);
    object_free(e); // the entry itself when dropped, else the hold
}

t_max_err globalsymbol_notify(t_object *x, const char *name, t_symbol *message, void *data) {
    if (!state.entryClass || !x || !name) return 0;
    t_symbol *cls = object_classname(x);
    Entry *e = nullptr;
    {
        Locked g;
        e = find(keyOf(name, cls));
        if (e) object_retain(&e->ob);
    }
    if (!e) {
        if (verbose()) cpost("globalsymbol_notify, no associated %s\n", name);
        return 0;
    }
    if (verbose()) cpost("globalsymbol_notify %s (class %s)\n", name, cls->s_name);
    return tellAndRelease(e, message, data);
}
