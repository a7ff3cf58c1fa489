// Writing a patcher to its dictionary form: its keys in their fixed order,
// then every box (oldest first, so reading the array back rebuilds the same
// list) and every cord (in file order: the oldest first, so a patcher read
// and written again is the same file), each wrapped as {"box": ...} or
// {"patchline": ...}; and the partial writers of chosen boxes and cords.
//
// The box list runs newest first and the writer walks boxes and cords from
// tail to head; each box writes the keys it was read with, in their order,
// with the current values of the keys it keeps itself. A box id is found
// through the patcher's id index, which holds every box.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "box/box_internal.h"
#include "kernel/connection.h"
#include "kernel/fourcc.h"
#include "kernel/main_thread.h"
#include "kernel/outlet.h"
#include "kernel/prefetch.h"
#include "kernel/symbol.h"
#include "object/class_record.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/param_hooks.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_methods.h"
#include "patcher/style.h"
#include "patcher/upper_services.h"
#include "tessel/patcher/queries.h"
#include "patcher/traversal.h"
#include "patcher/ui_symbols.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"

using tessel::box::asBox;
using tessel::object::isLiveObject;

// One "boxes" or "lines" array being built.
struct PatcherArrayState {
    t_jpatcher *patcher;
    t_symbol *key;     // "boxes" or "lines"
    t_symbol *wrapper; // "box" or "patchline"
    t_atom_long stored;
    t_atom_long capacity;
    t_atom *atoms;
    int32_t entries; // room for the entries a box or cord usually writes
    // The atoms lie in the save's region and each entry is kept as a record
    // there once written (see jpatcher_appendobjtoatomarray).
    bool records;
    // The dictionary the last item was written into, emptied for the next
    // once its record was made (nothing held it); freed with the array.
    t_dictionary *spare = nullptr;
    // The patcher's "imprint" as the cords before asked it: a run of cords
    // that write their own way runs no other code, which could change it.
    tessel::patcher::CordImprint imprint{};
};

namespace tessel::patcher {

namespace {

// The outermost patcher whose write is running (main thread only).
t_jpatcher *topOfWrite = nullptr;

void attr(t_dictionary *d, t_jpatcher *x, const char *key, const char *name = nullptr) {
    dictionary_appendattribute(d, gensym(key), gensym(name ? name : key), &x->ob);
}

bool sameColor(const t_jrgba &a, const t_jrgba &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The default is the user's where one is set (the object defaults).
bool differsFromDefault(t_jpatcher *x, const char *attrName, const t_jrgba &value) {
    t_jrgba def{0, 0, 0, 0};
    classDefaultColor(gensym(attrName), &def);
    jpatcher_getdefaultcolor(&x->ob, gensym(attrName), &def);
    return !sameColor(value, def);
}

// The view whose visibility decides "visible": the one the next save names,
// else the first view that is its own root.
t_object *visibilityView(t_jpatcher *x) {
    if (t_object *v = x->saveview) {
        x->saveview = nullptr;
        return v;
    }
    t_object *v = x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr;
    for (int guard = 0; v && isLiveObject(v) && guard < 1024; ++guard) {
        if (isOwnRootView(v)) return v;
        auto *next = static_cast<t_object *>(object_attr_getobj(v, ui.nextview));
        if (!next || !isLiveObject(next)) return nullptr;
        v = next;
    }
    return nullptr;
}

bool writesVisible(t_jpatcher *x, t_object *view) {
    if (!view || !isLiveObject(view) || !object_attr_getlong(view, ui.visible)) return false;
    if (!x->box || x == topOfWrite) return false;
    auto answer = reinterpret_cast<intptr_t>(object_method(x->box, gensym("displaycontainingview")));
    return answer == 0;
}

void windowRect(t_dictionary *d, t_jpatcher *x) {
    bool positionZero = x->openrect[0] == 0 && x->openrect[1] == 0;
    bool sizeZero = x->openrect[2] == 0 && x->openrect[3] == 0;
    if (positionZero || sizeZero) attr(d, x, "rect");
    if (!(positionZero && sizeZero)) attr(d, x, "openrect");
}

bool isOwnTop(t_jpatcher *x) { return !parentOf(x); }

// A dependency's "bootpath": the folder's path in the first portable form
// that fits (support folder, home, application folder, absolute), for a
// folder of the path table; the file name when the table has no such folder.
std::string bootPath(t_pathid folder, t_symbol *name) {
    if (folder >= 0) return {};
    char path[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
    const char *from = path_topathname(folder, "", path) == 0 ? path : (name ? name->s_name : "");
    if (path_nameconform(from, conformed, PATH_STYLE_DEFAULT, PATH_TYPE_ANY) != 0) return from;
    return conformed;
}

// The folder's path relative to the folder being saved into, or empty when
// it cannot be made.
std::string relativeToSave(t_pathid folder, t_pathid saveFolder) {
    char path[MAX_PATH_CHARS] = "", save[MAX_PATH_CHARS] = "";
    if (path_topathname(folder, "", path) != 0 || path_topathname(saveFolder, "", save) != 0) return {};
    const std::filesystem::path relative = std::filesystem::path(path).lexically_relative(save);
    return relative.empty() ? std::string() : relative.generic_string();
}

// The entries of the patcher's dependency list a reader of the file needs:
// those found in a folder that were asked for or are not plug-ins.
void appendListedDependencies(t_atomarray *entries, t_jpatcher *x) {
    const UpperServices &u = upperServices();
    if (!u.newDependencyList || !u.dependencyCount || !u.dependencyAt || !u.dependencyFile) return;
    t_object *list = u.newDependencyList(&x->ob);
    if (!list) return;
    static const t_fourcc kPluginType = tessel::kernel::fourcc("ts64");
    for (t_atom_long i = 0, n = u.dependencyCount(list); i < n; ++i) {
        t_object *dependency = u.dependencyAt(list, i);
        DependencyFile file{};
        if (!dependency || !u.dependencyFile(dependency, &file) || file.folder == 0) continue;
        const t_atom_long flags = object_attr_getlong(dependency, gensym("flags"));
        const auto type = t_fourcc(object_attr_getlong(dependency, gensym("type")));
        if (!(flags & kDependencyExplicit) && (type == 0 || type == kPluginType)) continue;
        t_symbol *name = object_attr_getsym(dependency, gensym("name"));
        t_dictionary *e = dictionary_new();
        if (!e) continue;
        dictionary_appendsym(e, gensym("name"), name ? name : gensym(""));
        const std::string boot = bootPath(file.folder, name);
        if (!boot.empty()) {
            dictionary_appendstring(e, gensym("bootpath"), boot.c_str());
            const bool supportFolder = boot.rfind("H31:/", 0) == 0 || boot.rfind("h31:/", 0) == 0;
            if (x->savepath && !supportFolder)
                if (std::string relative = relativeToSave(file.folder, x->savepath); !relative.empty())
                    dictionary_appendstring(e, gensym("patcherrelativepath"), relative.c_str());
        }
        t_symbol *typeName = nullptr;
        fourcc_tosymbol(type, &typeName);
        dictionary_appendsym(e, gensym("type"), typeName ? typeName : gensym(""));
        if (!(flags & (kDependencyExplicit | kDependencyFromOnlyFolder))) dictionary_appendlong(e, gensym("implicit"), 1);
        t_atom a;
        atom_setobj(&a, e);
        atomarray_appendatom(entries, &a);
    }
    object_free(list);
}

// A plug-in's file says it ships with the runtime, or stays out of
// collectives: no reader needs it listed.
bool factoryOrExcluded(t_class *c) {
    static t_symbol *const sYes = gensym("yes"), *const sFactory = gensym("h31factoryexternal"),
                           *const sExcluded = gensym("h31excludefromcollectives");
    const std::string file = std::string(c->file_name->s_name) + ".tse64";
    t_symbol *name = gensym(file.c_str());
    const t_pathid path = class_getpath(c);
    return objectproperties_get(name, path, sFactory) == sYes || objectproperties_get(name, path, sExcluded) == sYes;
}

// The dependency list's entries, then the plug-in classes the patcher's
// boxes use, each once, found through the subpatchers of the "box"
// namespace.
void dependencyCache(t_dictionary *d, t_jpatcher *x) {
    t_atomarray *entries = atomarray_new(0, nullptr);
    if (!entries) return;
    atomarray_flags(entries, ATOMARRAY_FLAG_FREECHILDREN);
    appendListedDependencies(entries, x);
    if (x->classnamespace == gensym("box")) {
        struct Walk {
            std::set<t_symbol *> seen;
            t_atomarray *entries;
        } walk{{}, entries};
        auto visit = [](void *data, t_object *o) -> t_atom_long {
            auto *w = static_cast<Walk *>(data);
            if (!o || !isLiveObject(o) || ispatcher(o)) return 0;
            t_class *c = object_class(o);
            if (!c || !w->seen.insert(c->name).second) return 0;
            if (class_getpath(c) == 0 || !c->file_name || factoryOrExcluded(c)) return 0;
            t_dictionary *e = dictionary_new();
            std::string name = std::string(c->file_name->s_name) + ".tse64";
            dictionary_appendsym(e, gensym("name"), gensym(name.c_str()));
            dictionary_appendsym(e, gensym("type"), gensym("ts64"));
            t_atom a;
            atom_setobj(&a, e);
            atomarray_appendatom(w->entries, &a);
            return 0;
        };
        walkBoxes(x, BoxWalkRecord{+visit, &walk, kWalkSubpatchers | kWalkSkipEmpty | kWalkBoxNamespaceOnly});
    }
    dictionary_appendatomarray(d, gensym("dependency_cache"), reinterpret_cast<t_object *>(entries));
}

void symbolList(t_dictionary *d, const char *key, t_linklist *list) {
    auto items = listElements(list);
    if (items.empty()) return;
    std::vector<t_atom> atoms(items.size());
    for (size_t i = 0; i < items.size(); ++i) atom_setsym(&atoms[i], reinterpret_cast<t_symbol *>(items[i]));
    dictionary_appendatoms(d, gensym(key), t_atom_long(atoms.size()), atoms.data());
}

// The array stored into d: into a dictionary that holds the open save's
// region (the patcher's own dictionary in a whole save), its entries become
// records in the region, where the array lies too.
PatcherArrayState arrayState(t_jpatcher *x, t_dictionary *d, const char *key, const char *wrapper,
                             t_atom_long capacity, int32_t entries) {
    PatcherArrayState s{x, gensym(key), gensym(wrapper), 0, capacity, nullptr, entries, false};
    if (capacity > 0 && tessel::object::holdsOpenRegion(d)) {
        s.atoms = tessel::object::saveItemsBlock(capacity);
        s.records = s.atoms != nullptr;
    }
    if (capacity > 0 && !s.atoms) {
        s.atoms = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(capacity)));
        if (!s.atoms) s.capacity = 0;
    }
    return s;
}

void storeArray(t_dictionary *d, PatcherArrayState &s) {
    if (s.spare) object_free(s.spare);
    s.spare = nullptr;
    if (s.records) {
        tessel::object::storeSaveItems(d, s.key, s.atoms, s.stored);
        return;
    }
    t_atomarray *a = atomarray_new(s.stored, s.atoms);
    if (a) {
        atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
        dictionary_appendatomarray(d, s.key, reinterpret_cast<t_object *>(a));
    } else {
        for (t_atom_long i = 0; i < s.stored; ++i) object_free(s.atoms[i].a_w.w_obj);
    }
    sysmem_freeptr(s.atoms);
}

// How far ahead of its save a box's or cord's record is asked for, and how
// far what the record points to (see prefetchBoxSaveReads): the record has
// come in by then.
constexpr size_t kRecordsAhead = 8;
constexpr size_t kReadsAhead = 4;
// And a box's held object's inlet and outlet, once its header is in (a
// cord's first connection, once its outlet is in).
constexpr size_t kPartsAhead = 2;

// What a cord's save reads beyond its record: its outlet, and each end's
// box up to its id.
void prefetchCordEnds(t_object *o) {
    t_cord *c = asCord(o);
    if (!c) return;
    tessel::kernel::prefetchBytes(c->outlet, tessel::kernel::kCacheLineBytes);
    tessel::kernel::prefetchBytes(c->box1, offsetof(t_jbox, b_id) + sizeof(t_symbol *));
    tessel::kernel::prefetchBytes(c->box2, offsetof(t_jbox, b_id) + sizeof(t_symbol *));
}

// Once the cord's outlet is in: its first connection, which the save reads
// to tell whether the outlet delivers to several receivers.
void prefetchCordConnection(t_object *o) {
    t_cord *c = asCord(o);
    if (!c || !c->outlet || !tessel::kernel::isOutlet(c->outlet)) return;
    const tessel::kernel::Connection *first = tessel::kernel::loadAcquire(c->outlet->connections);
    tessel::kernel::prefetchBytes(first, offsetof(tessel::kernel::Connection, receiver) + sizeof(t_object *));
}

bool carriesMark(t_jpatcher *x, t_object *box) {
    t_jbox *b = asBox(box);
    return b && (b->b_temp & uint32_t(x->tempmark));
}

} // namespace

t_max_err appendtodictionaryMethod(t_jpatcher *x, t_dictionary *d) { return jpatcher_appendtodictionary(&x->ob, d); }

} // namespace tessel::patcher

using namespace tessel::patcher;

void jpatcher_appendobjtoatomarray(t_object *o, PatcherArrayState *s) {
    if (!o || !s) return;
    if (s->stored >= s->capacity) {
        post("jpatcher_appendobjtoatomarray: overflow");
        return;
    }
    // Each dictionary makes its usual entries in its own block rather than
    // a block each: the wrapper's one, and those of the box or cord (see
    // jpatcher_appendboxes). The box's or cord's own dictionary keeps its
    // lists of plain atoms and its text in the save's region.
    // A cord that writes its two ends alone becomes its record at once; any
    // other is written into a dictionary as below, its colour's question
    // asked once.
    int8_t cordColor = -1;
    if (s->records && tessel::patcher::cordSavesOwnWay(o)) {
        bool color = false;
        if (tessel::patcher::cordSaveRecord(o, s->wrapper, s->atoms + s->stored, &color, &s->imprint)) {
            ++s->stored;
            return;
        }
        cordColor = color ? 1 : 0;
    }
    if (s->records) {
        // Written, the entry and its wrapper become records in the region,
        // as a read's nested dictionaries are: the text writer and the
        // free walk them without an object each, and a caller asking for
        // one as an object gets its dictionary then. The wrapper is made
        // only if the entry must stay a dictionary (something holds it).
        t_dictionary *inner = s->spare ? s->spare : tessel::object::dictionaryNewWithCompactValues(s->entries);
        s->spare = nullptr;
        if (!inner) return;
        // Filled by this thread alone and then made a record: its stores
        // and lookups take no operation lock meanwhile. One that stays a
        // dictionary locks as any other from then on.
        tessel::object::dictionarySetReadOnly(inner, true);
        if (cordColor >= 0) tessel::patcher::cordAppendToDictionary(o, inner, cordColor != 0);
        else {
            object_method(o, tessel::kernel::interned<"appendtodictionary">(), inner);
            s->imprint = {};
        }
        bool refill = false;
        if (tessel::object::dictionaryIntoSaveRecord(inner, s->wrapper, s->atoms + s->stored, s->entries, &refill)) {
            ++s->stored;
            if (refill) s->spare = inner;
            return;
        }
        tessel::object::dictionarySetReadOnly(inner, false);
        t_dictionary *wrapper = tessel::object::dictionaryNewWithRoom(1);
        if (!wrapper) {
            object_free(inner);
            return;
        }
        dictionary_appenddictionary(wrapper, s->wrapper, reinterpret_cast<t_object *>(inner));
        atom_setobj(s->atoms + s->stored++, wrapper);
        return;
    }
    t_dictionary *wrapper = tessel::object::dictionaryNewWithRoom(1);
    t_dictionary *inner = tessel::object::dictionaryNewWithCompactValues(s->entries);
    if (!wrapper || !inner) {
        if (wrapper) object_free(wrapper);
        if (inner) object_free(inner);
        return;
    }
    dictionary_appenddictionary(wrapper, s->wrapper, reinterpret_cast<t_object *>(inner));
    object_method(o, tessel::kernel::interned<"appendtodictionary">(), inner);
    s->imprint = {};
    atom_setobj(s->atoms + s->stored++, wrapper);
}

t_max_err jpatcher_appendboxes(t_object *po, t_dictionary *d, t_atom_long marked) {
    t_jpatcher *x = asPatcher(po);
    if (!x || !d) return KERNEL_ERR_GENERIC;
    auto boxes = boxesOf(x);
    t_atom_long capacity = 0;
    for (t_object *b : boxes)
        if (!marked || carriesMark(x, b)) ++capacity;
    // An object box writes its class, id, text, rectangle, inlets, outlets
    // and their types, its line count and a colour or so; more take a block
    // each as before.
    PatcherArrayState s = arrayState(x, d, "boxes", "box", capacity, 9);
    // Each box stores a few lists ("patching_rect", "outlettype", colors):
    // kept compact in one region rather than an atom array object each.
    tessel::object::CompactValuesScope compact(capacity * 3);
    // Oldest first: the last box of the list is the one made first. The
    // boxes lie apart in memory: each box's record, then what it points to,
    // is asked for a few boxes before its save reads them.
    const size_t count = boxes.size();
    for (size_t done = 0; done < count; ++done) {
        const size_t at = count - 1 - done;
        if (at >= kRecordsAhead) tessel::box::prefetchBoxRecord(boxes[at - kRecordsAhead]);
        if (at >= kReadsAhead) tessel::box::prefetchBoxSaveReads(boxes[at - kReadsAhead]);
        if (at >= kPartsAhead) tessel::box::prefetchHeldObjectParts(boxes[at - kPartsAhead]);
        if (at >= 1) tessel::box::prefetchHeldObjectObex(boxes[at - 1]);
        if (!marked || carriesMark(x, boxes[at])) jpatcher_appendobjtoatomarray(boxes[at], &s);
    }
    storeArray(d, s);
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_appendlines(t_object *po, t_dictionary *d, t_atom_long marked) {
    t_jpatcher *x = asPatcher(po);
    if (!x || !d) return KERNEL_ERR_GENERIC;
    auto lines = linesOf(x);
    auto chosen = [marked](t_object *o) {
        t_cord *c = asCord(o);
        return c && (!marked || c->writemark);
    };
    t_atom_long capacity = 0;
    for (t_object *l : lines)
        if (chosen(l)) ++capacity;
    // A cord writes its "source" and "destination", rarely more.
    PatcherArrayState s = arrayState(x, d, "lines", "patchline", capacity, 2);
    // A cord's "source" and "destination", kept compact as a box's lists.
    tessel::object::CompactValuesScope compact(capacity * 2);
    // New cords go to the head of the list: written from the tail, the
    // cords stand in the order they were read, so a written file read and
    // written again does not change.
    // Each cord's record, then its two boxes and its outlet, are asked for
    // ahead as the boxes are.
    const size_t count = lines.size();
    for (size_t done = 0; done < count; ++done) {
        const size_t at = count - 1 - done;
        if (at >= kRecordsAhead) tessel::kernel::prefetchBytes(lines[at - kRecordsAhead], sizeof(t_cord));
        if (at >= kReadsAhead) prefetchCordEnds(lines[at - kReadsAhead]);
        if (at >= kPartsAhead) prefetchCordConnection(lines[at - kPartsAhead]);
        if (chosen(lines[at])) jpatcher_appendobjtoatomarray(lines[at], &s);
    }
    storeArray(d, s);
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_appendtodictionary(t_object *po, t_dictionary *d) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatcher *x = asPatcher(po);
    if (!x || !d) return KERNEL_ERR_GENERIC;
    bool isTop = !topOfWrite;
    if (isTop) topOfWrite = x;
    t_object *view = visibilityView(x);
    // One region for the whole save (a subpatcher's save inside it uses it
    // too): the patcher's dictionary holds it, and its boxes and cords
    // become records there (jpatcher_appendboxes). Sized by the lists a box
    // and a cord store.
    tessel::object::CompactValuesScope compact(linklist_getsize(x->boxes) * 3 + linklist_getsize(x->lines) * 2);
    t_dictionary *p = tessel::object::dictionaryNewWithCompactValues();
    if (!p) {
        if (isTop) topOfWrite = nullptr;
        return KERNEL_ERR_GENERIC;
    }
    dictionary_appenddictionary(d, gensym("patcher"), reinterpret_cast<t_object *>(p));
    t_symbol *empty = gensym("");

    attr(p, x, "fileversion");
    jpatcher_appendappversion(p);
    windowRect(p, x);
    if (differsFromDefault(x, "locked_bgcolor", x->locked_bgcolor)) attr(p, x, "bgcolor", "locked_bgcolor");
    if (differsFromDefault(x, "editing_bgcolor", x->editing_bgcolor)) attr(p, x, "editing_bgcolor");
    attr(p, x, "bglocked");
    attr(p, x, "openinpresentation");
    attr(p, x, "default_fontsize", "fontsize");
    attr(p, x, "default_fontface", "fontface");
    attr(p, x, "default_fontname", "fontname");
    dictionary_appendlong(p, gensym("gridonopen"), x->gridonopen ? 2 : 1);
    attr(p, x, "gridsize");
    dictionary_appendlong(p, gensym("gridsnaponopen"), x->gridsnaponopen ? 2 : 1);
    // An open window's pins are the patcher's as of this write.
    if (t_object *first = x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr)
        object_method(first, gensym("savetoolbarpins"));
    for (const char *k : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                          "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned", "toolbars_unpinned_last_save",
                          "tallnewobj", "boxanimatetime", "imprint", "enablehscroll", "enablevscroll", "devicewidth",
                          "description", "digest", "tags", "style", "subpatcher_template"})
        attr(p, x, k);
    // Read from the file, so written back: a save must not drop the
    // toolbars a patcher asked for.
    if (x->toolbarid && x->toolbarid != empty) attr(p, x, "toolbarid");
    if (!x->showrootpatcherontab) attr(p, x, "showrootpatcherontab");
    if (x->tab) attr(p, x, "showontab");
    if (x->workspacedisabled) attr(p, x, "workspacedisabled");
    if (x->isolateaudio) attr(p, x, "isolateaudio");
    jpatcher_writedependencies(po, p);
    if (x->globalpatchername && x->globalpatchername != empty) attr(p, x, "globalpatchername");
    if (x->defaultfocusbox && x->defaultfocusbox != empty) attr(p, x, "defaultfocusbox");
    if (x->title && x->title != empty) attr(p, x, "title");
    if (writesVisible(x, view)) dictionary_appendlong(p, gensym("visible"), 1);
    // A patcher read unlocked stays so: without the key a reader locks it,
    // and a saved editable patcher would reopen as one that cannot be edited.
    if (!x->locked) dictionary_appendlong(p, gensym("locked"), 0);
    jpatcher_appendboxes(po, p, 0);
    jpatcher_appendlines(po, p, 0);

    void *hub = nullptr;
    if (object_obex_lookup(x, gensym("_parameter_hub"), &hub) == KERNEL_ERR_NONE && hub && isLiveObject(hub))
        object_method(hub, gensym("appendtodictionary"), p);
    if (isOwnTop(x)) dependencyCache(p, x);
    void *definer = nullptr;
    if (object_obex_lookup(x, gensym("##attributedefiner##"), &definer) == KERNEL_ERR_NONE && definer &&
        isLiveObject(definer))
        object_method(definer, gensym("saveattributes"), x, p);
    if (x->ownsproject && x->project && isLiveObject(x->project))
        if (auto *serial = static_cast<t_object *>(object_method(x->project, gensym("serialize"))))
            dictionary_appenddictionary(p, gensym("project"), serial);
    if (x->snippetdata) {
        object_method(po, gensym("getsnippetinfo"), x->snippetdata);
        for (const char *k : {"tags", "description"}) {
            const char *text = nullptr;
            if (dictionary_getstring(p, gensym(k), &text) != KERNEL_ERR_NONE)
                if (dictionary_getstring(x->snippetdata, gensym(k), &text) == KERNEL_ERR_NONE && text)
                    dictionary_appendstring(p, gensym(k), text);
        }
        if (t_object *copy = object_clone(reinterpret_cast<t_object *>(x->snippetdata)))
            dictionary_appenddictionary(p, gensym("snippetinfo"), copy);
        // The snippet editor, when one listens, hears of the edited snippet.
        if (t_object *editor = static_cast<t_object *>(gensym("##quillwort_file##")->s_thing);
            editor && isLiveObject(editor))
            if (t_object *copy = object_clone(reinterpret_cast<t_object *>(x->snippetdata))) {
                object_method(editor, gensym("snippet_callback"), gensym("snippet_edited"), copy);
                object_free(copy);
            }
    }
    appendSnapshotList(x, p);
    if (std::vector<t_symbol *> styles = tessel::patcher::style_getstylenames(po); !styles.empty()) {
        if (t_atomarray *list = atomarray_new(0, nullptr)) {
            atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN); // the entries go with the array
            for (t_symbol *name : styles) {
                t_atom a;
                atom_setlong(&a, 0);
                jpatcher_styleentry(po, name, &a);
                if (a.a_type == ATOMTYPE_OBJ) atomarray_appendatom(list, &a);
            }
            if (dictionary_appendatomarray(p, gensym("styles"), reinterpret_cast<t_object *>(list)) != KERNEL_ERR_NONE)
                object_free(list);
        }
    }
    symbolList(p, "toolbaradditions", x->toolbaradditions);
    symbolList(p, "toolbarexclusions", x->toolbarexclusions);
    if (auto write = tessel::patcher::upperServices().writeFormatAttributes) write(po, p);
    if (isTop) topOfWrite = nullptr;
    return KERNEL_ERR_NONE;
}

t_max_err jpatcher_boxes_todictionary(t_object *po, t_dictionary *d, t_atom_long ac, t_atom *av) {
    if (!asPatcher(po) || !d) return KERNEL_ERR_GENERIC;
    jpatcher_box_pushtemp(po);
    jpatcher_box_cleartemp(po);
    jpatcher_box_marktemp(po, ac, av);
    t_max_err err = jpatcher_appendboxes(po, d, 1);
    jpatcher_box_poptemp(po);
    return err;
}

t_max_err jpatcher_lines_todictionary(t_object *po, t_dictionary *d, t_atom_long ac, t_atom *av) {
    t_jpatcher *x = asPatcher(po);
    if (!x || !d) return KERNEL_ERR_GENERIC;
    for (t_object *o : linesOf(x))
        if (t_cord *c = asCord(o)) c->writemark = 0;
    for (t_atom_long i = 0; av && i < ac; ++i) {
        if (!atomisdictionary(av + i)) continue;
        auto *ref = reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj);
        t_symbol *type = nullptr, *id1 = nullptr, *id2 = nullptr;
        dictionary_getsym(ref, gensym("type"), &type);
        if (type != gensym("jpatchline")) continue;
        dictionary_getsym(ref, gensym("box1"), &id1);
        dictionary_getsym(ref, gensym("box2"), &id2);
        t_atom_long outlet = 0, inlet = 0;
        dictionary_getlong(ref, gensym("outletnum"), &outlet);
        dictionary_getlong(ref, gensym("inletnum"), &inlet);
        t_object *box1 = jpatcher_getboxbyid(po, id1), *box2 = jpatcher_getboxbyid(po, id2);
        if (!box1 || !box2) continue;
        if (t_cord *c = asCord(jpatcher_findline(po, box1, outlet, box2, inlet))) c->writemark = 1;
    }
    return jpatcher_appendlines(po, d, 1);
}

t_max_err jpatcher_lines_todictionaries(t_object *po, t_atom_long ac, t_atom *av, t_atom **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    *out = nullptr;
    if (!asPatcher(po) || ac <= 0 || !av) return KERNEL_ERR_GENERIC;
    *out = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * uint64_t(ac)));
    if (!*out) return KERNEL_ERR_OUT_OF_MEM;
    for (t_atom_long i = 0; i < ac; ++i) {
        atom_setobj(*out + i, nullptr);
        t_object *thing = av[i].a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(jpatcher_resolveref(po, av[i].a_w.w_obj))
                                                       : nullptr;
        if (!asCord(thing)) continue;
        t_dictionary *wrapper = dictionary_new();
        t_dictionary *inner = dictionary_new();
        dictionary_appenddictionary(wrapper, gensym("patchline"), reinterpret_cast<t_object *>(inner));
        jpatchline_appendtodictionary(thing, inner);
        atom_setobj(*out + i, wrapper);
    }
    return KERNEL_ERR_NONE;
}
