// The path slots: the table of the user's own search-path folders, the
// preference strings of the startup and help paths, the path messages of
// `tessel`, and the slot operations the File Preferences window edits
// through (sent to an owner, or applied to the global table and the search
// list). Main thread only, like the path lists the slots feed.
#include "tessel/files/path_slots.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/path_slots_internal.h"
#include "kernel/main_thread.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::files {

namespace {

struct Slot {
    t_symbol *path;
    t_symbol *name;
    t_atom_long recursive;
};

constexpr t_atom_long kFirstSize = 16;
constexpr t_atom_long kReadOnlySlots = 4;

std::vector<Slot> slots;
t_symbol *helpPath = nullptr;
void (*slotsChanged)() = nullptr;

t_symbol *none() { return gensym("<none>"); }
bool isNone(const t_symbol *s) { return !s || s == none(); }
Slot emptySlot() { return {none(), none(), 0}; }

// A slot number from a file or a message never sizes the table past this.
constexpr t_atom_long kMostSlots = 32767;

bool growTo(t_atom_long count) {
    if (count <= t_atom_long(slots.size())) return true;
    if (count > kMostSlots) {
        error("path slot %lld is beyond the last slot, %lld", static_cast<long long>(count),
              static_cast<long long>(kMostSlots));
        return false;
    }
    try {
        slots.resize(size_t(count), emptySlot());
    } catch (const std::bad_alloc &) {
        error("out of memory for %lld path slots", static_cast<long long>(count));
        return false;
    }
    return true;
}

void ensureTable(t_atom_long first) {
    if (slots.empty() && !growTo(first > kFirstSize && first <= kMostSlots ? first : kFirstSize)) slots.clear();
}

// A path text in the runtime's own form; the text as it came when it cannot
// be conformed.
t_symbol *conformed(t_symbol *path) {
    if (isNone(path)) return none();
    char out[MAX_PATH_CHARS];
    if (path_nameconform(path->s_name, out, PATH_STYLE_DEFAULT, PATH_TYPE_NONE) != 0) return path;
    return gensym(out);
}

// Callers pass numbers of the table; anything else reads an empty slot.
Slot &slotAt(t_atom_long number) {
    static Slot outside;
    if (number < 1 || number > t_atom_long(slots.size())) return outside = emptySlot();
    return slots[size_t(number - 1)];
}

// A number clamped to the table, which exists from then on.
t_atom_long clamped(t_atom_long number) {
    ensureTable(0);
    t_atom_long count = t_atom_long(slots.size());
    return number < 1 ? 1 : number > count ? count : number;
}

void changed() {
    if (slotsChanged) slotsChanged();
}

// The folder of a text, registered: only an existing folder (a file names
// none).
t_pathid folderOf(const char *text) {
    t_pathentry entry;
    char name[MAX_PATH_CHARS];
    if (!text || pathentry_fromname(text, &entry, name) != 0 || name[0]) return 0;
    return path_id_ensure(&entry);
}

t_pathnode **listOfKind(int16_t kind) {
    switch (kind) {
    case 0:
    case 2: return path_startuplist();
    case 1: return path_searchlist();
    case 3: return path_helplist();
    default: return nullptr;
    }
}

// Sends a slot operation to its owner and gives its answer.
void *toOwner(t_object *owner, const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr) {
    return object_method(owner, gensym(selector), a, b, c);
}

void *asWord(t_atom_long n) { return reinterpret_cast<void *>(n); }

void rebuild(t_symbol *path, t_atom_long recursive) {
    if (isNone(path)) return;
    t_pathid id = folderOf(path->s_name);
    if (!id) {
        error("%s: no such folder, not added to the search path", path->s_name);
        return;
    }
    path_build(path_searchlist(), id, int16_t(recursive ? 1 : 0));
}

const char *text(const t_atom &a) { return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym ? a.a_w.w_sym->s_name : nullptr; }

} // namespace

void setPathSlotsChangedHook(void (*hook)()) { slotsChanged = hook; }

void resetPathSlots() {
    TESSEL_ASSERT_MAIN_THREAD();
    slots.clear();
    helpPath = nullptr;
}

t_atom_long pathSlotCount() { return t_atom_long(slots.size()); }

void setsearchpathMessage(t_atom_long argc, t_atom *argv, bool recursive) {
    const char *selector = recursive ? "setsearchpath" : "setsearchpath_nonrecursive";
    t_atom_long slot = -1;
    t_symbol *path = nullptr, *name = none();
    t_atom_long i = 0;
    if (i < argc && argv[i].a_type == ATOMTYPE_LONG) slot = argv[i++].a_w.w_long;
    if (i < argc && text(argv[i])) path = argv[i++].a_w.w_sym;
    if (i < argc && text(argv[i])) name = argv[i++].a_w.w_sym;
    if (i < argc || (argc > 0 && !argv) || slot == 0 || slot > kMostSlots) {
        error("%s: expected an optional slot number (1 to %lld), a folder and a name", selector,
              static_cast<long long>(kMostSlots));
        return;
    }
    if (path && !isNone(path)) pathlist_addpathbyname(PATHLIST_SEARCH, path, int16_t(recursive ? 1 : 0));
    path_setprefstring(PATHPREF_SLOT, slot, path ? path : none(), int16_t(recursive ? 1 : 0), name);
    changed();
}

void sethelppathMessage(t_atom_long argc, t_atom *argv) {
    t_symbol *path = nullptr;
    if (argc > 1 || (argc == 1 && !text(argv[0]))) {
        error("sethelppath: expected a folder");
        return;
    }
    if (argc == 1) path = argv[0].a_w.w_sym;
    if (path && !isNone(path)) pathlist_addpathbyname(PATHLIST_HELP, path, 1);
    path_setprefstring(PATHPREF_HELP, 0, path ? path : gensym(""), 0, none());
}

void sendapppathMessage(t_symbol *receiver) {
    if (!receiver || !receiver->s_thing) return;
    char native[MAX_PATH_CHARS], out[MAX_PATH_CHARS];
    if (path_topotentialname(path_getapppath(), "", native, 0) != 0 ||
        path_nameconform(native, out, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE) != 0)
        return;
    std::string selector = out;
    if (selector.empty() || selector.back() != '/') selector += '/';
    object_method_typed(receiver->s_thing, gensym(selector.c_str()), 0, nullptr, nullptr);
}

void pathtestMessage(t_symbol *name) {
    char full[MAX_PATH_CHARS];
    int16_t result = name && *name->s_name && path_topotentialname(0, name->s_name, full, 1) == 0 ? 0 : -1;
    post("result is %d", result);
    if (result == 0) post("filename is %s and vol is %d", full, 0);
}

} // namespace tessel::files

using namespace tessel::files;

t_atom_long pathslot_get(t_atom_long number) {
    if (number == 0) return 0;
    ensureTable(number);
    t_atom_long count = t_atom_long(slots.size());
    if (number > 0) return growTo(number) ? number : 0;
    for (t_atom_long n = 1; n <= count; ++n)
        if (isNone(slotAt(n).path)) return n;
    return growTo(count + 10) ? count + 10 : 0;
}

void path_setprefstring(int16_t kind, t_atom_long slot, t_symbol *path, int16_t recursive, t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *text = conformed(path);
    if (kind == PATHPREF_SLOT) {
        t_atom_long n = pathslot_get(slot);
        if (n < 1) return;
        slotAt(n) = {text, name ? name : none(), recursive};
    } else if (kind == PATHPREF_HELP) {
        helpPath = path ? text : none();
    }
}

int16_t path_getprefstring(int16_t kind, t_atom_long slot, t_symbol **out) {
    if (out) *out = gensym("");
    std::string source;
    if (kind == PATHPREF_STARTUP) {
        source = "tessel-startup";
    } else if (kind == PATHPREF_SLOT) {
        const Slot &s = slotAt(clamped(slot));
        if (isNone(s.path)) {
            if (out) *out = none();
            return 0;
        }
        source = s.path->s_name;
    } else if (kind == PATHPREF_HELP) {
        if (isNone(helpPath)) {
            if (out) *out = none();
            return 1;
        }
        if (!*helpPath->s_name) return 0;
        source = helpPath->s_name;
    } else {
        return 0;
    }
    char made[MAX_PATH_CHARS];
    if (path_nameconform(source.c_str(), made, PATH_STYLE_DEFAULT, PATH_TYPE_NONE) != 0) {
        error("path_getprefstring: path_nameconform");
        return 0;
    }
    if (out) *out = gensym(made);
    return std::strcmp(made, "<none>") == 0 ? 1 : 0;
}

void path_addpath(t_pathid id, int16_t recursive, t_atom_long slot) {
    TESSEL_ASSERT_MAIN_THREAD();
    path_build(path_searchlist(), id, recursive);
    if (slot == 0) return;
    char full[MAX_PATH_CHARS], made[MAX_PATH_CHARS];
    if (path_topotentialname(id, "", full, 0) != 0) return;
    if (path_nameconform(full, made, PATH_STYLE_DEFAULT, PATH_TYPE_NONE) != 0) std::strcpy(made, full);
    t_atom_long n = pathslot_get(slot);
    if (n > 0) slotAt(n) = {gensym(made), none(), recursive};
}

int16_t pathlist_addpathbyname(int16_t kind, t_symbol *path, int16_t recursive) {
    t_pathnode **list = listOfKind(kind);
    if (!list || !path) return -1;
    t_pathid id = folderOf(path->s_name);
    if (!id) return -1;
    path_build(list, id, recursive);
    return 0;
}

t_max_err searchpath_removebyname(const char *path) {
    t_pathid id = folderOf(path);
    if (!id) return -1;
    return path_removefromlist(path_searchlist(), id) == 0 ? 0 : -1;
}

t_handle pathslot_listpaths(t_object *owner) {
    if (owner) return static_cast<t_handle>(toOwner(owner, "pathslot_listpaths"));
    return pathlist_text();
}

t_atom_long pathslot_getprefsize(t_object *owner) {
    if (owner) return t_atom_long(toOwner(owner, "pathslot_getprefsize"));
    for (t_atom_long n = t_atom_long(slots.size()); n >= 1; --n)
        if (!isNone(slotAt(n).path) || !isNone(slotAt(n).name)) return n;
    return 1;
}

t_atom_long pathslot_isreadonly(t_object *owner, t_atom_long slot) {
    if (owner) return t_atom_long(toOwner(owner, "pathslot_isreadonly", asWord(slot)));
    return slot <= kReadOnlySlots ? 1 : 0;
}

void pathslot_addslot(t_object *owner, t_atom_long slot) {
    if (owner) {
        toOwner(owner, "pathslot_addslot", asWord(slot), asWord(0), asWord(1));
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "userpath_%lld", static_cast<long long>(slot));
    path_setprefstring(PATHPREF_SLOT, slot, none(), 1, gensym(name));
    changed();
}

void pathslot_removeslot(t_object *owner, t_atom_long slot) {
    if (owner) toOwner(owner, "pathslot_removeslot", asWord(slot));
}

void pathslot_getpath(t_object *owner, t_atom_long slot, t_symbol **path) {
    if (owner) {
        toOwner(owner, "pathslot_getpath", asWord(slot), path);
        return;
    }
    path_getprefstring(PATHPREF_SLOT, slot, path);
}

void pathslot_getname(t_object *owner, t_atom_long slot, t_symbol **name) {
    if (owner) {
        toOwner(owner, "pathslot_getname", asWord(slot), name);
        return;
    }
    if (name) *name = slotAt(clamped(slot)).name;
}

void pathslot_getflags(t_object *owner, t_atom_long slot, t_atom_long *flags) {
    if (owner) {
        toOwner(owner, "pathslot_getflags", asWord(slot), flags);
        return;
    }
    if (flags) *flags = slotAt(clamped(slot)).recursive;
}

void pathslot_setpath(t_object *owner, t_atom_long slot, t_symbol *path) {
    if (owner) {
        toOwner(owner, "pathslot_setpath", asWord(slot), path);
        return;
    }
    if (slot < 1 || !path) return;
    t_atom_long n = pathslot_get(slot);
    if (n < 1) return;
    Slot previous = slotAt(n);
    t_symbol *old = isNone(previous.path) ? none() : previous.path;
    t_symbol *made = conformed(path);
    slotAt(n) = {made, previous.name, previous.recursive};
    changed();
    if (made == old) return;
    if (!isNone(old)) searchpath_removebyname(old->s_name);
    rebuild(made, previous.recursive);
}

void pathslot_setname(t_object *owner, t_atom_long slot, t_symbol *name) {
    if (owner) {
        toOwner(owner, "pathslot_setname", asWord(slot), name);
        return;
    }
    if (slot < 1 || !name) return;
    t_atom_long n = pathslot_get(slot);
    if (n < 1) return;
    slotAt(n).name = name;
    changed();
}

void pathslot_setflags(t_object *owner, t_atom_long slot, t_atom_long flags) {
    if (owner) {
        toOwner(owner, "pathslot_setflags", asWord(slot), asWord(flags));
        return;
    }
    if (slot < 1) return;
    t_atom_long n = pathslot_get(slot);
    if (n < 1) return;
    Slot &s = slotAt(n);
    t_atom_long flag = flags ? 1 : 0;
    bool same = s.recursive == flag;
    s.recursive = flag;
    changed();
    if (same || isNone(s.path)) return;
    searchpath_removebyname(s.path->s_name);
    rebuild(s.path, flag);
}
