// Fill attributes of a class: a styleable attribute whose value is a fill
// dictionary (tessel/graphics/fill.h), with the companions that reach it
// from a box dictionary and from the inspector: "<name>_dictionary" for the
// whole dictionary, one attribute per entry ("<name>_type", "<name>_color",
// ...) for the flattened keys a saved box carries, and for "bgfillcolor" a
// legacy "bgcolor" that reads and writes a solid colour. A fill the object
// inherits is copied before one of its entries changes, so the style's own
// dictionary stays as it is.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/style_value_lock.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "box/class_attr_meta.h"
#include "patcher/style.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/fill.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

using tessel::graphics::StyleValueGuard;
using tessel::kernel::interned;

namespace tessel::patcher {

namespace {

// The longest fill attribute name: its companion's name fits 256 bytes.
constexpr size_t kLongestFillName = 244;

// One row per fill entry: entry is both the key inside the fill dictionary and the suffix of the
// attribute's name, type the attribute's declared type. The row "color1" makes
// "bgfillcolor_color1" for the fill "bgfillcolor".
struct FillEntryAttribute {
    const char *entry;
    const char *type;
};
// In their declared order.
constexpr FillEntryAttribute kEntries[] = {
    {"type", "symbol"},      {"color", "float64"},    {"color1", "float64"},
    {"color2", "float64"},   {"angle", "float32"},    {"proportion", "float32"},
    {"autogradient", "float32"}, {"pt1", "float64"},  {"pt2", "float64"},
};

// Reads a symbol from an attribute's metadata; a missing item and one of another type both give
// null, which the callers test before use.
t_symbol *metaSymbol(t_object *attr, t_symbol *name) {
    t_atom a;
    return style_attrmeta(attr, name, &a) && a.a_type == ATOMTYPE_SYM ? atom_getsym(&a) : nullptr;
}

// The object's fill dictionary for the attribute, read while the caller
// holds the style value lock; null when the value is not a dictionary.
t_dictionary *fillOf(t_object *x, t_symbol *attrname) {
    t_object *attr = object_attr_get(x, attrname);
    t_atom value;
    // The pointer returned below belongs to the attribute's value, so it is good only while the
    // caller's lock lasts and is not for the caller to free.
    if (!attr || !object::attributeFirstValueOf(x, attr, attrname, &value) || !atomisdictionary(&value)) return nullptr;
    return static_cast<t_dictionary *>(atom_getobj(&value));
}

// The attribute name of a dictionary companion: its own name up to
// "_dictionary".
t_symbol *companionTarget(t_object *attr) {
    t_symbol *name = object::attributeName(attr);
    if (!name) return nullptr;
    // For "bgfillcolor_dictionary" the cut lies 11 characters in, which leaves "bgfillcolor". A
    // name without the suffix is taken whole.
    const char *cut = std::strstr(name->s_name, "_dictionary");
    return gensym(std::string(name->s_name, cut ? size_t(cut - name->s_name) : std::strlen(name->s_name)).c_str());
}

t_max_err companionGet(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_symbol *target = companionTarget(attr);
    t_object *targetAttr = target ? object_attr_get(x, target) : nullptr;
    t_atom value;
    if (!targetAttr || !object::attributeFirstValueOf(x, targetAttr, target, &value)) {
        cpost("couldn't get a fill dictionary\n");
        return KERNEL_ERR_GENERIC;
    }
    t_atom_long n = 0;
    t_max_err err = object::attrGetterOut(1, ac, av, &n);
    // The atom is written only when the getter supplied room for it. It refers to the object's
    // current fill dictionary, not to a copy.
    if (err == KERNEL_ERR_NONE && n > 0) **av = value;
    return err;
}

void companionSetOnMain(t_object *x, t_symbol *name, int16_t ac, t_atom *av);

t_max_err companionSet(t_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    t_symbol *name = object::attributeName(attr);
    if (!systhread_ismainthread()) {
        // Away from the main thread the change is only queued, so success here does not mean that
        // the fill has changed yet. The name travels instead of the attribute, which is looked up
        // again when the queued call runs.
        defer_low(x, reinterpret_cast<method>(companionSetOnMain), name, int16_t(ac), av);
        return KERNEL_ERR_NONE;
    }
    companionSetOnMain(x, name, int16_t(ac), av);
    return KERNEL_ERR_NONE;
}

void companionSetOnMain(t_object *x, t_symbol *name, int16_t ac, t_atom *av) {
    t_object *attr = object_attr_get(x, name);
    t_symbol *target = attr ? companionTarget(attr) : nullptr;
    // The object may have no such attribute by name, in which case nothing is changed and nobody
    // is notified.
    if (!target) return;
    {
        StyleValueGuard hold;
        t_dictionary *fill = dictionary_new();
        if (!fill) return;
        // Entries are copied into a fresh dictionary, so the caller's own is not the one
        // installed. With no atoms, or with a first atom that is not a dictionary, the new fill
        // stays empty and still replaces the old one.
        if (ac > 0 && av && atomisdictionary(av) && atom_getobj(av) != fill)
            dictionary_copyunique(fill, static_cast<t_dictionary *>(atom_getobj(av)));
        style_setownfill(x, target, fill);
    }
    // The value is now the object's own, so its inherited mark is cleared before listeners hear of
    // it. Both steps name the fill attribute rather than the companion, and they come after the
    // block that holds the style value lock.
    object_attr_setinherited_nonotify(x, target, 0, 0);
    object_notify(x, interned<"attr_modified">(), object_attr_get(x, target));
}

// Shared getter of all the entry attributes: the two metadata symbols set in class_attr_setfill
// tell which fill and which key to read. A missing symbol, fill or key gives an empty value, not
// an error of its own.
t_max_err entryGet(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    t_symbol *fillName = metaSymbol(attr, interned<"fill_dictattrname">());
    t_symbol *entry = metaSymbol(attr, interned<"fill_dictentryname">());
    // Held until the atoms are copied out, because values points at atoms inside the dictionary
    // that another holder of the lock could replace.
    StyleValueGuard hold;
    t_dictionary *fill = fillName && entry ? fillOf(x, fillName) : nullptr;
    t_atom_long n = 0;
    t_atom *values = nullptr;
    if (!fill || dictionary_getatoms(fill, entry, &n, &values) != KERNEL_ERR_NONE || !values) n = 0;
    t_atom_long count = 0;
    t_max_err err = object::attrGetterOut(n, ac, av, &count);
    if (err == KERNEL_ERR_NONE && count > 0) std::memcpy(*av, values, size_t(count) * sizeof(t_atom));
    return err;
}

// Shared setter of the entry attributes; the change itself, with the copying of an inherited fill,
// is left to object_style_setfillattribute.
t_max_err entrySet(t_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    t_symbol *fillName = metaSymbol(attr, interned<"fill_dictattrname">());
    t_symbol *entry = metaSymbol(attr, interned<"fill_dictentryname">());
    if (!fillName || !entry) return KERNEL_ERR_GENERIC;
    object_style_setfillattribute(x, fillName, entry, ac, av);
    return KERNEL_ERR_NONE;
}

// The legacy "bgcolor" of a "bgfillcolor" fill: a solid colour.
t_max_err legacyBgcolorGet(t_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_jfill f{};
    // Opaque black is the preset for whatever the fill attribute does not supply.
    f.color = f.color1 = f.color2 = t_jrgba{0, 0, 0, 1};
    jgraphics_fill_fromattr(x, interned<"bgfillcolor">(), &f);
    t_jrgba c = f.color;
    // A gradient has no single colour, so the one at its midpoint, 0.5, stands for it.
    if (f.gradient) jgraphics_fill_colorat(&f, 0.5, &c);
    t_atom_long n = 0;
    t_max_err err = object::attrGetterOut(4, ac, av, &n);
    const double v[4] = {c.red, c.green, c.blue, c.alpha};
    for (t_atom_long i = 0; err == KERNEL_ERR_NONE && i < n; ++i) atom_setfloat(*av + i, v[i]);
    return err;
}

t_max_err legacyBgcolorSet(t_object *x, t_object *, t_atom_long ac, t_atom *av) {
    // The integer reads back as a solid fill: the type is not a symbol.
    t_atom type;
    atom_setlong(&type, 0);
    object_style_setfillattribute(x, interned<"bgfillcolor">(), interned<"type">(), 1, &type);
    object_style_setfillattribute(x, interned<"bgfillcolor">(), interned<"color">(), ac, av);
    return KERNEL_ERR_NONE;
}

// "jsave": the flattened form of every fill that is not its default.
void *fillJsave(t_object *x, t_dictionary *d) {
    // The class's earlier "jsave", kept under this name by class_attr_setfill, runs first, so its
    // own saving still takes place before the fills are added.
    if (method own = zgetfn(x, interned<"jsave_internal">()))
        reinterpret_cast<void (*)(t_object *, t_dictionary *)>(own)(x, d);
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(x, &n, &names) != KERNEL_ERR_NONE) return nullptr;
    for (t_atom_long i = 0; i < n; ++i) {
        // Attributes that are not fills, and fills still at their default, leave no keys in the
        // saved dictionary.
        if (!object_attr_getfill(x, names[i]) || jbox_isdefaultattribute(x, names[i])) continue;
        StyleValueGuard hold;
        if (t_dictionary *fill = fillOf(x, names[i])) jgraphics_fill_flattentodictionary(fill, names[i], d);
    }
    sysmem_freeptr(names);
    return nullptr;
}

} // namespace

// Restores "bgfillcolor" from flattened keys. Only entries the current fill already has are looked
// up in d, so other keys there are passed over, and an object without a current fill is left
// alone.
void jgraphics_fill_unflattenfromdictionary(t_object *x, t_dictionary *d) {
    if (!x || !d) return;
    t_symbol *name = interned<"bgfillcolor">();
    std::vector<t_symbol *> entries;
    {
        StyleValueGuard hold;
        t_dictionary *current = fillOf(x, name);
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        if (!current || dictionary_getkeys_ordered(current, &n, &keys) != KERNEL_ERR_NONE) return;
        // The keys are copied out and the lock released before any entry is set, since setting one
        // can put another dictionary in place of the one being listed.
        entries.assign(keys, keys + n);
        dictionary_freekeys(current, n, keys);
    }
    std::string key;
    for (t_symbol *entry : entries) {
        // The entry "color1" is looked up as "bgfillcolor_color1"; an entry absent from d keeps
        // its present value.
        key.assign(name->s_name).append("_").append(entry->s_name);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, gensym(key.c_str()), &ac, &av) != KERNEL_ERR_NONE) continue;
        object_style_setfillattribute(x, name, entry, ac, av);
        // Cleared after the first entry found, so the following ones do not copy an inherited fill
        // again.
        object_attr_setinherited_nonotify(x, name, 0, 0);
    }
}

} // namespace tessel::patcher

using namespace tessel::patcher;

// Call this after the fill attribute has been added to the class: without it the companions are
// still made, but the attribute itself gets none of the marks below.
t_max_err class_attr_setfill(t_class *c, const char *attrname, t_atom_long flags) {
    // 244 characters, the 11 of "_dictionary" and the terminating zero make 256; a longer name is
    // refused before anything is added to the class.
    if (!c || !attrname || std::strlen(attrname) > kLongestFillName) return KERNEL_ERR_GENERIC;
    t_symbol *name = gensym(attrname);
    if (t_object *attr = class_attr_get(c, name)) {
        t_atom save;
        if (style_attrmeta(attr, interned<"save">(), &save) && atom_getlong(&save)) tessel::box::classAttrLong(c, attrname, "save", 0);
        tessel::box::classAttrLong(c, attrname, "selfsave", 1);
        tessel::box::classAttrLong(c, attrname, "fill", 1);
    }
    const std::string companion = std::string(attrname) + "_dictionary";
    if (t_object *existing = class_attr_get(c, gensym(companion.c_str()))) {
        // The earlier setter is saved before both accessors are replaced; in the other order there
        // would be nothing left of it to save.
        class_attr_saveaccessor(c, companion.c_str(), interned<"set">());
        object_method(existing, interned<"setmethod">(), interned<"get">(), reinterpret_cast<method>(companionGet));
        object_method(existing, interned<"setmethod">(), interned<"set">(), reinterpret_cast<method>(companionSet));
    } else {
        class_addattr(c, attribute_new(companion.c_str(), gensym("object"), 0, reinterpret_cast<method>(companionGet),
                                       reinterpret_cast<method>(companionSet)));
    }
    tessel::box::classAttrLong(c, companion.c_str(), "invisible", 1);
    tessel::box::classAttrLong(c, companion.c_str(), "paint", 1);
    for (const FillEntryAttribute &e : kEntries) {
        const std::string entry = std::string(attrname) + "_" + e.entry;
        class_addattr(c, attribute_new(entry.c_str(), gensym(e.type), 0, reinterpret_cast<method>(entryGet),
                                       reinterpret_cast<method>(entrySet)));
        // entryGet and entrySet serve all nine entries and depend on these two symbols. For
        // "bgfillcolor_pt1" they are "pt1" and "bgfillcolor"; without them the getter gives
        // nothing and the setter fails.
        tessel::box::classAttrSymbol(c, entry.c_str(), "fill_dictentryname", e.entry);
        tessel::box::classAttrSymbol(c, entry.c_str(), "fill_dictattrname", name->s_name);
        tessel::box::classAttrLong(c, entry.c_str(), "invisible", 1);
        tessel::box::classAttrLong(c, entry.c_str(), "paint", 1);
    }
    // A class that already declares its own "bgcolor" keeps it. Symbols are unique per name, so
    // comparing pointers is enough.
    if (name == interned<"bgfillcolor">() && !class_attr_get(c, interned<"bgcolor">())) {
        class_addattr(c, attribute_new("bgcolor", gensym("atom"), 0, reinterpret_cast<method>(legacyBgcolorGet),
                                       reinterpret_cast<method>(legacyBgcolorSet)));
        tessel::box::classAttrLong(c, "bgcolor", "invisible", 1);
    }
    if (flags & 1) {
        // The present method must be fetched before fillJsave takes the name "jsave". When there
        // is none, "jsave_internal" is not added and fillJsave goes straight to the fills. It
        // walks every attribute of the object, so one call with this bit covers all fills of the
        // class.
        if (method previous = class_method(c, interned<"jsave">()))
            class_addmethod(c, previous, "jsave_internal", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(fillJsave), "jsave", ATOMTYPE_CANT, 0);
    }
    return KERNEL_ERR_NONE;
}

// Changes one entry of a fill, then sets the whole fill as the attribute's value again. An object
// whose attribute holds no dictionary is left unchanged, and that still counts as success.
t_max_err object_style_setfillattribute(t_object *x, t_symbol *fillattr, t_symbol *entry, t_atom_long argc,
                                        t_atom *argv) {
    if (!x || !fillattr || !entry) return KERNEL_ERR_GENERIC;
    StyleValueGuard hold;
    t_dictionary *fill = fillOf(x, fillattr);
    if (!fill) return KERNEL_ERR_NONE;
    // An inherited fill is the style's: the object changes a copy of it.
    t_dictionary *copy = nullptr;
    if (object_attr_getinherited(x, fillattr)) {
        copy = reinterpret_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(fill)));
        if (!copy) return KERNEL_ERR_NONE;
        fill = copy;
    }
    // A single atom is stored as a plain symbol, integer or float, and one of another type leaves
    // the entry as it was. Any other count is stored as an atom array, so a colour of four floats
    // becomes one list.
    if (argc == 1 && argv) {
        switch (argv->a_type) {
        case ATOMTYPE_SYM: dictionary_appendsym(fill, entry, atom_getsym(argv)); break;
        case ATOMTYPE_LONG: dictionary_appendlong(fill, entry, atom_getlong(argv)); break;
        case ATOMTYPE_FLOAT: dictionary_appendfloat(fill, entry, atom_getfloat(argv)); break;
        default: break;
        }
    } else if (t_atomarray *list = atomarray_new(argc, argv)) {
        atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
        // Once appended, the list belongs to the dictionary; only a failed append leaves it to be
        // freed here.
        if (dictionary_appendatomarray(fill, entry, reinterpret_cast<t_object *>(list)) != KERNEL_ERR_NONE)
            object_free(list);
    }
    t_atom value;
    atom_setobj(&value, fill);
    object_style_setfillvalue(x, fillattr, 1, &value);
    // Only the copy made here is freed, and only after the value has been set from it. A fill that
    // was not inherited is the object's own and must stay.
    if (copy) object_free(copy);
    return KERNEL_ERR_NONE;
}
