// The preset box's slots outside the running patcher: under "preset_data"
// in its box dictionary, in preset files (".tesselpresets", the same
// "preset_data" in a JSON object, {} with nothing stored), and in the older
// text form, whose "#X append" lines fill a "vpreset" holder that the box
// after them adopts. Records read from any of these are checked before a
// slot takes them: a record that is shorter than its four fixed atoms or
// runs past the end ends the slot there, and slot numbers outside 1 to
// 2,048 are refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editing/preset_box.h"
#include "object/liveness.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/post.h"

using tessel::editing::kPresetMaxSlot;
using tessel::editing::PresetSlot;

namespace {

// The object header comes first so that a Holder pointer also serves as an object pointer. The
// slots sit behind a pointer because object_alloc runs no C++ constructor: vpreset_new creates the
// vector and holderFree deletes it.
struct Holder {
    t_object ob;
    std::vector<PresetSlot> *slots;
};

// Null until presetInitHolderClass has run; until then vpreset_new makes nothing and
// presetAdoptHolder adopts nothing.
t_class *holderClass = nullptr;

// Packs four characters with the first in the top byte, so "JSON" gives 0x4A534F4E. The casts to
// uint8_t keep a character above 127 from spreading its sign over the other bytes. Exactly four
// bytes are read and no terminator is needed, which doRead relies on.
t_fourcc fourcc(const char *c) {
    return t_fourcc(uint8_t(c[0])) << 24 | t_fourcc(uint8_t(c[1])) << 16 | t_fourcc(uint8_t(c[2])) << 8 |
           t_fourcc(uint8_t(c[3]));
}

// A separator can arrive as a semicolon atom or as the plain symbol ";", and both count.
bool isSeparator(const t_atom &a) {
    if (a.a_type == ATOMTYPE_SEMI) return true;
    return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym && std::strcmp(a.a_w.w_sym->s_name, ";") == 0;
}

// The leading well-formed records of the atoms.
std::vector<t_atom> checkedRecords(const t_atom *av, t_atom_long ac) {
    std::vector<t_atom> out;
    for (t_atom_long at = 0; at < ac;) {
        if (av[at].a_type != ATOMTYPE_LONG && av[at].a_type != ATOMTYPE_FLOAT) break;
        const t_atom_long length = atom_getlong(&av[at]);
        // The length counts its own atom. In [5, id, class, int, 7, 6, id] the first record is
        // taken; the second claims 6 atoms with 2 left, so the copy stops there. The lower bound
        // also guarantees that the loop moves on, since a length of 0 would never advance it.
        if (length < 4 || length > ac - at) break;
        for (t_atom_long i = 0; i < length; ++i) {
            t_atom a = av[at + i];
            // Stored objects are named by box ids only.
            if (i == 1 && a.a_type != ATOMTYPE_SYM) atom_setsym(&a, gensym("<invalid>"));
            // An object atom further along would be a bare pointer, so it too becomes a symbol and
            // no slot holds a pointer taken from stored data.
            if (a.a_type == ATOMTYPE_OBJ) atom_setsym(&a, gensym("<invalid>"));
            out.push_back(a);
        }
        at += length;
    }
    return out;
}

// Slot numbers start at 1, vector positions at 0. The pointer goes stale as soon as the vector
// grows, so fetch it after presetGrowSlots and don't keep it.
PresetSlot *slotAt(t_preset *x, t_atom_long n) {
    if (!x->slots || n < 1 || n > t_atom_long(x->slots->size())) return nullptr;
    return &(*x->slots)[size_t(n - 1)];
}

void slotFromDictionary(t_preset *x, t_dictionary *d) {
    t_atom_long n = 0;
    // A dictionary without "number" yields the default 0, which the range check below turns away.
    dictionary_getdeflong(d, gensym("number"), &n, 0);
    if (n < 1 || n > kPresetMaxSlot) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms_ext(d, gensym("data"), 1, &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) return;
    std::vector<t_atom> records = checkedRecords(av, ac);
    tessel::editing::presetGrowSlots(x, n);
    PresetSlot *slot = slotAt(x, n);
    if (!slot) return;
    slot->data = std::move(records);
    slot->stored = 1;
    x->unresolved = 1;
}

// A slot of the older form: messages split at ";", each [box index, three
// atoms, selector, arguments].
void convertLegacySlot(t_preset *x, PresetSlot &slot) {
    // The older form names a box by its position in the patcher, counted from 0, so the list must
    // follow the patcher's own order. Without a patcher the list is empty and every record gets
    // "<invalid>" as its id.
    std::vector<t_object *> boxes;
    if (t_object *p = x->b.b_patcher)
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) boxes.push_back(b);
    std::vector<t_atom> records, message;
    auto flush = [&] {
        // Five atoms is the least that still gives a four-atom record. For example [2, a, b, c,
        // int, 64] becomes [5, id of the third box, its class, int, 64]: the index and three atoms
        // go, and length, id and class come in.
        if (message.size() >= 5 && message[0].a_type == ATOMTYPE_LONG) {
            const t_atom_long i = message[0].a_w.w_long;
            t_object *box = i >= 0 && i < t_atom_long(boxes.size()) ? boxes[size_t(i)] : nullptr;
            // The class recorded is that of the object the box holds, or of the box itself when it
            // holds none.
            t_object *o = box && jbox_get_object(box) ? jbox_get_object(box) : box;
            t_atom a;
            atom_setlong(&a, t_atom_long(message.size()) - 1);
            records.push_back(a);
            t_symbol *id = box ? jbox_get_id(box) : nullptr;
            atom_setsym(&a, id && *id->s_name ? id : gensym("<invalid>"));
            records.push_back(a);
            atom_setsym(&a, o ? object_classname(o) : gensym(""));
            records.push_back(a);
            records.insert(records.end(), message.begin() + 4, message.end());
        }
        // Cleared even when the message was refused, so that its atoms don't run into the next
        // one.
        message.clear();
    };
    for (const t_atom &a : slot.data) {
        if (isSeparator(a)) flush();
        else message.push_back(a);
    }
    // Replaced only after the loop, which still reads slot.data. If no message could be converted,
    // the slot keeps its atoms.
    if (!records.empty()) slot.data = std::move(records);
}

// Takes [slot number, legacy flag, atoms...]. One slot may be spread over several lines, whose
// atoms are joined in the order they arrive.
void holderAppend(Holder *h, t_symbol *, t_atom_long ac, t_atom *av) {
    if (!h->slots || ac < 2 || !av) return;
    const t_atom_long n = atom_getlong(&av[0]);
    if (n < 1 || n > kPresetMaxSlot) return;
    // Fills the gap up to the wanted slot with placeholders of a single zero atom. A first line
    // for slot 3 creates slots 1 to 3, and only slot 3 is marked as stored here.
    while (t_atom_long(h->slots->size()) < n) {
        PresetSlot s;
        t_atom zero;
        atom_setlong(&zero, 0);
        s.data.push_back(zero);
        h->slots->push_back(std::move(s));
    }
    PresetSlot &slot = (*h->slots)[size_t(n - 1)];
    slot.stored = 1;
    slot.legacy = char(atom_getlong(&av[1]));
    // One atom or none means that only the placeholder is there, so the line replaces it;
    // otherwise the line continues the slot.
    if (slot.data.size() <= 1) slot.data.assign(av + 2, av + ac);
    else slot.data.insert(slot.data.end(), av + 2, av + ac);
}

// Unbinds "#X" only if it still points at this holder, since a later holder may have taken the
// name over.
void holderFree(Holder *h) {
    if (gensym("#X")->s_thing == h) gensym("#X")->s_thing = nullptr;
    delete h->slots;
    h->slots = nullptr;
}

// The arguments of "read" and "write": [name] or [slot [name]].
void fileArguments(t_atom_long ac, t_atom *av, t_symbol **name, t_atom_long *slot) {
    *name = nullptr;
    *slot = 0;
    if (ac < 1 || !av) return;
    if (av[0].a_type == ATOMTYPE_SYM) {
        *name = av[0].a_w.w_sym;
    } else if (av[0].a_type == ATOMTYPE_LONG) {
        *slot = av[0].a_w.w_long;
        // With [3, name] both results are set; with [3] the name stays null, and the caller then
        // opens a dialog.
        if (ac > 1 && av[1].a_type == ATOMTYPE_SYM) *name = av[1].a_w.w_sym;
    }
}

// Without a name the user is asked for one, and a nonzero answer from the dialog ends the call
// with nothing written. A slot of 0 writes all stored slots.
void doWrite(t_preset *x, t_symbol *name, t_atom_long slot) {
    char file[MAX_PATH_CHARS];
    t_pathid path = 0;
    if (!name || !*name->s_name) {
        std::snprintf(file, sizeof file, "%s", "untitled.tesselpresets");
        t_fourcc types[1] = {fourcc("JSON")};
        t_fourcc type = 0;
        if (saveasdialog_extended(file, &path, &type, types, 1) != 0) return;
    } else {
        std::snprintf(file, sizeof file, "%s", name->s_name);
    }
    t_dictionary *d = dictionary_new();
    if (!d) return;
    // presetJsave reads this filter, so it is set just around that call. Left set, it would drop
    // the other slots from the next save of the box. A negative slot clamps to 0 and so means all
    // of them.
    x->writefilter = int32_t(std::clamp<t_atom_long>(slot, 0, kPresetMaxSlot));
    tessel::editing::presetJsave(x, d);
    x->writefilter = 0;
    dictionary_write(d, file, path);
    object_free(d);
}

void doRead(t_preset *x, t_symbol *name) {
    std::vector<t_fourcc> types;
    if (!x->name || !*x->name->s_name) {
        for (const char *t : {"JSON", "tsxb", "TEXT", "KytX", "tPrj", "tZip", "tLsn", "tPak"}) types.push_back(fourcc(t));
    } else {
        // A name set on the box serves as the accepted file type: its first four characters,
        // padded with zeros when shorter, in both byte orders. "JSON" thus also accepts "NOSJ".
        char four[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < 4 && x->name->s_name[i]; ++i) four[i] = x->name->s_name[i];
        types.push_back(fourcc(four));
        const char reversed[4] = {four[3], four[2], four[1], four[0]};
        types.push_back(fourcc(reversed));
    }
    char file[MAX_PATH_CHARS];
    t_pathid path = 0;
    t_fourcc type = 0;
    if (!name || !*name->s_name) {
        file[0] = 0;
        if (open_dialog(file, &path, &type, types.data(), int16_t(types.size())) != 0) return;
    } else {
        std::snprintf(file, sizeof file, "%s", name->s_name);
        path_nfcnormalize(file);
        // A full path names its file; a bare name is looked for.
        bool found = false;
        if (std::strchr(file, '/')) {
            char leaf[MAX_PATH_CHARS];
            t_fileinfo info{};
            if (path_frompathname(file, &path, leaf) == 0 && path_fileinfo(leaf, path, &info) == 0) {
                std::snprintf(file, sizeof file, "%s", leaf);
                type = info.type;
                // No search has matched the type on this path, so it is compared with the accepted
                // types here.
                found = std::find(types.begin(), types.end(), type) != types.end();
            }
        } else {
            found = locatefile_extended(file, &path, &type, types.data(), int16_t(types.size())) == 0;
        }
        if (!found) {
            object_error(&x->b.b_ob, "preset: file %s not found", name->s_name);
            return;
        }
    }
    // The dialog and the search can return any type in the list, but only JSON is loaded.
    if (type != fourcc("JSON")) {
        object_error(&x->b.b_ob, "importing old preset files not implemented");
        return;
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(file, path, &d) != KERNEL_ERR_NONE || !d) return;
    t_object *data = nullptr;
    if (dictionary_getatomarray(d, gensym("preset_data"), &data) == KERNEL_ERR_NONE && data) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (atomarray_copyatoms(reinterpret_cast<t_atomarray *>(data), &ac, &av) == KERNEL_ERR_NONE) {
            tessel::editing::presetSetPresetData(x, nullptr, ac, av);
            // The copied atom array belongs to this function. The slots hold their own copies of
            // the records, so the dictionary can be freed below as well.
            sysmem_freeptr(av);
        }
    }
    tessel::editing::presetPendingConversion(x);
    object_free(d);
}

void deferredWrite(t_preset *x, t_symbol *, int16_t ac, t_atom *av) {
    t_symbol *name = nullptr;
    t_atom_long slot = 0;
    fileArguments(ac, av, &name, &slot);
    doWrite(x, name, slot);
}

void deferredRead(t_preset *x, t_symbol *, int16_t ac, t_atom *av) {
    t_symbol *name = nullptr;
    t_atom_long slot = 0;
    fileArguments(ac, av, &name, &slot);
    doRead(x, name);
}

// True means that the box must not handle the message itself. That holds even when the named
// storage is gone: the message is then dropped and the box's own slots stay out of it.
bool forwardToStorage(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    if (!*x->pattrstorage->s_name) return false;
    if (x->storage && tessel::object::isLiveObject(x->storage)) object_method_typed(x->storage, s, ac, av, nullptr);
    return true;
}

} // namespace

namespace tessel::editing {

// Converts slots adopted from a holder, once. The flag must be cleared, because a second pass
// would read the new records as old messages.
void presetPendingConversion(t_preset *x) {
    if (x->legacy) {
        for (PresetSlot &s : *x->slots)
            if (s.stored) convertLegacySlot(x, s);
        x->legacy = 0;
    } else if (x->unresolved) {
        // The slots name their objects by box id and are looked up at every
        // recall: there is nothing to resolve beforehand.
        x->unresolved = 0;
    }
}

void *presetJsave(t_preset *x, t_dictionary *d) {
    if (!x || !d) return nullptr;
    // Must come before the slots are read, so that adopted ones are saved with box ids and not
    // with positions.
    presetPendingConversion(x);
    if (*x->pattrstorage->s_name) {
        dictionary_appendsym(d, gensym("pattrstorage"), x->pattrstorage);
        return nullptr;
    }
    // Checked before the array is made, so that a box with nothing stored adds no "preset_data".
    bool anyStored = false;
    for (const PresetSlot &s : *x->slots) anyStored = anyStored || s.stored;
    if (!anyStored) return nullptr;
    t_atomarray *slots = atomarray_new(0, nullptr);
    if (!slots) return nullptr;
    atomarray_flags(slots, ATOMARRAY_FLAG_FREECHILDREN); // it owns the slots' dictionaries
    for (size_t i = 0; i < x->slots->size(); ++i) {
        const PresetSlot &s = (*x->slots)[i];
        const t_atom_long n = t_atom_long(i) + 1;
        // The position is turned into the slot number before it is compared: a filter of 3 lets
        // only index 2 through, and 0 lets every stored slot through.
        if (!s.stored || s.data.empty() || (x->writefilter && x->writefilter != n)) continue;
        t_dictionary *slot = dictionary_new();
        if (!slot) continue;
        dictionary_appendlong(slot, gensym("number"), n);
        std::vector<t_atom> atoms = s.data;
        dictionary_appendatomarray(slot, gensym("data"),
                                   reinterpret_cast<t_object *>(atomarray_new(t_atom_long(atoms.size()), atoms.data())));
        t_atom a;
        atom_setobj(&a, slot);
        atomarray_appendatom(slots, &a);
    }
    // The array passes to the dictionary here, so it isn't freed in this function; doWrite frees
    // the dictionary when it is done.
    dictionary_appendatomarray(d, gensym("preset_data"), reinterpret_cast<t_object *>(slots));
    return nullptr;
}

// Overwrites the slots whose numbers appear in the list and clears no others. Atoms that aren't
// dictionaries are skipped, and the class is checked before the cast that depends on it.
t_max_err presetSetPresetData(t_preset *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!x || ac < 1 || !av) return KERNEL_ERR_NONE;
    for (t_atom_long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOMTYPE_OBJ && av[i].a_w.w_obj && object_classname(av[i].a_w.w_obj) == gensym("dictionary"))
            slotFromDictionary(x, reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj));
    presetRedraw(x);
    return KERNEL_ERR_NONE;
}

void presetWrite(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    if (forwardToStorage(x, s, ac, av)) return;
    // Dialogs and file work run on the main thread, at once or by way of defer_low. fileArguments
    // looks at two atoms at most, and the limit also keeps the count within int16_t: 70,000 would
    // otherwise wrap to 4,464.
    if (systhread_ismainthread()) deferredWrite(x, s, int16_t(std::min<t_atom_long>(ac, 2)), av);
    else defer_low(x, reinterpret_cast<method>(deferredWrite), s, int16_t(std::min<t_atom_long>(ac, 2)), av);
}

void presetRead(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av) {
    if (forwardToStorage(x, s, ac, av)) return;
    if (systhread_ismainthread()) deferredRead(x, s, int16_t(std::min<t_atom_long>(ac, 2)), av);
    else defer_low(x, reinterpret_cast<method>(deferredRead), s, int16_t(std::min<t_atom_long>(ac, 2)), av);
}

// Any arguments become the box's rectangle as they stand; the three sizes are written either way.
void *presetStdargs(t_dictionary *d, t_symbol *, t_atom_long ac, t_atom *av) {
    if (!d) return nullptr;
    if (ac > 0 && av) dictionary_appendatoms(d, gensym("patching_rect"), ac, av);
    dictionary_appendlong(d, gensym("bubblesize"), 8);
    dictionary_appendlong(d, gensym("margin"), 4);
    dictionary_appendlong(d, gensym("spacing"), 2);
    return nullptr;
}

bool presetAdoptHolder(t_preset *x) {
    auto *h = static_cast<Holder *>(gensym("#X")->s_thing);
    // "#X" may be bound to something else or to an object already freed, so liveness is tested
    // before the class is asked for.
    if (!h || !holderClass || !tessel::object::isLiveObject(h) || object_class(h) != holderClass) return false;
    // After the swap the holder owns the box's former slots, and freeing it below disposes of
    // them.
    if (h->slots) x->slots->swap(*h->slots);
    // Only marks the slots; presetPendingConversion translates them later, when it can look up the
    // patcher's boxes.
    x->legacy = 1;
    gensym("#X")->s_thing = nullptr;
    object_free(h);
    return true;
}

void presetInitHolderClass() {
    if (holderClass) return;
    t_class *c = class_new("vpreset", reinterpret_cast<method>(vpreset_new), reinterpret_cast<method>(holderFree),
                           int32_t(sizeof(Holder)), nullptr, ATOMTYPE_DEFLONG, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(holderAppend), "append", ATOMTYPE_GIMME, 0);
    // Set last, so that the class becomes usable only once it has its "append" method. Later calls
    // return at the top.
    holderClass = c;
}

} // namespace tessel::editing

void *vpreset_new(t_atom_long) {
    if (!holderClass) return nullptr;
    auto *h = static_cast<Holder *>(object_alloc(holderClass));
    if (!h) return nullptr;
    h->slots = new std::vector<PresetSlot>;
    // Binding the new holder to "#X" is what brings the "#X append" lines that follow to
    // holderAppend, and what lets presetAdoptHolder find it.
    gensym("#X")->s_thing = h;
    return h;
}
