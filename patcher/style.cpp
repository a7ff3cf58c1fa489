// The style object: a named set of attribute values, one per attribute for
// every class (non-multi, under the class key "default") or one per box
// class (multi), with the name of the style it is based on. Its class
// "style" declares the appearance attributes a style can hold, read through
// the style getter so that a style answers like any styled object; the
// values themselves live in its value dictionary (attribute name -> class
// key -> atoms or fill dictionary) and change only through the calls here.
// Also the default style "global", which ends every lookup.
#include "patcher/style.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "box/class_attr_meta.h"
#include "graphics/style_value_lock.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"

using tessel::graphics::StyleValueGuard;
using tessel::kernel::interned;

namespace tessel::patcher {

namespace {

// Null until style_declareclasses has registered the class. Before that, style_new returns null
// and isStyle answers false for everything.
t_class *styleClassRecord = nullptr;
// Set by style_makedefault once the style is filled, and cleared by styleFree when that style is
// freed, so style_default may return null.
t_style *defaultStyle = nullptr;

// The value attributes of the class, in their declared order.
enum class ValueKind { Symbol, Float, Char, Colour };
// One row drives four things: the symbol made early, the attribute declared on the class, the
// accessors installed for it, and whether style_appendtodictionary writes it out. A new value
// attribute therefore needs only a row here.
struct ValueAttribute {
    const char *name;
    ValueKind kind;
};
constexpr ValueAttribute kValueAttributes[] = {
    {"fontname", ValueKind::Symbol},       {"fontsize", ValueKind::Float},
    {"fontface", ValueKind::Char},         {"textjustification", ValueKind::Char},
    {"centerjust", ValueKind::Char},       {"color", ValueKind::Colour},
    {"bgcolor", ValueKind::Colour},        {"bgfillcolor", ValueKind::Colour},
    {"accentcolor", ValueKind::Colour},    {"gradientcolor", ValueKind::Colour},
    {"textcolor_inverse", ValueKind::Colour}, {"textcolor", ValueKind::Colour},
    {"bordercolor", ValueKind::Colour},    {"elementcolor", ValueKind::Colour},
    {"selectioncolor", ValueKind::Colour}, {"stripecolor", ValueKind::Colour},
    {"patchlinecolor", ValueKind::Colour}, {"clearcolor", ValueKind::Colour},
};

// Given to "parentstyle" but not to "style", although both attributes read the same field of the
// record.
constexpr int32_t kUserNoSet = 0x200;

t_symbol *emptySymbol() { return interned<"">(); }

bool isValueAttribute(t_symbol *name) {
    // Compares pointers, which suffices because gensym returns the same symbol for equal text.
    for (const ValueAttribute &v : kValueAttributes)
        if (name == gensym(v.name)) return true;
    return false;
}

// Four numbers of a colour in 0..1 (the default style's table is in 8-bit
// steps).
void setColour(t_style *s, const char *attr, double r, double g, double b, double a) {
    t_atom av[4];
    atom_setfloat(av, r);
    atom_setfloat(av + 1, g);
    atom_setfloat(av + 2, b);
    atom_setfloat(av + 3, a);
    style_setvalue(s, gensym(attr), interned<"default">(), 4, av);
}

void setOne(t_style *s, const char *attr, const t_atom &a) {
    // style_setvalue takes a pointer to changeable atoms, so the constant argument is copied to a
    // local one first.
    t_atom copy = a;
    style_setvalue(s, gensym(attr), interned<"default">(), 1, &copy);
}

t_dictionary *valueDictionary(t_style *s, t_symbol *attr) {
    t_object *o = nullptr;
    // A missing style, a style without values and an attribute without an entry all give null, so
    // callers need just one test.
    if (!s || !s->values || dictionary_getdictionary(s->values, attr, &o) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// The value dictionary of the attribute, made and appended when missing.
t_dictionary *valueDictionaryMade(t_style *s, t_symbol *attr) {
    // The caller must pass a style whose values dictionary exists. This function tests it only for
    // the lookup and then appends to it directly.
    if (t_dictionary *d = valueDictionary(s, attr)) return d;
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    // Once appended, the new dictionary belongs to the style's values. If the append fails nobody
    // else owns it, so it is freed here.
    if (dictionary_appenddictionary(s->values, attr, reinterpret_cast<t_object *>(d)) != KERNEL_ERR_NONE) {
        object_free(d);
        return nullptr;
    }
    return d;
}

// Stores a value under a class key: one dictionary as a copy of its own,
// anything else as an array of the atoms.
void storeValue(t_dictionary *valueDict, t_symbol *classkey, t_atom_long ac, t_atom *av) {
    if (ac == 1 && av && atomisdictionary(av)) {
        // The clone makes the store independent of the caller, who may change or free the original
        // afterwards; style_makedefault relies on this. The clone passes to valueDict, or is freed
        // when the append fails.
        t_object *copy = object_clone(static_cast<t_object *>(atom_getobj(av)));
        if (copy && dictionary_appenddictionary(valueDict, classkey, copy) != KERNEL_ERR_NONE) object_free(copy);
        return;
    }
    // Single values take this road too: a font size of 12 is stored as an array of one atom, which
    // style_getvalue reads back with a count of 1.
    t_atomarray *list = atomarray_new(ac, av);
    if (list && dictionary_appendatomarray(valueDict, classkey, reinterpret_cast<t_object *>(list)) != KERNEL_ERR_NONE)
        object_free(list);
}

// The fill dictionary's "color" as four atoms (alpha 1 when three).
void fillColourAtoms(t_dictionary *fill, t_atom *out) {
    // These are the results when "color" is absent: opaque black. Three stored numbers such as 0.2
    // 0.4 0.6 replace the first three and leave alpha at 1; numbers past the fourth are ignored.
    double v[4] = {0, 0, 0, 1};
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(fill, interned<"color">(), &ac, &av) == KERNEL_ERR_NONE && av)
        for (t_atom_long i = 0; i < ac && i < 4; ++i) v[i] = atom_getfloat(av + i);
    for (int i = 0; i < 4; ++i) atom_setfloat(out + i, v[i]);
}

// The atoms under a class key of a value dictionary, by the lookup's rule.
bool classValue(t_style *s, t_dictionary *valueDict, t_symbol *classname, t_atom_long *ac, t_atom **av) {
    if (classname && dictionary_getatoms(valueDict, classname, ac, av) == KERNEL_ERR_NONE) return true;
    // A multi style has no fallback: a class without its own entry gets nothing. A style that is
    // not multi goes on to its first stored key, which is "default" for values set through
    // style_setvalue but may be another key when read from a dictionary.
    if (s->multi) return false;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(valueDict, &n, &keys) != KERNEL_ERR_NONE) return false;
    bool found = n > 0 && dictionary_getatoms(valueDict, keys[0], ac, av) == KERNEL_ERR_NONE;
    // The key array is released whether or not a value was found. The atoms handed back are not
    // copied here; style_getvalue copies them out while it still holds the guard.
    dictionary_freekeys(valueDict, n, keys);
    return found;
}

// --- the class ---

void *styleNewMethod(t_symbol *name) { return style_new(name && *name->s_name ? name : symbol_unique()); }

void styleFree(t_style *x) {
    // Held for the whole teardown, so that a reader which takes the same guard cannot meet a
    // half-freed value dictionary.
    StyleValueGuard hold;
    if (x->values) object_free(x->values);
    x->values = nullptr;
    // Without this, style_default would go on handing out a freed pointer. It also lets
    // style_makedefault build a new default style later, as that does nothing while one is set.
    if (x == defaultStyle) defaultStyle = nullptr;
    styleChanged();
}

// Notifications are accepted and ignored; a style takes no action when another object reports a
// change.
void *styleNotify(t_style *) { return nullptr; }

// Returns the style itself as the place where the value is found, or null so that the asker can
// look further, for instance through styleGetparent.
void *styleAttrlookup(t_style *x, t_symbol *attr) { return style_defines(x, attr) ? x : nullptr; }

t_max_err styleGetparent(t_style *x, t_object *reading, t_object **next) {
    if (next) *next = nullptr;
    // An error means that this style names no parent. When a parent is named but cannot be found,
    // the result is success with *next null, so a caller must test both.
    if (!x->parentstyle || !*x->parentstyle->s_name) return KERNEL_ERR_GENERIC;
    // The parent is kept as a name and looked up at each call, on behalf of the object that is
    // reading. A parent replaced by another style of the same name is therefore picked up without
    // any relinking.
    t_style *parent = style_findbyname(reading, x->parentstyle);
    if (next) *next = parent ? &parent->ob : nullptr;
    return KERNEL_ERR_NONE;
}

void *styleAppendtodictionary(t_style *x, t_dictionary *d) {
    style_appendtodictionary(x, d);
    return nullptr;
}

void addValueAttribute(t_class *c, const ValueAttribute &v) {
    // Float and Colour share the type float64; a colour differs by its setter and by the "paint"
    // mark added below.
    t_symbol *type = v.kind == ValueKind::Symbol ? gensym("symbol")
                     : v.kind == ValueKind::Char ? gensym("char")
                                                 : gensym("float64");
    // The value lives in the style's value dictionary, not in the record:
    // the attribute keeps an empty value of its own for the default getter.
    method set = v.kind == ValueKind::Colour ? reinterpret_cast<method>(jgraphics_attr_setrgba) : nullptr;
    class_addattr(c, attribute_new(v.name, type, 0, nullptr, set));
    if (v.kind == ValueKind::Colour) tessel::box::classAttrLong(c, v.name, "paint", 1);
}

} // namespace

t_class *style_class() { return styleClassRecord; }

bool isStyle(const void *x) {
    // Compares the object's class with the registered record. The class test is what allows a
    // caller to cast the pointer to t_style afterwards.
    return x && styleClassRecord && object_class(const_cast<void *>(x)) == styleClassRecord;
}

void style_initsymbols() {
    // The results of gensym are not kept here. The call is made for its effect, since a symbol
    // stays in the table once it has been made.
    for (const char *name :
         {"parentstyle", "stylemap", "style_attrlookup", "style_getparent", "get_default", "inheritab", "set_default",
          "gradient", "color1", "color2", "angle", "proportion", "get_filterset", "stylealias", "aliaslegacy", "pt1",
          "pt2", "darker", "brighter", "contrasting", "contrastwith", "interpolated", "overlay", "withalpha",
          "fill_dictionary_drag_start", "fill_dictionary_changed", "fill_dictionary_drag_end", "fill", "autogradient",
          "setlegacyonly", "stylemaptab", "fill_dictattrname", "fill_dictentryname", "defaultattr", "setdefaultattr",
          "__styletab__"})
        gensym(name);
    for (const ValueAttribute &v : kValueAttributes) gensym(v.name);
}

void style_declareclasses() {
    TESSEL_ASSERT_MAIN_THREAD();
    // Makes repeated calls harmless. If class_new fails below, the record stays null and a later
    // call tries again.
    if (styleClassRecord) return;
    inheritab_declareclass();
    t_class *c = class_new("style", reinterpret_cast<method>(styleNewMethod), reinterpret_cast<method>(styleFree),
                           int32_t(sizeof(t_style)), nullptr, ATOMTYPE_DEFSYM, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(_style, obex)));
    for (const ValueAttribute &v : kValueAttributes) addValueAttribute(c, v);
    // "parentstyle" and "style" are two names for one field: setting "style" on a style object
    // changes the parent that styleGetparent looks up.
    class_addattr(c, attr_offset_new("parentstyle", gensym("symbol"), kUserNoSet, nullptr, nullptr,
                                     int32_t(offsetof(_style, parentstyle))));
    class_addattr(c, attr_offset_new("style", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(_style, parentstyle))));
    class_attr_setfill(c, "bgfillcolor", 0);
    // Every value attribute reads and writes through the style accessors,
    // keeping its own setter.
    for (const ValueAttribute &v : kValueAttributes) {
        // The accessors are saved before "setmethod" puts the style versions in their place. In
        // the other order the attribute's own setter, such as the colour setter, would already be
        // gone when it was saved.
        class_attr_saveaccessor(c, v.name, gensym("get"));
        class_attr_saveaccessor(c, v.name, gensym("set"));
        if (t_object *attr = class_attr_get(c, gensym(v.name))) {
            object_method(attr, gensym("setmethod"), gensym("get"), reinterpret_cast<method>(style_attr_get));
            object_method(attr, gensym("setmethod"), gensym("set"), reinterpret_cast<method>(style_attr_set));
        }
    }
    class_addmethod(c, reinterpret_cast<method>(styleNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(styleAppendtodictionary), "appendtodictionary", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(styleAttrlookup), "style_attrlookup", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(styleGetparent), "style_getparent", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Must come before style_makedefault, which calls style_new; with the record still null no
    // default style would be made.
    styleClassRecord = c;
    style_makedefault();
}

t_style *style_new(t_symbol *name) {
    if (!styleClassRecord) return nullptr;
    auto *x = static_cast<t_style *>(object_alloc(styleClassRecord));
    if (!x) return nullptr;
    // Name and parent hold the empty symbol when there is none, so later code can read s_name from
    // them. style_new does not look for another style with the same name.
    x->name = name ? name : emptySymbol();
    x->parentstyle = emptySymbol();
    x->multi = 0;
    x->patcher = nullptr;
    x->dirty = 0;
    // If this allocation fails the style still exists but holds nothing: style_setvalue then
    // returns early and the lookups find no value.
    x->values = dictionary_new();
    object_style_setup(&x->ob);
    return x;
}

void style_makedefault() {
    // Keeps the existing default style, with any changes made to it, when this is called again.
    if (defaultStyle) return;
    t_style *s = style_new(interned<"global">());
    if (!s) return;
    t_atom a;
    atom_setsym(&a, gensym("Arial"));
    setOne(s, "fontname", a);
    atom_setfloat(&a, 12.0);
    setOne(s, "fontsize", a);
    atom_setlong(&a, 0);
    // The same atom, still 0, serves "fontface" and "textjustification"; setOne copies it, so
    // reusing it is harmless.
    setOne(s, "fontface", a);
    setOne(s, "textjustification", a);
    atom_setlong(&a, 1);
    setOne(s, "centerjust", a);
    // Divides 8-bit steps into the range 0 to 1: a red of 205 becomes about 0.804.
    constexpr double k = 255.0;
    setColour(s, "color", 205 / k, 229 / k, 232 / k, 1.0);
    setColour(s, "bgcolor", 74 / k, 79 / k, 77 / k, 1.0);
    if (t_dictionary *fill = style_defaultfilldictionary()) {
        atom_setobj(&a, fill);
        setOne(s, "bgfillcolor", a);
        // style_setvalue has stored a clone, so the dictionary made for this call still belongs to
        // this function and has to be freed.
        object_free(fill);
    }
    setColour(s, "textcolor", 0, 0, 0, 1.0);
    setColour(s, "textcolor_inverse", 235 / k, 234 / k, 238 / k, 1.0);
    setColour(s, "elementcolor", 96 / k, 98 / k, 102 / k, 1.0);
    setColour(s, "selectioncolor", 208 / k, 219 / k, 89 / k, 1.0);
    setColour(s, "accentcolor", 125 / k, 127 / k, 132 / k, 1.0);
    // These numbers are already in 0 to 1 and are not divided by k. "gradientcolor", "bordercolor"
    // and "stripecolor" get no value in this function, so style_getvalue finds none for them in a
    // fresh default style.
    setColour(s, "patchlinecolor", 0.65, 0.65, 0.65, 0.9);
    setColour(s, "clearcolor", 1.0, 1.0, 1.0, 0.0);
    // Published last, so style_default does not hand out a style whose values are still being
    // filled in.
    defaultStyle = s;
}

t_style *style_default() { return defaultStyle; }

t_dictionary *style_defaultfilldictionary() {
    t_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    constexpr double k = 255.0;
    const t_jrgba first{96 / k, 98 / k, 102 / k, 1.0}, second{74 / k, 79 / k, 77 / k, 1.0};
    dictionary_appendsym(d, interned<"type">(), interned<"gradient">());
    dictionary_appendjrgba(d, interned<"color1">(), &first);
    dictionary_appendjrgba(d, interned<"color2">(), &second);
    // "color" repeats the second gradient colour. fillColourAtoms reads this entry, so a reader
    // that wants one flat colour instead of the fill gets about 0.290 0.310 0.302 with alpha 1.
    dictionary_appendjrgba(d, interned<"color">(), &second);
    dictionary_appendfloat(d, interned<"angle">(), 270.0);
    dictionary_appendfloat(d, interned<"proportion">(), 0.39);
    return d;
}

void style_setvalue(t_style *s, t_symbol *attr, t_symbol *classkey, t_atom_long ac, t_atom *av) {
    if (!s || !attr || !s->values) return;
    // Covers both the making of the attribute's dictionary and the storing of the value, so no
    // reader under the guard sees the attribute present but empty.
    StyleValueGuard hold;
    t_dictionary *valueDict = valueDictionaryMade(s, attr);
    if (!valueDict) return;
    // The class key counts only in a multi style. A style that is not multi stores under "default"
    // whatever key is passed, and so does a multi style given a null key.
    storeValue(valueDict, s->multi && classkey ? classkey : interned<"default">(), ac, av);
    // The style now defines the attribute.
    object_attr_setinherited_nonotify(&s->ob, attr, 0, 0);
    styleChanged();
}

bool style_defines(t_style *s, t_symbol *attr) {
    // Both conditions are needed: the lowest flag bit marks the attribute as inherited, and a
    // stored value does not count while that bit is set. Without a value dictionary there is
    // nothing to read either.
    return s && attr && (object_attr_getinheritflags(&s->ob, attr) & 1) == 0 && valueDictionary(s, attr);
}

t_max_err style_getvalue(t_style *s, t_symbol *key, t_symbol *attrname, t_symbol *classname, t_atom_long *ac,
                         t_atom **av, t_object *x) {
    if (!s || !key || !ac || !av) return KERNEL_ERR_GENERIC;
    StyleValueGuard hold;
    // An attribute marked as inherited fails here even if an old value is still stored, which
    // sends the caller on to the parent or the default style.
    if (object_attr_getinheritflags(&s->ob, key) & 1) return KERNEL_ERR_GENERIC;
    t_dictionary *valueDict = valueDictionary(s, key);
    if (!valueDict) return KERNEL_ERR_GENERIC;
    t_atom_long n = 0;
    t_atom *value = nullptr;
    if (!classValue(s, valueDict, classname, &n, &value) || n < 1 || !value) return KERNEL_ERR_GENERIC;
    t_atom_long count = 0;
    if (n == 1 && atomisdictionary(value)) {
        auto *fill = static_cast<t_dictionary *>(atom_getobj(value));
        // A caller that brings its own buffer for exactly four atoms is asking for a colour and
        // gets one, even where the attribute is a fill. The buffer test matters: a count of 4 with
        // a null pointer does not qualify.
        const bool fourAsked = *ac == 4 && *av;
        // Without a reading object the fill itself is returned. With one, its attribute must be a
        // fill under either the style's name or the object's own name for it; otherwise the fill
        // is reduced to four numbers.
        const bool wantsFill = !x || object_attr_getfill(x, key) || (attrname && object_attr_getfill(x, attrname));
        if (!fourAsked && wantsFill) {
            t_max_err err = tessel::object::attrGetterOut(1, ac, av, &count);
            // The atom points at the style's own dictionary, not at a copy. The caller must not
            // free it, and must clone it to keep it beyond the next change of this value.
            if (err == KERNEL_ERR_NONE && count > 0) atom_setobj(*av, fill);
            return err;
        }
        t_atom colour[4];
        fillColourAtoms(fill, colour);
        // attrGetterOut settles the output array and says how many atoms it takes. The copy uses
        // that count and not the number asked for, so a smaller buffer is not overrun.
        t_max_err err = tessel::object::attrGetterOut(4, ac, av, &count);
        if (err == KERNEL_ERR_NONE) std::memcpy(*av, colour, size_t(count) * sizeof(t_atom));
        return err;
    }
    t_max_err err = tessel::object::attrGetterOut(n, ac, av, &count);
    if (err == KERNEL_ERR_NONE && count > 0) std::memcpy(*av, value, size_t(count) * sizeof(t_atom));
    return err;
}

void style_copyvalues(t_style *from, t_style *to) {
    if (!from || !to || !from->values) return;
    // The clone is made before anything in the target is touched, so a failure leaves the target
    // as it was. It also lets a style be copied onto itself.
    auto *copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(from->values)));
    if (!copy) return;
    std::vector<t_symbol *> defined;
    {
        StyleValueGuard hold;
        if (to->values) object_free(to->values);
        // Ownership of the clone passes to the target here. Name, parent and the multi setting are
        // not copied; the target keeps its own.
        to->values = copy;
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(copy, &n, &keys) == KERNEL_ERR_NONE) {
            // The symbols are copied out because the key array is released straight after, while
            // the loop below still needs them to clear the inherited marks.
            defined.assign(keys, keys + n);
            dictionary_freekeys(copy, n, keys);
        }
        for (t_symbol *attr : defined) object_attr_setinherited_nonotify(&to->ob, attr, 0, 0);
        styleChanged();
    }
}

long style_copyattr(t_style *from, t_style *to, t_symbol *attr, t_symbol *classname) {
    // The result follows the C habit: 0 means copied, 1 means bad arguments or no value to copy.
    // On 1 the target is unchanged.
    if (!from || !to || !attr) return 1;
    // Held across the read and the write so that the value cannot change in between. Both calls
    // take the guard again, so it has to allow nested use by one thread.
    StyleValueGuard hold;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // A zero count and a null pointer leave the allocation to the getter, and the null object
    // makes a fill arrive as its dictionary, so its gradient is not flattened to a colour.
    if (style_getvalue(from, attr, attr, classname, &ac, &av, nullptr) != KERNEL_ERR_NONE) return 1;
    style_setvalue(to, attr, classname, ac, av);
    // Frees just the atom array. A dictionary inside it still belongs to the source style, and
    // style_setvalue has already cloned it for the target.
    sysmem_freeptr(av);
    object_attr_setinherited_nonotify(&to->ob, attr, 0, 0);
    return 0;
}

t_style *style_fromdictionary(t_dictionary *d) {
    if (!d) return nullptr;
    t_symbol *name = nullptr;
    // A dictionary without a usable name still gives a style, under a fresh unique name.
    if (dictionary_getsym(d, interned<"name">(), &name) != KERNEL_ERR_NONE || !name) name = symbol_unique();
    t_style *s = style_new(name);
    if (!s) return nullptr;
    t_atom_long multi = 0;
    dictionary_getdeflong(d, interned<"multi">(), &multi, 0);
    s->multi = int32_t(multi != 0);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) == KERNEL_ERR_NONE) {
        StyleValueGuard hold;
        for (t_atom_long i = 0; i < n; ++i) {
            t_object *classDict = nullptr;
            // Only entries that are dictionaries hold values. Others, such as "name", "multi" and
            // "parentstyle", are passed over here and read separately.
            if (!dictionary_entryisdictionary(d, keys[i]) ||
                dictionary_getdictionary(d, keys[i], &classDict) != KERNEL_ERR_NONE || !classDict)
                continue;
            auto *entries = reinterpret_cast<t_dictionary *>(classDict);
            t_atom_long m = 0;
            t_symbol **attrs = nullptr;
            if (dictionary_getkeys_ordered(entries, &m, &attrs) != KERNEL_ERR_NONE) continue;
            for (t_atom_long j = 0; j < m; ++j) {
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                if (dictionary_getatoms(entries, attrs[j], &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) continue;
                // The nesting is turned round: the saved form goes from class key to attribute,
                // the style from attribute to class key. So "default" holding "fontsize" 12
                // becomes "fontsize" holding "default" 12.
                t_dictionary *valueDict = valueDictionaryMade(s, attrs[j]);
                if (!valueDict) continue;
                // Stores directly instead of through style_setvalue, which would force "default"
                // on a style that is not multi. The saved key is kept as it is, and the change is
                // announced once after the loop.
                storeValue(valueDict, keys[i], ac, av);
                object_attr_setinherited_nonotify(&s->ob, attrs[j], 0, 0);
            }
            dictionary_freekeys(entries, m, attrs);
        }
        dictionary_freekeys(d, n, keys);
        styleChanged();
    }
    t_symbol *parent = nullptr;
    // When the entry is missing, the empty symbol set by style_new stays, which means no parent.
    if (dictionary_getsym(d, interned<"parentstyle">(), &parent) == KERNEL_ERR_NONE && parent) s->parentstyle = parent;
    return s;
}

void style_appendtodictionary(t_style *s, t_dictionary *d) {
    if (!s || !d) return;
    StyleValueGuard hold;
    t_atom_long n = 0;
    t_symbol **attrs = nullptr;
    if (s->values && dictionary_getkeys_ordered(s->values, &n, &attrs) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < n; ++i) {
            // Only the attributes the class declares; never the companions.
            if (!isValueAttribute(attrs[i]) || std::strstr(attrs[i]->s_name, "_dictionary")) continue;
            t_dictionary *valueDict = valueDictionary(s, attrs[i]);
            t_atom_long m = 0;
            t_symbol **classkeys = nullptr;
            if (!valueDict || dictionary_getkeys_ordered(valueDict, &m, &classkeys) != KERNEL_ERR_NONE) continue;
            for (t_atom_long j = 0; j < m; ++j) {
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                if (dictionary_getatoms(valueDict, classkeys[j], &ac, &av) != KERNEL_ERR_NONE || ac < 1 || !av) continue;
                t_object *target = nullptr;
                // Several attributes share one class key, so the dictionary made for the first is
                // found again for the next: "fontname" and "fontsize" both end up inside
                // "default".
                if (dictionary_getdictionary(d, classkeys[j], &target) != KERNEL_ERR_NONE || !target) {
                    target = reinterpret_cast<t_object *>(dictionary_new());
                    if (!target) continue;
                    if (dictionary_appenddictionary(d, classkeys[j], target) != KERNEL_ERR_NONE) {
                        object_free(target);
                        continue;
                    }
                }
                // Fill dictionaries are cloned by storeValue, so the written dictionary shares
                // nothing with the style and may outlive it.
                storeValue(reinterpret_cast<t_dictionary *>(target), attrs[i], ac, av);
            }
            dictionary_freekeys(valueDict, m, classkeys);
        }
        dictionary_freekeys(s->values, n, attrs);
    }
    // Written even when empty, so the saved form has the same three entries for any style:
    // "parentstyle", "name" and "multi", the last as 1 or 0.
    dictionary_appendsym(d, interned<"parentstyle">(), s->parentstyle ? s->parentstyle : emptySymbol());
    dictionary_appendsym(d, interned<"name">(), s->name ? s->name : emptySymbol());
    dictionary_appendlong(d, interned<"multi">(), s->multi ? 1 : 0);
}

void style_dump(t_style *s) {
    if (!s) return;
    cpost("style object %s:\n", s->name ? s->name->s_name : "");
    if (s->parentstyle && *s->parentstyle->s_name) cpost(" parent style %s\n", s->parentstyle->s_name);
    std::vector<t_symbol *> names;
    style_inheritednames(&s->ob, &names);
    // Sorted by text, because comparing the symbol pointers would give an order that can differ
    // from run to run.
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (t_symbol *name : names) {
        // An attribute without a value of its own is still listed, marked as inherited, so the
        // dump shows what the style leaves to its parent.
        if (!style_defines(s, name)) {
            cpost(" %s: <inherited>\n", name->s_name);
            continue;
        }
        cpost("%s: style value:\n", name->s_name);
        if (t_dictionary *valueDict = valueDictionary(s, name)) dictionary_dump(valueDict, 1, 1);
    }
}

} // namespace tessel::patcher
