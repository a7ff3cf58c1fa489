// Changing attributes from the inspector. A value travels from a cell of
// the data view to every object of the row; on boxes it is one undoable
// step "attrchange" of their patcher's editing controller however many
// values the cell sends between its begin and end change (a dragged number
// sends many). Revert, defaults, freezing, renaming, instance attributes and
// copying one attribute go the same way.
#include <cstdio>
#include <string>

#include "editing/controller_edits.h"
#include "editing/object_defaults.h"
#include "editing/undoable_command.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/objectlist.h"
#include "tessel/graphics/fill.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcherview/jwind.h"

namespace tessel::inspector {

namespace {

// Codes put to the clipboard object's "hasdatatype"; the dictionary is asked for first.
constexpr t_atom_long kClipboardDictionary = 0x10, kClipboardText = 1;

t_symbol *sym(const char *s) { return gensym(s); }

t_object *firstInspectee(t_inspector *x) { return objectlist_first(x->inspectees); }

bool isPatcher(t_object *o) { return o && object_classname(o) == sym("jpatcher"); }

// The controller of the patcher the first inspectee stands in.
t_object *boxController(t_inspector *x) {
    // Null when the inspectee is no box, stands in no patcher, or the patcher has no controller;
    // the begin and end change then open and close no transaction.
    t_object *first = firstInspectee(x);
    t_object *patcher = first && class_is_box(object_class(first)) ? jbox_get_patcher(first) : nullptr;
    return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

// The counterpart for an inspected patcher: its own controller, not that of a patcher around it.
t_object *patcherController(t_inspector *x) {
    t_object *first = firstInspectee(x);
    return isPatcher(first) ? jpatcher_get_controller(first) : nullptr;
}

// A change made between a begin and an end change of its own.
template <class F> void asOneChange(t_inspector *x, t_attreditor *row, F &&change) {
    // A return inside change leaves only the callable, so the end change still runs and the
    // transaction is closed. The redraw comes last to show the final value.
    inspector_beginchange(x, row);
    change();
    inspector_endchange(x, row);
    inspector_redrawvalue(x, row);
}

void setAtoms(t_inspector *x, t_attreditor *row, t_atom_long count, t_atom *atoms) {
    asOneChange(x, row, [&] { inspector_setvalue(x, row, count, atoms); });
}

// Owns its atoms and frees them at the end of the scope. Atoms that were only lent must be taken
// out again, by setting the pointer to null, before that happens.
struct Value {
    t_atom_long count = 0;
    t_atom *atoms = nullptr;
    // Needed because declaring the deleted copy constructor takes away the implicit default one.
    Value() = default;
    // A copy would free the same atoms twice.
    Value(const Value &) = delete;
    ~Value() { sysmem_freeptr(atoms); }
};

// A null object leaves the value empty, with a count of 0.
void currentValue(t_object *o, t_symbol *name, Value &v) {
    if (o) object_attr_getvalueof(o, name, &v.count, &v.atoms);
}

// Strict equality: an integer 1 and a float 1.0 differ by type. Floats compare as numbers and
// everything else by the stored word, so symbols and objects are equal only when they are the same
// pointer.
bool sameAtoms(t_atom_long na, const t_atom *a, t_atom_long nb, const t_atom *b) {
    if (na != nb) return false;
    for (t_atom_long i = 0; i < na; ++i) {
        if (a[i].a_type != b[i].a_type) return false;
        if (a[i].a_type == ATOMTYPE_FLOAT ? a[i].a_w.w_float != b[i].a_w.w_float : a[i].a_w.w_obj != b[i].a_w.w_obj)
            return false;
    }
    return true;
}

bool isDictionaryAtom(const t_atom &a) {
    return a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj && object_classname(a.a_w.w_obj) == sym("dictionary");
}

t_object *newClipboard() {
    // The class may not be registered; null then means there is no clipboard, and each caller
    // checks for it.
    if (!class_findbyname(sym("nobox"), sym("clipboard"))) return nullptr;
    return static_cast<t_object *>(object_new_typed(sym("nobox"), sym("clipboard"), 0, nullptr));
}

// Every object takes the entry of the name from the dictionary, recorded
// as one undoable step "pasteattr" when their patcher has a controller.
void objectlist_pasteattrs(t_objectlist *objects, t_symbol *name, t_dictionary *d) {
    t_object *first = objectlist_first(objects);
    if (!first || !d) return;
    // Objects that are not boxes have no patcher to ask, so their paste goes through unrecorded.
    t_object *patcher = class_is_box(object_class(first)) ? jbox_get_patcher(first) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    t_atom_long n = 0;
    t_atom *targets = objectlist_toatoms(objects, &n);
    if (controller) {
        // The attribute is recorded before the paste (0) and again after it (1). The paste must
        // stay between the two, or the step would hold no difference to undo.
        jpatchercontroller_begintransaction_tr(controller, "pasteattr");
        jpatchercontroller_recordattrs(controller, 0, n, targets, name);
    }
    for (t_atom_long i = 0; i < objects->count; ++i) dictionary_pasteattr(d, objects->objects[i], name);
    if (controller) {
        jpatchercontroller_recordattrs(controller, 1, n, targets, name);
        jpatchercontroller_endtransaction(controller);
    }
    sysmem_freeptr(targets);
}

} // namespace

// Opens a change: keeps a revert value if there is none yet, then starts the transaction. Each
// call needs its inspector_endchange, or the transaction stays open.
void inspector_beginchange(t_inspector *x, t_attreditor *row) {
    if (!x || !row) return;
    x->changeinprogress = 1;
    // For a row whose value was empty until now. A revert value once taken is not replaced, so
    // later edits still revert to it: with 3 recorded, changes to 4 and then 5 leave it at 3.
    if (row->revertcount == 0 && row->objects && row->objects->count == 1) {
        sysmem_freeptr(row->revert);
        row->revert = nullptr;
        object_attr_getvalueof(objectlist_first(row->objects), row->name, &row->revertcount, &row->revert);
    }
    // A box whose patcher has no controller ends here without a transaction; it does not go on to
    // the patcher branch.
    if (x->boxtarget) {
        if (t_object *controller = boxController(x)) jpatchercontroller_begintransaction_tr(controller, "attrchange");
    } else if (t_object *controller = patcherController(x)) {
        jpatchercontroller_begintransaction_tr(controller, "patcherattrchange");
    }
}

// Sets one value on all objects of the row and opens no transaction itself, so it may run many
// times between a begin and an end change. A count of 0 with null atoms is accepted as an empty
// value.
void inspector_setvalue(t_inspector *x, t_attreditor *row, t_atom_long count, t_atom *atoms) {
    if (!x || !row || count < 0 || (count > 0 && !atoms)) return;
    // A window the new value shows must not take the focus from this one.
    jwind_setfocussuppression(1);
    if (x->boxtarget) {
        t_object *first = firstInspectee(x);
        t_object *patcher = first ? jbox_get_patcher(first) : nullptr;
        t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
        // While the boxes are set, the current event context is a user interface command in the
        // top patcher. If none can be made, the value is set under the context already in force.
        t_eventcontext *ec = eventcontext_new(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 0, top);
        t_eventcontext *previous = ec ? eventcontext_set(ec) : nullptr;
        objectlist_setattr_each(row->objects, row->name, boxController(x), count, atoms);
        if (ec) {
            // The previous context goes back before ours is freed, so that the current one never
            // points to freed memory.
            eventcontext_set(previous);
            eventcontext_free(ec);
        }
    } else {
        objectlist_setattr(row->objects, row->name, count, atoms);
        // Boxes are not announced this way; for other objects the notification follows the change,
        // so a listener reads the new value.
        if (x->singleinspector) object_notify(x->singleinspector, sym("inspectorchange"), row->name);
    }
    // Every path past the suppression comes through here; a return added above would leave it
    // switched on.
    jwind_setfocussuppression(0);
}

// Does nothing without a begin change before it, so a stray or second call closes no foreign
// transaction.
void inspector_endchange(t_inspector *x, t_attreditor *) {
    if (!x || !x->changeinprogress) return;
    if (x->boxtarget) {
        if (t_object *controller = boxController(x)) {
            // Looked at before the transaction ends, since ending it closes the open command. No
            // command, or one with an empty do list, means nothing changed and the boxes need no
            // redraw.
            t_undoable_command *open = jpatchercontroller_opencommand(jpatchercontroller_cast(controller));
            const bool empty = !open || linklist_getsize(open->dolist) == 0;
            jpatchercontroller_endtransaction(controller);
            if (!inspectorcontroller_iscurrentbox(x)) return;
            if (!empty) objectlist_redraw(x->inspectees);
        }
    } else if (t_object *controller = patcherController(x)) {
        jpatchercontroller_endtransaction(controller);
    }
    x->changeinprogress = 0;
}

// An attribute has no rename of its own: it is added again under the new name with the old value,
// and the old one is deleted.
void inspector_rename(t_inspector *x, t_attreditor *row, t_atom_long count, t_atom *atoms) {
    if (!x || !row || count < 1 || !atoms) return;
    t_symbol *name = atoms[0].a_type == ATOMTYPE_SYM ? atoms[0].a_w.w_sym : gensym("");
    t_symbol *old = row->name;
    // A number in the cell became an empty name above and is refused here, as are the unchanged
    // name and one that another row already uses.
    if (name == old || !*name->s_name || inspector_rowfor(x, name)) return;
    t_atom names[2];
    atom_setsym(names, old);
    atom_setsym(names + 1, name);
    // Sent while the old attribute still exists, with the old name first and the new one second.
    objectlist_notifyall(row->objects, sym("attr_renamed"), names);
    Value v;
    // Read before the old attribute is deleted, after which its value would be gone.
    currentValue(objectlist_first(row->objects), old, v);
    row->attr = objectlist_addattr(x->inspectees, name, sym("atom"), v.count, v.atoms);
    objectlist_deleteattr(row->objects, old);
    // The table is keyed by name, so the row moves: out under the old key, renamed, in under the
    // new one. Erasing drops only the pointer; the row lives on.
    x->rows->erase(old);
    row->name = name;
    (*x->rows)[name] = row;
    if (x->dv) jdataview_redrawrow(x->dv, row);
}

// Goes through an ordinary change, so a revert can itself be undone. Without revert values, as on
// rows of several objects, it does nothing.
void inspector_revert(t_inspector *x, t_attreditor *row) {
    if (!row || row->revertcount == 0) return;
    // The revert values stay the row's; a copy is set.
    Value copy;
    copy.atoms = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(row->revertcount) * sizeof(t_atom)));
    if (!copy.atoms) return;
    copy.count = row->revertcount;
    // A shallow copy: symbol and object atoms keep pointing to the same things.
    for (t_atom_long i = 0; i < copy.count; ++i) copy.atoms[i] = row->revert[i];
    setAtoms(x, row, copy.count, copy.atoms);
}

// Compares the first object's live value with the kept one: with 0.5 kept, a value of 0.7 gives
// true, and setting 0.5 again gives false.
bool attreditor_revertdiffers(t_attreditor *row) {
    if (!row || row->revertcount == 0) return false;
    Value v;
    currentValue(attreditor_firstobject(row), row->name, v);
    return !sameAtoms(v.count, v.atoms, row->revertcount, row->revert);
}

// Takes the value from the class's prototype dictionary. The flag is set only on rows made for one
// object, so rows of several objects stop here.
void inspector_setdefault(t_inspector *x, t_attreditor *row) {
    if (!row || !row->hasclassdefault) return;
    t_object *first = attreditor_firstobject(row);
    t_dictionary *prototype = first ? dictionary_prototypefromclass(object_class(first)) : nullptr;
    Value v;
    if (!prototype || dictionary_getatoms(prototype, row->name, &v.count, &v.atoms) != KERNEL_ERR_NONE) return;
    // The prototype keeps its atoms: a copy is set.
    t_atom_long n = v.count;
    // Asks for room for at least one atom, so that a null result means failure and not just an
    // empty default.
    t_atom *copy = reinterpret_cast<t_atom *>(sysmem_newptr(uint64_t(n ? n : 1) * sizeof(t_atom)));
    if (!copy) {
        // Otherwise the destructor would free atoms that belong to the prototype.
        v.atoms = nullptr;
        return;
    }
    for (t_atom_long i = 0; i < n; ++i) copy[i] = v.atoms[i];
    v.atoms = nullptr; // dictionary_getatoms lends them
    setAtoms(x, row, n, copy);
    // The change is complete when setAtoms returns, so the copy can go.
    sysmem_freeptr(copy);
}

// Searches the objects for the first non-empty default and sets it on the whole row: if the first
// object has none and the second has 12, all of them get 12.
void inspector_setnameddefault(t_inspector *x, t_attreditor *row) {
    if (!row) return;
    asOneChange(x, row, [&] {
        for (t_atom_long i = 0; row->objects && i < row->objects->count; ++i) {
            t_atom_long n = 0;
            t_atom *atoms = nullptr;
            char owned = 0;
            if (defaults_getattrdefault(row->objects->objects[i], row->name, &n, &atoms, &owned) != KERNEL_ERR_NONE)
                continue;
            const bool found = n > 0;
            if (found) inspector_setvalue(x, row, n, atoms);
            // Only some defaults are handed over; the flag says whether these atoms are ours. They
            // are freed after the value is set and before the loop ends.
            if (owned) sysmem_freeptr(atoms);
            if (found) break;
        }
    });
}

// Puts the row back to its frozen value. The first object that is frozen and has a readable value
// decides for all objects of the row.
void inspector_setfrozenvalue(t_inspector *x, t_attreditor *row) {
    if (!row) return;
    asOneChange(x, row, [&] {
        for (t_atom_long i = 0; row->objects && i < row->objects->count; ++i) {
            t_object *o = row->objects->objects[i];
            if (!attr_hasflag(o, row->name, "frozen")) continue;
            Value v;
            if (object_attr_attr_getvalueof(o, row->name, sym("freezevalue"), &v.count, &v.atoms) != KERNEL_ERR_NONE)
                continue;
            inspector_setvalue(x, row, v.count, v.atoms);
            break;
        }
    });
}

// Freezing stores the present value beside the attribute as "freezevalue" and sets "frozen" to 1.
// Objects without the attribute are passed over, and unfreezing one that was never frozen changes
// and notifies nothing.
void objectlist_attr_setfrozen(t_objectlist *objects, t_symbol *name, bool on) {
    for (t_atom_long i = 0; objects && i < objects->count; ++i) {
        t_object *o = objects->objects[i];
        t_object *attr = object_attr_get(o, name);
        if (!attr) continue;
        // The value through the attribute's getter on its target (an object
        // box's inner object when the box lacks the attribute).
        Value v;
        void *target = object_attr_gettarget(o, name);
        currentValue(static_cast<t_object *>(target ? target : o), name, v);
        t_atom flag;
        atom_setlong(&flag, on ? 1 : 0);
        if (attr_hasattrattr(o, name, "frozen")) {
            object_attr_attr_setvalueof(o, name, sym("frozen"), 1, &flag);
            // Unfreezing leaves the stored value in place, where it has no effect while the flag
            // is 0; the next freeze overwrites it.
            if (on) {
                if (!attr_hasattrattr(o, name, "freezevalue"))
                    object_attr_addattr_atoms(o, name->s_name, "freezevalue", sym("atom"), 0, v.count, v.atoms);
                else object_attr_attr_setvalueof(o, name, sym("freezevalue"), v.count, v.atoms);
            }
            object_notify(o, sym("attr_freeze"), attr);
        } else if (on) {
            // The type "atom" lets the stored value be a list of any kinds; the flag needs a
            // single char.
            object_attr_addattr_atoms(o, name->s_name, "freezevalue", sym("atom"), 0, v.count, v.atoms);
            object_attr_addattr_atoms(o, name->s_name, "frozen", sym("char"), 0, 1, &flag);
            object_notify(o, sym("attr_freeze"), attr);
        }
    }
}

t_attreditor *inspector_addinstanceattr(t_inspector *x) {
    if (!x || !x->inspectees || x->inspectees->count == 0) return nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "untitled_attr_%ld", long(x->untitled));
    // The counter only goes up, so the name of a removed attribute is not handed out again: 3
    // gives "untitled_attr_3" and leaves 4.
    x->untitled++;
    t_symbol *name = gensym(text);
    // Has to exist before the row is added, because a new row looks its attribute up at once.
    objectlist_addattr(x->inspectees, name, sym("atom"), 0, nullptr);
    return inspector_addrow(x, x->inspectees, name, false);
}

void inspector_removeinstanceattr(t_inspector *x, t_attreditor *row) {
    if (!x || !row || !attr_isinstanceattr(attreditor_firstobject(row), row->name)) return;
    // Kept aside because the row, and its name field with it, may not be read after
    // inspector_deleterow.
    t_symbol *name = row->name;
    inspector_deleterow(x, row);
    objectlist_deleteattr(x->inspectees, name);
}

void inspector_copyattr(t_inspector *x) {
    t_attreditor *row = inspector_getselectedrow(x);
    if (!row) return;
    // Selected text in a cell takes precedence: the view copies that, and the attribute is left
    // alone.
    if (object_method(x, sym("textselected"))) {
        object_method(x, sym("copy"));
        return;
    }
    Value v;
    currentValue(attreditor_firstobject(row), row->name, v);
    if (v.count == 0) return;
    t_dictionary *attrs = dictionary_new();
    // Made only if the first one was, so testing outer covers both failures.
    t_dictionary *outer = attrs ? dictionary_new() : nullptr;
    if (!outer) {
        if (attrs) object_free(attrs);
        return;
    }
    // A value that is a dictionary is written out as plain entries under the attribute's name, so
    // the clipboard holds no pointer to a live object.
    if (v.count == 1 && isDictionaryAtom(v.atoms[0]))
        jgraphics_fill_flattentodictionary(reinterpret_cast<t_dictionary *>(v.atoms[0].a_w.w_obj), row->name, attrs);
    else dictionary_appendatoms(attrs, row->name, v.count, v.atoms);
    // From here attrs belongs to outer, and freeing outer at the end frees both.
    dictionary_appenddictionary(outer, sym("attributes"), reinterpret_cast<t_object *>(attrs));
    if (t_object *clipboard = newClipboard()) {
        object_method(clipboard, sym("fromdictionary"), outer);
        // The object is only a way in: the contents outlast it, since a paste reads them through a
        // new one.
        object_free(clipboard);
    }
    object_free(outer);
}

// Attributes win when the clipboard holds both kinds. The clipboard object is made for the
// question and freed again.
ClipboardHolds inspector_clipboardholds() {
    t_object *clipboard = newClipboard();
    if (!clipboard) return ClipboardHolds::nothing;
    ClipboardHolds holds = ClipboardHolds::nothing;
    if (object_method(clipboard, sym("hasdatatype"), kClipboardDictionary)) holds = ClipboardHolds::attributes;
    else if (object_method(clipboard, sym("hasdatatype"), kClipboardText)) holds = ClipboardHolds::text;
    object_free(clipboard);
    return holds;
}

void inspector_pasteattr(t_inspector *x) {
    t_attreditor *row = inspector_getselectedrow(x);
    if (!row) return;
    // Set by hand instead of by inspector_beginchange, because objectlist_pasteattrs opens its own
    // transaction.
    x->changeinprogress = 1;
    if (t_object *clipboard = newClipboard()) {
        if (object_method(clipboard, sym("hasdatatype"), kClipboardDictionary)) {
            t_dictionary *d = nullptr;
            object_method(clipboard, sym("todictionary"), &d);
            t_dictionary *attrs = nullptr;
            if (d && dictionary_getdictionary(d, sym("attributes"), reinterpret_cast<t_object **>(&attrs)) ==
                         KERNEL_ERR_NONE)
                objectlist_pasteattrs(row->objects, row->name, attrs);
            // attrs lies inside d, so d is freed only after the paste and attrs not at all.
            if (d) object_free(d);
        } else if (object_method(clipboard, sym("hasdatatype"), kClipboardText) &&
                   object_method(x, sym("textselected"))) {
            object_method(x, sym("paste"));
        }
        object_free(clipboard);
    }
    x->changeinprogress = 0;
    inspector_redrawvalue(x, row);
}

} // namespace tessel::inspector
