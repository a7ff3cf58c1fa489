// File kinds: named groups of file types that the interface treats alike,
// objects of the nobox class "filekind" with an icon, a flag for showing
// suffixes, a parent and child kinds chosen by the name of a folder the
// file lies in. Every (suffix, type) pair of the file-type table may map to
// one kind; the first mapping of a pair stays. Kinds and mappings live
// until the process ends. Main thread only.
//
// The folder that picks a child kind may lie up to three levels above the
// file.
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "files/file_kinds.h"
#include "files/icon_loader.h"
#include "kernel/char_class.h"
#include "kernel/main_thread.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

// Answers which kind, kind name or icon belongs to a file by turning its suffix and type into one
// text key and looking that key up. Two tables made by filekind_initclass hold the shared state:
// one finds a record by kind name, the other by mapping key, and they point at the same records.
// filekind_register adds to both, defineKindMessage only to the first, and each creates a missing
// record on demand. A lookup by path may then exchange the record found for one of its children.
// Icons need a loader installed beforehand; without one the icon calls give null.
struct _filekind {
    t_object ob;
    t_symbol *name;
    // Null for a kind without a parent. setParent changes it together with the children lists, so
    // that pointer and lists agree.
    _filekind *parent;
    char showextension;
    // A single folder name, not a path: filekind_lookup compares it with one path component at a
    // time. The empty symbol set in filekind_new matches no folder.
    t_symbol *definedfoldername;
    t_linklist *children; // not owning
    t_linklist *types;    // {suffix, type} pairs, kernel memory blocks
    t_symbol *iconfile;
    t_jsurface *icon; // loaded on first request
};

namespace tessel::files {

namespace {

// Blocks of this type come from sysmem_newptr because the list that holds them is flagged
// COLLFLAG_MEMORY. The suffix stays as it was registered; only the mapping key uses the lowered
// form.
struct Pair {
    t_symbol *suffix;
    t_symbol *type;
};

// Stays null when the class cannot be made or registered, and filekind_new then makes no kinds.
t_class *kindClass = nullptr;
t_hashtab *kindsByName = nullptr;
t_hashtab *kindMappings = nullptr;
t_pathid iconFolder = 0; // found once

// One atom for an attribute getter: into the caller's atoms, or new ones.
t_max_err giveAtom(t_atom_long *ac, t_atom **av, const t_atom &value) {
    if (!ac || !av) return KERNEL_ERR_INVALID_PTR;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0) return -4;
    **av = value;
    *ac = 1;
    return 0;
}

t_max_err parentGet(_filekind *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom a;
    atom_setsym(&a, x->parent ? x->parent->name : gensym(""));
    return giveAtom(ac, av, a);
}

// The folder name is resolved anew at each read and nothing is cached. A kind without a folder
// name, or with one that is not found, answers 0.
t_max_err definedPathGet(_filekind *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_pathid id = 0;
    if (x->definedfoldername && x->definedfoldername->s_name[0] &&
        path_sysnameinpath(x->definedfoldername->s_name, &id) != 0)
        id = 0;
    t_atom a;
    atom_setlong(&a, id);
    return giveAtom(ac, av, a);
}

// The kind's parent is a kind record, set only by "definekind": a value
// given through the attribute calls would be written over the pointer.
t_max_err refuseSet(_filekind *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

t_max_err iconfileSet(_filekind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYM) x->iconfile = atom_getsym(av);
    return 0;
}

void makeClass() {
    t_class *c = class_new("filekind", nullptr, nullptr, int32_t(sizeof(_filekind)), nullptr, 0, 0);
    if (!c) return;
    const int32_t readOnly = ATTR_FLAG_USER_NO_SET | ATTR_FLAG_NO_SET;
    const int32_t hidden = readOnly | ATTR_FLAG_USER_NO_GET | ATTR_FLAG_NO_GET;
    t_symbol *sym = gensym("symbol");
    // The offset leads to a record pointer, not to a symbol, so reads must go through parentGet,
    // which answers the parent's name or the empty symbol.
    class_addattr(c, attr_offset_new("parent", sym, readOnly, reinterpret_cast<method>(parentGet),
                                     reinterpret_cast<method>(refuseSet),
                                     int32_t(offsetof(_filekind, parent))));
    class_addattr(c, attr_offset_new("name", sym, 0, nullptr, nullptr, int32_t(offsetof(_filekind, name))));
    class_addattr(c, attr_offset_new("showextension", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(_filekind, showextension))));
    class_addattr(c, attribute_new("definedpath", gensym("long"), readOnly, reinterpret_cast<method>(definedPathGet),
                                   nullptr));
    class_addattr(c, attr_offset_new("definedfoldername", sym, 0, nullptr, nullptr,
                                     int32_t(offsetof(_filekind, definedfoldername))));
    class_addattr(c, attr_offset_new("iconfile", sym, hidden, nullptr, reinterpret_cast<method>(iconfileSet),
                                     int32_t(offsetof(_filekind, iconfile))));
    if (class_register(gensym("nobox"), c) == KERNEL_ERR_NONE) kindClass = c;
}

// A null name, an unknown name and a missing table all give null, so callers need a single test.
// The cast back from t_object works because ob is the first member of the record.
_filekind *kindNamed(t_symbol *name) {
    t_object *o = nullptr;
    if (!name || !kindsByName || hashtab_lookup(kindsByName, name, &o) != 0) return nullptr;
    return reinterpret_cast<_filekind *>(o);
}

// "suff_<suffix>/type_<type>": the key of a (suffix, type) pair.
t_symbol *mappingKey(const char *suffix, const char *type) {
    // Suffix ".txt" with type "TEXT" gives "suff_.txt/type_TEXT". An empty type still makes a key,
    // "suff_.txt/type_", distinct from those of the typed pairs.
    std::string key = std::string("suff_") + suffix + "/type_" + type;
    return gensym(key.c_str());
}

_filekind *mappedKind(t_symbol *key) {
    t_object *o = nullptr;
    if (!kindMappings || hashtab_lookup(kindMappings, key, &o) != 0) return nullptr;
    return reinterpret_cast<_filekind *>(o);
}

// The four characters of a code as they are, trailing blanks included.
void codeText(t_fourcc code, char out[5]) {
    // The highest byte comes first: 0x54455854 becomes "TEXT".
    out[0] = char(code >> 24);
    out[1] = char(code >> 16);
    out[2] = char(code >> 8);
    out[3] = char(code);
    out[4] = 0;
}

t_pathid iconFolderId() {
    // Only a folder that was found is remembered; after a failure the value is still 0 and the
    // next icon request searches again.
    if (iconFolder) return iconFolder;
    t_pathid interfaces = 0, icons = 0;
    if (path_sysnameinpath("interfaces", &interfaces) != 0) return 0;
    if (path_getsubfolder(interfaces, "fileicons", &icons) != 0 && path_nameinpath("fileicons", interfaces, &icons) != 0)
        return 0;
    iconFolder = icons;
    return icons;
}

t_jsurface *loadIcon(const char *file) {
    t_pathid folder = iconFolderId();
    tessel::files::IconLoader load = tessel::files::iconLoader();
    return folder && load ? load(file, folder) : nullptr;
}

// parent must not be null. When the parent is unchanged the call only makes sure that the kind is
// in its list, so repeating a definition does no harm.
void setParent(_filekind *kind, _filekind *parent) {
    if (kind->parent == parent) {
        linklist_append_unique(parent->children, kind);
        return;
    }
    // Leaving the old list comes first, so that filekind_lookup can no longer pick this kind
    // through its former parent.
    if (kind->parent) linklist_chuckobject(kind->parent->children, kind);
    linklist_append_unique(parent->children, kind);
    kind->parent = parent;
}

} // namespace

// Creates the kind or updates an existing one. Only the groups present in the message change a
// field, so a later message with just "@folder" leaves parent and showextension as they were.
void defineKindMessage(long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    t_symbol *name = nullptr;
    if (atom_gettype(argv) == ATOMTYPE_SYM) name = atom_getsym(argv);
    else if (atomisstring(argv))
        name = gensym(string_getptr(static_cast<t_string *>(atom_getobj(argv))));
    if (!name || !name->s_name[0]) return;
    filekind_initclass();
    _filekind *kind = kindNamed(name);
    if (!kind) kind = filekind_new(name);
    if (!kind) return;
    t_dictionary *d = dictionary_new();
    if (!d) return;
    // The first atom is the kind's name, so parsing starts at the second one.
    attr_args_dictionary(d, int16_t(argc - 1), argv + 1);
    t_symbol *parentName = nullptr;
    if (dictionary_getsym(d, gensym("parent"), &parentName) == 0) {
        _filekind *parent = kindNamed(parentName);
        if (parent && parent != kind) setParent(kind, parent);
    }
    t_atom_long show = 0;
    if (dictionary_getlong(d, gensym("showextension"), &show) == 0) kind->showextension = show ? 1 : 0;
    t_symbol *folder = nullptr;
    if (dictionary_getsym(d, gensym("folder"), &folder) == 0) kind->definedfoldername = folder;
    object_free(d);
}

void dumpKindsMessage() {
    post("current kind mappings:");
    if (!kindMappings) return;
    int32_t count = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys(kindMappings, &count, &keys) != 0 || !keys) return;
    for (int32_t i = 0; i < count; ++i) {
        _filekind *kind = mappedKind(keys[i]);
        post(" %s -> %s", keys[i]->s_name, kind && kind->name ? kind->name->s_name : "");
    }
    // The key array was allocated for this call and is freed here; the symbols it points to are
    // not.
    sysmem_freeptr(keys);
}

} // namespace tessel::files

using namespace tessel;
using namespace tessel::files;

void filekind_initclass(void) {
    // The flag lets each entry point call this function first without making the tables twice. The
    // lambda must not reach filekind_new, which would enter the same flag again while it is still
    // running.
    static std::once_flag once;
    std::call_once(once, [] {
        makeClass();
        kindsByName = hashtab_new(0);
        kindMappings = hashtab_new(0);
        // The tables refer to kinds, which live for the whole run.
        if (kindsByName) hashtab_flags(kindsByName, COLLFLAG_REF);
        if (kindMappings) hashtab_flags(kindMappings, COLLFLAG_REF);
    });
}

// Does not check whether the name is taken; defineKindMessage and filekind_register ask kindNamed
// first. parent and icon are not set here, so the record counts on object_alloc for zeroed memory.
t_filekind *filekind_new(t_symbol *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    filekind_initclass();
    if (!kindClass || !name || !kindsByName) return nullptr;
    auto *kind = static_cast<_filekind *>(object_alloc(kindClass));
    if (!kind) return nullptr;
    kind->name = name;
    kind->showextension = 0;
    kind->definedfoldername = gensym("");
    kind->children = linklist_new();
    kind->types = linklist_new();
    if (kind->children) linklist_flags(kind->children, COLLFLAG_REF);
    if (kind->types) linklist_flags(kind->types, COLLFLAG_MEMORY);
    char icon[MAX_PATH_CHARS];
    // A kind "text" looks for "text_icon.png", the same pattern filekind_nametoicon uses for names
    // without a record.
    snprintf(icon, sizeof icon, "%s_icon.png", name->s_name);
    kind->iconfile = gensym(icon);
    hashtab_store(kindsByName, name, &kind->ob);
    return kind;
}

void filekind_register(t_symbol *kindname, t_symbol *suffix, t_symbol *type) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!kindname || !suffix || !type) return;
    filekind_initclass();
    if (!kindMappings) return;
    char lowered[MAX_PATH_CHARS];
    // Lowering happens in a copy, since the text of a symbol is shared by all who hold it. ".TXT"
    // and ".txt" thus lead to the same key, while the type keeps its case.
    snprintf(lowered, sizeof lowered, "%s", suffix->s_name);
    tessel::kernel::lowerAsciiInPlace(lowered);
    t_symbol *key = mappingKey(lowered, type->s_name);
    // The test precedes the search for the kind, so a pair that is already mapped neither changes
    // its kind nor creates a new one.
    if (mappedKind(key)) return;
    _filekind *kind = kindNamed(kindname);
    if (!kind) kind = filekind_new(kindname);
    if (!kind) return;
    hashtab_store(kindMappings, key, &kind->ob);
    auto *pair = reinterpret_cast<Pair *>(sysmem_newptr(sizeof(Pair)));
    if (!pair) return;
    pair->suffix = suffix;
    pair->type = type;
    linklist_append(kind->types, pair);
}

int16_t filekind_lookup(const char *name, t_pathid path, t_filekind **kind) {
    if (kind) *kind = nullptr;
    if (!name) return -1;
    filekind_initclass();
    t_fourcc code = 0;
    char type[5] = "";
    // type stays empty when the format is not recognised. The text is taken here because the next
    // call is handed the same code variable and may change it.
    if (fileformat_gettype(name, path, &code, nullptr, 0, 1)) codeText(code, type);
    char suffix[MAX_PATH_CHARS];
    fileformat_findsuffix(name, suffix, &code, 1);
    if (!suffix[0]) fileformat_suffix(name, suffix);
    tessel::kernel::lowerAsciiInPlace(suffix);
    _filekind *found = mappedKind(mappingKey(suffix, type));
    if (!found) return -1;
    if (found->children && linklist_getsize(found->children) > 0 && path != -1) {
        t_pathentry *entry = path < 0 || path == 0 ? path_indexlookup(path) : nullptr;
        char folder[MAX_PATH_CHARS];
        if (entry && pathentry_topathname(entry, "", folder, 0) == 0) {
            // Each turn compares the last component and then cuts it off: "Disk:/a/b" tries "b",
            // then "a", and ends at "Disk:", which has no slash. The folder nearest to the file
            // therefore wins over an outer one.
            for (int tries = 0; tries < 4; ++tries) {
                char *slash = strrchr(folder, '/');
                if (!slash) break;
                t_symbol *own = gensym(slash + 1);
                for (t_atom_long i = 0; i < linklist_getsize(found->children); ++i) {
                    auto *child = static_cast<_filekind *>(linklist_getindex(found->children, i));
                    // Symbols with equal text are the same pointer, so no string comparison is
                    // needed. The length test keeps children without a folder name from matching
                    // the empty component after a trailing slash.
                    if (child && child->definedfoldername == own && own->s_name[0]) {
                        if (kind) *kind = child;
                        return 0;
                    }
                }
                *slash = 0;
            }
        }
    }
    // No child matched, or none was looked for: the kind mapped to the pair itself is the answer.
    if (kind) *kind = found;
    return 0;
}

// Even with the result -1 the caller receives a name it can show, "folder" or "file".
int16_t filekind_getname(const char *name, t_pathid path, t_symbol **kindname) {
    t_filekind *kind = nullptr;
    if (filekind_lookup(name, path, &kind) == 0 && kind) {
        if (kindname) *kindname = kind->name;
        return 0;
    }
    if (kindname) *kindname = gensym(name && path_isfolder(path, name, 0) ? "folder" : "file");
    return -1;
}

int16_t filekind_forsuffixtype(t_symbol *suffix, t_symbol *type, t_symbol **kindname) {
    filekind_initclass();
    _filekind *kind = suffix && type ? mappedKind(mappingKey(suffix->s_name, type->s_name)) : nullptr;
    if (kindname) *kindname = kind ? kind->name : gensym("");
    return kind ? 0 : -1;
}

int16_t filekind_forname(const char *name, t_fourcc type, t_symbol **kindname) {
    if (kindname) *kindname = gensym("file");
    const char *dot = name ? strrchr(name, '.') : nullptr;
    t_fourcc bySuffix = 0;
    t_symbol *suffix = nullptr;
    // A suffix with a known type overrides the type passed in. Otherwise the type must be nonzero
    // and have a suffix of its own, or the call ends with -1 and the name "file".
    if (dot && fileformat_typeforsuffix(name, &bySuffix) && bySuffix) {
        suffix = gensym(dot); // as written in the name
        type = bySuffix;
    } else {
        if (type == 0) return -1;
        fileformat_suffixfortype(type, &suffix);
        if (!suffix || !suffix->s_name[0]) return -1;
    }
    char text[5];
    codeText(type, text);
    return filekind_forsuffixtype(suffix, gensym(text), kindname);
}

t_jsurface *filekind_nametoicon(t_symbol *kindname) {
    filekind_initclass();
    if (_filekind *kind = kindNamed(kindname)) {
        if (kind->icon) return kind->icon;
        if (!kind->iconfile) return nullptr;
        // A failed load leaves null in the field, so the next request tries again; a loaded icon
        // is handed out from then on without another load.
        kind->icon = loadIcon(kind->iconfile->s_name);
        return kind->icon;
    }
    char file[MAX_PATH_CHARS];
    snprintf(file, sizeof file, "%s_icon.png", kindname && kindname->s_name[0] ? kindname->s_name : "bogus");
    return loadIcon(file);
}

// On success with has_types set to 1 the caller owns the array and frees it with sysmem_freeptr. A
// known kind without types returns 0 with a count of 0, an unknown kind returns -1.
int16_t filekind_getfiletypes(t_symbol *kindname, int32_t *count, t_fourcc **types, int16_t *has_types) {
    if (count) *count = 0;
    if (types) *types = nullptr;
    if (has_types) *has_types = 0;
    filekind_initclass();
    _filekind *kind = kindNamed(kindname);
    if (!kind) return -1;
    t_atom_long n = kind->types ? linklist_getsize(kind->types) : 0;
    if (n <= 0) return 0;
    auto *codes = reinterpret_cast<t_fourcc *>(sysmem_newptr(uint64_t(n) * sizeof(t_fourcc)));
    if (!codes) return 0;
    for (t_atom_long i = 0; i < n; ++i) {
        auto *pair = static_cast<Pair *>(linklist_getindex(kind->types, i));
        // One code per registered pair, without removing repeats: a kind with ".txt" and ".text"
        // both mapped to "TEXT" lists that type twice.
        fourcc_fromsymbol(pair ? pair->type : gensym(""), &codes[i]);
    }
    if (count) *count = int32_t(n);
    if (types) *types = codes;
    else
        sysmem_freeptr(codes);
    if (has_types) *has_types = 1;
    return 0;
}

namespace tessel::files {
namespace {

// The release store and acquire load pair up: a thread that sees the loader also sees everything
// written before it was installed.
std::atomic<IconLoader> installedIconLoader{nullptr};

} // namespace

void installIconLoader(IconLoader loader) { installedIconLoader.store(loader, std::memory_order_release); }
IconLoader iconLoader() { return installedIconLoader.load(std::memory_order_acquire); }

} // namespace tessel::files
