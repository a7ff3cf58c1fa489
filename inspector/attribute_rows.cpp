// The rows of an inspected object: which attributes are shown and how, read
// from their attribute-attributes, and their values as texts.
#include "inspector/attribute_rows.h"

#include <algorithm>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::inspector {

namespace {

// Turns an object's attributes into display rows and carries their values to and from text.
// attributeRows walks the attribute names, reads the meta values of each through the small meta
// helpers, and sorts the finished rows. attributeText and attributeSetText then work on one
// attribute by name, the latter choosing by the attribute's type how to read the text. Nothing is
// cached between calls: object and name are passed in each time, and atom arrays handed back by
// the getters are freed here once their contents are taken.
t_symbol *metaSym(t_object *x, t_symbol *attr, const char *meta) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_symbol *s = nullptr;
    if (object_attr_attr_getvalueof(x, attr, gensym(meta), &ac, &av) == 0 && ac > 0 && atom_gettype(av) == ATOMTYPE_SYM)
        s = atom_getsym(av);
    if (av) sysmem_freeptr(av);
    return s;
}

// A missing or empty meta value reads as 0, so an attribute without "invisible" is shown and one
// without "order" ranks as unordered.
t_atom_long metaLong(t_object *x, t_symbol *attr, const char *meta) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    t_atom_long v = 0;
    if (object_attr_attr_getvalueof(x, attr, gensym(meta), &ac, &av) == 0 && ac > 0) v = atom_getlong(av);
    if (av) sysmem_freeptr(av);
    return v;
}

std::vector<std::string> metaWords(t_object *x, t_symbol *attr, const char *meta) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    if (object_attr_attr_getvalueof(x, attr, gensym(meta), &ac, &av) == 0)
        for (t_atom_long i = 0; i < ac; ++i) out.emplace_back(atom_string(av + i));
    if (av) sysmem_freeptr(av);
    return out;
}

} // namespace

std::vector<AttributeRow> attributeRows(t_object *x) {
    std::vector<AttributeRow> rows;
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    if (!x || object_attr_getnames(x, &n, &names) != 0) return rows;
    for (t_atom_long i = 0; i < n; ++i) {
        t_symbol *name = names[i];
        if (metaLong(x, name, "invisible")) continue;
        t_symbol *category = metaSym(x, name, "category");
        t_symbol *label = metaSym(x, name, "label");
        t_symbol *style = metaSym(x, name, "style");
        // Without a label the row shows the attribute's own name; a missing category becomes the
        // empty string, which sorts before all named categories.
        AttributeRow row{name, label ? label->s_name : name->s_name, category ? category->s_name : "",
                          style ? style->s_name : "", {}, metaLong(x, name, "order")};
        if (row.style == "enum" || row.style == "enumindex") row.choices = metaWords(x, name, "enumvals");
        rows.push_back(std::move(row));
    }
    // Only the array of names is released; the symbols in it stay valid, so the rows may keep
    // their pointers.
    sysmem_freeptr(names);
    // Inside a category: the attributes' "order" first (positive ones
    // ascending, then those without, then negative ones -1, -2 ...), then
    // the labels; never the order of the class's table, which changes from
    // run to run.
    auto rank = [](t_atom_long order) { return order > 0 ? 0 : order == 0 ? 1 : 2; };
    auto within = [](t_atom_long order) { return order < 0 ? -order : order; };
    // Rank has to be compared before magnitude: orders 3 and -1 have ranks 0 and 2, so 3 comes
    // first although its magnitude is larger. Orders 2, -2, 0, 1, -1 end up as 1, 2, 0, -1, -2.
    std::stable_sort(rows.begin(), rows.end(), [&](const AttributeRow &a, const AttributeRow &b) {
        if (a.category != b.category) return a.category < b.category;
        if (rank(a.order) != rank(b.order)) return rank(a.order) < rank(b.order);
        if (a.order != b.order) return within(a.order) < within(b.order);
        return a.label < b.label;
    });
    return rows;
}

std::string attributeText(t_object *x, t_symbol *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    if (object_attr_getvalueof(x, name, &ac, &av) == 0 && ac > 0) {
        // Size 0 and a null pointer ask atom_gettext to allocate the text, which is why it is
        // freed below after being copied.
        t_atom_long size = 0;
        char *text = nullptr;
        if (atom_gettext(ac, av, &size, &text, 2) == 0 && text) out = text;
        if (text) sysmem_freeptr(text);
    }
    if (av) sysmem_freeptr(av);
    return out;
}

namespace {

t_symbol *attributeType(t_object *x, t_symbol *name) {
    t_object *attr = object_attr_get(x, name);
    return attr ? static_cast<t_symbol *>(object_method(attr, gensym("gettype"))) : nullptr;
}

bool isNumberType(t_symbol *type) {
    // Symbols are unique per string, so comparing pointers is enough; a null type matches none of
    // them.
    for (const char *t : {"char", "long", "int32", "atom_long", "float32", "float64"})
        if (type == gensym(t)) return true;
    return false;
}

} // namespace

bool attributeSetText(t_object *x, t_symbol *name, const std::string &text) {
    t_symbol *type = attributeType(x, name);
    // A text preference takes the text whole: a folder name may hold blanks.
    if (type == gensym("symbol")) {
        t_atom a;
        atom_setsym(&a, gensym(text.c_str()));
        return object_attr_setvalueof(x, name, 1, &a) == 0;
    }
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, text.c_str()) != 0) return false;
    // Starting from the count makes a text that yields no atoms fail as a number too. For "12 abc"
    // the second atom is a symbol, so a number attribute refuses the whole text rather than taking
    // the 12.
    bool numbers = ac > 0;
    for (t_atom_long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) != ATOMTYPE_LONG && atom_gettype(av + i) != ATOMTYPE_FLOAT) numbers = false;
    bool set = false;
    if (isNumberType(type) && !numbers)
        object_error(nullptr, "%s: expected a number", name->s_name); // the old value stays
    else if (ac > 0)
        set = object_attr_setvalueof(x, name, ac, av) == 0;
    if (av) sysmem_freeptr(av);
    return set;
}

} // namespace tessel::inspector
