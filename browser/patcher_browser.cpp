// The patcher browser ("patcherbrowser") and the dragged result
// ("browserdragger"). The browser is a plain object that keeps its own
// window patcher: a title, a search field, the results view, the filter
// tabs, a details box. Everything the views ask comes back here by direct
// calls ("results_count", "filtertab_getitem" ...), answered from the last
// results dictionary of its browser model and passed on to the category
// owner where the owner knows more. Each browser has a model of its own, so
// the results of one browser's query never reach another's list.
#include "browser/patcher_browser.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "browser/file_database.h"
#include "browser/view_mode_buttons.h"
#include "editing/drag_service.h"
#include "app/patcher_services.h"
#include "kernel/main_thread.h"
#include "patcher/drag_record.h"
#include "patcherview/patcherview_record.h"
#include "tessel/app/jcolor.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/accessors.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/editing/drag.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/app/jmenu.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/post.h"
#include "browser/browser_classes.h"

namespace tessel::browser {

namespace {

// One browser, made by patcherbrowser_open and freed either straight away, when its view opens
// another, or through freeLater. The boxes (title, search, results, tabs, details) live in
// windowpatcher and go with it. The view and the owner are borrowed, and messages from the views
// are answered from this state.
struct t_patcherbrowser {
    t_object ob;
    t_object *windowpatcher;
    t_object *window;
    // The patcher view the browser was opened for, and its key in openBrowsers. It is cleared when
    // the view sends its free notice, so browserFree then leaves it alone.
    t_object *view;
    t_object *title;
    t_object *results;
    // Null when the results view is not a "results" list, or when the owner lays out tabs itself
    // by answering "filtertab_layout".
    t_object *filtertabview;
    t_object *search;
    t_object *details;
    t_symbol *category;
    t_symbol *searchtext;
    t_object *separator;
    t_symbol *classnamespace;
    t_object *watched;
    t_dictionary *resultsd; // the model's, valid until its next notice
    t_dictionary *query;    // owned
    t_object *owner;
    t_dictionary *filtertabs; // owned
    // Held by pointer, like the mode buttons, because object_alloc runs no C++ constructors:
    // browserNew makes it and browserFree deletes it. It carries the selected rows from
    // switchViewMode to the next "results_refreshed" notice.
    std::vector<t_atom_long> *savedSelection;
    ViewModeButtons *modes; // present for owners that choose their results view
    // Index into the selected tab's subcategories. Index 0 is the plain tab, which tabGetitem
    // shows without a suffix.
    int32_t subcategory;
    // Subcategory that the next tab selection is to use, or -1 when none is waiting.
    // tabItemselected consumes it.
    int32_t pending;
    // Set by the first drag out or shrink. From then on a mouse up closes the browser and a
    // further shrink does nothing.
    char shrunk;
    // Set while the subcategory menu is up, so that a click in the screen does not close the
    // browser under the menu.
    char popupopen;
    // Set once a free has been queued, so that several reasons to close still queue just one.
    char closing;
    t_object *model; // owned
};

// What a drag carries for one result row. The name and the role are symbols taken when the drag
// starts, so a query that replaces the results meanwhile does not change them.
struct t_browserdragger {
    t_object ob;
    t_patcherbrowser *browser;
    int32_t row;
    t_symbol *dragrole;
    t_symbol *name;
};

t_class *browserClass = nullptr;
t_class *draggerClass = nullptr;

// The open browsers by view, and the query of each category's last tab.
std::map<t_object *, t_patcherbrowser *> &openBrowsers() {
    // Allocated on first use and not deleted, so no destructor can empty the map at exit while a
    // browser still looks itself up in it.
    static auto *m = new std::map<t_object *, t_patcherbrowser *>;
    return *m;
}
t_dictionary *rememberedTabs() {
    // Outlives every browser, which is how a category reopens on the tab and search text it was
    // left with.
    static t_dictionary *d = dictionary_new();
    return d;
}

t_symbol *sym(const char *s) { return gensym(s); }
// Widens an integer to pointer size, since object_method passes its arguments untyped and the
// receiver reads them back at that width.
void *arg(t_atom_long v) { return reinterpret_cast<void *>(v); }
t_object *application() { return static_cast<t_object *>(gensym("tessel")->s_thing); }
bool answers(t_object *o, const char *message) { return o && patcher::dragAnswers(o, message); }

// The canvas's own selection colour where the interface names none.
constexpr t_jrgba kSelection{0.3, 0.6, 1.0, 1.0};

t_jrgba interfaceColour(const char *name, t_jrgba fallback) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (jcolor_lookup(sym(name)) && jcolor_getcolor(sym(name), &on, &off) == KERNEL_ERR_NONE) return on;
    return fallback;
}

// The colour named, written into out only when it is defined.
void colourInto(const char *name, t_jrgba *out) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    // An undefined name leaves the caller's colour as it was, so a view's own default survives.
    if (out && jcolor_lookup(sym(name)) && jcolor_getcolor(sym(name), &on, &off) == KERNEL_ERR_NONE) *out = on;
}

const char *fontName() {
    t_symbol *f = preferences_uifontname();
    return f && *f->s_name ? f->s_name : "Lato Regular";
}

// Finds the dictionary of one result row, or null for a negative or too large index, a missing
// array or an entry of another type. The pointer is borrowed from resultsd and goes stale with the
// next "results" notice, so don't keep it. symbolOf accepts the null, so callers can chain the
// two.
t_dictionary *resultAt(t_patcherbrowser *x, t_atom_long index) {
    if (!x->resultsd || index < 0) return nullptr;
    t_object *arrayObject = nullptr;
    if (dictionary_getatomarray(x->resultsd, sym("results"), &arrayObject) != KERNEL_ERR_NONE || !arrayObject)
        return nullptr;
    auto *array = reinterpret_cast<t_atomarray *>(arrayObject);
    if (index >= atomarray_getsize(array)) return nullptr;
    t_atom a;
    if (atomarray_getindex(array, index, &a) != KERNEL_ERR_NONE || atom_gettype(&a) != ATOMTYPE_OBJ) return nullptr;
    auto *d = static_cast<t_object *>(atom_getobj(&a));
    // An object atom can hold any class, so the class name is checked before the cast.
    return d && object_classname(d) == sym("dictionary") ? reinterpret_cast<t_dictionary *>(d) : nullptr;
}

// Counts the raw array entries, including those that resultAt would turn down. Such a row still
// shows in the list, with empty text.
t_atom_long resultCount(t_patcherbrowser *x) {
    if (!x->resultsd) return 0;
    t_object *arrayObject = nullptr;
    if (dictionary_getatomarray(x->resultsd, sym("results"), &arrayObject) != KERNEL_ERR_NONE || !arrayObject)
        return 0;
    return atomarray_getsize(reinterpret_cast<t_atomarray *>(arrayObject));
}

// Never returns null: a missing dictionary, key or value gives the empty symbol, so callers read
// s_name without a test and check for an empty string instead.
t_symbol *symbolOf(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    if (!d || dictionary_getsym(d, sym(key), &s) != KERNEL_ERR_NONE || !s) return sym("");
    return s;
}

void sendTyped(t_object *o, const char *message) {
    if (o) object_method_typed(o, sym(message), 0, nullptr, nullptr);
}

// Ignores a null box, because a view may be absent in the current mode or may have failed to be
// made. This lets layout place everything without asking first.
void setRect(t_object *box, double x, double y, double w, double h) {
    if (!box) return;
    t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

// ---- the views ----

t_object *makeBox(t_patcherbrowser *x, const std::string &text) {
    if (!x->windowpatcher) return nullptr;
    // The text goes in as an argument rather than as the format, so a percent sign in it, from a
    // font name for instance, is not read as a conversion.
    return newobject_sprintf(x->windowpatcher, "%s", text.c_str());
}

// Makes the results view in the class the owner names, "results" if it names none, and the tab
// list where it applies. The owner and the window patcher must be set beforehand. It runs on
// opening and again at each switch of view mode, and leaves the positions to layout.
void makeViews(t_patcherbrowser *x) {
    t_symbol *cls = object_attr_getsym(x->owner, sym("results_classname"));
    if (!cls || !*cls->s_name) cls = sym("results");
    const t_jrgba bg = interfaceColour("browser_background", t_jrgba{0.2, 0.2, 0.2, 1});
    t_symbol *kind = object_attr_getsym(x->owner, sym("kind"));
    const long multi = long(object_attr_getlong(x->owner, sym("multiselect")));
    // The boxes name their controller by symbol, so that symbol must be bound to this browser
    // while they are being made. It is unbound at the end of the function, so the shared name does
    // not go on pointing at a browser that may be freed.
    sym("__patcherbrowser__")->s_thing = &x->ob;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "@tesselclass %s @controllername __patcherbrowser__ @kind %s @fontsize 11 @fontname \"%s\" "
                  "@patching_rect 10 10 10 10 @multiselect %ld @bgcolor %.2f %.2f %.2f %.2f",
                  cls->s_name, kind && *kind->s_name ? kind->s_name : "\"\"", fontName(), multi, bg.red, bg.green,
                  bg.blue, bg.alpha);
    x->results = makeBox(x, text);
    if (x->results) {
        // The owner adjusts the new view before the browser starts listening to it, so notices
        // raised by that setup do not reach browserNotify.
        object_method(x->owner, sym("results_customize"), x->results);
        object_attach_byptr_register(x, x->results, sym("nobox"));
    }
    // Tabs accompany the list only. A grid takes the full width, and an owner that answers
    // "filtertab_layout" places its own.
    if (cls == sym("results") && !answers(x->owner, "filtertab_layout")) {
        std::snprintf(text, sizeof text,
                      "@tesselclass results @controllername __patcherbrowser__ @fontsize 11 @fontname \"%s\" "
                      "@patching_rect 10 10 10 10 @prefix filtertab",
                      fontName());
        x->filtertabview = makeBox(x, text);
    }
    sym("__patcherbrowser__")->s_thing = nullptr;
}

// Fills r with x, y, width and height. The 480 by 360 default stays in force as long as the window
// patcher has no view to ask.
void windowRect(t_patcherbrowser *x, double r[4]) {
    r[0] = r[1] = 0;
    r[2] = 480;
    r[3] = 360;
    if (t_object *v = x->windowpatcher ? app::patcherFirstView(x->windowpatcher) : nullptr)
        object_attr_getdouble_array(v, sym("rect"), 4, r);
}

// Places every box from the window's size. With W = 480, H = 360, a details height of 60 and
// neither mode buttons nor owner options, T is 31 and A is 360 - 70 - 31 = 259. The tabs then sit
// at 5, 31 with size 115 by 259, the list at 120, 31 with size 360 by 259, and the details at 5,
// 300 with size 470 by 60.
void layout(t_patcherbrowser *x) {
    double r[4];
    windowRect(x, r);
    const double W = r[2], H = r[3];
    // Zero means that this owner has no details area: the results run to the bottom edge and the
    // details box is parked out of sight.
    const double D = double(object_attr_getlong(x->owner, sym("detailsheight")));
    // The view-mode buttons take the band below the search field; the
    // owner's options and the results move down below them.
    const double below = x->modes->present() ? kViewModeButtonsHeight : 0;
    double T = 31 + below;
    if (answers(x->owner, "option_layout")) {
        // The owner gets the rectangle by pointer and may move it. T is then taken from the y it
        // leaves, so with 30 unchanged the results start at 59.
        t_rect o{0, 30 + below, 240, 28};
        object_method(x->owner, sym("option_layout"), x, x->windowpatcher, x->window, &o);
        T = o.y + 29;
    }
    if (x->title) {
        t_symbol *label = object_attr_getsym(x->owner, sym("label"));
        t_atom a;
        atom_setsym(&a, label ? label : sym(""));
        object_method_typed(x->title, sym("set"), 1, &a, nullptr);
        setRect(x->title, 5, 3, 70, 20);
    }
    // Starting at 94 with a width of W - 97, the field ends 3 short of the right edge: at W = 480
    // it is 383 wide and ends at 477.
    setRect(x->search, 94, 3, double(float(W - 97)), 22);
    // The 10 extra units keep a gap between the results and the details, in which the separator's
    // line lies.
    const double A = D != 0 ? H - (D + 10) - T : H - T;
    if (x->filtertabview) setRect(x->filtertabview, 5, T, 115, A);
    else if (answers(x->owner, "filtertab_layout")) {
        t_rect f{5, T, 115, A};
        object_method(x->owner, sym("filtertab_layout"), x, x->windowpatcher, x->window, &f);
    }
    const bool list = x->results && object_classname(x->results) == sym("results");
    // The list starts at 120, where the tab column (5 plus 115) ends. Any other view class starts
    // at the left edge and takes the whole width.
    if (list) setRect(x->results, 120, T, W - 120, A);
    else setRect(x->results, 0, T, W, A);
    if (x->modes->present()) layOutViewModeButtons(*x->modes);
    if (D != 0) {
        setRect(x->details, 5, H - D, W - 10, D);
        setRect(x->separator, 5, H - D - 1, W - 10, 1);
    } else {
        // Moved outside the window rather than deleted, so the box stays valid for showDetails.
        setRect(x->details, -100, -100, 10, 10);
        setRect(x->separator, -100, -100, 1, 1);
    }
}

bool listMode(t_patcherbrowser *x) { return x->results && object_classname(x->results) == sym("results"); }

void sendQuery(t_patcherbrowser *x);

// Grid ("photogrid") or list ("results"): the owner remembers the class,
// the old views go (their selection is kept for the new one) and the new
// ones are made, laid out and filled by a fresh query.
void switchViewMode(t_patcherbrowser *x, bool list) {
    object_attr_setsym(x->owner, sym("results_classname"), sym(list ? "results" : "photogrid"));
    if (list) object_method(x->owner, sym("close"));
    showViewMode(*x->modes, list);
    x->savedSelection->clear();
    if (x->results) {
        // At most 256 selected rows survive a switch. The count returned is clamped to between 0
        // and 256 below, so the copy stays inside this buffer whatever the attribute reports.
        t_atom_long rows[256];
        const t_atom_long n = object_attr_getlong_array(x->results, sym("selected"), 256, rows);
        x->savedSelection->assign(rows, rows + std::max<t_atom_long>(0, std::min<t_atom_long>(n, 256)));
    }
    // Both pointers must be cleared here. makeViews sets filtertabview only for a list, so after a
    // switch to the grid an old value would lead layout to a deleted box.
    for (t_object **view : {&x->results, &x->filtertabview}) {
        if (!*view) continue;
        // Only the results view was attached in makeViews, so only it is detached. That happens
        // before the deletion, so its going sends no notice here.
        if (view == &x->results) object_detach_byptr(x, *view);
        jpatcher_deleteobj(x->windowpatcher, *view);
        *view = nullptr;
    }
    // The order matters: layout needs the new boxes, and the query comes last so that its results
    // fill the new view. The "results_refreshed" notice then puts the saved selection back.
    makeViews(x);
    layout(x);
    sendQuery(x);
}

// A press on one of the two mode buttons. Presses from other senders are ignored, and so is the
// button of the mode already showing, which saves rebuilding the views for nothing.
void *browserClickscreenMousedown(t_patcherbrowser *x, t_object *sender, t_object *, t_pt, long) {
    if (!x->modes->present() || (sender != x->modes->gridArea && sender != x->modes->listArea)) return nullptr;
    const bool list = sender == x->modes->listArea;
    if (list != listMode(x)) switchViewMode(x, list);
    return nullptr;
}

// ---- queries and tabs ----

void sendQuery(t_patcherbrowser *x) {
    // Wraps the search text, category, namespace and current tab query in a new dictionary for the
    // model. Nothing is returned here: the results come back as a "results" notice in
    // browserNotify. Without a model there is nothing to ask.
    if (!x->model) return;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, sym("text"), x->searchtext);
    dictionary_appendsym(d, sym("category"), x->category ? x->category : sym(""));
    dictionary_appendsym(d, sym("classnamespace"), x->classnamespace ? x->classnamespace : sym("box"));
    // The tab query goes in as a clone because the wrapper takes its contents with it when freed
    // below. Handing over x->query itself would leave the browser with a dead pointer.
    dictionary_appenddictionary(d, sym("extra"),
                                reinterpret_cast<t_object *>(x->query ? dictionary_clone(x->query) : dictionary_new()));
    // The model keeps a copy of the query: this one stays ours.
    object_method(x->model, sym("query"), d);
    object_free(d);
}

// The key under which a category's last query is remembered: "browser_audio" gives
// "patcherbrowser_browser_audio_selectedtab". Browsers of the same category on different views
// share one entry.
t_symbol *tabKey(t_patcherbrowser *x) {
    char key[512];
    std::snprintf(key, sizeof key, "patcherbrowser_%s_%s", x->category ? x->category->s_name : "", "selectedtab");
    return sym(key);
}

// Stores a clone of the current query, since x->query is replaced at the next tab change and freed
// with the browser, while the remembered one must outlast both.
void saveTab(t_patcherbrowser *x) {
    if (!x->query) return;
    t_dictionary *kept = dictionary_clone(x->query);
    if (!kept) return;
    t_symbol *key = tabKey(x);
    // The old entry is removed first, so each category keeps one query. A pointer previously read
    // from that entry is invalid afterwards, which restoreTab has to respect.
    if (dictionary_hasentry(rememberedTabs(), key)) dictionary_deleteentry(rememberedTabs(), key);
    dictionary_appenddictionary(rememberedTabs(), key, reinterpret_cast<t_object *>(kept));
}

// The tab dictionaries in row order, borrowed from filtertabs and valid until loadFilterTabs
// replaces it. Empty when there are no tabs.
std::vector<t_dictionary *> tabsOf(t_patcherbrowser *x) {
    std::vector<t_dictionary *> tabs;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (!x->filtertabs || dictionary_getatoms(x->filtertabs, sym("tabs"), &n, &av) != KERNEL_ERR_NONE) return tabs;
    for (t_atom_long i = 0; i < n; ++i) {
        auto *o = atom_gettype(av + i) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(av + i)) : nullptr;
        // An entry that is not a dictionary still takes its place as null, so a position in the
        // vector stays equal to the row in the tab list. Callers must therefore expect null.
        tabs.push_back(o && object_classname(o) == sym("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr);
    }
    return tabs;
}

// The subcategory names of a tab (symbols or strings).
std::vector<std::string> subcategoriesOf(t_dictionary *tab) {
    // Indices must match those used for x->subcategory and the menu items, so an atom of another
    // type adds an empty name instead of being skipped.
    std::vector<std::string> names;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (!tab || dictionary_getatoms(tab, sym("subcategories"), &n, &av) != KERNEL_ERR_NONE) return names;
    for (t_atom_long i = 0; i < n; ++i) {
        if (atom_gettype(av + i) == ATOMTYPE_SYM) names.emplace_back(atom_getsym(av + i)->s_name);
        else if (atom_gettype(av + i) == ATOMTYPE_OBJ &&
                 object_classname(static_cast<t_object *>(atom_getobj(av + i))) == sym("string"))
            names.emplace_back(string_getptr(static_cast<t_string *>(atom_getobj(av + i))));
        else names.emplace_back("");
    }
    return names;
}

// Makes a tab and subcategory current: asks the owner for their query, remembers it and sends it.
// It does not move the list's highlight, which callers set themselves when it is not already
// there.
void selectTab(t_patcherbrowser *x, long tab, long sub) {
    if (sub != x->subcategory) {
        x->subcategory = int32_t(sub);
        // The row's label includes the subcategory name, so it has to be redrawn when that changes
        // even though the tab stays the same.
        if (x->filtertabview) object_method(x->filtertabview, sym("repaintrow"), arg(tab));
    }
    // The owner hands a new dictionary back through the pointer and it becomes ours to free. If
    // the owner gives none, an empty one takes its place, so x->query is not left pointing at the
    // freed one.
    t_dictionary *fresh = nullptr;
    object_method(x->owner, sym("ouc_dictionary"), arg(tab), arg(sub), &fresh);
    if (x->query) object_free(x->query);
    x->query = fresh ? fresh : dictionary_new();
    saveTab(x);
    sendQuery(x);
}

// Returns to the tab, subcategory and search text last used in this category. Returns false when
// nothing is remembered or the tab no longer exists, and initQuery then picks the first tab.
// Called only when there is a tab list.
bool restoreTab(t_patcherbrowser *x) {
    t_object *found = nullptr;
    if (dictionary_getdictionary(rememberedTabs(), tabKey(x), &found) != KERNEL_ERR_NONE || !found) return false;
    auto *kept = reinterpret_cast<t_dictionary *>(found);
    // The search text is restored before the tab is looked for, so it stays in place even if the
    // tab turns out to be gone.
    if (dictionary_hasentry(kept, sym("filter"))) {
        x->searchtext = symbolOf(kept, "filter");
        t_atom a;
        atom_setsym(&a, x->searchtext);
        if (x->search) object_method_typed(x->search, sym("set"), 1, &a, nullptr);
    }
    // Read everything needed from the remembered query before selectTab: that call saves the new
    // query over this entry, which frees kept.
    t_symbol *category = symbolOf(kept, "category");
    const std::vector<t_dictionary *> tabs = tabsOf(x);
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (symbolOf(tabs[i], "label") != category) continue;
        const std::vector<std::string> subs = subcategoriesOf(tabs[i]);
        const std::string wanted = symbolOf(kept, "subcategory")->s_name;
        // Falls back to subcategory 0 when the remembered name is no longer listed. With names
        // "All" and "Loops" and "Loops" remembered, pending becomes 1.
        x->pending = 0;
        for (size_t s = 0; s < subs.size(); ++s)
            if (subs[s] == wanted) x->pending = int32_t(s);
        object_attr_setlong(x->filtertabview, sym("selected"), t_atom_long(i));
        // Setting the list's selection tells no one: the tab is chosen here.
        selectTab(x, long(i), x->pending);
        // Cleared because selectTab does not consume it. Left set, it would apply this subcategory
        // to the next tab clicked.
        x->pending = -1;
        return true;
    }
    return false;
}

// Starts the first query after opening. With a tab list it restores the remembered tab or takes
// the first one; the selection goes through selectTab, which sends the query.
void initQuery(t_patcherbrowser *x) {
    if (x->filtertabview) {
        if (!restoreTab(x)) {
            object_attr_setlong(x->filtertabview, sym("selected"), 0);
            selectTab(x, 0, 0);
        }
        return;
    }
    // Without a tab list of its own the browser asks the owner for tab 0, subcategory 0, and
    // neither restores nor saves at this point.
    t_dictionary *fresh = nullptr;
    object_method(x->owner, sym("ouc_dictionary"), arg(0), arg(0), &fresh);
    if (x->query) object_free(x->query);
    x->query = fresh ? fresh : dictionary_new();
    sendQuery(x);
}

// Takes over the tab dictionary the owner hands back and frees the previous one. Null is a valid
// answer: tabsOf then reports no tabs. Pointers from an earlier tabsOf call are dead after this.
void loadFilterTabs(t_patcherbrowser *x) {
    t_dictionary *tabs = nullptr;
    object_method(x->owner, sym("filtertab"), &tabs);
    if (x->filtertabs) object_free(x->filtertabs);
    x->filtertabs = tabs;
}

// ---- the messages ----

void *browserInitquery(t_patcherbrowser *x) {
    initQuery(x);
    return nullptr;
}

void *browserSendquery(t_patcherbrowser *x) {
    sendQuery(x);
    return nullptr;
}

// Reloads the tabs and keeps the highlight by position, not by label. The position is read before
// the refresh. The running query is not sent again.
void *browserUpdatefiltertabs(t_patcherbrowser *x) {
    const t_atom_long was = x->filtertabview ? object_attr_getlong(x->filtertabview, sym("selected")) : 0;
    loadFilterTabs(x);
    if (x->filtertabview) {
        sendTyped(x->filtertabview, "refresh");
        // If tab 5 was selected and only 4 tabs remain, the highlight goes back to tab 0.
        object_attr_setlong(x->filtertabview, sym("selected"), was < t_atom_long(tabsOf(x).size()) ? was : 0);
    }
    return nullptr;
}

void *browserResultsCount(t_patcherbrowser *x, int32_t *n) {
    if (n) *n = int32_t(resultCount(x));
    return nullptr;
}

void *browserRowheight(t_patcherbrowser *, int32_t *h) {
    if (h) *h = 22;
    return nullptr;
}

// Gives the view one row's texts. They point into symbols, so nothing is allocated and the free
// flag is 0. A row out of range gives empty strings rather than an error.
void *browserGetitem(t_patcherbrowser *x, t_atom_long row, t_atom_long, char **text, char **filename, char **info,
                     char *freeFlag) {
    t_dictionary *r = resultAt(x, row);
    if (text) *text = const_cast<char *>(symbolOf(r, "displayname")->s_name);
    if (filename) *filename = const_cast<char *>(symbolOf(r, "filename")->s_name);
    if (info) {
        *info = nullptr;
        // The owner fills in the info text. It is not asked for a row without a result, and info
        // then stays null.
        if (r) object_method(x->owner, sym("getresultinfo"), arg(row), r, info);
    }
    if (freeFlag) *freeFlag = 0;
    return nullptr;
}

// Rows alternate by parity: even rows get the light background, odd rows the dark one. Background
// and text colours that are not defined keep the value the caller passed in.
void *browserItemcolors(t_patcherbrowser *, t_atom_long row, t_atom_long selected, t_jrgba *bg, t_jrgba *sel,
                        t_jrgba *text) {
    colourInto(row % 2 ? "patcherbrowser_results_darkrowbg" : "patcherbrowser_results_lightrowbg", bg);
    // An unselected row gets a fully transparent selection colour.
    if (sel) *sel = selected ? interfaceColour("patcher_box_selection", kSelection) : t_jrgba{0, 0, 0, 0};
    colourInto("patcherbrowser_results_textcolor", text);
    return nullptr;
}

// Replaces the details text with the owner's description of a row. The box is cleared first, so a
// negative row, a missing result or an owner without an answer leaves it empty.
void showDetails(t_patcherbrowser *x, t_atom_long row) {
    if (!x->details) return;
    object_attr_setsym(x->details, sym("text"), sym(""));
    if (row < 0) return;
    t_dictionary *r = resultAt(x, row);
    if (!r) return;
    char *text = nullptr;
    char freeIt = 0;
    // The owner chooses who frees the text: by setting freeIt it hands over a block that must be
    // released with sysmem_freeptr, once the box has been given it.
    object_method(x->owner, sym("makedetails"), r, &text, &freeIt);
    if (!text) return;
    object_method(x->details, sym("prepend2"), text);
    if (freeIt) sysmem_freeptr(text);
}

void *browserItemselected(t_patcherbrowser *x, t_atom_long row) {
    showDetails(x, row);
    return nullptr;
}

// Makes the object that stands for a result in a drag. The caller takes it over and must pass it
// on or free it.
t_object *newDragger(t_patcherbrowser *x, t_atom_long row) {
    t_dictionary *r = resultAt(x, row);
    t_symbol *kind = symbolOf(r, "kind");
    // Without a kind there is no drag role for a drop to go by, so such a result cannot be
    // dragged. symbolOf copes with a null result, hence the single test after it.
    if (!r || !*kind->s_name) return nullptr;
    auto *d = static_cast<t_browserdragger *>(object_alloc(draggerClass));
    if (!d) return nullptr;
    d->browser = x;
    d->row = int32_t(row);
    d->name = symbolOf(r, "filename");
    d->dragrole = kind;
    return &d->ob;
}

// A double click inserts the result into the view's patcher, using the same carrier object as a
// drag but without any mouse movement.
void *browserItemdblclick(t_patcherbrowser *x, t_atom_long row) {
    t_object *dragger = newDragger(x, row);
    if (!dragger || !x->view) {
        // Once the view is gone there is no patcher to insert into, and nobody else has taken the
        // dragger yet, so it is freed here.
        if (dragger) object_free(dragger);
        return nullptr;
    }
    t_jdrag *drag = jdrag_new();
    // The drag owns the item it carries: it goes with the next drag.
    editing::dragOwnItem(dragger);
    if (auto *p = static_cast<t_object *>(object_attr_getobj(x->view, sym("patcher"))))
        object_method(p, sym("insertdrag"), drag, x->view);
    return nullptr;
}

// A drag leaves the browser for the patcher: the screen over the view's
// window goes, or the drop would land on it instead of the canvas; the end
// of the press closes the browser.
void *browserGetdrag(t_patcherbrowser *x, t_atom_long row, t_object **out) {
    t_object *dragger = newDragger(x, row);
    if (!dragger) return nullptr;
    if (out) *out = dragger;
    if (x->view) object_method(x->view, sym("removeclickscreen"));
    // Marks the window as already shrunk, so a later "shrink" leaves its size alone, and arms
    // browserMouseup to close the browser.
    x->shrunk = 1;
    return nullptr;
}

// Cleared first, so the caller reads null when the owner makes no preview.
void *browserPreviewcomponent(t_patcherbrowser *x, t_atom_long, void **component) {
    if (component) *component = nullptr;
    object_method(x->owner, sym("createpreviewcomponent"), x, component);
    return nullptr;
}

void *browserRowfilename(t_patcherbrowser *x, t_atom_long row, char **text) {
    if (text) *text = const_cast<char *>(symbolOf(resultAt(x, row), "filename")->s_name);
    return nullptr;
}

// Clones between the given dictionary and the result's own metadata. A row without a "metadata"
// dictionary is passed over silently.
void *browserAddmetadata(t_patcherbrowser *x, t_atom_long row, t_dictionary *d) {
    t_dictionary *r = resultAt(x, row);
    t_object *meta = nullptr;
    // The identity test at the end guards against cloning a dictionary onto itself, when a caller
    // passes the very metadata it got from the result.
    if (!r || !d || dictionary_getdictionary(r, sym("metadata"), &meta) != KERNEL_ERR_NONE || !meta ||
        meta == reinterpret_cast<t_object *>(d))
        return nullptr;
    dictionary_clone_to_existing(d, reinterpret_cast<t_dictionary *>(meta));
    return nullptr;
}

void *browserGetcontextmenu(t_patcherbrowser *x, t_atom_long row, long *count, t_symbol ***items) {
    object_method(x->owner, sym("getcontextmenu"), x, arg(row), count, items);
    return nullptr;
}

void *browserContextmenu(t_patcherbrowser *x, t_atom_long row, t_atom_long chosen) {
    object_method(x->owner, sym("contextmenu"), x, arg(row), arg(chosen));
    return nullptr;
}

// The dictionary is borrowed from the last results, so a caller must finish with it before the
// next query answers.
t_dictionary *browserGetnthresult(t_patcherbrowser *x, t_atom_long index) { return resultAt(x, index); }

// Turns an action from the details box into a message to the owner. The first atom, a symbol or a
// string object, names the message and the rest are its arguments: "open" followed by 3 sends
// "open" with the one argument 3.
void *browserDetailsaction(t_patcherbrowser *x, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return nullptr;
    t_symbol *selector = sym("");
    if (atom_gettype(argv) == ATOMTYPE_SYM) selector = atom_getsym(argv);
    else if (atom_gettype(argv) == ATOMTYPE_OBJ &&
             object_classname(static_cast<t_object *>(atom_getobj(argv))) == sym("string"))
        selector = sym(string_getptr(static_cast<t_string *>(atom_getobj(argv))));
    void *rv = nullptr;
    object_method_typed(x->owner, selector, argc - 1, argv + 1, reinterpret_cast<t_atom *>(&rv));
    return rv;
}

// The filter tabs.
void *tabCount(t_patcherbrowser *x, int32_t *n) {
    // Null placeholders count too, so that the rows match the positions used by tabGetitem.
    if (n) *n = int32_t(tabsOf(x).size());
    return nullptr;
}

void *tabRowheight(t_patcherbrowser *x, int32_t *h) {
    if (h) *h = int32_t(object_attr_getlong(x->owner, sym("rowheight")));
    return nullptr;
}

// Gives a tab's label, with the subcategory added on the selected row. For label "Audio", names
// "All" and "Loops" and subcategory 1, the selected row reads "Audio Loops". The plain label
// belongs to its symbol, while the joined one is a block the caller must free, as freeFlag tells
// it.
void *tabGetitem(t_patcherbrowser *x, t_atom_long row, t_atom_long selected, char **text, char **, char **,
                 char *freeFlag) {
    const std::vector<t_dictionary *> tabs = tabsOf(x);
    t_dictionary *tab = row >= 0 && size_t(row) < tabs.size() ? tabs[size_t(row)] : nullptr;
    t_symbol *label = symbolOf(tab, "label");
    if (freeFlag) *freeFlag = 0;
    if (!text) return nullptr;
    *text = const_cast<char *>(label->s_name);
    const std::vector<std::string> subs = subcategoriesOf(tab);
    // Only the selected row carries a suffix, since x->subcategory belongs to the current tab
    // alone. Subcategory 0 adds nothing.
    if (selected && x->subcategory != 0 && !subs.empty()) {
        const std::string sub = size_t(x->subcategory) < subs.size() ? subs[size_t(x->subcategory)] : "";
        const std::string joined = std::string(label->s_name) + " " + sub;
        char *block = static_cast<char *>(sysmem_newptr(joined.size() + 1));
        // If the allocation fails, the plain label set above stands and freeFlag is still 0.
        if (!block) return nullptr;
        std::snprintf(block, joined.size() + 1, "%s", joined.c_str());
        *text = block;
        if (freeFlag) *freeFlag = 1;
    }
    return nullptr;
}

// The selected tab is marked by its text colour instead of a filled row.
void *tabItemcolors(t_patcherbrowser *, t_atom_long, t_atom_long selected, t_jrgba *bg, t_jrgba *sel,
                    t_jrgba *text) {
    if (selected && text) *text = interfaceColour("patcher_outlet", kSelection);
    else colourInto("patcherbrowser_results_textcolor", text);
    colourInto("browser_background", bg);
    // Alpha 0 hides the selection fill and leaves the colour's other components as they were.
    if (sel) sel->alpha = 0;
    return nullptr;
}

// Handles both a direct click and a choice from the submenu. A click finds pending at -1 and takes
// subcategory 0; the submenu stores its choice in pending beforehand. It is reset at once so that
// it serves a single selection.
void *tabItemselected(t_patcherbrowser *x, t_atom_long row) {
    const long sub = x->pending >= 0 ? x->pending : 0;
    x->pending = -1;
    selectTab(x, long(row), sub);
    return nullptr;
}

void *tabNothing(t_patcherbrowser *, t_atom_long) { return nullptr; }

// The owner writes into a long, so the value goes through a local before being narrowed to the
// caller's 32 bits. If the owner does not answer, the count stays 0.
void *tabSubmenucount(t_patcherbrowser *x, t_atom_long row, int32_t *count) {
    if (!count) return nullptr;
    *count = 0;
    long n = 0;
    object_method(x->owner, sym("submenucount"), arg(row), &n);
    *count = int32_t(n);
    return nullptr;
}

// Shows the subcategories of a tab as a menu below its row and applies the choice. A row out of
// range gives an empty list of names.
void *tabSubmenupopup(t_patcherbrowser *x, t_atom_long row, t_rect *r) {
    const std::vector<t_dictionary *> tabs = tabsOf(x);
    t_dictionary *tab = row >= 0 && size_t(row) < tabs.size() ? tabs[size_t(row)] : nullptr;
    const std::vector<std::string> subs = subcategoriesOf(tab);
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Item numbers start at 1 because 0 stands for no choice. Choosing the third item returns 3
    // and selects subcategory 2.
    for (size_t i = 0; i < subs.size(); ++i) jpopupmenu_additem(menu, int(i + 1), subs[i].c_str(), nullptr, 0, 0, nullptr);
    // Must span the whole popup call: a click that reaches the screen while the menu is open would
    // otherwise queue the browser to be freed.
    x->popupopen = 1;
    // Whole pixels only, with the fraction cut off: 12.7 becomes 12.
    t_rect at = r ? t_rect{double(long(r->x)), double(long(r->y)), double(long(r->width)), double(long(r->height))}
                  : t_rect{0, 0, 0, 0};
    const int chosen = jpopupmenu_popup_belowrect(menu, at, 0);
    x->popupopen = 0;
    jpopupmenu_destroy(menu);
    if (chosen > 0) {
        // Pending has to be set before tabItemselected reads it. That function is called by hand
        // because setting the list's selection raises no message.
        x->pending = chosen - 1;
        object_attr_setlong(x->filtertabview, sym("selected"), row);
        tabItemselected(x, row);
    }
    return nullptr;
}

// Frees the browser from the low-priority queue instead of at once. Its callers run inside
// messages and notices to this very object, and freeing it there would pull it from under code
// still on the stack.
void freeLater(t_patcherbrowser *x) {
    if (x->closing) return;
    x->closing = 1;
    defer_low(x, reinterpret_cast<method>(object_free), nullptr, 0, nullptr);
}

void *browserClickinscreen(t_patcherbrowser *x) {
    if (!x->popupopen) freeLater(x);
    return nullptr;
}

// Narrows the window to a width of 1 and leaves it alive, once per browser. The actual closing
// waits for browserMouseup.
void *browserShrink(t_patcherbrowser *x) {
    if (x->shrunk || !x->windowpatcher) return nullptr;
    x->shrunk = 1;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x->windowpatcher, sym("rect"), &n, &av) == KERNEL_ERR_NONE && n >= 4) {
        // The rectangle is x, y, width, height, so this changes the width only.
        atom_setfloat(av + 2, 1);
        object_attr_setvalueof(x->windowpatcher, sym("rect"), n, av);
    }
    sysmem_freeptr(av);
    return nullptr;
}

// Outside a drag or shrink, releasing the mouse does nothing. Otherwise every ordinary click would
// close the browser.
void *browserMouseup(t_patcherbrowser *x) {
    if (x->shrunk) freeLater(x);
    return nullptr;
}

// The category symbol is also the name of the menu command. It is null in a browser that
// patcherbrowser_open has not filled in yet, hence the test.
void uncheckCommand(t_patcherbrowser *x) {
    if (x->category && *x->category->s_name) jmenu_command_setstate(x->category, 0);
}

// Whether a window is the browser's own or its view's.
bool isOwnWindow(t_patcherbrowser *x, t_object *w) {
    // No active window counts as our own, so the browser does not close merely because the
    // application reports none.
    if (!w) return true;
    if (w == x->window) return true;
    // The window is being shown while the browser opens.
    if (t_object *own = x->windowpatcher ? app::patcherFirstView(x->windowpatcher) : nullptr)
        if (reinterpret_cast<t_patcherview *>(own)->wind == w) return true;
    // The view's window counts too: clicking back into the patcher does not close the browser by
    // this route.
    if (x->view && reinterpret_cast<t_patcherview *>(x->view)->wind == w) return true;
    return false;
}

// Receives the notices of everything the browser is attached to: the view, its own window and
// patcher, the application, the model, the search field and the results view. The message is
// tested first and then, for most messages, the sender, since several senders use the same
// message.
t_max_err browserNotify(t_patcherbrowser *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == sym("free")) {
        // The entry must be erased while x->view still holds the key. Clearing the pointer then
        // keeps browserFree from detaching from, or sending to, a view that is going away.
        if (sender == x->view) {
            openBrowsers().erase(x->view);
            x->view = nullptr;
            freeLater(x);
        } else if (sender == x->windowpatcher) {
            // The window was closed from outside. Both pointers are cleared so that the queued
            // browserFree does not free the patcher a second time.
            object_method(x->owner, sym("close"));
            x->windowpatcher = nullptr;
            x->window = nullptr;
            uncheckCommand(x);
            freeLater(x);
        } else if (sender == x->watched) {
            x->watched = nullptr;
        }
    } else if (msg == sym("attr_modified")) {
        // For this message data is the attribute object, which is asked for its name. Without data
        // the name is null and matches neither case below.
        t_symbol *name = data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), sym("getname")))
                              : nullptr;
        // Hiding the window only unchecks the menu command; the browser lives on. It closes when a
        // window other than its own or its view's becomes active.
        if (sender == x->window && name == sym("visible") && !object_attr_getlong(x->window, sym("visible")))
            uncheckCommand(x);
        else if (sender == application() && name == sym("activewindow") &&
                 !isOwnWindow(x, static_cast<t_object *>(object_attr_getobj(application(), sym("activewindow")))))
            freeLater(x);
    } else if (msg == sym("searchtext")) {
        // The text is kept twice: in searchtext, which sendQuery sends as "text", and as "filter"
        // in the query, which saveTab stores so that restoreTab can fill the field again.
        x->searchtext = data ? static_cast<t_symbol *>(data) : sym("");
        if (x->query) {
            dictionary_deleteentry(x->query, sym("filter"));
            dictionary_appendsym(x->query, sym("filter"), x->searchtext);
        }
        saveTab(x);
        sendQuery(x);
    } else if (msg == sym("results") && sender == x->model) {
        // Swap the pointer before refreshing, because the view asks for its rows through resultAt
        // and resultCount. The dictionary belongs to the model, and null simply shows an empty
        // list.
        x->resultsd = static_cast<t_dictionary *>(data);
        sendTyped(x->results, "refresh");
    } else if (msg == sym("results_refreshed") && sender == x->results) {
        if (x->savedSelection && !x->savedSelection->empty()) {
            // The selection can be set only now that the new view has its rows. It is cleared
            // afterwards, so later refreshes, after a new search for instance, do not bring the
            // old rows back.
            object_attr_setlong_array(x->results, sym("selected"), t_atom_long(x->savedSelection->size()),
                                      x->savedSelection->data());
            x->savedSelection->clear();
        }
    } else if (msg == sym("update") && sender == x->watched && !data) {
        sendQuery(x);
    }
    return KERNEL_ERR_NONE;
}

// Makes an empty browser with no window. patcherbrowser_open then supplies the owner, category,
// view and window. Every pointer starts out null so that browserFree can run at any stage.
void *browserNew() {
    auto *x = static_cast<t_patcherbrowser *>(object_alloc(browserClass));
    if (!x) return nullptr;
    x->windowpatcher = x->window = x->view = x->title = x->results = x->filtertabview = nullptr;
    x->search = x->details = x->separator = x->watched = x->owner = x->model = nullptr;
    x->category = nullptr;
    x->classnamespace = sym("box");
    x->searchtext = sym("");
    x->resultsd = nullptr;
    x->query = dictionary_new();
    x->filtertabs = nullptr;
    x->savedSelection = new std::vector<t_atom_long>;
    x->modes = new ViewModeButtons;
    x->subcategory = 0;
    x->pending = -1;
    x->shrunk = x->popupopen = x->closing = 0;
    // Attached so that its "results" notices arrive here. If no model can be made, the browser
    // still opens but sendQuery does nothing.
    x->model = static_cast<t_object *>(object_new(sym("nobox"), sym("browsermodel")));
    if (x->model) object_attach_byptr_register(x, x->model, sym("nobox"));
    // The application announces changes of "activewindow", which close the browser. This comes
    // after the fields are set, because browserNotify reads them.
    if (t_object *app = application()) object_attach_byptr(x, app);
    return x;
}

// Takes everything down in an order that keeps notices out: the browser detaches from the model,
// the application, the view and its window before it frees what it owns.
void browserFree(t_patcherbrowser *x) {
    // Results belong to the model, so resultsd is dead from here on and nothing below may read it.
    if (x->model) {
        object_detach_byptr(x, x->model);
        object_free(x->model);
    }
    if (t_object *app = application()) object_detach_byptr(x, app);
    if (x->view) {
        object_detach_byptr(x, x->view);
        object_method(x->view, sym("removeclickscreen"));
        // The entry is erased only if it is still this browser's, so that another browser
        // registered for the same view would keep its place.
        auto found = openBrowsers().find(x->view);
        if (found != openBrowsers().end() && found->second == x) openBrowsers().erase(found);
    }
    if (x->watched) object_detach_byptr(x, x->watched);
    uncheckCommand(x);
    // Told while the window and its boxes still exist, so the owner can let go of things it has
    // put there. The owner itself is not freed.
    if (x->owner) object_method(x->owner, sym("close"));
    if (x->windowpatcher) {
        // Detached first, or freeing the patcher would send its free notice back into
        // browserNotify in the middle of this function.
        object_detach_byptr(x, x->windowpatcher);
        if (x->window) object_detach_byptr(x, x->window);
        object_free(x->windowpatcher);
    }
    if (x->query) object_free(x->query);
    if (x->filtertabs) object_free(x->filtertabs);
    // These two came from new, and the object system does not run C++ destructors on the struct's
    // members.
    delete x->savedSelection;
    delete x->modes;
}

// ---- the dragged result ----

void *draggerGetname(t_browserdragger *d, t_symbol **name) {
    if (!name) return nullptr;
    t_patcherbrowser *x = d->browser;
    if (x && answers(x->owner, "getname")) {
        // Starts as the stored name, so an owner that writes nothing leaves it in force. A null
        // answer falls back to it as well.
        t_symbol *answer = d->name;
        object_method(x->owner, sym("getname"), x, arg(d->row), d->name, &answer);
        *name = answer ? answer : d->name;
    } else {
        *name = d->name;
    }
    return nullptr;
}

// ---- opening ----

t_object *makeWindowPatcher(t_patcherbrowser *x, t_object *view) {
    // Reads x->owner and x->category, so both must be set before the call. This position is used
    // when the view has no patcher or its rectangle cannot be read.
    double at[4] = {100, 100, 0, 0};
    if (auto *v = reinterpret_cast<t_patcherview *>(view); v && v->patcher) {
        t_atom_long n = 0;
        t_atom *av = nullptr;
        // Beside the patcher's window, so that results dragged out of the
        // browser land on a canvas it does not cover.
        if (object_attr_getvalueof(v->patcher, sym("rect"), &n, &av) == KERNEL_ERR_NONE && n >= 4) {
            // Left plus width plus a gap of 8: a patcher window at 100, 80 that is 600 wide puts
            // the browser at 708, 80.
            at[0] = atom_getfloat(av) + atom_getfloat(av + 2) + 8;
            at[1] = atom_getfloat(av + 1);
        }
        sysmem_freeptr(av);
    }
    const t_jrgba bg = interfaceColour("browser_background", t_jrgba{0.2, 0.2, 0.2, 1});
    t_symbol *label = object_attr_getsym(x->owner, sym("label"));
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f 520 380 @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarvisible 0 "
        "@noedit 1",
        at[0], at[1], label && *label->s_name ? label->s_name : x->category->s_name, bg.red, bg.green, bg.blue,
        bg.alpha);
    t_object *patcher = d ? app::newLockedPatcher(d) : nullptr;
    // A small window of its own: no menu bar of the application's.
    for (const char *word : {"nomenu", "exec"}) {
        t_atom w;
        atom_setsym(&w, sym(word));
        if (patcher) object_method_typed(patcher, sym("window"), 1, &w, nullptr);
    }
    return patcher;
}

// The command's name is the category, so a single function serves all the browser commands.
t_max_err browserCommand(t_object *view, t_symbol *name, t_atom_long, t_atom *, t_atom *) {
    patcherbrowser_open(view, name);
    return KERNEL_ERR_NONE;
}

// Besides enabling the command for views that have a patcher, this refreshes its check mark: set
// only if the browser open on this view shows this category. The cast works because ob is the
// first member of t_patcherbrowser.
t_atom_long browserEnabled(t_object *view, t_symbol *name) {
    t_object *open = patcherbrowser_find(view);
    jmenu_command_setstate(name, open && reinterpret_cast<t_patcherbrowser *>(open)->category == name ? 1 : 0);
    return object_attr_getobj(view, sym("patcher")) ? 1 : 0;
}

} // namespace

// The browser open on a view, or null. The pointer stays borrowed and can die with the next
// low-priority free.
t_object *patcherbrowser_find(t_object *view) {
    auto found = openBrowsers().find(view);
    return found == openBrowsers().end() ? nullptr : &found->second->ob;
}

// Opens a category's browser on a view, or toggles it: asking for the category already open closes
// it and returns null. Asking for another replaces the old browser, so a view has at most one. It
// also returns null when the category has no owner or the window cannot be made.
t_object *patcherbrowser_open(t_object *view, t_symbol *category) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!view || !category) return nullptr;
    if (auto *open = reinterpret_cast<t_patcherbrowser *>(patcherbrowser_find(view))) {
        // Compared before the free, since the old browser's category cannot be read afterwards.
        const bool same = open->category == category;
        openBrowsers().erase(view);
        // A free it had queued is dropped with it.
        object_free(&open->ob);
        if (same) return nullptr;
    }
    t_object *owner = categoryowner_get(category, sym("box"));
    if (!owner) {
        object_error(nullptr, "no browser for %s", category->s_name);
        return nullptr;
    }
    openFileDatabase();
    auto *x = static_cast<t_patcherbrowser *>(object_new(sym("box"), sym("patcherbrowser")));
    if (!x) return nullptr;
    x->owner = owner;
    x->category = category;
    x->view = view;
    x->windowpatcher = makeWindowPatcher(x, view);
    if (!x->windowpatcher) {
        // The view has not been attached to and has no click screen yet. Clearing it makes
        // browserFree skip undoing both.
        x->view = nullptr;
        object_free(x);
        return nullptr;
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "@tesselclass markup @patching_rect 5 3 70 20 @fontsize 13 @fontname \"%s\" @fontface 1", fontName());
    x->title = makeBox(x, text);
    x->search = makeBox(x, "@tesselclass browsersearch @patching_rect 94 3 200 22");
    std::snprintf(text, sizeof text, "@tesselclass markup @patching_rect -100 -100 10 10 @fontsize 11 @fontname \"%s\"",
                  fontName());
    // Made off screen; layout brings it into the window if the owner asks for a details height.
    x->details = makeBox(x, text);
    if (x->search) object_attach_byptr_register(x, x->search, sym("nobox"));
    // Only owners that have this attribute let the user choose between grid and list. For the
    // others modes keeps its default state from browserNew.
    if (object_attr_get(owner, sym("results_classname"))) *x->modes = makeViewModeButtons(x->windowpatcher, &x->ob);
    // Loaded before the views are made, so that a tab list asking for its count and labels finds
    // them.
    loadFilterTabs(x);
    makeViews(x);
    if (x->modes->present()) showViewMode(*x->modes, listMode(x));
    object_method(x->windowpatcher, sym("vis"));
    t_object *wview = app::patcherFirstView(x->windowpatcher);
    // The native window is read from the view after "vis". Until then x->window is null, and
    // isOwnWindow covers that gap by comparing with the patcher's view.
    x->window = wview ? reinterpret_cast<t_patcherview *>(wview)->wind : nullptr;
    object_attach_byptr_register(x, x->windowpatcher, sym("nobox"));
    if (x->window) object_attach_byptr_register(x, x->window, sym("nobox"));
    object_attach_byptr_register(x, view, sym("nobox"));
    // With the screen in place, a click in the patcher arrives as "clickinscreen" and closes the
    // browser. browserFree takes the screen away again.
    object_method(view, sym("addclickscreen"), x, arg(0), arg(0), arg(0), arg(0));
    openBrowsers()[view] = x;
    jmenu_command_setstate(category, 1);
    // Runs once the window is up, so that windowRect finds its real size. The query comes last,
    // when every view it fills or sets is in place.
    layout(x);
    initQuery(x);
    return &x->ob;
}

// Registers both classes and the view commands. Repeated calls return at once, thanks to
// browserClass.
void patcherbrowser_initclass() {
    if (browserClass) return;
    t_class *c = class_new("patcherbrowser", reinterpret_cast<method>(browserNew),
                           reinterpret_cast<method>(browserFree), int32_t(sizeof(t_patcherbrowser)), nullptr, 0);
    // Message names and their functions. One function may serve two names: browserItemselected
    // answers both a selection and a request to display info.
    const struct {
        method fn;
        const char *name;
    } direct[] = {
        {reinterpret_cast<method>(browserNotify), "notify"},
        {reinterpret_cast<method>(browserInitquery), "initquery"},
        {reinterpret_cast<method>(browserSendquery), "sendquery"},
        {reinterpret_cast<method>(browserUpdatefiltertabs), "updatefiltertabs"},
        {reinterpret_cast<method>(browserClickinscreen), "clickinscreen"},
        {reinterpret_cast<method>(browserShrink), "shrink"},
        {reinterpret_cast<method>(browserMouseup), "mouseup"},
        {reinterpret_cast<method>(browserClickscreenMousedown), "clickscreen_mousedown"},
        {reinterpret_cast<method>(browserDetailsaction), "detailsaction"},
        {reinterpret_cast<method>(browserGetnthresult), "getnthresult"},
        {reinterpret_cast<method>(browserResultsCount), "results_count"},
        {reinterpret_cast<method>(browserRowheight), "results_getrowheight"},
        {reinterpret_cast<method>(browserGetitem), "results_getitem"},
        {reinterpret_cast<method>(browserItemcolors), "results_itemcolors"},
        {reinterpret_cast<method>(browserItemselected), "results_itemselected"},
        {reinterpret_cast<method>(browserItemselected), "results_displayinfo"},
        {reinterpret_cast<method>(browserItemdblclick), "results_itemdblclick"},
        {reinterpret_cast<method>(browserGetdrag), "results_getdrag"},
        {reinterpret_cast<method>(browserPreviewcomponent), "results_previewcomponent"},
        {reinterpret_cast<method>(browserRowfilename), "results_rowfilename"},
        {reinterpret_cast<method>(browserAddmetadata), "results_addmetadata"},
        {reinterpret_cast<method>(browserGetcontextmenu), "results_getcontextmenu"},
        {reinterpret_cast<method>(browserContextmenu), "results_contextmenu"},
        {reinterpret_cast<method>(tabCount), "filtertab_count"},
        {reinterpret_cast<method>(tabRowheight), "filtertab_getrowheight"},
        {reinterpret_cast<method>(tabGetitem), "filtertab_getitem"},
        {reinterpret_cast<method>(tabItemcolors), "filtertab_itemcolors"},
        {reinterpret_cast<method>(tabItemselected), "filtertab_itemselected"},
        {reinterpret_cast<method>(tabNothing), "filtertab_itemdblclick"},
        {reinterpret_cast<method>(tabSubmenucount), "filtertab_itemsubmenucount"},
        {reinterpret_cast<method>(tabSubmenupopup), "filtertab_itemsubmenupopup"},
    };
    // ATOMTYPE_CANT makes these direct calls without argument checking, so a function's parameters
    // must match exactly what its senders pass to object_method.
    for (const auto &d : direct) class_addmethod(c, d.fn, d.name, ATOMTYPE_CANT, 0);
    class_register(sym("box"), c);
    browserClass = c;
    modeindicator_initclass();

    // No constructor or destructor: newDragger allocates the object itself and fills in every
    // field, and the struct owns nothing that needs freeing.
    t_class *dc = class_new("browserdragger", nullptr, nullptr, int32_t(sizeof(t_browserdragger)), nullptr, 0);
    class_addmethod(dc, reinterpret_cast<method>(draggerGetname), "getname", ATOMTYPE_CANT, 0);
    // Exposes the role as an attribute, so that code handling a drop can read it without knowing
    // the struct.
    class_addattr(dc, attr_offset_new("dragrole", sym("symbol"), 0, nullptr, nullptr,
                                      int32_t(offsetof(t_browserdragger, dragrole))));
    class_register(sym("nobox"), dc);
    draggerClass = dc;

    // The view commands, one per category with an owner, named after it.
    if (t_class *views = class_findbyname(sym("nobox"), sym("patcherview")))
        for (const char *category : {"browser_audio", "browser_images", "browser_video", "browser_objects",
                                     "browser_snippet", "browser_plugin"})
            class_addcommand(views, reinterpret_cast<method>(browserCommand), reinterpret_cast<method>(browserEnabled),
                             patcherview::viewCommandDispatcher(), category);
}

} // namespace tessel::browser
