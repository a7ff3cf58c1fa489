// The drag record's operations: item names and roles, the action list, the
// drop itself and the boxes a drop makes. Every box, cord and attribute a
// drop makes is a change of the patcher's editing controller, so that it
// can be undone like any other edit.
#include "patcher/drag_record.h"

#include <cmath>
#include <utility>
#include <vector>

#include "object/liveness.h"
#include "patcher/upper_services.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/string_utils.h"

namespace tessel::patcher {

namespace {

t_symbol *roleOf(t_object *item) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_symbol *role = nullptr;
    if (object_attr_getvalueof(item, gensym("dragrole"), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av &&
        atom_gettype(av) == ATOMTYPE_SYM)
        role = atom_getsym(av);
    sysmem_freeptr(av);
    return role;
}

// The patcher's editing controller when it takes the drop's edits.
t_object *editingController(t_object *patcher) {
    t_object *c = patcher ? jpatcher_get_controller(patcher) : nullptr;
    return c && dragAnswers(c, "createobject") ? c : nullptr;
}

// Bring to front; the controller keeps the flags for its record.
constexpr t_atom_long kDropCreationFlags = 1;
// A box made above another also pushes aside the boxes it would overlap.
constexpr t_atom_long kAboveBoxCreationFlags = 0x21;
// Select the new box in the controller's current view when it is unlocked.
constexpr t_atom_long kSelectCreationFlag = 0x10;

t_dictionary *wrapped(t_dictionary *box) {
    t_dictionary *outer = dictionary_new();
    if (outer) dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(box));
    return outer;
}

} // namespace

void dragReset(DragRecord *d) {
    if (!d) return;
    // Starting from a fresh record clears every field but the kept ones,
    // including any a later change adds.
    DragRecord fresh;
    fresh.dropX = d->dropX;
    fresh.dropY = d->dropY;
    fresh.selectDropped = d->selectDropped;
    *d = std::move(fresh);
}

bool dragAnswers(t_object *o, const char *message) {
    if (!o || !message) return false;
    method m = object_getmethod(o, gensym(message));
    return m && m != reinterpret_cast<method>(method_false);
}

t_object *dragItemObject(const DragRecord *d, size_t index) {
    return d && index < d->items.size() ? d->items[index] : nullptr;
}

t_symbol *dragItemName(const DragRecord *d, size_t index) {
    t_object *item = dragItemObject(d, index);
    t_symbol *name = nullptr;
    if (item && dragAnswers(item, "getname")) object_method(item, gensym("getname"), &name);
    return name ? name : gensym("");
}

std::string dragItemString(const DragRecord *d, size_t index, bool quote) {
    t_symbol *name = dragItemName(d, index);
    return quote ? quotestring_escaped(name->s_name, 0) : name->s_name;
}

namespace {

std::string symbolText(t_symbol *s, int32_t flags) {
    t_atom a;
    atom_setsym(&a, s);
    t_atom_long size = 0;
    char *word = nullptr;
    std::string out;
    if (atom_gettext(1, &a, &size, &word, flags) == KERNEL_ERR_NONE && word) out = word;
    sysmem_freeptr(word);
    return out;
}

bool readsBackAs(const std::string &word, t_symbol *s) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, word.c_str()) != KERNEL_ERR_NONE) return false;
    const bool same = ac == 1 && av && atom_gettype(av) == ATOMTYPE_SYM && atom_getsym(av) == s;
    sysmem_freeptr(av);
    return same;
}

} // namespace

std::string dragTextWord(const std::string &text) {
    t_symbol *s = gensym(text.c_str());
    // Bare where that reads back; quoted where the bare text would read as
    // a number (a folder named "2024").
    const std::string bare = symbolText(s, 0);
    if (bare.empty() || readsBackAs(bare, s)) return bare.empty() ? text : bare;
    const std::string quoted = symbolText(s, 4);
    return readsBackAs(quoted, s) ? quoted : bare;
}

std::string dragItemWord(const DragRecord *d, size_t index) { return dragTextWord(dragItemName(d, index)->s_name); }

bool dragMatchRole(DragRecord *d, t_symbol *role, long flags) {
    if (!d || !role) return false;
    if (d->collecting) {
        d->collected.emplace_back(role, nullptr);
        return true;
    }
    const bool any = flags & 1;
    bool seen = false;
    for (t_object *item : d->items) {
        if (!item) continue;
        t_symbol *has = roleOf(item);
        if (any) {
            if (has == role) return true;
            continue;
        }
        if (has != role) return false;
        seen = true;
    }
    return seen;
}

void dragSetCollectedRole(DragRecord *d, t_symbol *selector) {
    if (!d) return;
    for (size_t i = d->collectedMark; i < d->collected.size(); ++i) d->collected[i].second = selector;
    d->collectedMark = d->collected.size();
}

void dragAddAction(DragRecord *d, DropAction action) {
    if (d) d->actions.push_back(std::move(action));
}

void *dragProcessDrop(DragRecord *d, t_object *target, t_object *view, double x, double y) {
    if (!d || !target) return nullptr;
    d->dropX = t_atom_long(std::floor(x + 0.5));
    d->dropY = t_atom_long(std::floor(y + 0.5));
    if (d->chosen < 0 || size_t(d->chosen) >= d->actions.size()) return nullptr;
    const DropAction action = d->actions[size_t(d->chosen)];
    if (!action.selector) return nullptr;
    // An item may keep the new box from being selected (an attribute row of
    // the inspector does).
    d->selectDropped = 1;
    if (t_object *first = dragItemObject(d, 0); first && dragAnswers(first, "selectdropped"))
        object_method(first, gensym("selectdropped"), &d->selectDropped);
    return object_method(action.target ? action.target : target, action.selector, d, nullptr, view, action.word);
}

t_object *dragCreateObject(DragRecord *d, t_object *patcher, t_object *view, t_dictionary *box, long index) {
    if (!box) return nullptr;
    if (!d || !patcher) {
        object_free(box);
        return nullptr;
    }
    const double offset = 15.0 * double(index);
    double x = double(d->dropX) + offset, y = double(d->dropY) + offset;
    t_atom_long flags = kDropCreationFlags;
    if (t_object *above = std::exchange(d->boxLocation, nullptr); above && tessel::object::isLiveObject(above)) {
        const bool presentation = view && patcherview_get_presentation(view);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(above, gensym(presentation ? "presentation_rect" : "patching_rect"), &ac, &av);
        if (ac >= 2 && av) {
            x = atom_getfloat(av) + offset;
            y = atom_getfloat(av + 1) + offset - 40.0;
            flags = kAboveBoxCreationFlags;
        }
        if (av) sysmem_freeptr(av);
    }
    // A box that brings its own rectangle (a prototype) keeps its size but
    // goes where it was dropped, like any other.
    t_symbol *sRect = gensym("patching_rect");
    t_atom_long rc = 0;
    t_atom *rv = nullptr;
    if (dictionary_getatoms(box, sRect, &rc, &rv) == KERNEL_ERR_NONE && rc >= 4 && rv) {
        t_atom rect[4] = {rv[0], rv[1], rv[2], rv[3]};
        atom_setfloat(rect, x);
        atom_setfloat(rect + 1, y);
        dictionary_appendatoms(box, sRect, 4, rect);
    } else if (!dictionary_hasentry(box, sRect)) {
        t_atom at[2];
        atom_setfloat(at, x);
        atom_setfloat(at + 1, y);
        dictionary_appendatoms(box, gensym("patching_position"), 2, at);
    }
    t_object *made = nullptr;
    if (t_object *controller = editingController(patcher)) {
        // The controller selects new boxes in its current view only, so the
        // view the drop landed in is that view while the box is made.
        auto setView = upperServices().setControllerView;
        if (d->selectDropped) flags |= kSelectCreationFlag;
        if (setView) setView(controller, view);
        made = static_cast<t_object *>(object_method(controller, gensym("createobject"), box, flags));
        if (setView) setView(controller, nullptr);
        object_free(box);
    } else {
        t_dictionary *outer = wrapped(box);
        if (!outer) {
            object_free(box);
            return nullptr;
        }
        made = newobject_fromdictionary(patcher, outer);
        object_free(outer);
    }
    if (made && index >= 0)
        if (t_object *item = dragItemObject(d, size_t(index));
            item && dragAnswers(item, "dragobjectcreated"))
            object_method(item, gensym("dragobjectcreated"), jbox_get_object(made)); // the object the box holds
    return made;
}

t_object *dragCreateNewObj(DragRecord *d, t_object *patcher, t_object *view, const std::string &cls,
                           const std::string &text) {
    t_dictionary *box = dictionary_new();
    if (!box) return nullptr;
    dictionary_appendsym(box, gensym("tesselclass"), gensym("newobj"));
    dictionary_appendsym(box, gensym("text"), gensym((cls + " " + text).c_str()));
    return dragCreateObject(d, patcher, view, box, 0);
}

t_object *dragCreateMessage(DragRecord *d, t_object *patcher, t_object *view, t_symbol *selector, t_atom_long argc,
                            const t_atom *argv) {
    if (!selector) return nullptr;
    // Word by word, so that a symbol reads back as that symbol (a name
    // such as "2024" stays a name).
    std::string text = dragTextWord(selector->s_name);
    for (t_atom_long i = 0; argv && i < argc; ++i) {
        if (atom_gettype(argv + i) == ATOMTYPE_SYM) {
            text += " " + dragTextWord(atom_getsym(argv + i)->s_name);
            continue;
        }
        t_atom_long size = 0;
        char *word = nullptr;
        if (atom_gettext(1, argv + i, &size, &word, 0x40) == KERNEL_ERR_NONE && word) text += std::string(" ") + word;
        sysmem_freeptr(word);
    }
    t_dictionary *box = dictionary_new();
    if (!box) return nullptr;
    dictionary_appendsym(box, gensym("tesselclass"), gensym("message"));
    dictionary_appendsym(box, gensym("text"), gensym(text.c_str()));
    return dragCreateObject(d, patcher, view, box, 0);
}

DragEditStep::DragEditStep(t_object *patcher, const char *name) : controller_(editingController(patcher)) {
    if (controller_) object_method(controller_, gensym("begintransaction"), name);
}

DragEditStep::~DragEditStep() {
    if (controller_) object_method(controller_, gensym("endtransaction"));
}

t_object *dragConnect(t_object *patcher, t_object *source, t_atom_long outlet, t_object *destination,
                      t_atom_long inlet) {
    if (!patcher || !source || !destination) return nullptr;
    if (t_object *controller = editingController(patcher)) {
        object_method(controller, gensym("connectobjects"), source, outlet, destination, inlet, nullptr);
        return jpatcher_findline(patcher, source, outlet, destination, inlet);
    }
    return jpatcher_makeline(patcher, source, outlet, destination, inlet);
}

void dragSetAttribute(t_object *patcher, t_object *object, t_symbol *attr, t_atom_long argc, t_atom *argv) {
    if (!object || !attr) return;
    t_object *controller = editingController(patcher);
    if (!controller) {
        object_attr_setvalueof(object, attr, argc, argv);
        return;
    }
    // As the controller's own edit messages: attribute, (inherit mark,)
    // value count, values (, the target).
    std::vector<t_atom> atoms;
    t_atom a;
    atom_setsym(&a, attr);
    atoms.push_back(a);
    if (object != patcher) {
        atom_setlong(&a, -1);
        atoms.push_back(a);
    }
    atom_setlong(&a, argc > 0 ? argc : 0);
    atoms.push_back(a);
    if (argc > 0 && argv) atoms.insert(atoms.end(), argv, argv + argc);
    if (object != patcher) {
        atom_setobj(&a, object);
        atoms.push_back(a);
    }
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(controller, gensym(object == patcher ? "setpatcherattr" : "setattr"), t_atom_long(atoms.size()),
                        atoms.data(), &rv);
}

} // namespace tessel::patcher
