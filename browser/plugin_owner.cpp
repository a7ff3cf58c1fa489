// The plug-in owner, "browser_plugin": audio plug-ins and device files,
// with their type descriptions as tabs.
#include "browser/category_owners.h"

#include <cstddef>
#include <map>
#include <string>

#include "browser/category_owner.h"
#include "browser/markup_text.h"
#include "browser/sql_text.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// Columns of the base query's rows.
constexpr int kTypeColumn = 2;
// The base query selects four columns, so index 3 is the last of them; pluginQuery selects a
// different, three-column row, where the type description sits at 2 and these indexes do not
// apply.
constexpr int kTypeDescriptionColumn = 3;

// Sits on the heap behind one pointer because its members need constructors and destructors, which
// object_alloc does not run.
struct PluginOwnerState {
    GatheredTabs types;
    // Filled beside types while base rows arrive; emplace keeps the first file type seen for a
    // description.
    std::map<t_symbol *, t_symbol *> fileTypes; // type description -> file type
    // Holds the text handed out as raw pointers, so it stays readable after the callback returns
    // and until the next answer of the same sort overwrites it.
    OwnerAnswers answers;
};

// Laid out as a plain C object: head comes first, so the object pointer and the owner pointer are
// the same address, and the attributes are reached by offsetof.
struct PluginOwner {
    t_categoryowner head;
    t_symbol *kind;
    char multiselect;
    PluginOwnerState *state;
};

t_class *pluginClass = nullptr;

// Answers the base query for index 0 only, and not at all once the tabs are finalized; 0 with a
// null sql means there is nothing to run. Otherwise it returns the length of the text, which stays
// in answers.sql.
long pluginBasequery(PluginOwner *x, long index, char **sql) {
    *sql = nullptr;
    if (index != 0 || x->state->types.finalized) return 0;
    x->state->answers.sql = "SELECT _filename, _kind, _type, _typedesc FROM _things WHERE (_kind IS 'audioplugin' OR "
                            "_kind IS 'tesselforloom') AND _status = '' ";
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void pluginBaseresult(PluginOwner *x, long, long, long columns, char **row) {
    // Rows without a description give no tab. With the four base columns the test is 4 <= 3, which
    // passes on; a three-column row stops here, before index 3 is read.
    if (!row || columns <= kTypeDescriptionColumn || !row[kTypeDescriptionColumn]) return;
    t_symbol *description = gensym(row[kTypeDescriptionColumn]);
    x->state->types.add(description);
    // A null type is stored as the empty symbol, since gensym needs a string.
    x->state->fileTypes.emplace(description, gensym(row[kTypeColumn] ? row[kTypeColumn] : ""));
}

void pluginFinalize(PluginOwner *x) { x->state->types.finalize(); }

// Builds the search from the typed text and, when extra names a category, that one type
// description. It shares answers.sql with pluginBasequery, so each call replaces the text the
// other handed out.
long pluginQuery(PluginOwner *x, t_symbol *text, t_dictionary *extra, char **sql) {
    std::string type;
    t_symbol *category = dictSymbol(extra, "category");
    // With an empty category the clause stays empty and its %s adds nothing, so all descriptions
    // match.
    if (*category->s_name) type = "AND _typedesc IS " + sqlQuoted(category->s_name);
    // The doubled %% comes out of the formatting as a single % wildcard. The clauses go in as
    // arguments, so percent signs inside them are not read as formats.
    x->state->answers.sql =
        printText("SELECT _filename, _kind, _typedesc FROM _things WHERE (_kind IS 'audioplugin' OR _filename LIKE "
                  "'%%.atsd') %s %s AND _status = '' ORDER BY _filename",
                  likeClause("_filename", text, 0).c_str(), type.c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void pluginFilter(PluginOwner *x, long, long columns, char **row, t_dictionary *, char **display, long *,
                  t_object **info, t_symbol **kind) {
    // A missing name becomes an empty string, so display points at valid text in either case; the
    // next row overwrites it.
    x->state->answers.display = withoutSuffix(row && row[0] ? row[0] : "");
    *display = x->state->answers.display.data();
    *kind = gensym(columns > 1 && row[1] ? row[1] : "");
    *info = reinterpret_cast<t_object *>(dictionary_new());
}

void pluginFiltertab(PluginOwner *x, t_dictionary **tabs) { *tabs = tabsDictionary(x->state->types.tabs); }

void pluginOucDictionary(PluginOwner *x, long tab, long, t_dictionary **extra) {
    *extra = categoryExtra(x->state->types.tabs, tab);
}

void pluginMakedetails(PluginOwner *x, t_dictionary *entry, char **text, char *free) {
    char *escaped = nullptr;
    // The file name is escaped before it goes between the tags, so a name holding < or & shows as
    // text.
    markup_escapetext(entryFilename(entry)->s_name, &escaped);
    x->state->answers.details = std::string("<b>") + (escaped ? escaped : "") + "</b><br />";
    // The escaped copy is released once it has been copied into details; the text handed out
    // belongs to the state, which is why free is set to 0.
    if (escaped) sysmem_freeptr(escaped);
    *text = x->state->answers.details.data();
    *free = 0;
}

void pluginFree(PluginOwner *x) { delete x->state; }

t_object *pluginNew(t_symbol *, t_symbol *) {
    auto *x = static_cast<PluginOwner *>(object_alloc(pluginClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{20, 40, "Plug-ins", "Plug-in files", "kind:audioplugin", ""});
    x->kind = gensym("");
    x->state = new PluginOwnerState;
    return &x->head.c_ob;
}

} // namespace

void plugin_categoryowner_initclass() {
    // A second call returns here, so the class is built and registered once.
    if (pluginClass) return;
    t_class *c = ownerClassNew("plugin_categoryowner", pluginNew, reinterpret_cast<method>(pluginFree),
                               sizeof(PluginOwner), kHeadAll);
    addSymbolAttribute(c, "kind", offsetof(PluginOwner, kind));
    addCharAttribute(c, "multiselect", offsetof(PluginOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(pluginBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(pluginBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(pluginFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(pluginQuery), "query");
    addDirect(c, reinterpret_cast<method>(pluginFilter), "filter");
    addDirect(c, reinterpret_cast<method>(pluginFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(pluginOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(pluginMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    // Set before registering, because pluginNew allocates from pluginClass and must find it as
    // soon as the class can be instantiated.
    pluginClass = c;
    ownerClassRegister(c, "browser_plugin", pluginNew);
}

} // namespace tessel::browser
