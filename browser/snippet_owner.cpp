// The snippet owner, "browser_snippet": one owner per class namespace, its
// rows the snippet files whose metadata names the namespace's family (or
// that have none), its tabs the collections holding them, and a context
// menu that removes a snippet file once the user confirms it.
#include "browser/category_owners.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "browser/category_owner.h"
#include "browser/collection_tabs.h"
#include "browser/media_owner.h"
#include "browser/sql_text.h"
#include "tessel/app/alert.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

// Answers the browser's calls for snippet files through methods registered by name on one object
// class. Names from the base query are gathered in state->tabs until finalize, and from them come
// the tab dictionaries that snippetFilter later tests a row against. A search takes its SQL from
// snippetQuery, and snippetFilter then accepts or skips a row. The menu methods look a result up
// again by its index in the browser window. SQL and details text stay in state->answers, since
// callers receive bare pointers into those strings.
constexpr const char *kResultsClassKey = "snippet_categoryowner_resultsclass";
constexpr t_atom_long kItemSize = 120;
constexpr size_t kMenuTextSize = 2048;

struct SnippetOwnerState {
    // Filled and read under index 0, the one base query this owner answers.
    CollectionTabs tabs{1};
    std::string namespaceClause;
    // Owns the strings whose data pointers are handed out. A later query or details call
    // overwrites them, so a caller's pointer holds good until then.
    OwnerAnswers answers;
};

struct SnippetOwner {
    t_categoryowner head;
    t_symbol *resultsClass;
    char multiselect;
    t_symbol *kind;
    // Kept behind a pointer because its C++ members need construction and destruction: snippetNew
    // creates it and snippetFree deletes it.
    SnippetOwnerState *state;
};

t_class *snippetClass = nullptr;

// The code-generation families name themselves in a snippet's metadata.
std::string namespaceClause(t_symbol *classnamespace) {
    // Pairs a class namespace with the quoted word looked for in the metadata text. For "dsp.kyt"
    // the clause is AND (_meta LIKE '%: "kytaudio"%'), which matches the word as a value after a
    // colon and a space.
    struct Family {
        const char *classnamespace, *word;
    } families[] = {{"dsp.kyt", "kytaudio"}, {"wft.kyt", "kytweft"}, {"vexo", "vexo"}};
    // Symbols are interned, so equal names are equal pointers.
    for (const Family &f : families)
        if (classnamespace == gensym(f.classnamespace))
            return std::string("AND (_meta LIKE '%: \"") + f.word + "\"%') ";
    // A namespace outside the table, or a null one, gets the snippets without metadata.
    return "AND (_meta IS NULL) ";
}

// Returns the length of the SQL, or 0 with a null text when there is nothing to ask.
long snippetBasequery(SnippetOwner *x, long index, char **sql) {
    *sql = nullptr;
    // Index 0 is the single base query. Once the tabs are finalized their names are complete, so
    // gathering is not started again.
    if (index != 0 || x->state->tabs.finalized()) return 0;
    // The doubled percent signs in the format reach SQL as single ones. The namespace clause is
    // passed through "%s", so its percent signs are written singly.
    x->state->answers.sql = printText("SELECT _filename, _path, _text FROM _things WHERE (_status = '' AND _kind IS "
                                      "'snippetfile' AND _path NOT LIKE 'H31:/snippets/%%' %s %s) ",
                                      "", x->state->namespaceClause.c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void snippetBaseresult(SnippetOwner *x, long, long, long columns, char **row) {
    // Both columns are needed: row[0] is the file name and row[1] its folder, in the order
    // snippetBasequery selects them.
    if (!row || columns < 2 || !row[0] || !row[1]) return;
    t_pathid path = 0;
    char name[MAX_PATH_CHARS];
    // A file whose folder cannot be resolved adds no name, so it cannot bring up a tab by itself.
    if (folderOfFile(row[1], row[0], &path, name)) x->state->tabs.gather(0, row[0]);
}

void snippetFinalize(SnippetOwner *x) { x->state->tabs.finalize(); }

long snippetQuery(SnippetOwner *x, t_symbol *text, t_dictionary *, char **sql) {
    // The column order matters to snippetFilter, which reads name, path and description as row[0],
    // row[1] and row[2]. An empty search text makes likeClause return an empty string, so the
    // query then lists the namespace's snippets unfiltered by name.
    x->state->answers.sql = printText("SELECT _filename, _path, _desc, _text FROM _things WHERE (_status = '' AND _kind "
                                      "IS 'snippetfile' %s AND _status = '' AND _path NOT LIKE 'H31:/snippets/%%' %s "
                                      "%s) ORDER BY _filename",
                                      likeClause("_filename", text, 0).c_str(), "",
                                      x->state->namespaceClause.c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void snippetFilter(SnippetOwner *x, long, long columns, char **row, t_dictionary *extra, char **display, long *skip,
                   t_object **info, t_symbol **kind) {
    const char *name = row && row[0] ? row[0] : "";
    // extra carries the chosen tab's dictionary. A skipped row returns before display, info and
    // kind are written.
    if (!inTabCollection(extra, name)) {
        *skip = 1;
        return;
    }
    acceptWithPath(x->state->answers, name, columns > 1 ? row[1] : nullptr, "snippetfile", display, info, kind);
    // Has to follow acceptWithPath, which supplies the info dictionary this adds to. A null or
    // absent description becomes the empty symbol.
    dictionary_appendsym(reinterpret_cast<t_dictionary *>(*info), gensym("description"),
                         gensym(columns > 2 && row[2] ? row[2] : ""));
}

void snippetFiltertab(SnippetOwner *x, t_dictionary **tabs) { *tabs = tabsDictionary(x->state->tabs.names(0)); }

void snippetOucDictionary(SnippetOwner *x, long tab, long, t_dictionary **extra) {
    *extra = categoryExtra(x->state->tabs.names(0), tab);
}

void snippetMakedetails(SnippetOwner *x, t_dictionary *entry, char **text, char *free) {
    // The text stays owned by the state, hence the zero in free: the caller must not release it.
    x->state->answers.details = mediaDetails(entry, true);
    *text = x->state->answers.details.data();
    *free = 0;
}

void snippetViewcontrol(SnippetOwner *, t_symbol **first, t_symbol **second) {
    *first = symbol_tr(gensym("View by Preview"));
    *second = symbol_tr(gensym("View by Name"));
}

void *snippetResultsCustomize(SnippetOwner *, t_object *view) {
    if (!view) return nullptr;
    object_attr_setlong(view, gensym("itemsize"), kItemSize);
    object_attr_setlong(view, gensym("centeringmode"), 0);
    object_attr_setlong(view, gensym("scalingmode"), 1);
    double white[4] = {1., 1., 1., 1.};
    t_atom rgba[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(rgba + i, white[i]);
    object_attr_setvalueof(view, gensym("imagebgcolor"), 4, rgba);
    return nullptr;
}

void snippetGetresultinfo(SnippetOwner *, long, t_dictionary *, char **text) { *text = nullptr; }

// The browser window's entry of a result, or null.
t_dictionary *nthResult(t_object *browser, long index) {
    return browser ? static_cast<t_dictionary *>(object_method(browser, gensym("getnthresult"), (void *)index))
                   : nullptr;
}

// The folder of an entry's file ("path" of its metadata), or null.
t_symbol *entryFolder(t_dictionary *entry) {
    t_dictionary *meta = entryMetadata(entry);
    t_symbol *path = nullptr;
    // Yields null for a missing entry in the metadata and for an empty path alike, so callers have
    // one test to make.
    return meta && dictionary_getsym(meta, gensym("path"), &path) == 0 && path && *path->s_name ? path : nullptr;
}

void snippetGetname(SnippetOwner *, t_object *browser, long index, t_symbol *fallback, t_symbol **name) {
    // Builds folder, slash and file name, for instance "A:/b" and "c.txt" give "A:/b/c.txt". A
    // result without an entry or a folder keeps the fallback name.
    t_dictionary *entry = nthResult(browser, index);
    t_symbol *folder = entry ? entryFolder(entry) : nullptr;
    *name = folder ? gensym((std::string(folder->s_name) + "/" + entryFilename(entry)->s_name).c_str()) : fallback;
}

void snippetGetcontextmenu(SnippetOwner *, t_object *browser, long index, long *count, t_symbol ***items) {
    t_dictionary *entry = nthResult(browser, index);
    char text[kMenuTextSize];
    sprintf_tr(text, "Remove %s", dictSymbol(entry, "displayname")->s_name);
    *items = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *)));
    // The array holds one symbol and is allocated here for the caller. If the allocation fails,
    // the count is 0 and the null array is not read.
    if (*items) (*items)[0] = gensym(text);
    *count = *items ? 1 : 0;
}

// Removing deletes the snippet's file, so the user is asked first.
void *snippetContextmenu(SnippetOwner *, t_object *browser, long index) {
    // The entry is looked up afresh from the index, and without a folder nothing is asked or
    // deleted.
    t_dictionary *entry = nthResult(browser, index);
    t_symbol *folder = entry ? entryFolder(entry) : nullptr;
    if (!folder) return nullptr;
    t_pathid path = 0;
    char name[MAX_PATH_CHARS];
    // Resolved before the dialog, so the user is not asked about a file that cannot be located.
    // The path and name found here are the ones deleted.
    if (!folderOfFile(folder->s_name, entryFilename(entry)->s_name, &path, name)) return nullptr;
    char question[kMenuTextSize];
    sprintf_tr(question, "Remove %s?", dictSymbol(entry, "displayname")->s_name);
    // The answer 1 is the first button, Remove; with another answer the file stays.
    if (advise_dialog(question, str_tr("The snippet file is deleted."), str_tr("Remove"), str_tr("Cancel"), "", 1) == 1)
        path_deletefile(name, path);
    return nullptr;
}

void *snippetClose(SnippetOwner *x) {
    x->state->tabs.closing();
    // The key is the one snippetNew reads, so the view class chosen here returns with the next
    // owner.
    saveResultsClass(kResultsClassKey, x->resultsClass);
    return nullptr;
}

void *snippetNotify(SnippetOwner *x, t_symbol *, t_symbol *message, t_object *sender, void *data) {
    // The collections code decides whether a message concerns it; the tabs are told of a change
    // when it says so.
    if (collections_categoryowner_notify(sender, message, data)) x->state->tabs.collectionChanged();
    return nullptr;
}

void snippetFree(SnippetOwner *x) {
    // Detached before the state goes, because snippetNotify reads the state.
    if (t_object *manager = collectionManager()) object_detach_byptr(x, manager);
    delete x->state;
}

t_object *snippetNew(t_symbol *, t_symbol *classnamespace) {
    auto *x = static_cast<SnippetOwner *>(object_alloc(snippetClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{20, 60, "Snippets", "snippets", "kind:snippet factory:true", ""});
    x->resultsClass = savedResultsClass(kResultsClassKey);
    x->kind = gensym("snippetfile");
    // The state must exist before the owner attaches to the collection manager, as a notification
    // would use it at once.
    x->state = new SnippetOwnerState;
    x->state->namespaceClause = namespaceClause(classnamespace);
    if (t_object *manager = collectionManager()) object_attach_byptr(x, manager);
    return &x->head.c_ob;
}

} // namespace

void snippet_categoryowner_initclass() {
    // The class is made once; a repeated call changes nothing.
    if (snippetClass) return;
    t_class *c = ownerClassNew("snippet_categoryowner", snippetNew, reinterpret_cast<method>(snippetFree),
                               sizeof(SnippetOwner), kHeadAll);
    addSymbolAttribute(c, "results_classname", offsetof(SnippetOwner, resultsClass));
    addCharAttribute(c, "multiselect", offsetof(SnippetOwner, multiselect));
    addSymbolAttribute(c, "kind", offsetof(SnippetOwner, kind));
    addDirect(c, reinterpret_cast<method>(snippetBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(snippetBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(snippetFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(snippetQuery), "query");
    addDirect(c, reinterpret_cast<method>(snippetFilter), "filter");
    addDirect(c, reinterpret_cast<method>(snippetFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(snippetOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(snippetMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(snippetViewcontrol), "viewcontrol");
    addDirect(c, reinterpret_cast<method>(snippetResultsCustomize), "results_customize");
    addDirect(c, reinterpret_cast<method>(snippetGetresultinfo), "getresultinfo");
    addDirect(c, reinterpret_cast<method>(snippetGetname), "getname");
    addDirect(c, reinterpret_cast<method>(snippetGetcontextmenu), "getcontextmenu");
    addDirect(c, reinterpret_cast<method>(snippetContextmenu), "contextmenu");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    addDirect(c, reinterpret_cast<method>(snippetClose), "close");
    addDirect(c, reinterpret_cast<method>(snippetNotify), "notify");
    // Set before registration, because snippetNew allocates from this pointer.
    snippetClass = c;
    ownerClassRegister(c, "browser_snippet", snippetNew);
}

} // namespace tessel::browser
