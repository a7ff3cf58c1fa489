// The query kinds, the query list box, its model and its component.
#include "browser/query_list.h"

#include <algorithm>
#include <cstddef>

#include "box/box_making.h"
#include "browser/reference_rows.h"
#include "graphics/look_and_feel.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/editing/drag.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::browser {

namespace {

// Keeps one global table of query kinds and shows it as sections in a list box. The model reads
// the table afresh on each call and finds its box through querylist_of, which yields null once the
// box is gone, so selection and double clicks then do nothing. A double click travels as a drag
// from the model to the box's notify method, which inserts it into the active window's patcher.
// Filtering changes the groups inside the kinds first and then refreshes the box's component. The
// class set-up functions must run before boxes are made; querykind_new runs its own.
t_class *kindClass = nullptr;
t_class *querylistClass = nullptr;

// A function-local static, so it exists from first use whatever the start-up order. The pointers
// do not own the kinds: each kind takes itself out in kindFree.
std::vector<t_querykind *> &kindTable() {
    static std::vector<t_querykind *> table;
    return table;
}

// Valid only for pointers that came from getItem, which passes kinds out as void *.
t_querykind *kindOf(void *item) { return static_cast<t_querykind *>(item); }

void *kindNew(t_symbol *name) { return querykind_new(name); }

// Leaves the table before its group is released, so a list reading the table cannot reach a freed
// group. A kind that is not in the table is simply not found, and the erase removes nothing.
void kindFree(t_querykind *x) {
    auto &table = kindTable();
    table.erase(std::remove(table.begin(), table.end(), x), table.end());
    refgroup_free(&x->group);
}

// The name goes out through the pointer, not as the return value, which stays null.
void *kindGetlabel(t_querykind *x, t_symbol **out) {
    if (out) *out = x->name;
    return nullptr;
}

} // namespace

void querykind_initclass() {
    if (kindClass) return;
    // The groups hold reference elements, so that class is set up ahead of the kinds.
    referenceelement_initclass();
    t_class *c = class_new("querykind", M(kindNew), M(kindFree), int32_t(sizeof(t_querykind)), nullptr,
                           ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, M(kindGetlabel), "getlabel", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    kindClass = c;
}

// Sets up the class on demand, so it can be called before querykind_initclass. Returns null when
// allocation fails, leaving the table unchanged. Names are not checked for duplicates: two kinds
// of one name make two sections.
t_querykind *querykind_new(t_symbol *name) {
    querykind_initclass();
    auto *x = static_cast<t_querykind *>(object_alloc(kindClass));
    if (!x) return nullptr;
    x->name = name ? name : gensym("");
    refgroup_init(&x->group);
    // Added last, when name and group are ready, since the model may read whatever the table
    // holds.
    kindTable().push_back(x);
    return x;
}

const std::vector<t_querykind *> &querykind_table() { return kindTable(); }

// ---- the model ----

t_querylist *QueryList::box() const { return querylist_of(owner_); }

int QueryList::getNumItems() { return int(kindTable().size()); }

// An index outside 0 to size - 1 gives null; with three kinds, 2 is the last valid index and 3
// gives null.
void *QueryList::getItem(int index) {
    return index >= 0 && index < int(kindTable().size()) ? kindTable()[size_t(index)] : nullptr;
}

t_refgroup *QueryList::groupOf(void *item) { return &kindOf(item)->group; }

juce::String QueryList::getItemName(void *item) {
    return item ? juce::String::fromUTF8(kindOf(item)->name->s_name) : juce::String();
}

// A kind named "synths" with 12 rows reads "synths (12)".
juce::String QueryList::headerLabel(void *item) {
    return getItemName(item) + " (" + juce::String(getNumRows(item)) + ")";
}

// Both clicks and selection changes arrive here, as rowClicked forwards to it. A row without an
// element leaves the previous selectedname in place.
void QueryList::rowSelected(void *item, int row) {
    t_querylist *x = box();
    t_refelement *e = elementAt(item, row);
    // Set through the attribute by name and not by writing the field, so the change passes through
    // the attribute system.
    if (x && e) object_attr_setsym(&x->box.b_ob, gensym("selectedname"), e->name);
}

void QueryList::doubleClick(void *item, int row) {
    t_querylist *x = box();
    t_refelement *e = elementAt(item, row);
    if (!x || !e) return;
    t_jdrag *drag = refelement_drag(e);
    if (!drag) return;
    // The arguments follow the order of querylistNotify: symbol, message, sender, data. The drag
    // is the data, and there is no sender.
    object_method(&x->box.b_ob, gensym("notify"), gensym("nobox"), gensym("fakedrag"), nullptr, drag);
}

bool QueryList::paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected) {
    paintReferenceRow(g, width, height, getRowFont(item, row), rowOf(elementAt(item, row)),
                      getRowBackground(item, row, selected));
    // True tells the list that the row has been painted here.
    return true;
}

bool QueryList::paintHeader(void *item, juce::Graphics &g, int width, int height, bool selected) {
    // The "show more" text is passed only for a section cut short by the collapsed row limit;
    // others get an empty string.
    graphics::TesselLookAndFeel::drawContainerItem(g, width, height, selected, headerLabel(item), true,
                                                   isItemOpen(item), getHeaderFont(item),
                                                   isItemTruncated(item) ? getShowMoreText(item) : juce::String(),
                                                   true);
    return true;
}

// ---- the box ----

namespace {

void *querylistNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return box::newBoxFromDictionary<t_querylist>(
        querylistClass, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, 0, argc, argv, [](t_querylist *x) {
            // The box is a C struct, so the SafePointer is allocated by hand here and deleted in
            // querylistFree. It starts out null, until a view is made.
            x->component = new juce::Component::SafePointer<QueryListComponent>();
            x->selectedname = gensym("");
        });
}

// Deletes only the SafePointer, not the component it watches. The box part is freed first, while
// the component field is still valid for anything that runs during jbox_free.
void querylistFree(t_querylist *x) {
    jbox_free(&x->box);
    delete x->component;
    x->component = nullptr;
}

// The dragged element goes into the front patcher window's patcher as a
// drop at its view would, unless that is the list's own.
void insertIntoFrontPatcher(t_querylist *x, t_jdrag *drag) {
    // The application object is found through the symbol's s_thing. Each step from application to
    // window to view to patcher checks that the object is live, and a failure at any step ends
    // with a null patcher.
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    t_object *window = app && object::isLiveObject(app)
                           ? static_cast<t_object *>(object_attr_getobj(app, gensym("activewindow")))
                           : nullptr;
    t_object *view = nullptr;
    if (window && object::isLiveObject(window)) object_method(window, gensym("getassoc"), &view);
    t_object *p = view && object::isLiveObject(view) ? patcherview_get_patcher(view) : nullptr;
    // A list inside the front patcher would otherwise insert the element beside itself.
    if (!p || p == jbox_get_patcher(&x->box.b_ob)) return;
    object_method(p, gensym("insertdrag"), drag, view);
}

// Takes "fakedrag" for itself and passes all other notifications to the box, whose handling they
// need.
void *querylistNotify(t_querylist *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (msg == gensym("fakedrag")) {
        if (data) insertIntoFrontPatcher(x, static_cast<t_jdrag *>(data));
        return nullptr;
    }
    // The integer result is widened to pointer size before the cast, as the method returns a void
    // *.
    return reinterpret_cast<void *>(intptr_t(jbox_notify(&x->box, s, msg, sender, data)));
}

// Each new view gets its own component, and the box then tracks that one in place of the earlier.
void *querylistNewPatcherView(t_querylist *x, t_object *view) {
    auto *c = new QueryListComponent(x);
    c->setVisible(true);
    *x->component = c;
    object_method(view, gensym("setcontainedcomponent"), x, c);
    // Comes after the component is recorded, so the refresh reaches it; it also clears any filter
    // left from before.
    querylist_filter(x, gensym(""));
    return nullptr;
}

void *querylistNothing(t_querylist *, t_object *) { return nullptr; }

void *querylistFilterMessage(t_querylist *x, t_symbol *text) {
    querylist_filter(x, text ? text : gensym(""));
    return nullptr;
}

void *querylistScrollMessage(t_querylist *x, t_symbol *name) {
    // Null when no view has been made or its component has been deleted; the loop then does
    // nothing.
    QueryListComponent *c = x->component ? x->component->getComponent() : nullptr;
    // Symbols are unique per string, so comparing pointers compares names. If several kinds share
    // the name, the list scrolls to each in turn and ends at the last.
    for (t_querykind *k : kindTable())
        if (c && k->name == name) c->list().scrollToItem(k);
    return nullptr;
}

} // namespace

t_querylist *querylist_of(t_object *box) {
    // Liveness is tested before object_class reads the object, and the class test makes the cast
    // valid. Before querylist_initclass has run, the answer is null for any box.
    return box && querylistClass && object::isLiveObject(box) && object_class(box) == querylistClass
               ? reinterpret_cast<t_querylist *>(box)
               : nullptr;
}

// The groups belong to the shared kinds and not to the box, so the text affects whatever reads
// those kinds. A null text counts as empty.
void querylist_filter(t_querylist *x, t_symbol *text) {
    if (!x) return;
    for (t_querykind *k : kindTable()) refgroup_filter(&k->group, text ? text->s_name : "");
    if (QueryListComponent *c = x->component ? x->component->getComponent() : nullptr) c->refresh();
}

void querylist_initclass() {
    if (querylistClass) return;
    querykind_initclass();
    t_class *c = class_new("querylist", M(querylistNew), M(querylistFree), int32_t(sizeof(t_querylist)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("selectedname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_querylist, selectedname))));
    // The types follow from the arguments: "filter" may come without a symbol, the view messages
    // carry pointers that cannot be typed as atoms.
    const struct {
        method fn;
        const char *name;
        int type;
    } messages[] = {
        {M(querylistNotify), "notify", ATOMTYPE_CANT},
        {M(querylistNewPatcherView), "newpatcherview", ATOMTYPE_CANT},
        {M(querylistNothing), "freepatcherview", ATOMTYPE_CANT},
        {M(querylistNothing), "patcherview_vis", ATOMTYPE_CANT},
        {M(querylistNothing), "patcherview_invis", ATOMTYPE_CANT},
        {M(querylistFilterMessage), "filter", ATOMTYPE_DEFSYM},
        {M(querylistScrollMessage), "scrolltocategory", ATOMTYPE_SYM},
    };
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, m.type, 0);
    class_register(gensym("box"), c);
    querylistClass = c;
}

} // namespace tessel::browser
