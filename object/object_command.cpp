// Object commands: a class's table of command functions and of their
// enablers, kept as class extras and read-only once made (declared with the
// class, read on every lookup without a lock).
#include "object/class_record.h"
#include "object/class_tables.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

using Command = void *(*)(void *, t_symbol *, void *, void *, void *);
using Enabler = t_atom_long (*)(void *, t_symbol *);

// With make false a missing table comes back as null and nothing is created, so lookups leave the
// class untouched. With make true, null means the table could not be made or stored.
t_hashtab *commandTable(t_class *c, const char *which, bool make) {
    t_symbol *key = gensym(which);
    auto *t = static_cast<t_hashtab *>(classExtraLookup(c, key));
    if (t || !make) return t;
    t = hashtab_new(0);
    if (!t) return nullptr;
    // The values are function addresses cast to t_object pointers, so the table must treat them as
    // plain data and never free or message them.
    hashtab_flags(t, COLLFLAG_DATA);
    hashtab_readonly(t, 1);
    if (classExtraStore(c, key, t, 0) != KERNEL_ERR_NONE) {
        // The class did not take the table, so it is still owned here.
        freeobject(reinterpret_cast<t_object *>(t));
        return nullptr;
    }
    return t;
}

// A null name, an object without a class, a class without the table and an unknown name all give
// null.
method lookupFunction(t_object *x, t_symbol *name, const char *which) {
    t_class *c = object_class(x);
    t_hashtab *t = c && name ? commandTable(c, which, false) : nullptr;
    t_object *f = nullptr;
    if (!t || hashtab_lookup(t, name, &f) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<method>(f);
}

} // namespace

t_max_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *name) {
    if (!c || !cmd || !name) return KERNEL_ERR_INVALID_PTR;
    t_hashtab *commands = commandTable(c, "commandtab", true);
    t_hashtab *enablers = commandTable(c, "enablertab", true);
    if (!commands || !enablers) return KERNEL_ERR_GENERIC;
    t_symbol *s = gensym(name);
    // The message and the command can differ: given a handler, sending name runs the handler,
    // while object_handlecommand still runs cmd.
    class_addmethod(c, handler ? handler : cmd, name, ATOMTYPE_GIMMEBACK, 0);
    hashtab_storeflags(commands, s, reinterpret_cast<t_object *>(cmd), COLLFLAG_DATA);
    // Without an enabler no entry is made, so object_getenabler reports an error for the command
    // and object_commandenabled answers 0.
    if (enabler) hashtab_storeflags(enablers, s, reinterpret_cast<t_object *>(enabler), COLLFLAG_DATA);
    return KERNEL_ERR_NONE;
}

t_max_err object_getcommand(t_object *x, t_symbol *name, method *cmd) {
    method f = lookupFunction(x, name, "commandtab");
    // Written on failure too, as null; a caller that only tests for the command may pass null.
    if (cmd) *cmd = f;
    return f ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

t_max_err object_getenabler(t_object *x, t_symbol *name, method *enabler) {
    method f = lookupFunction(x, name, "enablertab");
    if (enabler) *enabler = f;
    return f ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

// Null can mean either no such command or a command that returned null; object_getcommand tells
// them apart.
void *object_handlecommand(t_object *x, t_symbol *name, void *a, void *b, void *c) {
    method f = lookupFunction(x, name, "commandtab");
    return f ? reinterpret_cast<Command>(f)(x, name, a, b, c) : nullptr;
}

t_atom_long object_commandenabled(t_object *x, t_symbol *name) {
    method f = lookupFunction(x, name, "enablertab");
    // The cast fixes the signature an enabler must have: object and name in, t_atom_long out.
    return f ? reinterpret_cast<Enabler>(f)(x, name) : 0;
}
