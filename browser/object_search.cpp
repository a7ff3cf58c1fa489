// The "objectsearch" controller of a results list: three rows made from the
// search text, each a placeholder word, an underscore and the text. It
// does no matching; a "searchtext" notice gives it a new text and
// refreshes its list. Every object search is kept in a table under a key of
// its own until it is freed. Main thread only.
#include <cstdio>
#include <map>

#include "browser/browser_classes.h"
#include "tessel/app/jcolor.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// Answers a results list's questions about row count, height, text and colours, with rows derived
// on request from one stored search text. objectsearch_initclass binds the handlers to the list's
// message names, and osearchNew enters each new object in a table that osearchFree takes it out of
// again. osearchNotify is where the state changes later: it replaces the text and asks the list to
// refresh, or forgets the window when its patcher is freed. Row text goes through one buffer
// shared by all searches, so a caller must use or copy it before asking for another row.
struct t_objectsearch {
    t_object ob;
    t_object *windowpatcher; // watched for "free"
    t_object *window;
    // The object's key in objectSearches(). osearchFree erases by it, so it must not change while
    // the object lives.
    t_symbol *key;
    t_object *resultsview; // gets "refresh"
    // Never null: osearchNew and osearchNotify put the empty symbol in place of no text, and
    // osearchGetitem reads it without a test.
    t_symbol *searchtext;
};

t_class *osearchClass = nullptr;

std::map<t_symbol *, t_objectsearch *> &objectSearches() {
    // Made on first use and never deleted, so an object freed late, while the program exits, still
    // finds a valid table.
    static auto *m = new std::map<t_symbol *, t_objectsearch *>;
    return *m;
}

// One row's text, shared by every row as the list paints it.
char objectSearchRow[256];

// The first three belong to rows 0 to 2; the last stands in for a row number outside that range.
const char *const kObjectSearchWords[] = {"object", "message", "attribute", "other"};

void osearchColour(const char *name, t_jrgba *out) {
    // When the colour is unknown or can't be read, out keeps what the caller had put there.
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (out && jcolor_lookup(gensym(name)) && jcolor_getcolor(gensym(name), &on, &off) == KERNEL_ERR_NONE) *out = on;
}

void *osearchNew() {
    auto *x = static_cast<t_objectsearch *>(object_alloc(osearchClass));
    if (!x) return nullptr;
    x->windowpatcher = x->window = x->resultsview = nullptr;
    x->key = symbol_unique();
    x->searchtext = gensym("");
    objectSearches()[x->key] = x;
    return x;
}

void osearchFree(t_objectsearch *x) {
    objectSearches().erase(x->key);
    if (x->windowpatcher) {
        // Detached first, so that freeing the patcher does not send its "free" notice back to this
        // object while it is being torn down.
        object_detach_byptr(x, x->windowpatcher);
        object_free(x->windowpatcher);
    }
}

void *osearchCount(t_objectsearch *, int32_t *n) {
    if (n) *n = 3;
    return nullptr;
}

void *osearchRowheight(t_objectsearch *, int32_t *h) {
    if (h) *h = 22;
    return nullptr;
}

// The text is cut where the row's buffer ends.
void *osearchGetitem(t_objectsearch *x, t_atom_long row, t_atom_long, char **text, char **filename, char **info) {
    const char *word = kObjectSearchWords[row >= 0 && row < 3 ? row : 3];
    // With the text "gain", row 1 reads "message_gain". At most 255 bytes and the closing zero
    // fit.
    std::snprintf(objectSearchRow, sizeof objectSearchRow, "%s_%s", word, x->searchtext->s_name);
    if (text) *text = objectSearchRow;
    if (filename) *filename = const_cast<char *>("");
    if (info) *info = const_cast<char *>("");
    return nullptr;
}

void *osearchItemcolors(t_objectsearch *, t_atom_long row, t_atom_long selected, t_jrgba *bg, t_jrgba *sel,
                       t_jrgba *text) {
    osearchColour(row % 2 ? "objectsearch_results_darkrowbg" : "objectsearch_results_lightrowbg", bg);
    // An unselected row gets a fully transparent selection colour instead of whatever sel held
    // before.
    if (selected) osearchColour("patcher_box_selection", sel);
    else if (sel) *sel = t_jrgba{0, 0, 0, 0};
    osearchColour("objectsearch_results_textcolor", text);
    return nullptr;
}

void *osearchRowfilename(t_objectsearch *, t_atom_long, char **text) {
    if (text) *text = const_cast<char *>("");
    return nullptr;
}

void *osearchAnswersNull(t_objectsearch *, t_atom_long, void **out) {
    if (out) *out = nullptr;
    return nullptr;
}

void *osearchNothing(t_objectsearch *, t_atom_long) { return nullptr; }

t_max_err osearchNotify(t_objectsearch *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (msg == gensym("free") && sender == x->windowpatcher) {
        object_detach_byptr(x, x->windowpatcher);
        // The patcher is already being freed by someone else; clearing the pointer keeps
        // osearchFree from freeing it a second time.
        x->windowpatcher = nullptr;
        x->window = nullptr;
    } else if (msg == gensym("searchtext")) {
        x->searchtext = data ? static_cast<t_symbol *>(data) : gensym("");
        // The text has to be stored before this call, because the rows are built from it when the
        // list asks for them.
        if (x->resultsview) object_method_typed(x->resultsview, gensym("refresh"), 0, nullptr, nullptr);
    }
    return KERNEL_ERR_NONE;
}

} // namespace

void objectsearch_initclass() {
    if (osearchClass) return;
    t_class *c = class_new("objectsearch", reinterpret_cast<method>(osearchNew), reinterpret_cast<method>(osearchFree),
                           int32_t(sizeof(t_objectsearch)), nullptr, 0);
    const struct {
        method fn;
        const char *name;
    } direct[] = {
        {reinterpret_cast<method>(osearchNotify), "notify"},
        {reinterpret_cast<method>(osearchCount), "results_count"},
        {reinterpret_cast<method>(osearchRowheight), "results_getrowheight"},
        {reinterpret_cast<method>(osearchGetitem), "results_getitem"},
        {reinterpret_cast<method>(osearchItemcolors), "results_itemcolors"},
        {reinterpret_cast<method>(osearchRowfilename), "results_rowfilename"},
        {reinterpret_cast<method>(osearchAnswersNull), "results_previewcomponent"},
        {reinterpret_cast<method>(osearchAnswersNull), "results_getdrag"},
        {reinterpret_cast<method>(osearchNothing), "results_itemselected"},
        {reinterpret_cast<method>(osearchNothing), "results_itemdblclick"},
    };
    // The handlers take raw C pointers and integers, not atoms, so they are registered as untyped
    // and can't be called by an ordinary message.
    for (const auto &d : direct) class_addmethod(c, d.fn, d.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set once the class is registered; it is also the mark that makes a second call return at
    // once.
    osearchClass = c;
}

} // namespace tessel::browser
