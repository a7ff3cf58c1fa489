// The process-wide tables that name patchers: the patcher name table (every
// patcher under its "pat-%ld" id, so references find it in any document),
// the global patcher name table, the counters, and the placeholder colour.
// All of it is main-thread state without locks, like all patcher building.
#include <cstdio>
#include <string>

#include "patcher/patcher_internal.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::patcher {

namespace {

// Hands out patcher ids and keeps two symbol lookups in step with the patcher records. The symbol
// in a patcher's own field (patcherid, globalpatchername) is the key its entry is stored under, so
// field and entry have to change together. patcherTablesInit comes first: before it an id is still
// assigned but not indexed, and patcherById answers null. Patchers are held as references, so
// dropping an entry or a table leaves the patcher itself alone.
t_hashtab *nameTable = nullptr;       // patcherid -> patcher, references
t_hashtab *globalNameTable = nullptr; // globalpatchername -> patcher, references
t_atom_long nextPatcherId = 1;
int32_t untitledCounter = 1;
int32_t livePatchers = 0;
t_jrgba placeholderColor{0.73, 0.62, 0.52, 0.35};

// Patchers freed after shutdown dropped the global table skip it.
void *dropGlobalNameTable(void *) {
    if (globalNameTable) {
        hashtab_chuck(globalNameTable);
        globalNameTable = nullptr;
    }
    return nullptr;
}

} // namespace

// Each table has its own null test, so a repeated call neither replaces a live table nor installs
// the quit task a second time.
void patcherTablesInit() {
    if (!globalNameTable) {
        globalNameTable = hashtab_new(0);
        hashtab_flags(globalNameTable, COLLFLAG_REF);
        object_register(gensym("nobox"), gensym("__pattr_marker_tab"), globalNameTable);
        quittask_install(reinterpret_cast<method>(dropGlobalNameTable), nullptr);
    }
    if (!nameTable) {
        nameTable = hashtab_new(497);
        hashtab_flags(nameTable, COLLFLAG_REF);
        hashtab_readonly(nameTable, 1);
    }
}

void assignPatcherId(t_jpatcher *p) {
    // Large enough for any id: "pat-" and a 64-bit number take at most 24 characters and the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "pat-%lld", static_cast<long long>(nextPatcherId++));
    t_symbol *old = p->patcherid;
    p->patcherid = gensym(text);
    if (!nameTable) return;
    // The former key is removed as well, or the patcher would be found under both ids.
    if (old) hashtab_chuckkey(nameTable, old);
    hashtab_storeflags(nameTable, p->patcherid, &p->ob, COLLFLAG_REF);
}

void forgetPatcherId(t_jpatcher *p) {
    if (nameTable && p->patcherid) hashtab_chuckkey(nameTable, p->patcherid);
}

t_jpatcher *patcherById(t_symbol *id) {
    t_object *found = nullptr;
    if (!nameTable || !id || hashtab_lookup(nameTable, id, &found) != KERNEL_ERR_NONE) return nullptr;
    return asPatcher(found);
}

// The name kept may differ from the one asked for, since a taken name gets a suffix. A null or
// empty name leaves the patcher unnamed and without an entry.
void setGlobalPatcherName(t_jpatcher *p, t_symbol *name) {
    t_symbol *empty = gensym("");
    if (!name) name = empty;
    if (globalNameTable && p->globalpatchername && p->globalpatchername != empty) {
        // The entry is removed only if it still points to this patcher; another holder of the same
        // name keeps its own.
        t_object *holder = nullptr;
        if (hashtab_lookup(globalNameTable, p->globalpatchername, &holder) == KERNEL_ERR_NONE && holder == &p->ob)
            hashtab_chuckkey(globalNameTable, p->globalpatchername);
    }
    p->globalpatchername = empty;
    if (name == empty) return;
    name = jpatcher_uniqueglobalname(&p->ob, name);
    p->globalpatchername = name;
    if (globalNameTable) hashtab_storeflags(globalNameTable, name, &p->ob, COLLFLAG_REF);
}

int32_t takeUntitledNumber() { return untitledCounter++; }

// With the counter at 3, a past of 7 makes the next number 8, while a past of 2 changes nothing.
void raiseUntitledNumber(int32_t past) {
    if (past >= untitledCounter) untitledCounter = past + 1;
}

t_jrgba &bogusColor() { return placeholderColor; }

int32_t livePatcherCount() { return livePatchers; }
void countPatcher(int32_t delta) { livePatchers += delta; }

} // namespace tessel::patcher

using tessel::patcher::globalNameTable;

t_symbol *jpatcher_uniqueglobalname(t_object *p, t_symbol *name) {
    if (!name || !globalNameTable) return name;
    // A name already held by p counts as free, so a patcher asking again for its own name keeps it
    // without a suffix.
    auto freeFor = [p](t_symbol *candidate) {
        t_object *holder = nullptr;
        return hashtab_lookup(globalNameTable, candidate, &holder) != KERNEL_ERR_NONE || !holder || holder == p;
    };
    if (freeFor(name)) return name;
    // The suffix is always put on the original name: when "mix" is taken the tries are "mix[1]",
    // then "mix[2]", not "mix[1][2]".
    for (int32_t n = 1;; ++n) {
        std::string candidate = std::string(name->s_name) + "[" + std::to_string(n) + "]";
        t_symbol *s = gensym(candidate.c_str());
        if (freeFor(s)) return s;
    }
}
