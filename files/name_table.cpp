// The class-name table: class name to {file name, alias}, and file name to
// the list of its entries in registration order, which owns them. A class
// registered again gives the newer entry by class name; both stay in their
// file lists. Also the device-load record kept in a load's dictionary.
#include "tessel/files/nametable.h"

#include "files/fourcc.h"

#include <cstring>

#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/legacy_class.h"

namespace {

t_hashtab *byClassname = nullptr; // entries not owned
t_hashtab *byFilename = nullptr;  // lists that own their entries

// Order matters, because callers pass a count: 5 stops after iLaX and 6 adds ts64. A type inserted
// earlier shifts both ranges.
const t_fourcc kFileTypes[] = {tessel::files::fourcc("????"), tessel::files::fourcc("iLaF"), tessel::files::fourcc("tsxb"), tessel::files::fourcc("TEXT"), tessel::files::fourcc("iLaX"), tessel::files::fourcc("ts64")};

// Creates whichever table is still missing, so a failed allocation is tried again at the next
// registration. Lookups create nothing and treat a null table as a miss.
bool ensureTables() {
    if (!byClassname) {
        byClassname = hashtab_new(0);
        if (byClassname) hashtab_flags(byClassname, COLLFLAG_DATA);
    }
    if (!byFilename) byFilename = hashtab_new(0);
    return byClassname && byFilename;
}

t_nametabentry *entryOf(t_symbol *classname) {
    t_object *e = nullptr;
    if (!classname || !byClassname || hashtab_lookup(byClassname, classname, &e) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_nametabentry *>(e);
}

// The file name without a suffix of the listed types, interned.
t_symbol *stripped(const char *filename, int16_t typeCount) {
    char name[MAX_PATH_CHARS];
    std::strncpy(name, filename, sizeof name - 1);
    name[sizeof name - 1] = 0;
    fileformat_matchsuffix(name, kFileTypes, typeCount, 0);
    return gensym(name);
}

t_linklist *listOf(t_symbol *filename) {
    t_object *list = nullptr;
    if (!byFilename || hashtab_lookup(byFilename, filename, &list) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_linklist *>(list);
}

// The room includes the terminator: with room 256 a 300-character text is cut to n = 255 and the
// zero goes into out[255].
void copyOut(char *out, const char *text, size_t room) {
    size_t n = std::strlen(text);
    if (n >= room) n = room - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

// Walks from the current context outwards, so the innermost device load wins when loads nest.
t_eventcontext *deviceLoad() {
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->previous)
        if (ec->kind == EVENTCONTEXT_CLASS_LOADING && ec->variant == EVENTCONTEXT_VARIANT_ATSD) return ec;
    return nullptr;
}

} // namespace

// The file name becomes the key exactly as given, while the searches by file name strip a suffix
// first, so it has to arrive without one to be found.
void nametab_add(t_symbol *classname, t_symbol *filename, t_symbol *alias) {
    if (!classname || !filename || !ensureTables()) return;
    auto *e = reinterpret_cast<t_nametabentry *>(sysmem_newptr(sizeof(t_nametabentry)));
    if (!e) return;
    e->classname = classname;
    e->filename = filename;
    e->alias = alias && alias->s_name[0] ? alias : filename;
    t_linklist *list = listOf(filename);
    if (!list) {
        list = linklist_new();
        if (!list) {
            sysmem_freeptr(e);
            return;
        }
        // Entries are plain sysmem blocks, not objects, and this flag makes the list free them as
        // such.
        linklist_flags(list, COLLFLAG_MEMORY);
        hashtab_store(byFilename, filename, reinterpret_cast<t_object *>(list));
    }
    linklist_append(list, e);
    hashtab_store(byClassname, classname, reinterpret_cast<t_object *>(e));
}

// On a miss the class name itself is written and 0 returned, so the buffer holds a usable name
// either way. It needs 512 bytes.
int16_t nametab_filename(char *out, t_symbol *classname) {
    if (!out || !classname) return 0;
    t_nametabentry *e = entryOf(classname);
    copyOut(out, e ? e->filename->s_name : classname->s_name, 512);
    return e ? 1 : 0;
}

// Unlike nametab_filename, a miss leaves an empty string. The buffer needs 256 bytes.
int16_t nametab_getalias(char *out, t_symbol *classname) {
    if (!out) return 0;
    out[0] = 0;
    t_nametabentry *e = entryOf(classname);
    if (!e) return 0;
    copyOut(out, e->alias->s_name, 256);
    return 1;
}

// Count 5 leaves ts64 out of the suffixes tried. The stripped name is handed out even when no list
// exists, and the returned list still belongs to the table.
t_linklist *nametab_findbyfilename(const char *filename, t_symbol **strippedOut) {
    if (!filename) return nullptr;
    t_symbol *key = stripped(filename, 5);
    if (strippedOut) *strippedOut = key;
    return listOf(key);
}

int16_t nametab_findexternal(const char *filename, t_symbol **classname) {
    if (!filename) return 0;
    t_symbol *key = stripped(filename, 6);
    t_linklist *list = listOf(key);
    auto *first = list ? static_cast<t_nametabentry *>(linklist_getindex(list, 0)) : nullptr;
    // The earliest registration for the file wins; without one the caller gets the stripped name
    // and a result of 0.
    if (classname) *classname = first ? first->classname : key;
    return first ? 1 : 0;
}

t_dictionary *eventcontext_getpatcherload(void) {
    t_eventcontext *ec = deviceLoad();
    return ec ? reinterpret_cast<t_dictionary *>(ec->object) : nullptr;
}

// The first patcher claims the load: setting A twice gives 1 both times, then B gives 0 until a
// null patcher clears the key.
int16_t eventcontext_setloadingpatcher(t_object *patcher) {
    t_dictionary *d = eventcontext_getpatcherload();
    if (!d) return 0;
    t_symbol *key = gensym("patcher");
    if (!patcher) {
        dictionary_chuckentry(d, key);
        return 1;
    }
    t_object *claimed = nullptr;
    if (dictionary_getobject(d, key, &claimed) == KERNEL_ERR_NONE && claimed) return claimed == patcher ? 1 : 0;
    // The dictionary refers to the patcher; it does not own it.
    dictionary_appendobject_flags(d, key, patcher, COLLFLAG_DATA);
    return 1;
}

void nametab_applyaliases(t_symbol *filename) {
    if (!filename) return;
    t_linklist *list = listOf(stripped(filename->s_name, 6));
    if (!list) return;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i) {
        auto *e = static_cast<t_nametabentry *>(linklist_getindex(list, i));
        // Names that already have a box class are skipped, so an existing class is not replaced by
        // an alias.
        if (e && !class_getifloaded_casefree(gensym("box"), e->classname)) alias(e->classname->s_name);
    }
}
