// The object palette box: its attributes, its messages and the categories
// a filter fills it with.
#include "dataview/sidebar/object_palette.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "box/box_making.h"
#include "dataview/sidebar/palette_component.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"

namespace tessel::dataview {

namespace {

// Box flags 67: the palette is its own first inlet, without a border, and
// grows both ways.
constexpr int32_t kPaletteNewFlags = 67;
// The cell size a new palette starts with; the xsize and ysize attributes and the "size" message
// change it later.
constexpr t_atom_long kDefaultXSize = 68, kDefaultYSize = 54;

// Null until iconpalette_initclass has finished; it doubles as the guard against a second
// registration and is the class paletteNew makes boxes of.
t_class *paletteClass = nullptr;

// The cast drops the function's type, so each handler's parameters must fit the argument types
// given where it is registered; the compiler cannot check it.
method paletteFn(auto f) { return reinterpret_cast<method>(f); }

// Called after a change of cell size or proportions. The view is null before a patcher view is
// made and after one is freed, so it is tested first.
void refresh(t_iconpalette *x) {
    if (x->view) x->view->itemsChanged();
    jbox_redraw(&x->box);
}

// One setter serves both size attributes and tells them apart by asking the attribute its name. It
// stores the value itself, then refreshes, because a new cell size changes the height of the
// grids.
t_max_err setSize(t_iconpalette *x, t_object *attr, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_NONE;
    // An attribute answers its name.
    auto *name = static_cast<t_symbol *>(object_method(attr, gensym("getname")));
    (name == gensym("ysize") ? x->ysize : x->xsize) = atom_getlong(av);
    refresh(x);
    return KERNEL_ERR_NONE;
}

// The category vector is held by pointer and made here; paletteFree deletes it. The view starts
// null, which the other methods take as "not shown yet".
void *paletteNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto init = [](t_iconpalette *x) {
        x->view = nullptr;
        x->dragrole = gensym("object");
        x->xsize = kDefaultXSize;
        x->ysize = kDefaultYSize;
        x->selectedname = gensym("");
        x->fontname = gensym("Arial");
        x->scrollpos = 0;
        x->categories = new std::vector<PaletteCategoryRecord>();
    };
    return box::newBoxFromDictionary<t_iconpalette>(paletteClass, kPaletteNewFlags, box::kBoxRestyle, argc, argv, init);
}

// The pointer is cleared before jbox_free, so that code reached from there that tests it, such as
// paletteGetCategories, finds no categories instead of a deleted vector.
void paletteFree(t_iconpalette *x) {
    delete x->categories;
    x->categories = nullptr;
    jbox_free(&x->box);
}

// The component builds its tree from x->categories in its constructor, so a filter performed
// before any view existed still shows. Ownership goes to the patcher view with release(); x->view
// is only a borrowed pointer.
void *paletteNewPatcherView(t_iconpalette *x, t_object *view) {
    auto c = std::make_unique<PaletteContainedComponent>(x);
    c->setVisible(true);
    x->view = c.get();
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

// The open states are read from the tree's rows, so they are saved while the component still
// exists. The next component made picks them up again.
void *paletteFreePatcherView(t_iconpalette *x, t_object *) {
    if (x->view) x->view->saveOpenStates();
    x->view = nullptr;
    return nullptr;
}

void *paletteNothing(t_iconpalette *, t_object *) { return nullptr; }

// Replaces all categories with the result of the filter. Without a filter function in the data
// source the result is empty, and so is the palette afterwards.
void *palettePerformFilter(t_iconpalette *x, ObjectDataItemFilter filter, void *userData, t_atom_long flags,
                           t_atom_long count, t_object **queries) {
    std::vector<ObjectDataCategory> found;
    if (objectDataSource().filter) found = objectDataSource().filter(filter, userData, flags, count, queries);
    std::vector<PaletteCategoryRecord> records;
    for (const ObjectDataCategory &c : found) {
        PaletteCategoryRecord r;
        r.name = c.name;
        for (const ObjectDataItem &item : c.items) r.items.push_back(paletteItemInfo(item));
        records.push_back(std::move(r));
    }
    sortPaletteCategories(records);
    *x->categories = std::move(records);
    // The tree still holds the rows of the previous filter here, although the records are already
    // replaced. Their open states must be saved before rebuild deletes them.
    if (x->view) {
        if (!x->view->firstBuildPending()) x->view->saveOpenStates();
        x->view->rebuild();
    }
    return nullptr;
}

// Gives the number of categories and, if asked, an array of their names in display order. The
// array comes from sysmem_newptr and is the caller's to free. It is null for an empty palette or a
// failed allocation, so test the pointer, not just the count.
void *paletteGetCategories(t_iconpalette *x, t_atom_long *count, t_symbol ***out) {
    const size_t n = x->categories ? x->categories->size() : 0;
    if (count) *count = t_atom_long(n);
    if (!out) return nullptr;
    *out = nullptr;
    if (n == 0) return nullptr;
    *out = static_cast<t_symbol **>(static_cast<void *>(sysmem_newptr(long(sizeof(t_symbol *) * n))));
    if (*out)
        for (size_t i = 0; i < n; ++i) (*out)[i] = (*x->categories)[i].name;
    return nullptr;
}

void *paletteScrollToCategory(t_iconpalette *x, t_symbol *name) {
    if (x->view && name) x->view->scrollToCategory(name);
    return nullptr;
}

// A null name becomes the empty symbol, which opens every category; scrolltocategory ignores null
// instead.
void *paletteDiscloseCategory(t_iconpalette *x, t_symbol *name) {
    if (x->view) x->view->discloseCategory(name ? name : gensym(""));
    return nullptr;
}

// Counts what the tree shows, not what the records hold: closed categories add nothing, and
// without a view the answer is 0.
t_atom_long paletteCount(t_iconpalette *x) { return x->view ? x->view->count() : 0; }

// This is the selected icon's action text, not its caption, or the empty symbol when the grids
// have cleared the selection.
void *paletteGetName(t_iconpalette *x, t_symbol **out) {
    if (out) *out = x->selectedname;
    return nullptr;
}

// Sets both sizes with a single refresh. One number changes the width alone: from the defaults,
// "size 80" gives cells of 80 by 54.
void *paletteSize(t_iconpalette *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (ac >= 1) x->xsize = atom_getlong(av);
    if (ac >= 2) x->ysize = atom_getlong(av + 1);
    refresh(x);
    return nullptr;
}

// Takes up to seven proportions for the icon layout and drops further atoms. They are not fields
// of this box: paletteFractions() is asked without naming a palette, yet only this one is
// refreshed.
void *paletteParams(t_iconpalette *x, t_symbol *, t_atom_long ac, t_atom *av) {
    for (t_atom_long i = 0; i < std::min<t_atom_long>(ac, 7); ++i) paletteFractions()[int(i)] = float(atom_getfloat(av + i));
    refresh(x);
    return nullptr;
}

void *paletteDragObjectCreated(t_iconpalette *x, t_object *made) {
    object_notify(x, gensym("dragobjectcreated"), made);
    return nullptr;
}

// The grid sends this message to the box on an alt-click; the box turns it into a notification
// with the icon's action as data.
void *paletteIconAltClicked(t_iconpalette *x, t_symbol *action) {
    object_notify(x, gensym("iconaltclicked"), action);
    return nullptr;
}

t_max_err paletteNotify(t_iconpalette *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

// An item with only a name "a" gets action "a" and caption "a"; with action "b" and no caption,
// the caption is "b". A missing picture stays null here and is replaced when the icon is made.
PaletteItemInfo paletteItemInfo(const ObjectDataItem &item) {
    PaletteItemInfo info;
    info.name = item.name;
    info.kind = gensym("object");
    info.digest = item.digest ? item.digest : gensym("");
    info.pic = item.pic;
    info.action = item.action ? item.action : item.name;
    info.caption = item.caption ? item.caption : info.action;
    return info;
}

// "Basic" is compared by pointer, which works because gensym gives one symbol per text. Byte order
// puts capitals first: "audio", "Basic", "Video" become "Basic", "Video", "audio". Names must not
// be null.
void sortPaletteCategories(std::vector<PaletteCategoryRecord> &categories) {
    t_symbol *basic = gensym("Basic");
    std::stable_sort(categories.begin(), categories.end(),
                     [basic](const PaletteCategoryRecord &a, const PaletteCategoryRecord &b) {
                         if ((a.name == basic) != (b.name == basic)) return a.name == basic;
                         return std::strcmp(a.name->s_name, b.name->s_name) < 0;
                     });
}

// One source shared by all palettes, made at the first call. Its functions may be unset, so
// callers test them before use.
ObjectDataSource &objectDataSource() {
    static ObjectDataSource source;
    return source;
}

void iconpalette_initclass() {
    if (paletteClass) return;
    t_class *c = class_new("iconpalette", paletteFn(paletteNew), paletteFn(paletteFree), int32_t(sizeof(t_iconpalette)), nullptr,
                           ATOMTYPE_GIMME, 0);
    // Must come before the patching_rect default below, since that attribute belongs to the box
    // and not to the palette.
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 100 100");
    class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_iconpalette, dragrole))));
    // Only the two sizes have a setter of their own, because the tree must be laid out again when
    // they change.
    class_addattr(c, attr_offset_new("xsize", gensym("atom_long"), 0, nullptr, paletteFn(setSize),
                                     int32_t(offsetof(t_iconpalette, xsize))));
    class_addattr(c, attr_offset_new("ysize", gensym("atom_long"), 0, nullptr, paletteFn(setSize),
                                     int32_t(offsetof(t_iconpalette, ysize))));
    class_addattr(c, attr_offset_new("selectedname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_iconpalette, selectedname))));
    class_addattr(c, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_iconpalette, fontname))));
    class_addattr(c, attr_offset_new("scrollpos", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_iconpalette, scrollpos))));
    // Methods marked ATOMTYPE_CANT take C arguments such as pointers and are called from code, not
    // by messages typed in a patcher.
    class_addmethod(c, paletteFn(paletteNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(palettePerformFilter), "performfilter", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteGetCategories), "getcategories", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteScrollToCategory), "scrolltocategory", ATOMTYPE_SYM, 0);
    class_addmethod(c, paletteFn(paletteDiscloseCategory), "disclosecategory", ATOMTYPE_SYM, 0);
    class_addmethod(c, paletteFn(paletteCount), "count", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteGetName), "getname", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteSize), "size", ATOMTYPE_GIMME, 0);
    class_addmethod(c, paletteFn(paletteParams), "params", ATOMTYPE_GIMME, 0);
    class_addmethod(c, paletteFn(paletteDragObjectCreated), "dragobjectcreated", ATOMTYPE_CANT, 0);
    class_addmethod(c, paletteFn(paletteIconAltClicked), "iconaltclicked", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    paletteClass = c;
}

} // namespace tessel::dataview
