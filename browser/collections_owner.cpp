// The collections owner, "browsecollections": each tab is a collection of
// the user's or the packages', its rows the collection's file list or what
// its saved search finds.
#include "browser/category_owners.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "browser/category_owner.h"
#include "browser/collection_services.h"
#include "browser/saved_search.h"
#include "files/fourcc.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// The collections listed as tabs: the user's and the packages'.
constexpr t_atom_long kListedSources = kUserCollections | kPackageCollections;

struct Row {
    std::string file, folder;
};

struct State {
    std::vector<t_object *> collections; // collection objects live until the program ends
    std::vector<Row> rows;
    bool finalized = false, changed = false, closed = false;
    OwnerAnswers answers;
};

struct CollectionsOwner {
    t_categoryowner head;
    t_symbol *kind;
    int32_t count;
    char multiselect;
    State *state;
};

t_class *collectionsClass = nullptr;

t_symbol *nameOf(t_object *collection) {
    auto *name = static_cast<t_symbol *>(object_method(collection, gensym("getname")));
    return name ? name : gensym("");
}

void forget(CollectionsOwner *x) {
    x->state->collections.clear();
    x->count = 0;
    x->state->finalized = false;
}

long noBasequery(CollectionsOwner *, long, char **sql) {
    *sql = nullptr;
    return 0;
}
void noBaseresult(CollectionsOwner *, long, long, long, char **) {}

void collectionsFinalize(CollectionsOwner *x) {
    State &s = *x->state;
    if (s.finalized) return;
    const CollectionServices &services = collectionServices();
    t_atomarray *names = nullptr;
    if (services.getAllNames && services.findByName && services.getAllNames(&names, kListedSources) == 0 && names) {
        int32_t ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(names, &ac, &av);
        for (int32_t i = 0; i < ac; ++i)
            if (t_object *c = services.findByName(atom_getsym(av + i))) s.collections.push_back(c);
    }
    if (names) object_free(names);
    x->count = int32_t(s.collections.size());
    s.finalized = true;
}

void collectionsFiltertab(CollectionsOwner *x, t_dictionary **tabs) {
    std::vector<t_symbol *> names;
    for (t_object *c : x->state->collections) names.push_back(nameOf(c));
    *tabs = tabsDictionary(names, false);
}

// Counted from 0: there is no "All" tab.
void collectionsOucDictionary(CollectionsOwner *x, long tab, long, t_dictionary **extra) {
    t_dictionary *d = dictionary_new();
    if (tab >= 0 && size_t(tab) < x->state->collections.size())
        dictionary_appendsym(d, gensym("category"), nameOf(x->state->collections[size_t(tab)]));
    *extra = d;
}

long collectionsQuery(CollectionsOwner *x, t_symbol *text, t_dictionary *extra, char **sql) {
    State &s = *x->state;
    *sql = nullptr;
    s.rows.clear();
    t_symbol *category = dictSymbol(extra, "category");
    t_object *collection = nullptr;
    for (t_object *c : s.collections)
        if (nameOf(c) == category) collection = c;
    if (!collection) return 0;
    auto *type = static_cast<t_symbol *>(object_method(collection, gensym("gettype")));
    auto *contents = static_cast<t_atomarray *>(object_method(collection, gensym("getcontents")));
    int32_t ac = 0;
    t_atom *av = nullptr;
    if (contents) atomarray_getatoms(contents, &ac, &av);
    std::vector<Row> found;
    if (type == gensym("filelist")) {
        for (int32_t i = 0; i < ac; ++i) {
            auto *o = static_cast<t_object *>(atom_getobj(av + i));
            if (o && object_classname(o) == gensym("string"))
                found.push_back({string_getptr(reinterpret_cast<t_string *>(o)), ""});
        }
    } else if (type == gensym("query")) {
        t_atom_long size = 0;
        char *search = nullptr;
        if (atom_gettext(ac, av, &size, &search, 0) == KERNEL_ERR_NONE && search) {
            for (const auto &[file, folder] : savedSearchRows(search)) found.push_back({file, folder});
            sysmem_freeptr(search);
        }
    }
    for (Row &r : found)
        if (matchesSearch(r.file.c_str(), text)) s.rows.push_back(std::move(r));
    return 0;
}

void collectionsResults(CollectionsOwner *x, long *rows, long *columns) {
    *rows = long(x->state->rows.size());
    *columns = 2;
}

void collectionsNthresult(CollectionsOwner *x, long index, char **row) {
    if (index < 0 || size_t(index) >= x->state->rows.size()) return;
    row[0] = x->state->rows[size_t(index)].file.data();
    row[1] = x->state->rows[size_t(index)].folder.data();
}

t_symbol *kindOfName(const char *name) {
    t_symbol *kind = nullptr;
    if (filekind_forname(name, files::fourcc("TEXT"), &kind) != 0 || !kind) kind = gensym("");
    return kind;
}

void collectionsFilter(CollectionsOwner *x, long, long columns, char **row, t_dictionary *, char **display, long *,
                       t_object **info, t_symbol **kind) {
    const char *name = row && row[0] ? row[0] : "";
    x->state->answers.display = name;
    *display = x->state->answers.display.data();
    *kind = kindOfName(name);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("path"), gensym(columns > 1 && row[1] ? row[1] : ""));
    *info = reinterpret_cast<t_object *>(d);
}

void collectionsMakedetails(CollectionsOwner *x, t_dictionary *entry, char **text, char *free) {
    t_symbol *name = entryFilename(entry);
    x->kind = kindOfName(name->s_name);
    x->state->answers.details = "<b>" + std::string(name->s_name) + "</b><br />" + x->kind->s_name;
    *text = x->state->answers.details.data();
    *free = 0;
}

void collectionsGetname(CollectionsOwner *, t_object *browser, long index, t_symbol *fallback, t_symbol **name) {
    auto *entry = browser ? static_cast<t_dictionary *>(object_method(browser, gensym("getnthresult"), (void *)index))
                          : nullptr;
    t_dictionary *meta = entryMetadata(entry);
    *name = meta && *dictSymbol(meta, "path")->s_name ? entryFilename(entry) : fallback;
}

void *collectionsClose(CollectionsOwner *x) {
    State &s = *x->state;
    s.closed = true;
    if (s.changed && s.finalized) forget(x);
    s.changed = false;
    return nullptr;
}

// The collections are listed again after a change (the shared cache is
// the other owners' to rebuild).
void *collectionsNotify(CollectionsOwner *x, t_symbol *, t_symbol *, t_object *sender, void *data) {
    if (!sender || !data || object_classname(sender) != gensym("collectionmanager")) return nullptr;
    if (x->state->closed) {
        if (x->state->finalized) forget(x);
    } else {
        x->state->changed = true;
    }
    return nullptr;
}

void collectionsFree(CollectionsOwner *x) {
    if (t_object *manager = collectionManager()) object_detach_byptr(x, manager);
    delete x->state;
}

t_object *collectionsNew(t_symbol *, t_symbol *) {
    auto *x = static_cast<CollectionsOwner *>(object_alloc(collectionsClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{20, 40, "Collections", "collections", "", ""});
    x->kind = gensym("");
    x->state = new State;
    if (t_object *manager = collectionManager()) object_attach_byptr(x, manager);
    return &x->head.c_ob;
}

} // namespace

void collections_categoryowner_initclass() {
    if (collectionsClass) return;
    t_class *c = ownerClassNew("collections_categoryowner", collectionsNew, reinterpret_cast<method>(collectionsFree),
                               sizeof(CollectionsOwner), kHeadAll);
    addSymbolAttribute(c, "kind", offsetof(CollectionsOwner, kind));
    addCharAttribute(c, "multiselect", offsetof(CollectionsOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(noBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(noBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(collectionsFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(collectionsQuery), "query");
    addDirect(c, reinterpret_cast<method>(collectionsResults), "results");
    addDirect(c, reinterpret_cast<method>(collectionsNthresult), "nthresult");
    addDirect(c, reinterpret_cast<method>(collectionsFilter), "filter");
    addDirect(c, reinterpret_cast<method>(collectionsFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(collectionsOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(collectionsMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(collectionsGetname), "getname");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    addDirect(c, reinterpret_cast<method>(collectionsClose), "close");
    addDirect(c, reinterpret_cast<method>(collectionsNotify), "notify");
    collectionsClass = c;
    ownerClassRegister(c, "browsecollections", collectionsNew);
}

} // namespace tessel::browser
