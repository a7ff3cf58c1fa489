// The browser model (nobox class "browsermodel"): a browser window sends it
// a query dictionary; 10 ms after the last query the model asks the
// category's owner for its rows on the main thread, lets the owner filter
// and name each row, and announces the results dictionary to its clients
// with the notification "results". Rows come from owners that make them
// themselves, or from the owner's SQL text run over the file database when
// there is one.
#include "browser/browser_model.h"

#include <cstddef>
#include <string>
#include <vector>

#include "browser/file_database.h"
#include "kernel/main_thread.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// Queries closer together than this run once, with the last of them.
constexpr double kDebounceMs = 10.0;

struct t_browsermodel {
    t_object ob;
    t_dictionary *query;   // owned; null before the first query
    t_dictionary *results; // owned; null before the first run
    t_clock *clock;        // on the model's own scheduler
};

t_class *modelClass = nullptr;

t_symbol *symbolAt(t_dictionary *d, const char *key) {
    t_symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym(key), &s) != KERNEL_ERR_NONE || !s) return gensym("");
    return s;
}

// One row as the owner's filter and the entry see it.
struct RowSource {
    // Owner-made rows: nthresult fills the row.
    t_object *owner = nullptr;
    method nthresult = nullptr;
    // Rows of the owner's text over the file database.
    QueryRows database;
    bool fromDatabase = false;

    std::vector<char *> row(long index, long columns) {
        std::vector<char *> cells(size_t(columns > 0 ? columns : 0), nullptr);
        if (fromDatabase) {
            auto &texts = database.texts[size_t(index)];
            for (size_t c = 0; c < cells.size() && c < texts.size(); ++c)
                cells[c] = database.present[size_t(index)][c] ? texts[c].data() : nullptr;
        } else if (nthresult && !cells.empty()) {
            reinterpret_cast<void *(*)(t_object *, t_atom_long, char **)>(nthresult)(owner, index, cells.data());
        }
        return cells;
    }
};

t_dictionary *entryFor(const char *filename, t_symbol *kind, const char *display, t_object *info) {
    t_dictionary *entry = dictionary_new();
    dictionary_appendsym(entry, gensym("filename"), gensym(filename ? filename : ""));
    dictionary_appendsym(entry, gensym("kind"), kind ? kind : gensym(""));
    dictionary_appendsym(entry, gensym("displayname"), gensym(display ? display : ""));
    if (info && object_classname(info) == gensym("dictionary"))
        dictionary_appenddictionary(entry, gensym("metadata"), info);
    else if (info)
        object_free(info);
    return entry;
}

// The entries of one run, or null when the category has no owner.
t_dictionary *runQuery(t_dictionary *query) {
    t_symbol *category = symbolAt(query, "category");
    t_symbol *text = symbolAt(query, "text");
    t_symbol *classnamespace = symbolAt(query, "classnamespace");
    t_object *extraObject = nullptr;
    if (query) dictionary_getdictionary(query, gensym("extra"), &extraObject);
    auto *extra = reinterpret_cast<t_dictionary *>(extraObject);

    t_object *owner = categoryowner_get(category, classnamespace);
    if (!owner) return nullptr;
    feedBaseQueries(owner);

    char *sql = nullptr;
    object_method(owner, gensym("query"), text, extra, &sql);
    RowSource source;
    source.owner = owner;
    long rows = 0, columns = 0;
    if (sql) {
        source.database = runOwnerText(sql);
        source.fromDatabase = true;
        rows = long(source.database.texts.size());
        columns = source.database.columns;
    } else {
        object_method(owner, gensym("results"), &rows, &columns);
        source.nthresult = object_getmethod(owner, gensym("nthresult"));
    }
    method filter = object_getmethod(owner, gensym("filter"));

    t_atomarray *entries = atomarray_new(0, nullptr);
    atomarray_flags(entries, ATOMARRAY_FLAG_FREECHILDREN);
    for (long i = 0; i < rows; ++i) {
        std::vector<char *> row = source.row(i, columns);
        char *display = nullptr;
        long skip = 0;
        t_object *info = nullptr;
        t_symbol *kind = nullptr;
        if (filter)
            reinterpret_cast<void *(*)(t_object *, t_atom_long, t_atom_long, char **, t_dictionary *, char **, long *,
                                       t_object **, t_symbol **)>(filter)(owner, i, columns, row.data(), extra,
                                                                          &display, &skip, &info, &kind);
        if (skip) {
            if (info) object_free(info);
            continue;
        }
        t_atom a;
        atom_setobj(&a, entryFor(row.empty() ? "" : row[0], kind, display, info));
        atomarray_appendatom(entries, &a);
    }
    t_dictionary *results = dictionary_new();
    dictionary_appendatomarray(results, gensym("results"), reinterpret_cast<t_object *>(entries));
    return results;
}

void *modelRun(t_browsermodel *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (t_dictionary *fresh = runQuery(x->query)) {
        if (x->results) object_free(x->results);
        x->results = fresh;
    }
    object_notify(x, gensym("results"), x->results);
    return nullptr;
}

// The clock may fire on the scheduler's thread: the run goes to the main
// thread, and is dropped there when the model was freed meanwhile.
void *modelTick(t_browsermodel *x) {
    defer_low(x, reinterpret_cast<method>(modelRun), nullptr, 0, nullptr);
    return nullptr;
}

void *modelNew() {
    auto *x = static_cast<t_browsermodel *>(object_alloc(modelClass));
    if (!x) return nullptr;
    x->clock = clock_new_withscheduler(x, reinterpret_cast<method>(modelTick), scheduler_fromobject(&x->ob));
    object_register(gensym("nobox"), symbol_unique(), x);
    return x;
}

void modelFree(t_browsermodel *x) {
    if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
    if (x->query) object_free(x->query);
    if (x->results) object_free(x->results);
}

void *modelQuery(t_browsermodel *x, t_dictionary *query) {
    t_dictionary *copy = query ? dictionary_clone(query) : dictionary_new();
    if (x->query) object_free(x->query);
    x->query = copy;
    clock_fdelay2(x->clock, kDebounceMs, 0.0);
    return nullptr;
}

void *modelBasequery(t_browsermodel *, t_symbol *category, t_symbol *classnamespace) {
    if (t_object *owner = categoryowner_get(category, classnamespace)) feedBaseQueries(owner);
    return nullptr;
}

} // namespace

void browsermodel_initclass() {
    if (modelClass) return;
    modelClass = class_new("browsermodel", reinterpret_cast<method>(modelNew), reinterpret_cast<method>(modelFree),
                           int32_t(sizeof(t_browsermodel)), nullptr, 0);
    class_addmethod(modelClass, reinterpret_cast<method>(modelQuery), "query", ATOMTYPE_CANT, 0);
    class_addmethod(modelClass, reinterpret_cast<method>(modelBasequery), "basequery", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), modelClass);
}

} // namespace tessel::browser
