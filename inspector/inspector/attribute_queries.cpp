// How the inspector reads an attribute: everything it shows about one comes
// from the attribute's own attributes and from its attribute object, never
// from a table of known names.
#include "inspector/inspector/attribute_queries.h"

#include <cstring>

#include "editing/object_defaults.h"
#include "inspector/inspector/objectlist.h"
#include "object/liveness.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// Bits that add up: an ordinary value uses 1, a bare single symbol 1 | 2 = 3, a frozen value 1 |
// 0x40 = 0x41.
constexpr int32_t kTextPlain = 1, kTextSymbolsBare = 2, kTextTwoDecimals = 0x40;
constexpr size_t kHelpNameSize = 512;

// The value atoms of an attribute attribute; the caller frees them.
struct Atoms {
    // The destructor frees the atoms, so the readers below can return from anywhere.
    t_atom_long count = 0;
    t_atom *atoms = nullptr;
    ~Atoms() { sysmem_freeptr(atoms); }
};

// Asks whether the attribute exists before reading it. On false nothing usable is in out; on true
// the count can still be 0, which callers check.
bool readAttrAttr(t_object *x, t_symbol *name, const char *attrattr, Atoms &out) {
    if (!x || !name || !object_attr_attr_get(x, name, gensym(attrattr))) return false;
    return object_attr_attr_getvalueof(x, name, gensym(attrattr), &out.count, &out.atoms) == KERNEL_ERR_NONE;
}

// The types must match before the values are compared, so an integer 1 does not equal a float 1.0.
// Objects compare by pointer: two dictionaries with the same contents differ.
bool sameAtoms(t_atom_long na, const t_atom *a, t_atom_long nb, const t_atom *b) {
    if (na != nb) return false;
    for (t_atom_long i = 0; i < na; ++i) {
        if (a[i].a_type != b[i].a_type) return false;
        switch (a[i].a_type) {
        case ATOMTYPE_LONG:
            if (a[i].a_w.w_long != b[i].a_w.w_long) return false;
            break;
        case ATOMTYPE_FLOAT:
            if (a[i].a_w.w_float != b[i].a_w.w_float) return false;
            break;
        case ATOMTYPE_SYM:
            if (a[i].a_w.w_sym != b[i].a_w.w_sym) return false;
            break;
        default:
            if (a[i].a_w.w_obj != b[i].a_w.w_obj) return false;
        }
    }
    return true;
}

t_symbol *attrType(t_object *attr) {
    return attr ? static_cast<t_symbol *>(object_method(attr, gensym("gettype"))) : nullptr;
}

t_atom_long attrSize(t_object *attr) {
    // The size comes back packed in the pointer that object_method returns, hence the cast through
    // an integer.
    return attr ? t_atom_long(intptr_t(object_method(attr, gensym("getsize")))) : 0;
}

bool is(t_symbol *s, const char *text) { return s && std::strcmp(s->s_name, text) == 0; }

// An empty or null list gives false, so a row without objects is not taken for basic, saved or a
// box attribute.
template <class Q> bool everyObject(t_objectlist *l, t_symbol *name, Q query) {
    if (!l || l->count == 0) return false;
    for (t_atom_long i = 0; i < l->count; ++i)
        if (!query(l->objects[i], name)) return false;
    return true;
}

} // namespace

// Null stands for missing, empty and not a symbol alike. The symbol outlives the freed atoms
// because it is interned, not stored in them.
t_symbol *attr_attrsym(t_object *x, t_symbol *name, const char *attrattr) {
    Atoms a;
    if (!readAttrAttr(x, name, attrattr, a) || a.count < 1) return nullptr;
    if (a.atoms[0].a_type == ATOMTYPE_SYM) return a.atoms[0].a_w.w_sym;
    return nullptr;
}

// Gives 0 both for a stored 0 and for a missing one; attr_hasattrattr tells the two apart.
t_atom_long attr_attrlong(t_object *x, t_symbol *name, const char *attrattr) {
    Atoms a;
    if (!readAttrAttr(x, name, attrattr, a) || a.count < 1) return 0;
    return atom_getlong(a.atoms);
}

// Looks at presence only: a flag that is there with the value 0 still counts, unlike in
// attr_hasflag.
bool attr_hasattrattr(t_object *x, t_symbol *name, const char *attrattr) {
    return x && name && object_attr_attr_get(x, name, gensym(attrattr)) != nullptr;
}

bool attr_hasflag(t_object *x, t_symbol *name, const char *attrattr) {
    return attr_attrlong(x, name, attrattr) != 0;
}

t_symbol *attr_getlabel(t_object *x, t_symbol *name) {
    t_symbol *label = attr_attrsym(x, name, "label");
    // An empty label counts as none, so a row always has its attribute's name to show.
    return label && *label->s_name ? label : name;
}

// Null only when there is no "style" at all; one that is empty or not a symbol is derived from the
// attribute instead.
t_symbol *attr_getstyle(t_object *x, t_symbol *name) {
    if (!attr_hasattrattr(x, name, "style")) return nullptr;
    t_symbol *style = attr_attrsym(x, name, "style");
    if (style && *style->s_name) {
        // Font sizes marked as a menu are reported as "fontsize", for which
        // inspector_getrowcomponent gives a text cell, so a size can be typed.
        if (is(style, "enum") && (is(name, "fontsize") || is(name, "default_fontsize"))) return gensym("fontsize");
        return style;
    }
    // An empty style: derived from the attribute's size and type.
    t_object *attr = object_attr_get(x, name);
    t_symbol *type = attrType(attr);
    // One float32 becomes "flonum" and one long "number"; four float32 values exceed the size and
    // become "text".
    if (attrSize(attr) <= 1 && !is(type, "atom") && !is(type, "symbol")) {
        if (is(type, "float32") || is(type, "float64")) return gensym("flonum");
        if (is(type, "char") || is(type, "long")) return gensym("number");
        if (is(type, "text_onesymbol")) return gensym("text_onesymbol");
    }
    return gensym("text");
}

// Length and text are set on every path, to 0 and null when there is nothing to show. The caller
// frees the text with sysmem_freeptr.
void attr_getvaluetext(t_object *x, t_symbol *name, bool frozen, t_atom_long *length, char **text) {
    *length = 0;
    *text = nullptr;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    int32_t flags = kTextPlain;
    if (frozen) {
        // An attribute that is not frozen has no frozen text, even if a stored value was left
        // behind by an earlier freeze.
        if (!attr_hasflag(x, name, "frozen")) return;
        Atoms a;
        if (!readAttrAttr(x, name, "freezevalue", a) || a.count == 0) return;
        atom_gettext(a.count, a.atoms, length, text, flags | kTextTwoDecimals);
        return;
    }
    if (!x || object_attr_getvalueof(x, name, &ac, &av) != KERNEL_ERR_NONE || ac == 0) {
        // Freed on failure too, as the call may have set the pointer.
        sysmem_freeptr(av);
        return;
    }
    // An object value has no text of its own: the inspected object may supply one through
    // "getattrtext", and otherwise the single atom is formatted.
    if (av[0].a_type == ATOMTYPE_OBJ) {
        if (method m = zgetfn(x, gensym("getattrtext"))) {
            using GetText = t_max_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *, t_atom_long *, char **);
            reinterpret_cast<GetText>(m)(x, name, ac, av, length, text);
        } else {
            atom_gettext(1, av, length, text, 0);
        }
        sysmem_freeptr(av);
        return;
    }
    if (is(attr_getstyle(x, name), "text_onesymbol")) flags |= kTextSymbolsBare;
    if (t_object *attr = object_attr_get(x, name)) {
        // The attribute may belong to another object than x, such as the one inside a box, and its
        // text must be read from there.
        void *target = object_attr_gettarget(x, name);
        object_method(attr, gensym("gettext"), target ? target : x, length, text, t_atom_long(0), t_atom_long(0),
                      t_atom_long(flags));
    }
    // Used when the attribute object is missing or gave no text.
    if (!*text) atom_gettext(ac, av, length, text, flags);
    sysmem_freeptr(av);
}

// The form for callers that want no ownership: it frees the text itself and turns null into an
// empty string.
std::string attr_valuetext(t_object *x, t_symbol *name, bool frozen) {
    t_atom_long n = 0;
    char *text = nullptr;
    attr_getvaluetext(x, name, frozen, &n, &text);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

// Answers 2 for a single float, 1 for a single integer and 0 for all else, lists included;
// inspector_getrowcomponent turns these into 256, 512 and 0.
t_atom_long attr_getnumerickind(t_object *x, t_symbol *name) {
    t_object *attr = x ? object_attr_get(x, name) : nullptr;
    if (!attr || attrSize(attr) > 1) return 0;
    t_symbol *type = attrType(attr);
    if (is(type, "float32") || is(type, "float64") || is(type, "atom_float")) return 2;
    if (is(type, "char") || is(type, "long") || is(type, "atom_long")) return 1;
    return 0;
}

bool attr_isinspectable(t_object *x, t_symbol *name) {
    t_object *attr = x && name ? object_attr_get(x, name) : nullptr;
    if (!attr) return false;
    // The attribute itself says whether its value may be read; a null answer means no.
    if (!object_method(attr, gensym("usercanget"))) return false;
    // An attribute that only aliases another is not shown, whatever the
    // alias says.
    if (attr_hasattrattr(x, name, "alias")) return false;
    return !attr_hasflag(x, name, "invisible") && !attr_hasflag(x, name, "dynamicattr");
}

bool attr_isparameterattr(t_object *x, t_symbol *name) {
    return x && object_attr_get(x, gensym("parameter_enable")) && is(attr_attrsym(x, name, "category"), "Parameter");
}

// "parameter_enable" is exempt: if it hid along with the others, a value of 0 would leave no row
// to switch it on again.
bool attr_isparameterhidden(t_object *x, t_symbol *name) {
    return !is(name, "parameter_enable") && attr_isparameterattr(x, name) &&
           object_attr_getlong(x, gensym("parameter_enable")) == 0;
}

// True only while the live value still equals the stored one: frozen at 3 and now 4 gives false,
// as does a frozen attribute without a stored value.
bool attr_isfrozenatvalue(t_object *x, t_symbol *name) {
    if (!attr_hasflag(x, name, "frozen")) return false;
    Atoms frozen;
    if (!readAttrAttr(x, name, "freezevalue", frozen)) return false;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, name, &ac, &av);
    const bool same = sameAtoms(frozen.count, frozen.atoms, ac, av);
    sysmem_freeptr(av);
    return same;
}

bool attr_isboxattr(t_object *x, t_symbol *name) { return attr_hasflag(x, name, "jboxattr"); }
bool attr_isbasic(t_object *x, t_symbol *name) { return attr_hasflag(x, name, "basic"); }
bool attr_isinstanceattr(t_object *x, t_symbol *name) { return attr_hasflag(x, name, "instanceattr"); }

// Any one of the three marks is enough.
bool attr_issaved(t_object *x, t_symbol *name) {
    return attr_hasflag(x, name, "save") || attr_hasflag(x, name, "jboxattr") || attr_hasflag(x, name, "selfsave");
}

bool attr_usercanset(t_object *x, t_symbol *name) {
    t_object *attr = x ? object_attr_get(x, name) : nullptr;
    return attr && object_method(attr, gensym("usercanset"));
}

bool objectlist_attr_anyfrozen(t_objectlist *l, t_symbol *name) {
    for (t_atom_long i = 0; l && i < l->count; ++i)
        if (attr_hasflag(l->objects[i], name, "frozen")) return true;
    return false;
}

// A frozen object without a stored value also counts as changed, because attr_isfrozenatvalue
// answers false for it.
bool objectlist_attr_anyfrozenchanged(t_objectlist *l, t_symbol *name) {
    for (t_atom_long i = 0; l && i < l->count; ++i)
        if (attr_hasflag(l->objects[i], name, "frozen") && !attr_isfrozenatvalue(l->objects[i], name)) return true;
    return false;
}

// True as soon as one object's value differs from its default, so the command is offered even if
// the others already match.
bool objectlist_attr_candefault(t_objectlist *l, t_symbol *name) {
    for (t_atom_long i = 0; l && i < l->count; ++i) {
        t_object *o = l->objects[i];
        if (!object_attr_get(o, name)) continue;
        // Without either mark there is no default to look up, and the object has no say.
        if (!attr_hasattrattr(o, name, "default") && !attr_hasattrattr(o, name, "defaultname")) continue;
        t_atom_long dc = 0, vc = 0;
        t_atom *dv = nullptr, *vv = nullptr;
        char owned = 0;
        if (defaults_getattrdefault(o, name, &dc, &dv, &owned) != KERNEL_ERR_NONE) continue;
        object_attr_getvalueof(o, name, &vc, &vv);
        const bool differs = !sameAtoms(dc, dv, vc, vv);
        // A default may be lent, and then it is not freed; the live value is ours in every case.
        if (owned) sysmem_freeptr(dv);
        sysmem_freeptr(vv);
        if (differs) return true;
    }
    return false;
}

bool objectlist_attr_allboxattr(t_objectlist *l, t_symbol *name) { return everyObject(l, name, attr_isboxattr); }
bool objectlist_attr_allbasic(t_objectlist *l, t_symbol *name) { return everyObject(l, name, attr_isbasic); }
bool objectlist_attr_allsaved(t_objectlist *l, t_symbol *name) { return everyObject(l, name, attr_issaved); }

t_symbol *class_getdisplayname(t_object *x) {
    if (!x) return gensym("");
    // Checked before a method is looked up, since that lookup reads from the object itself.
    if (!object::isLiveObject(x)) {
        error("zgetfn (%s): corrupt object", "helpname");
        return gensym("");
    }
    if (method m = zgetfn(x, gensym("helpname"))) {
        char text[kHelpNameSize] = "";
        reinterpret_cast<void (*)(t_object *, char *)>(m)(x, text);
        // Cuts the name at 511 characters should the method have filled the buffer without an end.
        text[kHelpNameSize - 1] = 0;
        // An empty answer is no name, and the class name is used instead.
        if (*text) return gensym(text);
    }
    t_symbol *name = object_classname(x);
    return name ? name : gensym("");
}

t_symbol *objectlist_getclassdisplayname(t_objectlist *l, bool inner, bool empty) {
    auto nameOf = [inner](t_object *o) {
        // With inner set a box is named after the object it holds; a box that holds none keeps its
        // own name.
        t_object *in = inner && class_is_box(object_class(o)) ? jbox_get_object(o) : nullptr;
        return class_getdisplayname(in ? in : o);
    };
    t_object *first = objectlist_first(l);
    if (!first) return gensym("");
    t_symbol *name = nameOf(first);
    // Starts at 1, since the first name is the one to compare with. Comparing pointers is enough,
    // as equal names are the same symbol.
    for (t_atom_long i = 1; i < l->count; ++i)
        if (nameOf(l->objects[i]) != name) return empty ? gensym("") : symbol_tr(gensym("multiple objects"));
    return name;
}

} // namespace tessel::inspector
