// The "obc" box (objects by category): the object classes of the object
// data, through the filter its owner hands it ("performfilter"), as a list
// of foldable categories. Its view is the objects-by-category component;
// the open categories are remembered across fillings and views by name.
// Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "box/box_making.h"
#include "browser/browser_classes.h"
#include "browser/object_data.h"
#include "browser/objects_by_category.h"
#include "dataview/sidebar/object_palette.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {
namespace obc_box {

t_class *obcClass = nullptr;

method obcFn(auto f) { return reinterpret_cast<method>(f); }

// Each item is its own allocation, so items go first, then their array, then the categories.
// Resetting the pointer and the count makes a second call harmless and keeps the loops over
// categorycount from reading freed records.
void freeCategories(t_obc *x) {
    for (int32_t i = 0; i < x->categorycount; ++i) {
        t_obc_category &c = x->categories[i];
        for (int32_t j = 0; j < c.count; ++j) delete c.items[j];
        delete[] c.items;
    }
    delete[] x->categories;
    x->categories = nullptr;
    x->categorycount = 0;
}

void *obcNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return box::newBoxFromDictionary<t_obc>(
        obcClass, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, 0, argc, argv, [](t_obc *x) {
            // Zero categories with a null array is a valid empty state: freeing, counting and
            // listing all work before the first "performfilter".
            x->categorycount = 0;
            x->categories = nullptr;
            x->selectedname = gensym("");
            x->dragrole = gensym("object");
            x->fontname = gensym("Arial");
            x->scrollpos = 0;
            x->component = nullptr;
            x->built = 0;
        });
}

void obcFree(t_obc *x) {
    freeCategories(x);
    jbox_free(&x->box);
}

// Ownership of the component passes to the view with release; the record keeps a plain pointer,
// which obcFreePatcherView must clear before anything uses it again.
void *obcNewPatcherView(t_obc *x, t_object *view) {
    auto c = std::make_unique<ObjectsByCategoryComponent>(x);
    c->setVisible(true);
    x->component = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

void *obcFreePatcherView(t_obc *x, t_object *) {
    // The open states are read while the component is still there. Clearing the pointer afterwards
    // makes later messages skip the view, while the categories stay in the box for the next one.
    if (x->component) x->component->rememberOpenStates();
    x->component = nullptr;
    return nullptr;
}

void *obcNothing(t_obc *, t_object *) { return nullptr; }

// A new filling keeps the categories that were open open; one never seen
// opens.
void *obcPerformFilter(t_obc *x, dataview::ObjectDataItemFilter filter, void *userData, t_atom_long flags,
                       t_atom_long count, t_object **queries) {
    // This must come before freeCategories, since the open flags live in the records about to be
    // deleted. Before the first filling there is nothing to remember.
    if (x->component && x->built) x->component->rememberOpenStates();
    std::vector<dataview::PaletteCategoryRecord> found;
    for (const dataview::ObjectDataCategory &c : objdata_filter(filter, userData, flags, count, queries)) {
        dataview::PaletteCategoryRecord r;
        r.name = c.name;
        for (const dataview::ObjectDataItem &item : c.items) r.items.push_back(dataview::paletteItemInfo(item));
        found.push_back(std::move(r));
    }
    dataview::sortPaletteCategories(found);
    // The new content is fully gathered and sorted in found before the old records go, so the
    // filter runs while the box still holds its previous categories.
    freeCategories(x);
    // A filter that finds nothing gives an array of length zero with a count of 0, which
    // freeCategories releases like any other.
    x->categories = new t_obc_category[found.size()];
    x->categorycount = int32_t(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        t_obc_category &c = x->categories[i];
        c.name = found[i].name;
        c.count = int32_t(found[i].items.size());
        c.items = new t_obc_item *[found[i].items.size()];
        for (size_t j = 0; j < found[i].items.size(); ++j) {
            const dataview::PaletteItemInfo &info = found[i].items[j];
            // An empty digest is stored as null, so a reader of description needs only one test:
            // it is null or a text with something in it.
            c.items[j] = new t_obc_item{info.name, info.digest && *info.digest->s_name ? info.digest : nullptr};
        }
        // Open is the starting value for every record; restoreOpenStates below then applies what
        // was remembered by name.
        c.open = 1;
        c.showsall = 0;
    }
    x->built = 1;
    // The flags are restored before the component hears of the change, so it never shows the
    // default state first. Addresses of the old categories and items are dead by now, and
    // contentChanged is where the component learns of the new ones.
    if (x->component) {
        x->component->restoreOpenStates();
        x->component->contentChanged();
    }
    return nullptr;
}

// The count is written before out is looked at, so a caller may pass a null out to learn only the
// number. Three categories give a block of three symbol pointers, which is not kept here and comes
// from sysmem_newptr, so the caller releases it with sysmem_freeptr.
void *obcGetCategories(t_obc *x, t_atom_long *count, t_symbol ***out) {
    const int32_t n = x->categorycount;
    if (count) *count = n;
    if (!out) return nullptr;
    *out = nullptr;
    if (n == 0) return nullptr;
    *out = static_cast<t_symbol **>(static_cast<void *>(sysmem_newptr(long(sizeof(t_symbol *)) * n)));
    // If the block can't be had, *out stays null although *count is already above zero; callers
    // must test the pointer, not only the count.
    if (*out)
        for (int32_t i = 0; i < n; ++i) (*out)[i] = x->categories[i].name;
    return nullptr;
}

// The empty symbol opens every category; a name opens only that one.
void *obcDiscloseCategory(t_obc *x, t_symbol *name) {
    // Opening goes through the component, so without a view the message changes nothing, not even
    // the stored flags.
    if (!x->component) return nullptr;
    if (!name || !*name->s_name) x->component->openAll();
    else x->component->openOne(name);
    return nullptr;
}

// Names are compared as symbols, by address, which works because gensym gives one symbol per text.
// The list is handed the address of the category record as the item to scroll to.
void *obcScrollToCategory(t_obc *x, t_symbol *name) {
    if (!x->component || !name) return nullptr;
    for (int32_t i = 0; i < x->categorycount; ++i)
        if (x->categories[i].name == name) x->component->listBox().scrollToItem(&x->categories[i]);
    return nullptr;
}

// The objects listed, in every category.
t_atom_long obcCount(t_obc *x) {
    // Categories of 4, 0 and 7 items give 11. An object listed under two categories counts twice,
    // and folded categories count in full.
    t_atom_long n = 0;
    for (int32_t i = 0; i < x->categorycount; ++i) n += x->categories[i].count;
    return n;
}

void *obcGetName(t_obc *x, t_symbol **out) {
    if (out) *out = x->selectedname;
    return nullptr;
}

t_max_err obcNotify(t_obc *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

// With no getter or setter, the attribute reads and writes the record's field directly at its
// offset. The type name must therefore match the field: "symbol" for a t_symbol pointer, "float64"
// for a double.
void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, int32_t(offset)));
}

void initClass() {
    // obcClass is set last, after registering, so a second call returns here and the class is not
    // made twice.
    if (obcClass) return;
    t_class *c = class_new("obc", obcFn(obcNew), obcFn(obcFree), int32_t(sizeof(t_obc)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 200 200");
    addAttr(c, "selectedname", "symbol", offsetof(t_obc, selectedname));
    addAttr(c, "dragrole", "symbol", offsetof(t_obc, dragrole));
    addAttr(c, "fontname", "symbol", offsetof(t_obc, fontname));
    addAttr(c, "scrollpos", "float64", offsetof(t_obc, scrollpos));
    const struct {
        method fn;
        const char *name;
    } direct[] = {
        {obcFn(obcNotify), "notify"},
        {obcFn(obcNewPatcherView), "newpatcherview"},
        {obcFn(obcFreePatcherView), "freepatcherview"},
        {obcFn(obcNothing), "patcherview_vis"},
        {obcFn(obcNothing), "patcherview_invis"},
        {obcFn(obcPerformFilter), "performfilter"},
        {obcFn(obcGetCategories), "getcategories"},
        {obcFn(obcCount), "count"},
        {obcFn(obcGetName), "getname"},
    };
    // These methods take plain C pointers and are registered with ATOMTYPE_CANT, so no atoms are
    // converted for them: caller and function must agree on the signature. The two messages below
    // take one symbol and are registered with that type.
    for (const auto &d : direct) class_addmethod(c, d.fn, d.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, obcFn(obcDiscloseCategory), "disclosecategory", ATOMTYPE_SYM, 0);
    class_addmethod(c, obcFn(obcScrollToCategory), "scrolltocategory", ATOMTYPE_SYM, 0);
    class_register(gensym("box"), c);
    obcClass = c;
}

} // namespace obc_box
} // namespace


void obc_initclass() { obc_box::initClass(); }

} // namespace tessel::browser
