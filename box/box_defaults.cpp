// Defaults of box attributes: whether an attribute holds its declared
// default (the dictionary writer skips those), and the old defaults an
// older box dictionary is given before its box is made.
#include <vector>

#include "box/box_internal.h"
#include "object/prototype.h"
#include "patcher/patcher_internal.h"
#include "patcher/style.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/styles.h"

namespace tessel::box {

namespace {

// The attribute-attribute's value as a long, 0 when it has none.
t_atom_long attrAttrLong(t_object *x, t_symbol *attr, const char *which) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(x, attr, gensym(which), &ac, &av) != KERNEL_ERR_NONE) return 0;
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    sysmem_freeptr(av);
    return v;
}

} // namespace

bool boxInheritsFromPatcher(t_jbox *b, t_symbol *attr, t_object *attrObject) {
    static t_symbol *const sName = gensym("fontname"), *const sSize = gensym("fontsize"),
                           *const sFace = gensym("fontface"), *const sJust = gensym("textjustification");
    // The name first: a save asks about every saved attribute, few of them
    // fonts.
    if (attr != sName && attr != sSize && attr != sFace && attr != sJust) return false;
    // A styled font is the box's own unless it is inherited, whatever its
    // patcher holds: the box's style may give another.
    if (t_object *a = attrObject ? attrObject : object_attr_get(&b->b_ob, attr);
        a && tessel::patcher::style_attrisstyleable(a))
        return false;
    t_jpatcher *p = tessel::patcher::asPatcher(b->b_patcher);
    if (!p) return false;
    if (attr == sName) return b->b_fontname == p->fontname;
    if (attr == sSize) return b->b_fontsize == double(float(p->fontsize));
    if (attr == sFace) return b->b_fontface == p->fontface;
    if (attr == sJust) return b->b_textjustification == p->textjustification;
    return false;
}

} // namespace tessel::box

using namespace tessel::box;

bool tessel::box::attributeAtDefault(t_object *x, t_symbol *attrname, t_object *attr) {
    if (!attr) return false;
    if (t_jbox *b = asBox(x); b && boxInheritsFromPatcher(b, attrname, attr)) return true;
    if (tessel::patcher::style_attrisstyleable(attr) && object_attr_getinherited(x, attrname)) return true;
    t_atom_long dc = 0, vc = 0;
    t_atom *dv = nullptr, *vv = nullptr;
    if (object_attr_attr_getvalueof(x, attrname, gensym("default"), &dc, &dv) != KERNEL_ERR_NONE || !dv) return false;
    bool same = false;
    if (object_attr_getvalueof(x, attrname, &vc, &vv) == KERNEL_ERR_NONE && vc == dc) {
        same = true;
        for (t_atom_long i = 0; i < dc && same; ++i)
            if (!atom_equals(dv + i, vv + i)) same = false;
    }
    sysmem_freeptr(dv);
    sysmem_freeptr(vv);
    return same;
}

t_atom_long jbox_isdefaultattribute(t_object *x, t_symbol *attrname) {
    t_object *attr = x && attrname ? object_attr_get(x, attrname) : nullptr;
    return attributeAtDefault(x, attrname, attr) ? 1 : 0;
}

namespace {

// What a class's legacy defaults table gives each of its attributes, in the
// table's key order: read once per class while a file's boxes are made, and
// for the box in hand otherwise.
struct LegacyKey {
    t_symbol *attr;
    t_symbol *dictKey;      // the key its value is written under, or null
    bool hasLegacy;         // the attribute has a "legacydefault"
    bool excepted;          // ... and a "legacyexception"
    std::vector<t_atom> value; // the legacy value
};
struct DecidedLegacyTable {
    t_class *c = nullptr;
    t_hashtab *table = nullptr;
    uint64_t scope = 0;
    std::vector<LegacyKey> keys;
};

void decideLegacyTable(t_object *box, t_hashtab *table, DecidedLegacyTable *out) {
    out->keys.clear();
    int32_t n = 0;
    t_symbol **attrs = nullptr;
    if (hashtab_getkeys(table, &n, &attrs) != KERNEL_ERR_NONE) return;
    for (int32_t i = 0; i < n; ++i) {
        LegacyKey k{attrs[i], nullptr, false, false, {}};
        t_object *key = nullptr;
        if (hashtab_lookup(table, attrs[i], &key) == KERNEL_ERR_NONE) k.dictKey = reinterpret_cast<t_symbol *>(key);
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_attr_getvalueof(box, attrs[i], gensym("legacydefault"), &ac, &av) == KERNEL_ERR_NONE) {
            k.hasLegacy = true;
            k.excepted = attrAttrLong(box, attrs[i], "legacyexception") != 0;
            if (ac > 0 && av) k.value.assign(av, av + ac);
            sysmem_freeptr(av);
        }
        out->keys.push_back(std::move(k));
    }
    sysmem_freeptr(attrs);
}

// The dictionary is old (or OLD says so) when it holds a key that names an
// attribute with a legacy default that is not excepted; an old one is given
// each legacy value under its key where it holds none of its own.
void applyLegacyKeys(const std::vector<LegacyKey> &keys, t_dictionary *d, bool old) {
    for (size_t i = 0; i < keys.size() && !old; ++i)
        old = keys[i].hasLegacy && !keys[i].excepted && dictionary_hasentry(d, keys[i].attr);
    if (!old) return;
    for (const LegacyKey &k : keys) {
        if (!k.dictKey || !k.hasLegacy || k.value.empty() || dictionary_hasentry(d, k.attr)) continue;
        dictionary_appendatoms(d, k.dictKey, t_atom_long(k.value.size()), k.value.data());
    }
}

} // namespace

void tessel::box::processLegacyDefaultsOfNewBox(t_object *box, t_dictionary *d) {
    if (!box || !d) return;
    const uint64_t scope = tessel::object::classDefaultsDecidedScope();
    if (!scope) {
        jbox_processlegacydefaults(box, d, 0);
        return;
    }
    if (jpatcher_dictionary_modernui(nullptr)) return;
    t_class *c = object_class(box);
    static t_symbol *const sLegacyDefaults = gensym("legacydefaults");
    auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, sLegacyDefaults));
    if (!table) return;
    // One class at a time: a file's boxes are nearly all object boxes.
    static DecidedLegacyTable decided;
    if (decided.scope != scope || decided.c != c || decided.table != table) {
        decideLegacyTable(box, table, &decided);
        decided.c = c;
        decided.table = table;
        decided.scope = scope;
    }
    applyLegacyKeys(decided.keys, d, false);
}

void jbox_processlegacydefaults(t_object *box, t_dictionary *d, t_atom_long flags) {
    if (!box || !d) return;
    if (jpatcher_dictionary_modernui(nullptr)) return;
    auto *table = static_cast<t_hashtab *>(class_extra_lookup(object_class(box), gensym("legacydefaults")));
    if (!table) return;
    DecidedLegacyTable decided;
    decideLegacyTable(box, table, &decided);
    applyLegacyKeys(decided.keys, d, (flags & 1) != 0);
}
