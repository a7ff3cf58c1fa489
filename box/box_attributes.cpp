// The common attributes of every box, declared in their order with their
// attribute-attributes, and the handlers the box layer owns: names and ids,
// the flags the patcher and the canvas read, colour, hint and annotation,
// and the read-only views of the box's place in its patcher. Setters that
// change what others rely on tell the patcher (jpatcher_boxnotify with the
// attribute's name). The rectangle family lives with the geometry.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "object/attribute.h"
#include "kernel/inlet.h"
#include "kernel/outlet.h"
#include "object/class_record.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"

using tessel::patcher::asPatcher;
using tessel::patcher::getterOut;

namespace tessel::box {

namespace {

using BoxGetter = t_max_err (*)(t_jbox *, t_object *, t_atom_long *, t_atom **);
using BoxSetter = t_max_err (*)(t_jbox *, t_object *, t_atom_long, t_atom *);

// Looked up on the first call and kept in a static. gensym gives one symbol per name, so
// setVarname can test for "no name" by comparing pointers with this result.
t_symbol *emptySymbol() {
    static t_symbol *const s = gensym("");
    return s;
}

// getterOut provides room for one atom in the caller's count and pointer, and a null return is
// reported as out of memory. A null symbol is replaced here, so callers may pass on a failed
// lookup as it is; getJspainterfile and getNuminlets' neighbours for symbols rely on this.
t_max_err outSym(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, s ? s : emptySymbol());
    return KERNEL_ERR_NONE;
}
// A null object is a valid answer and goes out as an object atom holding null. getNeighbour uses
// this for a box with nothing beside it.
t_max_err outObj(t_atom_long *ac, t_atom **av, void *o) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setobj(a, o);
    return KERNEL_ERR_NONE;
}
t_max_err outLong(t_atom_long *ac, t_atom **av, t_atom_long v) {
    t_atom *a = getterOut(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(a, v);
    return KERNEL_ERR_NONE;
}

// The object a box's questions are about: the held object, else the box.
t_object *subjectOf(t_jbox *b) { return b->b_object ? b->b_object : &b->b_ob; }

// --- identity ---

t_max_err getTesselclass(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return outSym(ac, av, boxClassName(b)); }
t_max_err getObject(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, subjectOf(b)); }
// b_patcher goes out unchecked, so a box that is in no patcher answers with a null object and no
// error.
t_max_err getPatcher(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, b->b_patcher); }

t_max_err getTesselfilename(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    t_class *c = object_class(subjectOf(b));
    return outSym(ac, av, c && c->file_name ? c->file_name : emptySymbol());
}

// The box's help name: its object's class name, the first word of its
// text for a class that is a file of its own, and the patcher's name for
// a subpatcher.
t_max_err getDescription(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    t_object *subject = subjectOf(b);
    t_symbol *name = object_classname(subject);
    static t_symbol *const sJpatcher = gensym("jpatcher");
    static t_symbol *const sBpatcher = gensym("bpatcher");
    if (name == sJpatcher) {
        t_jpatcher *p = asPatcher(subject);
        // The file name wins when it is set and its text is not empty; otherwise the patcher's own
        // name is used, and null if the subject is no patcher. A bpatcher box whose patcher has
        // the file name "mix" is described as "bpatcher - mix"; another box whose patcher has no
        // file name but is called "sub" gives "patcher - sub".
        t_symbol *file = p && p->filename && *p->filename->s_name ? p->filename : (p ? p->name : nullptr);
        std::string text = object_classname(&b->b_ob) == sBpatcher ? "bpatcher - " : "patcher - ";
        text += file ? file->s_name : "";
        return outSym(ac, av, gensym(text.c_str()));
    }
    // A failed object box is described by what was typed into it.
    static t_symbol *const sJbogus = gensym("jbogus");
    if (name == sJbogus) {
        // The buffer starts zeroed, so if "helpname" writes nothing the test below fails and the
        // description falls back to the class name. The object is given no length, so the text it
        // writes has to fit in 256 bytes with its terminator.
        char typed[256] = {0};
        object_method(subject, gensym("helpname"), typed);
        if (*typed) return outSym(ac, av, gensym(typed));
    }
    return outSym(ac, av, name);
}

// Looks the box up in its patcher's box list and takes the entry after or before it. The result
// starts as null, so a box without a patcher, or a patcher without a list, answers null and not an
// error.
t_max_err getNeighbour(t_jbox *b, bool next, t_atom_long *ac, t_atom **av) {
    void *found = nullptr;
    if (t_jpatcher *p = asPatcher(b->b_patcher); p && p->boxes) {
        if (next) linklist_next(p->boxes, b, &found);
        else linklist_prev(p->boxes, b, &found);
    }
    return outObj(ac, av, found);
}
t_max_err getNextobject(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getNeighbour(b, true, ac, av); }
// The box's text field, made now when it is still owed.
t_max_err getTextfield(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return outObj(ac, av, boxTextField(b)); }
t_max_err getPrevobject(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getNeighbour(b, false, ac, av); }

t_max_err setId(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYM) return KERNEL_ERR_GENERIC;
    t_symbol *id = av->a_w.w_sym;
    t_jpatcher *p = asPatcher(b->b_patcher);
    if (p) {
        // The index entry is filed under the old id, so it is removed while b_id still holds that
        // id. Storing the new id first would leave the old entry behind.
        tessel::patcher::idIndexRemove(p, b->b_id, &b->b_ob);
        tessel::patcher::idIndexAdd(p, id, &b->b_ob);
    }
    b->b_id = id;
    return KERNEL_ERR_NONE;
}

// The stem of a name without its trailing "[n]".
std::string nameStem(const char *name) {
    std::string s = name;
    // Cuts at the last "[" and only when the name ends in "]". "gain[3]" gives "gain", "a[1][2]"
    // gives "a[1]", and "gain" or "gain]" come back whole. What stands between the brackets is not
    // checked, so "gain[left]" also gives "gain".
    if (!s.empty() && s.back() == ']') {
        size_t open = s.rfind('[');
        if (open != std::string::npos) s.erase(open);
    }
    return s;
}

t_max_err setVarname(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // The empty name is the starting value, so a call with no atoms, or with one that is neither a
    // symbol nor a string, clears the scripting name.
    t_symbol *name = emptySymbol();
    if (ac > 0 && av) {
        if (av->a_type == ATOMTYPE_SYM && av->a_w.w_sym) name = av->a_w.w_sym;
        else if (atomisstring(av)) name = atom_getsym(av);
    }
    // Setting the name the box already has ends here, before either notification is sent.
    if (name == b->b_varname) return KERNEL_ERR_NONE;
    t_object *patcher = b->b_patcher;
    if (name != emptySymbol() && patcher) {
        t_object *holder = jpatcher_getnamedbox(patcher, name);
        if (holder && holder != &b->b_ob) {
            // The name belongs to another box, so a free one is built from its stem, counting from
            // 1. If "gain" is taken the box gets "gain[1]", or "gain[2]" when that is taken too. A
            // request for a taken "gain[7]" also starts again at "gain[1]".
            const std::string stem = nameStem(name->s_name);
            t_symbol *requested = name;
            for (long n = 1;; ++n) {
                t_symbol *candidate = gensym((stem + "[" + std::to_string(n) + "]").c_str());
                t_object *owner = jpatcher_getnamedbox(patcher, candidate);
                // The count has reached the name this box already carries. It keeps that name, and
                // nothing is stored, recorded or notified.
                if (owner == &b->b_ob) return KERNEL_ERR_NONE;
                if (owner) continue;
                name = candidate;
                break;
            }
            // When the patcher keeps an id map, the name that was asked for is entered with the
            // name that was given, for instance "gain" with "gain[2]". This happens only when the
            // name had to be changed.
            if (t_jpatcher *p = asPatcher(patcher); p && p->idmap) dictionary_appendsym(p->idmap, requested, name);
        }
    }
    static t_symbol *const sUnset = gensym("varname_unset");
    static t_symbol *const sSet = gensym("varname_set");
    // The order matters: "varname_unset" goes out while b_varname still holds the old name, and
    // "varname_set" after the new one is stored, so a listener that reads the field sees the name
    // the message is about. A box that had no name sends no unset, while clearing a name still
    // sends the set.
    if (b->b_varname && b->b_varname != emptySymbol()) tellPatcher(b, sUnset);
    b->b_varname = name;
    tellPatcher(b, sSet);
    return KERNEL_ERR_NONE;
}

// --- flags ---

t_max_err setHidden(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    b->b_hidden = atom_getlong(av) ? 1 : 0;
    static t_symbol *const what = gensym("hidden");
    // Sent on each successful set, even if the value is the same as before; setBackground, in
    // contrast, compares first.
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}

t_max_err setBackground(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    uint8_t v = atom_getlong(av) ? 1 : 0;
    // An unchanged value returns before the box is restacked, so setting the flag again does not
    // alter its place among its neighbours or tell the patcher.
    if (v == b->b_background) return KERNEL_ERR_NONE;
    b->b_background = v;
    // The box moves between the background group and the rest.
    jbox_movetoback(&b->b_ob);
    static t_symbol *const what = gensym("background");
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}

t_max_err setIgnoreclick(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    uint8_t old = b->b_ignoreclick;
    b->b_ignoreclick = atom_getlong(av) ? 1 : 0;
    static t_symbol *const what = gensym("ignoreclick");
    tellPatcher(b, what);
    // The annotation attribute is disabled while clicks are ignored and enabled again when they
    // are not. Going from 0 to 0 leaves it alone; 0 to 1 disables it, and 1 to 0 enables it, which
    // is why the old value is read before the store.
    if (old || b->b_ignoreclick) object_attr_setdisabled(&b->b_ob, gensym("annotation"), b->b_ignoreclick);
    return KERNEL_ERR_NONE;
}

t_max_err setNotifyingByte(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    t_symbol *name = tessel::object::attributeName(attr);
    static t_symbol *const sOpaque = gensym("opaque");
    // One setter serves both "opaque" and "useimagebuffer" and tells them apart by the attribute's
    // name. Any name other than "opaque" lands in b_useimagebuffer, so a further attribute needs
    // its own case here before it can use this setter.
    uint8_t *field = name == sOpaque ? &b->b_opaque : &b->b_useimagebuffer;
    *field = atom_getlong(av) ? 1 : 0;
    tellPatcher(b, name);
    return KERNEL_ERR_NONE;
}

t_max_err setTextjustification(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // A value that is not a long is ignored and still reported as success, unlike the flag
    // setters, which convert the atom with atom_getlong.
    if (ac < 1 || !av || av->a_type != ATOMTYPE_LONG) return KERNEL_ERR_NONE;
    jbox_settextjustification(&b->b_ob, av->a_w.w_long);
    return KERNEL_ERR_NONE;
}

// --- colour ---

t_max_err setColor(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // Takes a table index, or three or four components. On input that cannot be read, the colour
    // keeps its old value and the patcher is not told.
    if (!boxColorFromAtoms(ac, av, &b->b_color)) return KERNEL_ERR_GENERIC;
    static t_symbol *const what = gensym("color");
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}

// --- texts ---

t_max_err getText(const char *text, t_atom_long *ac, t_atom **av) { return outSym(ac, av, gensym(text ? text : "")); }
// Hint and annotation are held as C strings, so getText turns them into symbols on each read, and
// a null pointer reads like an empty text.
t_max_err getHint(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getText(b->b_hint, ac, av); }
t_max_err getAnnotation(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) { return getText(b->b_annotation, ac, av); }
// A symbol's name or a string's text; any other value clears the hint.
t_max_err setHint(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    jbox_set_hintstring(&b->b_ob, atom_getsym(av)->s_name);
    return KERNEL_ERR_NONE;
}
// Only a symbol: anything else leaves the annotation as it was.
t_max_err setAnnotation(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av->a_type != ATOMTYPE_SYM) return KERNEL_ERR_GENERIC;
    jbox_store_annotation(&b->b_ob, atom_getsym(av)->s_name);
    static t_symbol *const what = gensym("annotation");
    tellPatcher(b, what);
    return KERNEL_ERR_NONE;
}

// The painter file has no field in t_jbox. It is kept in the box's object extension under this
// key, which the getter and the setter must share.
t_symbol *painterKey() {
    static t_symbol *const s = gensym("jspainterfile");
    return s;
}
t_max_err getJspainterfile(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    // Stays null when nothing has been stored under the key, which outSym then turns into the
    // empty symbol.
    t_symbol *s = nullptr;
    object_obex_lookupsym(&b->b_ob, painterKey(), &s);
    return outSym(ac, av, s);
}
t_max_err setJspainterfile(t_jbox *b, t_object *, t_atom_long ac, t_atom *av) {
    // A call without a value stores the empty symbol, which removes the painter's name; the box is
    // then redrawn either way.
    object_obex_storesym(&b->b_ob, painterKey(), ac > 0 && av ? atom_getsym(av) : emptySymbol());
    jbox_redraw(b);
    return KERNEL_ERR_NONE;
}

// --- inlets and outlets ---

t_max_err getNuminlets(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return outLong(ac, av, jbox_countinlets(&b->b_ob));
}
t_max_err getNumoutlets(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    return outLong(ac, av, jbox_countoutlets(&b->b_ob));
}
// The type an outlet sends: its own, or, for the outlet a subpatcher's
// outlet box makes, that of the first outlet cabled into the outlet box
// whose type can be found (through nested outlet boxes).
t_symbol *outletType(t_outlet *outlet, int depth = 0) {
    // Depth 0 is the outlet that was asked about, and each nested outlet box adds one. The limit
    // ends the search if the cabling leads back to itself; the caller then sees null, the same as
    // for an outlet whose type is unknown.
    if (!outlet || depth > 64) return nullptr;
    if (outlet->type) return outlet->type;
    t_inlet *source = outlet->forwardSource;
    // The source is checked to be an inlet before its list of connections is read, since the walk
    // below depends on that layout.
    if (!source || !tessel::kernel::isInlet(source)) return nullptr;
    for (tessel::kernel::InletLink *l = source->connected; l; l = l->next)
        if (t_symbol *type = outletType(l->outlet, depth + 1)) return type;
    return nullptr;
}

t_max_err getOutlettype(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom_long n = jbox_countoutlets(&b->b_ob);
    if (n <= 0) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    t_atom *out = getterOut(ac, av, n);
    if (!out) return KERNEL_ERR_OUT_OF_MEM;
    // One walk down the outlets, each the one jbox_getoutlet finds at its
    // place, where finding each walked from the first again.
    t_outlet *outlet = jbox_getoutlet(&b->b_ob, 0);
    // The walk goes by the count getterOut left in *ac, not by n. If the outlet chain ends early,
    // outlet stays null, outletType returns null for it, and the remaining atoms become the empty
    // symbol.
    for (t_atom_long i = 0; i < *ac; ++i) {
        t_symbol *type = outletType(outlet);
        atom_setsym(out + i, type ? type : emptySymbol());
        if (outlet) outlet = outlet->next;
    }
    return KERNEL_ERR_NONE;
}

// The attribute's value atoms from the first of the objects that has it;
// false when none has.
bool attrAtomsOf(std::initializer_list<t_object *> objects, t_symbol *name, t_atom_long *ac, t_atom **av) {
    for (t_object *o : objects) {
        // A null object or one without the attribute is passed over, so callers can list b_object
        // without testing it first.
        if (!o || !object_attr_get(o, name)) continue;
        *ac = 0;
        *av = nullptr;
        // The first object that has the attribute decides: if reading it fails, the answer is
        // false and the later objects are not tried. Count and pointer were reset above, so the
        // atoms arrive in new memory that the caller must release with sysmem_freeptr.
        return object_attr_getvalueof(o, name, ac, av) == KERNEL_ERR_NONE;
    }
    return false;
}

// What a dragged box offers to be: in a locked view its object's locked
// role; otherwise "box" and the roles it adds.
t_max_err getDroprole(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    // The view's lock state counts when there is a view; without one the patcher's "locked"
    // attribute is asked, and a box with neither is treated as unlocked.
    t_object *view = boxDropView(&b->b_ob);
    const bool locked = view ? patcherview_get_locked(view) != 0
                             : b->b_patcher && object_attr_getlong(b->b_patcher, gensym("locked")) != 0;
    t_atom_long vc = 0;
    t_atom *vv = nullptr;
    t_max_err err = KERNEL_ERR_NONE;
    if (locked) {
        // In a locked view only the subject is asked. An object with no locked role, or an empty
        // one, answers a single empty symbol and not an empty list.
        if (!attrAtomsOf({subjectOf(b)}, gensym("droprole_locked"), &vc, &vv) || vc < 1) {
            err = outSym(ac, av, emptySymbol());
        } else if (t_atom *out = getterOut(ac, av, vc)) {
            for (t_atom_long i = 0; i < *ac; ++i) out[i] = vv[i];
        } else {
            err = KERNEL_ERR_OUT_OF_MEM;
        }
    } else {
        // The box is asked before the object it holds. The result may be ignored, because when no
        // roles come back vv is null and vc is set to 0, which leaves "box" alone in the answer.
        attrAtomsOf({&b->b_ob, b->b_object}, gensym("droprole_unlocked"), &vc, &vv);
        if (!vv) vc = 0;
        // One atom more than the number of roles, since "box" comes first: two roles r1 and r2
        // give "box r1 r2". The loop below also stops at *ac, so it stays within the room that was
        // granted.
        if (t_atom *out = getterOut(ac, av, vc + 1)) {
            atom_setsym(out, gensym("box"));
            for (t_atom_long i = 0; i < vc && i + 1 < *ac; ++i) out[i + 1] = vv[i];
        } else {
            err = KERNEL_ERR_OUT_OF_MEM;
        }
    }
    // The roles were copied into the caller's atoms above, so the temporary array is released here
    // on both the locked and unlocked paths, including when no room was granted.
    if (vv) sysmem_freeptr(vv);
    return err;
}

// Setter for attributes that are computed and have nothing to store; attr() installs it for them.
t_max_err refuse(t_jbox *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

// --- declaration ---

enum : int32_t {
    kWriteOnly = ATTR_FLAG_NO_GET | ATTR_FLAG_USER_NO_GET,                          // 0x101
    kReadOnly = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET,                           // 0x202
    kHiddenReadOnly = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET, // 0x302
    // Only the user's side is closed here. Without ATTR_FLAG_NO_GET and ATTR_FLAG_NO_SET, code can
    // still read and write these attributes, which the setters of "opaque" and "useimagebuffer"
    // need.
    kInternal = ATTR_FLAG_USER_NO_SET | ATTR_FLAG_USER_NO_GET,                     // 0x300
};

// Declares one attribute at a time, then its attribute-attributes in the
// order the inspector lists them.
class BoxAttributeDeclarer {
public:
    explicit BoxAttributeDeclarer(t_class *c) : c_(c) {}

    // boxFlagOnAttribute: the box-attribute flag sits on the attribute;
    // otherwise only on its "jboxattr" attribute-attribute.
    BoxAttributeDeclarer &attr(const char *name, const char *type, size_t offset, int32_t flags = 0,
                               BoxGetter get = nullptr, BoxSetter set = nullptr, int32_t size = 1,
                               bool boxFlagOnAttribute = true) {
        // Makes this attribute the current one; the calls chained after it apply to it until the
        // next attr(). Name and type are kept as pointers and not copied, so they must outlive
        // those calls, as string literals do.
        name_ = name;
        type_ = type;
        // Offset 0 with a getter means the value is computed and has no field in the box. The
        // refusing setter makes a set return an error, where a plain store would write to the
        // start of t_jbox.
        if (get && !offset && !set) set = refuse;
        if (boxFlagOnAttribute) flags |= ATTR_FLAG_BOX;
        // The casts drop the signatures, so the compiler checks them only through the BoxGetter
        // and BoxSetter parameters. A handler must fit those types exactly.
        method g = reinterpret_cast<method>(get), s = reinterpret_cast<method>(set);
        t_object *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, flags, g, s, 0, int32_t(offset))
                               : attr_offset_new(name, gensym(type), flags, g, s, int32_t(offset));
        // The attribute has to be in the class before its attribute-attributes are added, because
        // those find it by class and name.
        class_addattr(c_, a);
        t_atom one;
        atom_setlong(&one, 1);
        class_attr_addattr_atoms(c_, name_, "jboxattr", gensym("long"), boxFlagOnAttribute ? 0 : ATTR_FLAG_BOX, 1,
                                 &one);
        return *this;
    }
    BoxAttributeDeclarer &longMeta(const char *key, t_atom_long v) {
        t_atom a;
        atom_setlong(&a, v);
        class_attr_addattr_atoms(c_, name_, key, gensym("long"), 0, 1, &a);
        return *this;
    }
    BoxAttributeDeclarer &symMeta(const char *key, const char *text) {
        t_atom a;
        atom_setsym(&a, gensym(text));
        class_attr_addattr_atoms(c_, name_, key, gensym("symbol"), 0, 1, &a);
        return *this;
    }
    BoxAttributeDeclarer &save() { return longMeta("save", 1); }
    BoxAttributeDeclarer &paint() { return longMeta("paint", 1); }
    BoxAttributeDeclarer &style(const char *s) { return symMeta("style", s); }
    BoxAttributeDeclarer &enumvals(const char *text) {
        class_attr_addattr_parse(c_, name_, "enumvals", gensym("atom"), 0, text);
        return *this;
    }
    BoxAttributeDeclarer &label(const char *text) { return symMeta("label", text); }
    BoxAttributeDeclarer &category(const char *text) { return symMeta("category", text); }
    // Parsed with the attribute's own type.
    BoxAttributeDeclarer &parsed(const char *key, const char *text) {
        // The text is read as the type of the current attribute: "10. 10." as the minimum of
        // "patching_size" becomes two float64 values, and "0" as the default of "hidden" a char.
        class_attr_addattr_parse(c_, name_, key, gensym(type_), 0, text);
        return *this;
    }
    BoxAttributeDeclarer &defaultValue(const char *text) { return parsed("default", text); }
    BoxAttributeDeclarer &invisible() { return longMeta("invisible", 1); }
    BoxAttributeDeclarer &alias(const char *of) { return symMeta("alias", of); }

private:
    t_class *c_;
    const char *name_ = nullptr;
    const char *type_ = nullptr;
};

#define BOXOFF(field) offsetof(t_jbox, field)

// The hidden flag bytes that are only stored.
struct StoredByte {
    const char *name;
    size_t offset;
    int32_t flags;
};

} // namespace

// Declares the attributes in a fixed order, with the flag word adding or changing some of them.
// The font attributes and the colour message are declared by helpers called at their place in that
// order.
void declareBoxAttributes(t_class *c, int32_t flags) {
    BoxAttributeDeclarer d(c);
    const bool fontAttrs = (flags & (JBOX_FONTATTR | JBOX_TEXTFIELD)) != 0;
    // "rect", "position" and "size" have no field behind them and can only be written; the
    // presentation and patching variants below are the ones that can be read.
    d.attr("rect", "float64", 0, kWriteOnly, nullptr, setRectAttr, 4);
    // With an offset and no getter, reads come straight from the field, while writes still go
    // through the setter. Code that assigns the field directly bypasses whatever the setter does.
    d.attr("presentation_rect", "float64", BOXOFF(b_presentation_rect), 0, nullptr, setPresentationRectAttr, 4)
        .save()
        .style("rect")
        .label("Presentation Rectangle")
        .category("Appearance")
        .defaultValue("0. 0. 0. 0.");
    d.attr("patching_rect", "float64", BOXOFF(b_patching_rect), 0, nullptr, setPatchingRectAttr, 4)
        .save()
        .style("rect")
        .label("Patching Rectangle")
        .category("Appearance");
    d.attr("position", "float64", 0, kWriteOnly, nullptr, setPositionAttr, 2);
    // Position and size are parts of the rectangle named as their alias. They are computed by
    // their accessors and not marked for saving, since the rectangle itself is.
    d.attr("presentation_position", "float64", 0, 0, getPresentationPositionAttr, setPresentationPositionAttr, 2)
        .alias("presentation_rect");
    d.attr("patching_position", "float64", 0, 0, getPatchingPositionAttr, setPatchingPositionAttr, 2)
        .alias("patching_rect");
    d.attr("size", "float64", 0, kWriteOnly, nullptr, setSizeAttr, 2);
    d.attr("presentation_size", "float64", 0, 0, getPresentationSizeAttr, setPresentationSizeAttr, 2)
        .alias("presentation_rect");
    d.attr("patching_size", "float64", 0, 0, getPatchingSizeAttr, setPatchingSizeAttr, 2)
        .alias("patching_rect")
        .parsed("min", "10. 10.");
    d.attr("tesselclass", "symbol", 0, kHiddenReadOnly, getTesselclass).invisible();
    d.attr("object", "object", 0, kHiddenReadOnly, getObject).invisible();
    d.attr("patcher", "object", 0, kHiddenReadOnly, getPatcher).invisible();
    d.attr("hidden", "char", BOXOFF(b_hidden), 0, nullptr, setHidden)
        .save()
        .style("onoff")
        .label("Hide on Lock")
        .category("Appearance")
        .defaultValue("0");
    if (fontAttrs) declareFontAttributes(c);
    if (flags & JBOX_TEXTJUSTIFICATION)
        d.attr("textjustification", "char", BOXOFF(b_textjustification), 0, nullptr, setTextjustification)
            .save()
            .paint()
            .style("enumindex")
            .enumvals("left center right")
            .label("Text Justification")
            .category("Font");
    // Independent of JBOX_COLOR below: a class may take the "color" message without having the
    // attribute, and the message then writes b_color directly.
    if (flags & JBOX_COLORMESSAGE) declareColorMessage(c);
    d.attr("hint", "symbol", 0, 0, getHint, setHint).style("text_onesymbol").label("Hint").category("Description");
    d.attr("hinttrack", "char", BOXOFF(b_hinttrack), kHiddenReadOnly).invisible();
    if (flags & JBOX_COLOR)
        d.attr("color", "float64", BOXOFF(b_color), 0, nullptr, setColor, 4)
            .save()
            .style("rgba")
            .label("Color")
            .category("Color");
    d.attr("nextobject", "object", 0, kHiddenReadOnly, getNextobject).invisible();
    d.attr("prevobject", "object", 0, kHiddenReadOnly, getPrevobject).invisible();
    d.attr("varname", "symbol", BOXOFF(b_varname), 0, nullptr, setVarname)
        .style("filtertext")
        .label("Scripting Name")
        .symMeta("filterval", ".:")
        .category("Name")
        .longMeta("unique", 1);
    d.attr("id", "symbol", BOXOFF(b_id), kHiddenReadOnly, nullptr, setId)
        .save()
        .style("text")
        .label("Object ID")
        .invisible();
    d.attr("canhilite", "char", BOXOFF(b_canhilite), kHiddenReadOnly).invisible();
    d.attr("background", "char", BOXOFF(b_background), 0, nullptr, setBackground)
        .save()
        .style("onoff")
        .label("Include in Background")
        .category("Appearance")
        .defaultValue("0");
    // With the flag the class ignores clicks by default, and the attribute is read-only and hidden
    // from the inspector. Without it the default is 0 and the user can change it. Name, field and
    // setter are the same in both cases.
    if (flags & JBOX_IGNORECLICK)
        d.attr("ignoreclick", "char", BOXOFF(b_ignoreclick), kHiddenReadOnly, nullptr, setIgnoreclick)
            .save()
            .style("onoff")
            .label("Ignore Click")
            .category("Behavior")
            .defaultValue("1")
            .invisible();
    else
        d.attr("ignoreclick", "char", BOXOFF(b_ignoreclick), 0, nullptr, setIgnoreclick)
            .save()
            .style("onoff")
            .label("Ignore Click")
            .category("Behavior")
            .defaultValue("0");
    d.attr("tesselfilename", "symbol", 0, kHiddenReadOnly, getTesselfilename).invisible();
    d.attr("description", "symbol", 0, kHiddenReadOnly, getDescription).invisible();
    const StoredByte stored[] = {{"drawfirstin", BOXOFF(b_drawfirstin), kHiddenReadOnly},
                                 {"growy", BOXOFF(b_growy), kHiddenReadOnly},
                                 {"growboth", BOXOFF(b_growboth), kHiddenReadOnly},
                                 {"nogrow", BOXOFF(b_nogrow), kHiddenReadOnly},
                                 {"drawinlast", BOXOFF(b_drawinlast), kHiddenReadOnly},
                                 {"mousedragdelta", BOXOFF(b_mousedragdelta), kInternal}};
    // These have neither getter nor setter of their own, so their bytes are read and stored in
    // place and the patcher hears nothing of a change.
    for (const StoredByte &s : stored) d.attr(s.name, "char", s.offset, s.flags).invisible();
    // The older name of the border byte, read and written by the accessors.
    d.attr("outline", "char", BOXOFF(b_hasborder), 0).invisible();
    // The field has an offset but also a getter, because it can still be empty when it is first
    // read; boxTextField fills it on demand.
    d.attr("textfield", "object", BOXOFF(b_textfield), kHiddenReadOnly, getTextfield).invisible();
    d.attr("opaque", "char", BOXOFF(b_opaque), kInternal, nullptr, setNotifyingByte, 1, false).invisible();
    d.attr("editactive", "char", BOXOFF(b_editactive), kInternal, nullptr, nullptr, 1, false).invisible();
    d.attr("useimagebuffer", "char", BOXOFF(b_useimagebuffer), kInternal, nullptr, setNotifyingByte, 1, false)
        .invisible();
    d.attr("paintoverchildren", "char", BOXOFF(b_paintoverchildren), kInternal, nullptr, nullptr, 1, false)
        .invisible();
    d.attr("prototypename", "symbol", BOXOFF(b_prototypename), kInternal, nullptr, nullptr, 1, false).invisible();
    d.attr("presentation", "char", BOXOFF(b_presentation), 0, nullptr, setPresentationAttr)
        .save()
        .style("onoff")
        .label("Include in Presentation")
        .category("Appearance")
        .defaultValue("0");
    d.attr("droprole", "atom", 0, kHiddenReadOnly, getDroprole).invisible();
    d.attr("annotation", "symbol", 0, 0, getAnnotation, setAnnotation)
        .style("text_onesymbol")
        .label("Annotation")
        .category("Description");
    // Applies to the current attribute, so it must stay directly after "annotation". It gives the
    // class the same state that setIgnoreclick sets on a box when clicks are ignored.
    if (flags & JBOX_IGNORECLICK) d.longMeta("disabled", 1);
    // The counts and outlet types are computed and cannot be set, yet they are marked for saving,
    // so a stored box carries them as they were when it was written.
    d.attr("numinlets", "long", 0, kHiddenReadOnly, getNuminlets).save().invisible();
    d.attr("numoutlets", "long", 0, kHiddenReadOnly, getNumoutlets).save().invisible();
    // Declared as an array of up to 64 symbols, one per outlet; getOutlettype sets the actual
    // count.
    d.attr("outlettype", "symbol", 0, kHiddenReadOnly, getOutlettype, nullptr, 64).save().invisible();
    d.attr("jspainterfile", "symbol", 0, 0, getJspainterfile, setJspainterfile)
        .paint()
        .style("filename")
        .label("JS Painter File")
        .category("Appearance");
    // The style the box takes its look from, with its parent.
    class_addstyleattr(c);
}

bool boxColorFromAtoms(t_atom_long ac, const t_atom *av, t_jrgba *out) {
    // Two atoms are neither an index nor a colour and are refused. On false, *out is left
    // untouched, which setColor relies on.
    if (!av || ac < 1 || ac == 2) return false;
    // One atom is a table index. Three are red, green and blue with alpha 1.0, so "0.2 0.4 0.6"
    // becomes 0.2, 0.4, 0.6, 1.0; a fourth gives the alpha and further atoms are ignored.
    // Components are taken as they are, whereas the "color" message divides those above 1 by 255.
    if (ac == 1) *out = boxColorEntry(atom_getlong(av));
    else *out = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac >= 4 ? atom_getfloat(av + 3) : 1.0};
    return true;
}

t_jrgba boxColorEntry(t_atom_long n) {
    // The fixed box colours that stored patchers name by index (the same
    // rows the drawing shim numbers from 1); the editable table of the
    // "boxcolor" message is another one and does not change them.
    return BOX_COLOR_RGBA[n >= 0 && n < 16 ? n : 0];
}

} // namespace tessel::box
