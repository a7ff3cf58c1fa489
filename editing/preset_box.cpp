// The preset box: its class and attributes, storing, recalling and emptying
// slots, and the link to a storage object. Storing asks the objects
// connected to outlet 0 (or, with none connected, every box of the patcher
// but object boxes and those connected to outlet 2) for their state through
// the current preset collector.
#include "editing/preset_box.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "box/box_view_services.h"
#include "editing/preset_collector.h"
#include "kernel/inlet.h"
#include "kernel/outlet_order.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/editing/presets.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/resolve.h"
#include "tessel/patcher/styles.h"
#include "tessel/runtime/post.h"
#include "tessel/kernel/hashtab.h"

using tessel::editing::kPresetMaxSlot;
using tessel::editing::PresetSlot;

namespace {

// Draws its first inlet itself, no border, grows both ways, background layer.
constexpr int32_t kBoxFlags = 0x1004f;

// Stays null until preset_initclass has registered the class. It is both that function's "already
// done" test and the reason presetNew refuses to build a box too early.
t_class *presetClass = nullptr;

t_symbol *invalidId() { return gensym("<invalid>"); }

// The patcher stored under "#P" wins, and the box's own b_patcher is the fallback. The result can
// still be null, so callers test it before walking or searching the patcher.
t_object *patcherOf(t_preset *x) {
    t_object *p = nullptr;
    object_obex_lookup(x, gensym("#P"), &p);
    return p ? p : x->b.b_patcher;
}

// Slot numbers start at 1 and elements at 0, so slot 1 is element 0 and slot 0 gives null, as does
// a number past the end of the list. The pointer leads into the vector: presetGrowSlots may move
// the elements, so look a slot up after growing and not before.
PresetSlot *slotAt(t_preset *x, t_atom_long n) {
    if (!x->slots || n < 1 || n > t_atom_long(x->slots->size())) return nullptr;
    return &(*x->slots)[size_t(n - 1)];
}

// The object a box stands for in presets: what it holds, else itself.
t_object *objectOfBox(t_object *box) {
    if (!box) return nullptr;
    t_object *inner = jbox_get_object(box);
    return inner ? inner : box;
}

// The id of the box that shows the object, or "<invalid>".
t_symbol *idOfObject(t_object *o) {
    if (!o || !tessel::object::isLiveObject(o)) return invalidId();
    // The object's own "id" attribute is tried first, and an empty one counts as none. An object
    // without it is then named by the box stored under "#B".
    if (t_symbol *id = object_attr_getsym(o, gensym("id")); id && *id->s_name) return id;
    t_object *box = nullptr;
    object_obex_lookup(o, gensym("#B"), &box);
    if (box)
        if (t_symbol *id = jbox_get_id(box); id && *id->s_name) return id;
    return invalidId();
}

// The collector's messages as records, each object replaced by its box id.
void appendRecords(PresetSlot &slot, t_binbuf *b) {
    std::vector<t_atom> message;
    // Closes one message. The length atom counts itself: a message of object, class name, selector
    // and 64 has four atoms and is filed as 5, box id, class name, selector, 64. An empty message
    // adds nothing, so two separators in a row do no harm.
    auto flush = [&] {
        if (message.empty()) return;
        t_atom length;
        atom_setlong(&length, t_atom_long(message.size()) + 1);
        slot.data.push_back(length);
        for (size_t i = 0; i < message.size(); ++i) {
            t_atom a = message[i];
            // The head of a message must be an object. Anything else becomes "<invalid>", which
            // recordTarget turns down, while the record keeps its length so that the recall can
            // step over it.
            if (i == 0) atom_setsym(&a, a.a_type == ATOMTYPE_OBJ ? idOfObject(a.a_w.w_obj) : invalidId());
            else if (a.a_type == ATOMTYPE_OBJ) atom_setsym(&a, idOfObject(a.a_w.w_obj));
            slot.data.push_back(a);
        }
        message.clear();
    };
    // Declared outside the loop because binbuf_getatom keeps its place in them from one call to
    // the next.
    t_atom_long type = 0, value = 0;
    t_atom a;
    while (binbuf_getatom(b, &type, &value, &a) == 0) {
        if (a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA) flush();
        else message.push_back(a);
    }
    // The last message may have no separator after it.
    flush();
}

// Calls the object's "preset" with a collector of its own and files what it
// wrote into the slot.
void collectFrom(PresetSlot &slot, t_object *o) {
    method m = o ? zgetfn(o, gensym("preset")) : nullptr;
    if (!m) return;
    t_binbuf *b = binbuf_new();
    if (!b) return;
    // The previous collector is put back straight after the call, so a collection already under
    // way when this one began goes on into its own binbuf.
    t_binbuf *previous = tessel::editing::setCurrentPresetCollector(b);
    m(o);
    tessel::editing::setCurrentPresetCollector(previous);
    // Runs after the call because an object writes raw messages to the collector. The binbuf still
    // holds object pointers, and these must become box ids before it is freed.
    appendRecords(slot, b);
    object_free(b);
}

// The receivers of an outlet, an inlet standing for its owner.
std::vector<t_object *> receiversOf(t_outlet *out) {
    // One entry for each connection whose receiver is known: an object reached through two of its
    // inlets is listed twice. An inlet without an owner is left out.
    std::vector<t_object *> owners;
    for (t_object *r : tessel::kernel::outletReceivers(out)) {
        if (tessel::kernel::isInlet(r)) r = reinterpret_cast<t_inlet *>(r)->owner;
        if (r) owners.push_back(r);
    }
    return owners;
}

// All connected objects write into one shared collector, which becomes records once the last has
// answered. Connected objects are taken as they are, without storePatcher's filters on class or on
// outlet 2. Those without a "preset" method are passed over.
void storeConnected(t_preset *x, PresetSlot &slot) {
    t_binbuf *b = binbuf_new();
    if (!b) return;
    t_binbuf *previous = tessel::editing::setCurrentPresetCollector(b);
    for (t_object *o : receiversOf(x->includeOut))
        if (method m = zgetfn(o, gensym("preset"))) m(o);
    tessel::editing::setCurrentPresetCollector(previous);
    appendRecords(slot, b);
    object_free(b);
}

// Walks the patcher's boxes in their list order. That order is also the order of the records, and
// so the order in which a recall drives the objects.
void storePatcher(t_preset *x, PresetSlot &slot) {
    t_object *p = patcherOf(x);
    // Found once before the walk, so that with nothing connected to outlet 2 the connection test
    // is skipped for every box.
    const bool excluding = !receiversOf(x->excludeOut).empty();
    for (t_object *box = p ? jpatcher_get_firstobject(p) : nullptr; box; box = jbox_get_nextobject(box)) {
        if (object_classname(box) == gensym("newobj")) continue;
        t_object *o = objectOfBox(box);
        // Leaves out patchers and the preset box itself, which would otherwise be asked to
        // describe itself while its own slot is being filled.
        if (!o || object_classname(o) == gensym("jpatcher") || o == &x->b.b_ob) continue;
        if (!zgetfn(o, gensym("preset"))) continue;
        if (excluding && outlet_connectsto(x->excludeOut, o)) continue;
        collectFrom(slot, o);
    }
}

// The object a record names now, when it is still of the class recorded.
t_object *recordTarget(t_preset *x, const t_atom &id, const t_atom &classname) {
    t_symbol *name = atom_getsym(&id);
    // An id that names nothing ends here, before the patcher is searched for it.
    if (!name || !*name->s_name || name == invalidId()) return nullptr;
    t_object *p = patcherOf(x);
    t_object *box = p ? jpatcher_getboxbyid(p, name) : nullptr;
    if (!box) return nullptr;
    // For a "newobj" box the object inside is the target. For other boxes it is the box found by
    // the id.
    t_object *o = object_classname(box) == gensym("newobj") && jbox_get_object(box) ? jbox_get_object(box) : box;
    t_symbol *recorded = atom_getsym(&classname);
    // Ids say where an object is, not what it is. If another kind of object now has the recorded
    // id, the class names differ, and the record is skipped rather than sent to an object that may
    // not know the selector.
    if (object_classname(o) == recorded) return o;
    // An object may present itself under a "realclass" other than its class name, and a record
    // made under that name still counts as a match. The attribute is looked up before it is read,
    // since not every object has one.
    t_symbol *real = object_attr_get(o, gensym("realclass")) ? object_attr_getsym(o, gensym("realclass")) : nullptr;
    return real == recorded ? o : nullptr;
}

// ---- the link to a storage object ----

void unlink(t_preset *x);

// Follows the storage object called name and marks its used slots here. The name is kept once a
// box has been found for it, so a name that resolves to nothing leaves the preset box unlinked and
// working from its own slots.
void link(t_preset *x, t_symbol *name) {
    t_object *p = patcherOf(x);
    t_object *box = p ? jpatcher_resolvebox(p, name, nullptr) : nullptr;
    if (!box) return;
    // Attaching to the box is what brings its notifications to presetNotify, where "slot_modified"
    // rebuilds the marks set below.
    object_attach_byptr_register(x, box, gensym("box"));
    x->pattrstorage = name;
    x->storage = objectOfBox(box);
    t_atom_long count = 0;
    t_atom *used = nullptr;
    if (reinterpret_cast<t_atom_long>(object_method(x->storage, gensym("usedslotlist"), &count, &used)) == 0 && used) {
        for (t_atom_long i = 0; i < count; ++i) {
            // The storage object's numbers are bounded as local ones are.
            t_atom_long n = atom_getlong(&used[i]);
            if (n < 1 || n > kPresetMaxSlot) continue;
            // Used slots 2 and 5 on an empty list grow it to five slots and mark 2 and 5, while 1,
            // 3 and 4 stay empty. Just the mark is set: a linked recall goes to the storage object
            // and does not read local records.
            tessel::editing::presetGrowSlots(x, n);
            if (PresetSlot *s = slotAt(x, n)) s->stored = 1;
        }
    }
    // The list is freed whatever the method returned, since it may have been filled in all the
    // same.
    if (used) sysmem_freeptr(used);
}

// Detaches from the storage box, if its name still resolves, and forgets it. Outside a recall the
// slots are emptied as well, because their marks described the storage object's slots.
void unlink(t_preset *x) {
    if (x->storage) {
        t_object *p = patcherOf(x);
        t_object *box = p && x->pattrstorage ? jpatcher_resolvebox(p, x->pattrstorage, nullptr) : nullptr;
        if (box) object_detach_byptr(x, box);
    }
    // Must come before presetClearSlots, which chooses its branch by this name. With the name
    // still set, it would tell the storage object to delete all its slots instead of emptying the
    // local list.
    x->pattrstorage = gensym("");
    x->storage = nullptr;
    if (!x->recalling) {
        tessel::editing::presetClearSlots(x, -1);
        x->current = 0;
        tessel::editing::presetRedraw(x);
    }
}

// The deferred half of pattrstorageSet. A first argument that is not a symbol counts as the empty
// name and just unlinks.
void doPattrstorage(t_preset *x, t_symbol *, int16_t ac, t_atom *av) {
    t_symbol *name = ac > 0 && av && av[0].a_type == ATOMTYPE_SYM ? av[0].a_w.w_sym : gensym("");
    if (!*name->s_name) {
        unlink(x);
    } else if (patcherOf(x)) {
        // The old link goes first, so the box is not left attached to two storage objects and the
        // old one's marks do not mix with the new one's.
        unlink(x);
        link(x, name);
    }
    // Sent from here because the name changes here, after the setter has returned. Whoever shows
    // the attribute then reads the outcome, which is empty if the name did not resolve.
    object_notify(x, gensym("attr_modified"), object_attr_get(x, gensym("pattrstorage")));
}

// Returns before anything has changed: until doPattrstorage runs, the getter reports the earlier
// name. At most one atom is passed on.
t_max_err pattrstorageSet(t_preset *x, t_object *, t_atom_long ac, t_atom *av) {
    // The storage box may be made after this one: the link waits.
    defer_low(x, reinterpret_cast<method>(doPattrstorage), nullptr, int16_t(std::min<t_atom_long>(ac, 1)), av);
    return KERNEL_ERR_NONE;
}

t_max_err pattrstorageGet(t_preset *x, t_object *, t_atom_long *ac, t_atom **av) {
    if (!ac || !av) return KERNEL_ERR_GENERIC;
    // A caller that brings its own atoms has the first one filled in. Otherwise one atom is
    // allocated here and left with the caller.
    if (!*ac || !*av) {
        *av = reinterpret_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) return KERNEL_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    atom_setsym(*av, x->pattrstorage ? x->pattrstorage : gensym(""));
    return KERNEL_ERR_NONE;
}

t_max_err bubblesizeSet(t_preset *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    // Clamped while still a t_atom_long, so a huge value cannot wrap when narrowed to int32_t. 0
    // becomes 2, which keeps the cells visible and their outline's width positive.
    x->bubblesize = int32_t(std::max<t_atom_long>(2, std::min<t_atom_long>(atom_getlong(av), INT32_MAX)));
    return KERNEL_ERR_NONE;
}

// ---- messages ----

void presetBang(t_preset *x) {
    // Recalls the current slot again, and does nothing while there is none.
    if (x->current > 0) tessel::editing::presetRecall(x, x->current);
}

// State 3 means empty, so a number with nothing stored under it is ignored and nothing leaves the
// outlet. The number goes out after the recall, when the objects have been driven.
void presetInt(t_preset *x, t_atom_long n) {
    if (tessel::editing::presetSlotState(x, n) >= 3) return;
    tessel::editing::presetRecall(x, n);
    outlet_int(x->recalledOut, n);
}

// The fraction is cut off, not rounded: 3.9 recalls slot 3.
void presetFloat(t_preset *x, double f) { presetInt(x, t_atom_long(f)); }
// The list's contents are ignored and it acts as a bang.
void presetList(t_preset *x, t_symbol *, t_atom_long, t_atom *) { presetBang(x); }
void presetStoreMessage(t_preset *x, t_atom_long n) { tessel::editing::presetStore(x, n); }
void presetClearMessage(t_preset *x, t_atom_long n) { tessel::editing::presetClear(x, n); }

void presetClearall(t_preset *x) {
    // Refused during a recall, as storing and clearing are, since an object being driven may be
    // connected back to this box.
    if (x->recalling) return;
    tessel::editing::presetClearSlots(x, -1);
    x->current = 0;
    tessel::editing::presetRedraw(x);
}

void presetName(t_preset *x, t_symbol *s) { x->name = s ? s : gensym(""); }
// Converts older slots when the patcher has loaded. presetRecall asks for the same conversion, so
// a recall that comes earlier also works on records.
void presetLoadbang(t_preset *x) { tessel::editing::presetPendingConversion(x); }
void presetReadMessage(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av) { tessel::editing::presetRead(x, s, ac, av); }
void presetWriteMessage(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av) { tessel::editing::presetWrite(x, s, ac, av); }

t_max_err presetNotify(t_preset *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    // A change in the box itself is left to jbox_notify and does not reach the link handling.
    if (sender == x) return jbox_notify(&x->b, s, msg, sender, data);
    if (x->storage && msg == gensym("slot_modified")) {
        // The link is attached to the storage object's box while x->storage is the object in it,
        // so a sender is accepted in either form.
        t_object *from = objectOfBox(static_cast<t_object *>(sender));
        if (from == x->storage || sender == x->storage) {
            // Saved first because unlink empties x->pattrstorage, and link needs the name to find
            // the box again.
            t_symbol *name = x->pattrstorage;
            unlink(x);
            link(x, name);
        }
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

void presetAssist(t_preset *, void *, t_atom_long direction, t_atom_long index, char *s) {
    if (!s) return;
    if (direction == 1) {
        std::strcpy(s, "Store or Recall Presets");
        return;
    }
    static const char *const outlets[] = {"Connect to Objects to Include in a Preset", "Preset Number When Recalled",
                                          "Connect to Objects to Exclude From a Preset", "Preset Number When Stored"};
    // The index counts outlets from the left, matching the table above. Any other index leaves the
    // text as the caller had it.
    if (index >= 0 && index < 4) std::snprintf(s, 512, "%s", symbol_tr(gensym(outlets[index]))->s_name);
}

void *presetNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d || !presetClass) return nullptr;
    auto *x = static_cast<t_preset *>(object_alloc(presetClass));
    if (!x) return nullptr;
    // Made before jbox_new so that the list exists by the time the box is set up.
    x->slots = new std::vector<PresetSlot>;
    if (jbox_new(&x->b, kBoxFlags, argc, argv) != KERNEL_ERR_NONE) {
        // The pointer is cleared as well because object_free leads to presetFree, which deletes
        // the list too, and deleting null does nothing.
        delete x->slots;
        x->slots = nullptr;
        object_free(x);
        return nullptr;
    }
    // Outlets are made from right to left: the first one made ends up rightmost, as outlet 3, and
    // the last as outlet 0.
    x->storedOut = outlet_new_sym(x, gensym("int"));
    x->excludeOut = outlet_new_sym(x, gensym("preset"));
    x->recalledOut = outlet_new_sym(x, gensym("int"));
    x->includeOut = outlet_new_sym(x, gensym("preset"));
    x->name = gensym("");
    // Must be a symbol and not null, since storing, recalling and clearing read its first
    // character without testing the pointer.
    x->pattrstorage = gensym("");
    // Defaults come before attr_dictionary_process, so a value saved with the patcher replaces
    // them.
    x->margin = 4;
    x->spacing = 4;
    x->bubblesize = 8;
    x->embed = 1;
    tessel::editing::presetAdoptHolder(x);
    jbox_processlegacydefaults(&x->b.b_ob, d, 0);
    attr_dictionary_process(x, d);
    object_attr_clearsetflags(x);
    // Reset once the attributes are in, so the box starts with no current, hovered or pressed slot
    // whatever happened while they were set.
    x->current = x->hovered = x->clicked = 0;
    x->recalling = x->pendingstore = 0;
    jbox_ready(&x->b);
    return x;
}

void presetFree(t_preset *x) {
    // Comes before the slots are deleted because unlink empties them through presetClearSlots, and
    // before jbox_free because it still needs the box to find its patcher and to redraw.
    if (x->storage) unlink(x);
    delete x->slots;
    x->slots = nullptr;
    jbox_free(&x->b);
}

// Adds one colour attribute of four doubles, red, green, blue and alpha, stored at the given
// offset in t_preset. The legacy text gives the four default components, and a null stylemap
// leaves the attribute without a style mapping.
void colourAttribute(t_class *c, const char *name, size_t offset, const char *label, const char *legacy,
                     const char *stylemap, const char *preview) {
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(jgraphics_attr_setrgba), 0, int32_t(offset)));
    class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
    class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", symbol_tr(gensym(label)));
    class_attr_addattr_format(c, name, "category", gensym("symbol"), 0, "s", symbol_tr(gensym("Color")));
    class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, name, "preview", gensym("symbol"), 0, preview);
    class_attr_addattr_parse(c, name, "legacydefault", gensym("float64"), 0, legacy);
    class_attr_setstyle(c, name);
    if (stylemap) class_attr_stylemap(c, name, stylemap);
}

} // namespace

namespace tessel::editing {

void presetRedraw(t_preset *x) { jbox_redraw(&x->b); }

// Grows the list and never shrinks it: from 3 slots, asking for 5 adds 4 and 5, both empty, and
// asking for 2 changes nothing. The lone 0 in a new slot is too short to be a record, so a recall
// does not walk it.
void presetGrowSlots(t_preset *x, t_atom_long n) {
    if (!x->slots || n < 1) return;
    n = std::min<t_atom_long>(n, kPresetMaxSlot);
    while (t_atom_long(x->slots->size()) < n) {
        PresetSlot s;
        t_atom zero;
        atom_setlong(&zero, 0);
        s.data.push_back(zero);
        x->slots->push_back(std::move(s));
    }
}

// The pressed state comes before the current one. With slot 5 stored and current, the result is 0
// while 5 is held down and 1 after. An empty slot shows as pressed just while a store into it is
// pending. Numbers outside the list are empty.
int presetSlotState(t_preset *x, t_atom_long n) {
    PresetSlot *s = slotAt(x, n);
    if (s && s->stored) return n == x->clicked ? 0 : n == x->current ? 1 : 2;
    return x->pendingstore && n == x->clicked ? 0 : 3;
}

void presetStore(t_preset *x, t_atom_long n) {
    // A store during a recall would capture objects that are only partly set, so it is refused.
    if (x->recalling || n < 0 || n > kPresetMaxSlot) return;
    // Slot 0 stands for the current slot. With none current, slot 1 becomes current and is stored.
    // Storing under any other number leaves the current slot as it was.
    if (n == 0) {
        if (x->current <= 0) x->current = 1;
        n = x->current;
    }
    presetGrowSlots(x, n);
    // Looked up after growing, which may have moved the slots.
    PresetSlot *slot = slotAt(x, n);
    if (!slot) return;
    slot->data.clear();
    // With a storage name set, that object keeps the state. The local slot stays without records
    // and just carries the mark that colours its cell.
    if (*x->pattrstorage->s_name) {
        t_atom a;
        atom_setlong(&a, n);
        if (x->storage && tessel::object::isLiveObject(x->storage))
            object_method_typed(x->storage, gensym("store"), 1, &a, nullptr);
        else object_warn(nullptr, "method %s called on invalid object", "store");
    } else if (!receiversOf(x->includeOut).empty()) {
        storeConnected(x, *slot);
    } else {
        storePatcher(x, *slot);
    }
    slot->stored = 1;
    presetRedraw(x);
}

void presetRecall(t_preset *x, t_atom_long n) {
    // Comes before the slot is looked up, so that what is read below is in record form.
    presetPendingConversion(x);
    if (n < 1 || x->recalling) return;
    PresetSlot *slot = slotAt(x, n);
    if (!slot) return;
    // A linked recall hands the number to the storage object and ends here. The slot must still
    // exist in the local list, or the function has already returned.
    if (*x->pattrstorage->s_name) {
        if (x->storage && tessel::object::isLiveObject(x->storage))
            object_method(x->storage, gensym("int"), reinterpret_cast<void *>(intptr_t(n)));
        x->current = int32_t(n);
        presetRedraw(x);
        return;
    }
    // A copy: an object the recall drives may change the slot meanwhile.
    const std::vector<t_atom> atoms = slot->data;
    if (atoms.size() > 1) {
        // While this is set, storing, clearing and a further recall on this box are refused, so
        // objects connected back to it cannot change its slots or start a loop.
        x->recalling = 1;
        for (size_t at = 0; at < atoms.size();) {
            // A record shorter than its four fixed atoms, or longer than what
            // is left, ends the walk: nothing past it can be trusted.
            if (atoms[at].a_type != ATOMTYPE_LONG && atoms[at].a_type != ATOMTYPE_FLOAT) break;
            const t_atom_long length = atom_getlong(&atoms[at]);
            // The lower bound keeps the three atoms after the length within reach and makes the
            // walk advance. The upper bound is compared with what is left rather than added to at,
            // so a huge length cannot overflow.
            if (length < 4 || size_t(length) > atoms.size() - at) break;
            // A record whose object is gone or has changed class is passed over and the walk goes
            // on with the next one.
            if (t_object *o = recordTarget(x, atoms[at + 1], atoms[at + 2])) {
                t_symbol *selector = atom_getsym(&atoms[at + 3]);
                // Skips the four fixed atoms. A record of length 6 at position 0 gives the two
                // arguments at 4 and 5, and the next record starts at 6.
                std::vector<t_atom> args(atoms.begin() + t_atom_long(at) + 4, atoms.begin() + t_atom_long(at) + length);
                if (selector && *selector->s_name)
                    object_method_typed(o, selector, t_atom_long(args.size()), args.empty() ? nullptr : args.data(),
                                        nullptr);
            }
            at += size_t(length);
        }
        x->recalling = 0;
    }
    x->current = int32_t(n);
    presetRedraw(x);
}

// A positive n empties that slot and anything else empties them all. The current slot is left to
// the callers, which reset it themselves.
void presetClearSlots(t_preset *x, t_atom_long n) {
    if (*x->pattrstorage->s_name) {
        if (x->storage && tessel::object::isLiveObject(x->storage)) {
            t_atom a;
            atom_setlong(&a, n);
            // The storage object gets "delete" with the number, or with no argument for all slots.
            // The local marks are not touched here: they are rebuilt when its "slot_modified"
            // reaches presetNotify.
            object_method_typed(x->storage, gensym("delete"), n > 0 ? 1 : 0, n > 0 ? &a : nullptr, nullptr);
        }
    } else if (n > 0) {
        if (PresetSlot *s = slotAt(x, n)) {
            s->data.clear();
            s->stored = 0;
        }
    } else {
        // The slots are emptied but kept, so the list's length does not change.
        for (PresetSlot &s : *x->slots) {
            s.data.clear();
            s.stored = 0;
        }
    }
    presetRedraw(x);
}

void presetClear(t_preset *x, t_atom_long n) {
    if (x->recalling || n < -1 || n > kPresetMaxSlot) return;
    // As in storing, 0 stands for the current slot, or slot 1 if there is none. With slot 3
    // current, clearing 0 empties slot 3 and leaves no current slot.
    if (n == 0) {
        if (x->current <= 0) {
            n = 1;
        } else {
            n = x->current;
        }
    }
    presetClearSlots(x, n);
    if (x->current == n || n == -1) x->current = 0;
    presetRedraw(x);
}

} // namespace tessel::editing

void preset_initclass() {
    // Makes a second call harmless, for this class and for the holder class set up at the end.
    if (presetClass) return;
    t_class *c = class_new("preset", reinterpret_cast<method>(presetNew), reinterpret_cast<method>(presetFree),
                           int32_t(sizeof(t_preset)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, JBOX_FONTATTR);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 40.");
    class_addattr(c, attr_offset_new("embed", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(t_preset, embed))));
    class_attr_addattr_parse(c, "embed", "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_format(c, "embed", "label", gensym("symbol"), 0, "s", symbol_tr(gensym("Save Preset in Patcher")));
    class_attr_addattr_format(c, "embed", "category", gensym("symbol"), 0, "s", symbol_tr(gensym("Behavior")));
    class_attr_addattr_parse(c, "embed", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "embed", "basic", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "embed", "default", gensym("long"), 0, "1");
    // The setter is needed for its lower limit of 2; without it the value would be written to the
    // field as given.
    class_addattr(c, attr_offset_new("bubblesize", gensym("long"), 0, nullptr, reinterpret_cast<method>(bubblesizeSet),
                                     int32_t(offsetof(t_preset, bubblesize))));
    class_attr_addattr_format(c, "bubblesize", "label", gensym("symbol"), 0, "s", symbol_tr(gensym("Slot Size")));
    class_attr_addattr_format(c, "bubblesize", "category", gensym("symbol"), 0, "s", symbol_tr(gensym("Appearance")));
    class_attr_addattr_parse(c, "bubblesize", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "bubblesize", "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "bubblesize", "default", gensym("long"), 0, "8");
    colourAttribute(c, "bgcolor", offsetof(t_preset, bgcolor), "Background Color", ".94 .94 .94 1.", nullptr,
                    "rect_fill");
    class_attr_addattr_parse(c, "bgcolor", "basic", gensym("long"), 0, "1");
    colourAttribute(c, "textcolor", offsetof(t_preset, textcolor), "Text Color", ".5 .5 .5 1.", nullptr, "text_number");
    colourAttribute(c, "stored1", offsetof(t_preset, stored1), "Stored Color", ".412 .412 .412 1.", "accentcolor",
                    "rect_fill");
    colourAttribute(c, "active1", offsetof(t_preset, active1), "Active Color", ".79 .83 1. 1.", "color", "rect_fill");
    colourAttribute(c, "emptycolor", offsetof(t_preset, emptycolor), "Empty Color", ".83 .83 .83 1.", "elementcolor",
                    "rect_fill");
    for (const char *font : {"fontname", "fontsize", "fontface"}) class_attr_setstyle(c, font);
    class_addattr(c, attr_offset_new("pattrstorage", gensym("symbol"), 0, reinterpret_cast<method>(pattrstorageGet),
                                     reinterpret_cast<method>(pattrstorageSet), int32_t(offsetof(t_preset, pattrstorage))));
    class_attr_addattr_format(c, "pattrstorage", "label", gensym("symbol"), 0, "s", symbol_tr(gensym("Pattrstorage")));
    class_addattr(c, attr_offset_new("preset_data", gensym("atom"), 0x200, nullptr,
                                     reinterpret_cast<method>(tessel::editing::presetSetPresetData), 0));
    class_attr_addattr_parse(c, "preset_data", "invisible", gensym("long"), 0, "1");
    // Attributes of older files that no longer change anything.
    for (const char *old : {"active2", "bordercolor", "circlecolor", "clicked1", "clicked2", "margin", "showtrack",
                            "spacing", "stored2"}) {
        // A name the class already has, for instance from jbox_initclass, keeps its working
        // attribute instead of being replaced by an obsolete one.
        if (class_attr_get(c, gensym(old))) continue;
        class_addattr(c, attribute_new(old, gensym("atom"), 0, reinterpret_cast<method>(object_attr_obsolete_getter),
                                       reinterpret_cast<method>(object_attr_obsolete_setter)));
        class_attr_addattr_parse(c, old, "obsolete", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, old, "invisible", gensym("long"), 0, "1");
    }
    if (t_hashtab *legacy = hashtab_new(0)) {
        for (const char *name : {"bgcolor", "textcolor", "stored1", "active1", "emptycolor"})
            hashtab_storeflags(legacy, gensym(name), reinterpret_cast<t_object *>(gensym(name)), 2);
        // Once stored, the table belongs to the class. It is freed here just when the class did
        // not take it.
        if (class_extra_storeflags(c, gensym("legacydefaults"), reinterpret_cast<t_object *>(legacy), 2) !=
            KERNEL_ERR_NONE)
            object_free(legacy);
    }
    // Casts functions of differing signatures to the one type class_addmethod takes. The argument
    // types listed with each name must therefore match the function's real parameters, as the
    // compiler no longer checks them.
    auto M = [](auto f) { return reinterpret_cast<method>(f); };
    class_addmethod(c, M(presetBang), "bang", 0);
    class_addmethod(c, M(presetInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(presetFloat), "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, M(presetList), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(presetStoreMessage), "store", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(presetClearMessage), "clear", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(presetClearall), "clearall", 0);
    class_addmethod(c, M(presetReadMessage), "read", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(presetWriteMessage), "write", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(presetName), "name", ATOMTYPE_DEFSYM, 0);
    // Methods marked ATOMTYPE_CANT are called by the program itself and cannot be reached by a
    // message from a patch cord.
    class_addmethod(c, M(tessel::editing::presetJsave), "jsave", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetLoadbang), "loadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(tessel::editing::presetStdargs), "stdargs", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(presetAssist), "assist", ATOMTYPE_CANT, 0);
    tessel::editing::presetAddPaintMethods(c);
    class_register(gensym("box"), c);
    // Set last, so presetNew cannot build a box from a class that is not yet complete.
    presetClass = c;
    tessel::editing::presetInitHolderClass();
}
