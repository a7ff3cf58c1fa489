// The "undoable_command" class and its recording rule: an invocation added
// to a list is first matched against the records already there (through a
// key table when a hash is given), so that one transaction keeps one record
// per change: the first undo record, and the last do record in the first
// one's place.
#include "editing/undoable_command.h"

#include <cstring>

#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

t_class *commandClass = nullptr;

char *copyText(const char *text) {
    if (!text) text = "";
    const size_t n = std::strlen(text);
    char *copy = sysmem_newptr(n + 1);
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}

void freeTable(t_hashtab *&table) {
    if (table) hashtab_chuck(table);
    table = nullptr;
}

void commandFree(t_undoable_command *x) {
    if (x->dolist) object_free(x->dolist);
    if (x->undolist) object_free(x->undolist);
    x->dolist = x->undolist = nullptr;
    undoable_command_droptables(x);
    sysmem_freeptr(x->name);
    x->name = nullptr;
}

t_symbol *keySymbol(uint64_t key) { return reinterpret_cast<t_symbol *>(uintptr_t(key)); }

struct FirstMatch {
    t_invocation_match match;
    t_invocation *incoming;
};

t_atom_long matches(void *element, void *data) {
    auto *f = static_cast<FirstMatch *>(data);
    t_invocation *existing = invocation_cast(element);
    return existing && f->match(existing, f->incoming) ? 1 : 0;
}

} // namespace

void undoable_command_initclass(void) {
    if (commandClass) return;
    t_class *c = class_new("undoable_command", nullptr, reinterpret_cast<method>(commandFree),
                           int32_t(sizeof(t_undoable_command)), nullptr, 0);
    if (!c) return;
    class_register(gensym("nobox"), c);
    commandClass = c;
}

t_undoable_command *undoable_command_new(const char *name) {
    if (!commandClass) return nullptr;
    auto *x = static_cast<t_undoable_command *>(object_alloc(commandClass));
    if (!x) return nullptr;
    x->name = copyText(name);
    x->dolist = linklist_new();
    x->undolist = linklist_new();
    x->category = gensym("");
    if (!x->name || !x->dolist || !x->undolist) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void undoable_command_setname(t_undoable_command *x, const char *name) {
    if (!x) return;
    if (char *copy = copyText(name)) {
        sysmem_freeptr(x->name);
        x->name = copy;
    }
}

t_undoable_command *undoable_command_cast(void *x) {
    if (!x || !commandClass || !tessel::object::isLiveObject(x)) return nullptr;
    return object_class(x) == commandClass ? static_cast<t_undoable_command *>(x) : nullptr;
}

void undoable_command_add(t_undoable_command *x, t_linklist *list, t_atom_long flags, t_invocation *invocation,
                          t_invocation_match match, t_invocation_hash hash) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !invocation) return;
    if (!list || (list != x->dolist && list != x->undolist)) {
        object_free(invocation);
        return;
    }
    const bool doList = list == x->dolist;
    t_hashtab **table = doList ? &x->dotable : &x->undotable;
    if (hash && !*table) {
        *table = hashtab_new(0);
        // The table only points at invocations the list owns.
        if (*table) hashtab_flags(*table, COLLFLAG_DATA);
    }
    const bool replace = (flags & UNDOABLE_REPLACE_ANY) || ((flags & UNDOABLE_REPLACE_IN_DO) && doList);
    const uint64_t key = hash ? hash(invocation) : 0;
    t_invocation *existing = nullptr;
    bool searchList = true;
    if (key && hash && *table && match) {
        t_object *stored = nullptr;
        if (hashtab_lookup(*table, keySymbol(key), &stored) != KERNEL_ERR_NONE || !stored) {
            searchList = false; // a key never stored: no earlier record of this change
        } else if (t_invocation *candidate = invocation_cast(stored); candidate && match(candidate, invocation)) {
            existing = candidate;
            searchList = false;
        }
    }
    if (!existing && searchList && match) {
        FirstMatch f{match, invocation};
        void *found = nullptr;
        linklist_findfirst(list, &found, matches, &f);
        existing = invocation_cast(found);
    }
    if (existing) {
        // The earlier record keeps its place; replacing takes the new
        // contents into it, and what is left over goes with the new one.
        if (replace) invocation_swapcontents(existing, invocation);
        object_free(invocation);
        return;
    }
    if (doList) linklist_append(list, invocation);
    else linklist_insertindex(list, invocation, 0);
    if (key && *table) hashtab_store_safe(*table, keySymbol(key), &invocation->ob);
}

void undoable_command_copyundo(t_undoable_command *x, t_undoable_command *source) {
    if (!x || !source || !source->undolist) return;
    const t_atom_long n = linklist_getsize(source->undolist);
    // Inserted from the last to the first at the front: the clones keep the
    // source's order ahead of the command's own.
    for (t_atom_long i = n; i-- > 0;)
        if (t_invocation *copy = invocation_clone(invocation_cast(linklist_getindex(source->undolist, i))))
            linklist_insertindex(x->undolist, copy, 0);
}

namespace {

void invokeAll(t_linklist *list) {
    if (!list) return;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        invocation_invoke(invocation_cast(linklist_getindex(list, i)));
}

} // namespace

void undoable_command_invokeundo(t_undoable_command *x) {
    if (x) invokeAll(x->undolist);
}

void undoable_command_invokedo(t_undoable_command *x) {
    if (x) invokeAll(x->dolist);
}

void undoable_command_droptables(t_undoable_command *x) {
    if (!x) return;
    freeTable(x->dotable);
    freeTable(x->undotable);
}
