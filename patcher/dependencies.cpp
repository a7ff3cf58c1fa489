// A patcher's explicit dependencies: the files it says it needs, kept as
// memory blocks in its `dependencies` list, read from and written to its
// dictionary form, and the "dependency" message that lists and clears them.
#include "tessel/patcher/dependencies.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/fourcc.h"
#include "object/liveness.h"
#include "patcher/dependencies.h"
#include "files/path_table.h"
#include "patcher/patcher_internal.h"
#include "patcher/traversal.h"
#include "patcher/upper_services.h"
#include "tessel/app/translation.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/plugin.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/systime.h"
#include "tessel/object/attribute_access.h"
#include "tessel/runtime/sysfile.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/object/obex.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::object::isLiveObject;
using tessel::patcher::asPatcher;
using tessel::patcher::BoxWalkRecord;
using tessel::patcher::kWalkSkipEmpty;
using tessel::patcher::kWalkSubpatchers;
using tessel::patcher::walkBoxes;

namespace {

// One entry of the dependencies list: a plain sysmem block, cleared when made and freed by the
// list without a destructor call, so it must stay free of members that need one.
struct Entry {
    t_symbol *name;
    t_fourcc type; // 0: any
};

// A snapshot of the list's pointers in list order; the entries still belong to the list, and a
// position here is the index in the list. A missing patcher or list gives an empty vector.
std::vector<Entry *> entriesOf(t_jpatcher *x) {
    std::vector<Entry *> out;
    if (!x || !x->dependencies) return out;
    for (t_atom_long i = 0, n = linklist_getsize(x->dependencies); i < n; ++i)
        out.push_back(static_cast<Entry *>(linklist_getindex(x->dependencies, i)));
    return out;
}

void editorUpdate(t_jpatcher *x) { object_method(&x->ob, gensym("updatedependencies")); }

} // namespace

// The index is that of the first match, so with (a, T1) and (a, no type) stored, seeking a with
// type T2 gives 1 and with type 0 gives 0. -1 stands for no match as for a missing patcher, list
// or name.
t_atom_long jpatcher_dependency_find(t_object *p, t_symbol *name, t_fourcc type) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !x->dependencies || !name) return -1;
    // Sought type 0 takes any entry of the name; an entry stored without a
    // type stands for every type.
    std::vector<Entry *> entries = entriesOf(x);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry *e = entries[i];
        if (e && e->name == name && (type == 0 || e->type == 0 || e->type == type)) return t_atom_long(i);
    }
    return -1;
}

// -1 covers bad arguments, an entry already there and lack of memory alike.
// jpatcher_dependency_find is not used for the duplicate test because its type 0 matches typed
// entries, which would refuse an untyped entry beside a typed one.
t_max_err jpatcher_adddependency(t_object *p, t_symbol *name, t_fourcc type) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !name) return -1;
    // An entry is there already when one of the name is stored without a
    // type or with this one: a typed entry leaves room for an untyped one.
    for (const Entry *e : entriesOf(x))
        if (e && e->name == name && (e->type == 0 || e->type == type)) return -1;
    if (!x->dependencies) {
        x->dependencies = linklist_new();
        if (!x->dependencies) return -1;
        // The entries are sysmem blocks and not objects; the flag makes the list release them as
        // such when it is freed.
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

// With the key present, entries are added to those already held, and jpatcher_adddependency turns
// repeats away; without it the list is dropped. A patcher with a live project keeps none of the
// entries read and passes them to the project.
void jpatcher_readdependencies(t_object *p, t_dictionary *d) {
    t_jpatcher *x = asPatcher(p);
    if (!x || !d) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A patcher read whole from a dictionary without the key has none (a
    // paste reads boxes and cords alone and never comes here).
    if (!dictionary_entryisatomarray(d, gensym("dependencies")) ||
        dictionary_getatoms(d, gensym("dependencies"), &ac, &av) != KERNEL_ERR_NONE) {
        if (x->dependencies) object_free(x->dependencies);
        x->dependencies = nullptr;
        editorUpdate(x);
        return;
    }
    // A project that has been freed counts as none, so the entries then stay with the patcher.
    t_object *project = x->project && isLiveObject(x->project) ? x->project : nullptr;
    for (t_atom_long i = 0; i < ac; ++i) {
        // Items that are not dictionaries, and below those without a name, are skipped and the
        // rest still read.
        if (!atomisdictionary(av + i)) continue;
        auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(av + i));
        t_symbol *name = nullptr, *type = nullptr;
        if (dictionary_getsym(entry, gensym("name"), &name) != KERNEL_ERR_NONE || !name) continue;
        dictionary_getsym(entry, gensym("type"), &type);
        // An entry without a type is written with the empty text: it reads
        // back as no type (matching every type), not as four blanks.
        t_fourcc code = 0;
        if (type && *type->s_name) fourcc_fromsymbol(type, &code);
        if (!project) {
            jpatcher_adddependency(p, name, code);
            continue;
        }
        // A patcher of a project hands its entries to the project: a file
        // by its folder and name, a folder found in the search path.
        if (std::strlen(name->s_name) >= MAX_PATH_CHARS) continue;
        if (type != gensym("fold")) {
            char file[MAX_PATH_CHARS] = "";
            t_pathid folder = 0;
            // Folder identifiers can be negative; going through intptr_t keeps the sign in the
            // pointer-sized argument. A file that is not found is skipped.
            if (path_frompathname(name->s_name, &folder, file) == 0 && folder != 0)
                object_method(project, gensym("add"), gensym(file), reinterpret_cast<void *>(intptr_t(folder)));
        } else {
            t_pathid folder = 0;
            if (nameinpath(name->s_name, &folder) == 0 && folder != 0)
                object_method(project, gensym("addfolder"), reinterpret_cast<void *>(intptr_t(folder)));
        }
    }
    if (project) object_method(project, gensym("update"));
}

void jpatcher_writedependencies(t_object *p, t_dictionary *d) {
    t_jpatcher *x = asPatcher(p);
    // A patcher with a project writes none, its entries having been handed over on reading. An
    // empty list writes no key, which jpatcher_readdependencies reads back as no dependencies.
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
    // Not freed here: the array, and through its flag the dictionaries in it, now belong to d.
    dictionary_appendatomarray(d, gensym("dependencies"), reinterpret_cast<t_object *>(list));
}

namespace tessel::patcher {

// Copies of the name and type, which stay usable when the list changes or is freed.
std::vector<std::pair<t_symbol *, t_fourcc>> explicitDependencies(t_jpatcher *x) {
    std::vector<std::pair<t_symbol *, t_fourcc>> out;
    for (Entry *e : entriesOf(x))
        if (e) out.emplace_back(e->name, e->type);
    return out;
}

void freeDependencies(t_jpatcher *x) {
    if (!x) return;
    if (x->dependencies) object_free(x->dependencies);
    x->dependencies = nullptr;
    // Unlike the list of entries, this object may have been freed elsewhere, hence the liveness
    // test.
    if (x->dependencylist && isLiveObject(x->dependencylist)) object_free(x->dependencylist);
    x->dependencylist = nullptr;
}

void *updatedependenciesMethod(t_jpatcher *x) {
    void *editor = nullptr;
    if (object_obex_lookup(x, gensym("dependencies_editor"), &editor) == KERNEL_ERR_NONE && editor &&
        tessel::object::isLiveObject(editor))
        object_method(editor, gensym("updatedependencies"));
    return nullptr;
}

// Made on first use and cached in the patcher, so the caller must not free it. A cached list is
// refreshed just when the patcher is dirty, and a dead one is made anew. The result is null when
// the service that makes lists is not there.
t_object *jpatcher_getdependencylist(t_jpatcher *x) {
    if (!x->dependencylist || !isLiveObject(x->dependencylist)) {
        auto make = upperServices().newDependencyList;
        x->dependencylist = make ? make(&x->ob) : nullptr;
    } else if (x->dirty) {
        if (auto refresh = upperServices().refreshDependencyList) refresh(x->dependencylist);
    }
    return x->dependencylist;
}

void *getdependencylistMethod(t_jpatcher *x) { return jpatcher_getdependencylist(x); }

namespace {

// The full list on the console, one block per dependency.
void dumpAll(t_jpatcher *x) {
    const UpperServices &upper = upperServices();
    t_object *list = jpatcher_getdependencylist(x);
    if (!list || !upper.dependencyCount || !upper.dependencyAt) return;
    const t_atom_long n = upper.dependencyCount(list);
    post("dependencies: %d total\n", int(n));
    for (t_atom_long i = 0; i < n; ++i) {
        t_object *d = upper.dependencyAt(list, i);
        t_symbol *name = object_attr_getsym(d, gensym("name"));
        post("  name=%s\n", name ? name->s_name : "");
        post("    type=%lld\n", (long long)object_attr_getlong(d, gensym("type")));
        const t_atom_long flags = object_attr_getlong(d, gensym("flags"));
        std::string line = "    flags=";
        if (flags & kDependencyExplicit) line += "DEPENDENCY_FLAG_EXPLICIT";
        if (flags & kDependencyFromOnlyFolder) line += ", DEPENDENCY_FLAG_FROMONLYFOLDER";
        post("%s\n", line.c_str());
        // Cleared first, so without the dependencyFile service the size prints as 0 and the date
        // is that of second 0.
        DependencyFile file{};
        if (upper.dependencyFile) upper.dependencyFile(d, &file);
        t_datetime date{};
        systime_secondstodate(file.modified, &date);
        post("    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", int(date.year), int(date.month), int(date.day),
             int(date.hour), int(date.minute), int(date.second));
        post("    diskfilesize=%lld\n", (long long)file.size);
        // Zero and null ask the getter to allocate the atoms, so they are freed after the loop.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        std::string sources = "    sources=[";
        if (object_attr_getvalueof(d, gensym("sources"), &ac, &av) == KERNEL_ERR_NONE)
            for (t_atom_long k = 0; k < ac; ++k) {
                t_symbol *src = atom_getsym(av + k);
                sources += src ? src->s_name : "";
                if (k + 1 < ac) sources += ", ";
            }
        sysmem_freeptr(av);
        post("%s]\n", sources.c_str());
    }
}

// "build": the patcher and what it needs, packed into a container file the
// user names.
void build(t_jpatcher *x) {
    const UpperServices &upper = upperServices();
    // A list of its own and not the cached one, so it is freed at the end, also when the dialog is
    // cancelled or the file fails.
    t_object *list = upper.newDependencyList ? upper.newDependencyList(&x->ob) : nullptr;
    if (!list) return;
    char name[MAX_PATH_CHARS] = "";
    // A name too long for the buffer is left out and the dialog starts with an empty one.
    if (x->name && std::strlen(x->name->s_name) < sizeof name) std::strcpy(name, x->name->s_name);
    t_pathid folder = 0;
    const t_fourcc types[] = {tessel::files::fourcc("ts@c"), tessel::files::fourcc("APPL")};
    t_fourcc type = types[0];
    saveas_autoextension(1);
    dialog_setkey(tessel::files::fourcc("cbld")); // the dialog remembers the folder chosen last
    saveas_setselectedtype(types[0]);
    // Nonzero means no file was chosen; otherwise name and folder hold the choice. The file is
    // made with types[0] whichever type was chosen.
    if (saveasdialog_extended(name, &folder, &type, types, 2) == 0) {
        t_sysfile *f = nullptr;
        const int16_t err = path_createsysfile(name, folder, types[0], &f);
        if (err || !f) {
            error("%s: can't create file error %d", name, int(err));
        } else {
            t_xpcoll *coll = nullptr;
            if (xpcoll_createfromsysfile(name, folder, f, &coll) == 0 && coll) {
                if (upper.buildCollective) upper.buildCollective(list, reinterpret_cast<t_object *>(coll), 0);
                // Has to come before the collection is freed. The file handle is closed here just
                // in the branch where no collection took it over.
                xpcoll_finishwrite(coll);
                object_free(coll);
            } else {
                sysfile_close(f);
            }
        }
    }
    object_free(list);
}

} // namespace

namespace {

bool hasFilePath(t_jpatcher *sp) { return sp && sp->vol != 0 && sp->filename && *sp->filename->s_name; }

bool fromPluginFile(t_object *o) { return o && class_extra_lookup(object_class(o), gensym("filevolume")); }

// The objects to list, without repeats: patchers are told apart by name, other objects by class,
// so ten boxes of one class give one line.
struct FileList {
    std::vector<t_object *> items;
    bool hasPatcherNamed(t_symbol *name) const {
        return std::any_of(items.begin(), items.end(), [name](t_object *o) {
            t_jpatcher *p = asPatcher(o);
            return p && p->name == name;
        });
    }
    bool hasClass(t_symbol *cls) const {
        return std::any_of(items.begin(), items.end(),
                           [cls](t_object *o) { return !asPatcher(o) && object_classname(o) == cls; });
    }
    void addPatcher(t_object *o) {
        t_jpatcher *sp = asPatcher(o);
        if (hasFilePath(sp) && !hasPatcherNamed(sp->name)) items.push_back(o);
    }
};

t_atom_long collectFile(void *data, t_object *o) {
    auto *list = static_cast<FileList *>(data);
    if (asPatcher(o)) {
        list->addPatcher(o);
    } else if (fromPluginFile(o) && !list->hasClass(object_classname(o))) {
        list->items.push_back(o);
    }
    // index is the iterator object_subpatcher moves on until it answers null. An object that
    // answers itself was dealt with above and would add nothing, so the loop stops there.
    t_atom_long index = 0;
    while (t_object *sub = object_subpatcher(o, &index, nullptr)) {
        if (sub == o) break;
        list->addPatcher(sub);
    }
    return 0;
}

// The first of the three that is not empty: with no filename and title "mix" the result is "mix".
// Comparing pointers works because symbols are interned.
std::string fileNameOf(t_jpatcher *sp) {
    t_symbol *empty = gensym("");
    for (t_symbol *s : {sp->filename, sp->title, sp->sourcefilename})
        if (s && s != empty) return s->s_name;
    return "";
}

std::string pluginNameOf(t_object *o) { return std::string(object_classname(o)->s_name) + ".tse64"; }

std::string clipped(std::string text) {
    if (text.size() > 2047) text.resize(2047);
    return text;
}

void insertText(t_object *editor, const std::string &text) {
    object_method(editor, gensym("inserttext"), const_cast<char *>(text.c_str()), gensym("utf-8"));
}

// The translated text serves as the printf format, so each format passed, and its translation,
// needs exactly one %s. Results over 2047 bytes are cut.
std::string translatedFormat(const char *format, const char *value) {
    char text[2048];
    std::snprintf(text, sizeof text, str_tr(format), value);
    return text;
}

} // namespace

} // namespace tessel::patcher

void jpatcher_describe(t_object *p, char *out) {
    if (!out) return;
    // Set before the checks, so the caller reads an empty text for anything but a patcher in a
    // box.
    out[0] = 0;
    t_jpatcher *x = asPatcher(p);
    if (!x || !x->box) return;
    t_symbol *cls = object_classname(x->box);
    const char *file = x->filename ? x->filename->s_name : "";
    std::string text;
    if (cls == gensym("newobj")) {
        if (*file) {
            text = std::string("abstraction ") + file;
        } else {
            text = "subpatcher ";
            const std::string shown = tessel::patcher::boxDisplayText(x->box);
            // Drops the first word: "p voice 1" becomes "subpatcher voice 1"; a text without a
            // blank leaves "subpatcher " alone.
            const size_t blank = shown.find(' ');
            if (blank != std::string::npos) text += shown.substr(blank + 1);
        }
    } else {
        text = std::string(cls->s_name) + " " + file;
    }
    // The menu's buffer holds 511 characters.
    std::snprintf(out, 512, "%s", text.c_str());
}

// Returns 1 when the object was appended. Refused are classes without a "filevolume" entry, those
// whose file has either property set to "yes", and a class already represented in the list, so
// this function adds at most one object for each class.
t_atom_long jpatcher_collectexternals(t_linklist *list, t_object *object) {
    if (!list || !object || !tessel::patcher::fromPluginFile(object)) return 0;
    t_class *c = object_class(object);
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s.tse64", object_classname(object)->s_name);
    for (const char *key : {"h31factoryexternal", "h31excludefromcollectives"})
        if (t_symbol *v = objectproperties_get(gensym(file), class_getpath(c), gensym(key)); v == gensym("yes"))
            return 0;
    t_symbol *name = object_classname(object);
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i)
        if (object_classname(linklist_getindex(list, i)) == name) return 0;
    linklist_append(list, object);
    return 1;
}

namespace tessel::patcher {

void *listfilesMethod(t_jpatcher *x) {
    auto *editor = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr));
    if (!editor) return nullptr;
    const char *name = x->name ? x->name->s_name : "";
    object_attr_setsym(editor, gensym("title"), gensym(translatedFormat("File List (%s)", name).c_str()));
    insertText(editor, translatedFormat("Externals and subpatcher files for %s:\n", name));

    FileList list;
    walkBoxes(x, BoxWalkRecord{collectFile, &list, kWalkSubpatchers | kWalkSkipEmpty});
    // Patchers come before other objects, sorted by name, the others by class name. strcmp orders
    // by bytes, so "Zed" precedes "alpha".
    std::stable_sort(list.items.begin(), list.items.end(), [](t_object *a, t_object *b) {
        t_jpatcher *pa = asPatcher(a), *pb = asPatcher(b);
        if (pa && pb) return std::strcmp(pa->name->s_name, pb->name->s_name) < 0;
        if (pa || pb) return pa != nullptr; // patchers first
        return std::strcmp(object_classname(a)->s_name, object_classname(b)->s_name) < 0;
    });
    size_t width = 0;
    for (t_object *o : list.items)
        width = std::max(width, asPatcher(o) ? fileNameOf(asPatcher(o)).size() : pluginNameOf(o).size());
    for (t_object *o : list.items) {
        std::string line, location;
        if (t_jpatcher *sp = asPatcher(o)) {
            if (!*sp->name->s_name) continue;
            line = clipped(std::string("Abstraction    ") + sp->name->s_name);
            std::string full;
            tessel::files::pathTableFilePath(sp->filename->s_name, t_pathid(sp->vol), &full);
            location = full;
        } else {
            t_class *c = object_class(o);
            auto has = [c](const char *selector) {
                // The entry found is checked against the name asked for, so one returned for a
                // name the class lacks does not count.
                t_messlist *m = class_messlist_lookup(c, gensym(selector));
                return m && m->m_fun && m->m_sym == gensym(selector);
            };
            const char *kind = has("dsp64") ? "VQX64 Object   " : has("dsp") ? "VQX32 Object   " : "Tessel Object  ";
            line = clipped(std::string(str_tr(kind)) + pluginNameOf(o));
            char folder[MAX_PATH_CHARS] = "";
            if (path_toabsolutesystempath(class_getpath(c), "", folder) == 0) location = folder;
        }
        // Lines up the locations: with width 20 a line is filled to 39, so a 15-column label and a
        // 12-character name, 27 in all, get 12 blanks. Longer lines are left as they are.
        if (line.size() < width + 19) line.append(width + 19 - line.size(), ' ');
        insertText(editor, clipped(line + location) + "\n");
    }
    // After the last insertion, so the generated text does not count as an unsaved change.
    object_attr_setlong(editor, gensym("dirty"), 0);
    return editor;
}

void *dependencyMethod(t_jpatcher *x, t_symbol *, t_atom_long ac, t_atom *av) {
    // A first argument that is not a symbol is ignored; av is looked at only after ac shows there
    // is one.
    if (ac < 1 || atom_gettype(av) != ATOMTYPE_SYM) return nullptr;
    t_symbol *s = atom_getsym(av);
    if (s == gensym("dump")) {
        post("patcher dependencies:");
        for (Entry *e : entriesOf(x)) {
            t_symbol *type = gensym("");
            fourcc_tosymbol(e->type, &type);
            post("  %s (%s)", e->name->s_name, type ? type->s_name : "");
        }
    } else if (s == gensym("dumpall")) {
        dumpAll(x);
    } else if (s == gensym("build")) {
        build(x);
    } else if (s == gensym("cleardependencylist")) {
        if (x->dependencylist) object_free(x->dependencylist);
        // The null makes jpatcher_getdependencylist build a new list at its next call.
        x->dependencylist = nullptr;
    }
    // "add", "addfolder", "remove", "removeat" and "clear" are accepted and
    // change nothing.
    return nullptr;
}

} // namespace tessel::patcher
