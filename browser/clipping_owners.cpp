// The clipping owners of the modular package Lumo ("browselumo") and of the
// video-module package vorlix ("browsevorlix"): their tabs are the folders
// that hold the package's clippings, their rows the clipping patchers with
// the description written between "##" markers in their free text.
#include "browser/category_owners.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/category_owner.h"
#include "browser/sql_text.h"
#include "files/fourcc.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

constexpr const char *kPatcherSuffix = ".tesselpat";

struct State {
    bool lumo;
    GatheredTabs folders;
    OwnerAnswers answers;
};

struct ClippingOwner {
    t_categoryowner head;
    t_symbol *kind;
    char multiselect;
    State *state;
};

t_class *lumoClass = nullptr;
t_class *vorlixClass = nullptr;

long clippingBasequery(ClippingOwner *x, long index, char **sql) {
    *sql = nullptr;
    if (index != 0 || x->state->folders.finalized) return 0;
    x->state->answers.sql =
        x->state->lumo ? "SELECT _path FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = 'Lumo' "
                         "AND _filename LIKE 'lu.%'"
                       : "SELECT _path FROM _things WHERE _status = '' AND  _kind IS 'clipping' AND _package = 'vorlix'";
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void clippingBaseresult(ClippingOwner *x, long, long, long, char **row) {
    if (!row || !row[0]) return;
    const char *slash = std::strrchr(row[0], '/');
    if (slash) x->state->folders.add(gensym(slash + 1));
}

void clippingFinalize(ClippingOwner *x) { x->state->folders.finalize(); }

long clippingQuery(ClippingOwner *x, t_symbol *text, t_dictionary *extra, char **sql) {
    std::string search = likeClause("_filename", text, 0);
    std::string folder;
    t_symbol *category = dictSymbol(extra, "category");
    if (*category->s_name)
        folder = "AND (_path LIKE " + likeOperand("", category->s_name, "%") + " OR _path LIKE " +
                 likeOperand("%", category->s_name, "%") + ")";
    x->state->answers.sql =
        x->state->lumo ? printText("SELECT _filename, _text FROM _things WHERE _status = '' AND _kind IS 'clipping' "
                                   "AND _package = 'Lumo' %s %s ORDER BY _filename ASC",
                                   search.c_str(), folder.c_str())
                       : printText("SELECT _filename, _text FROM _things WHERE _status = '' AND _kind IS 'clipping' "
                                   "AND _package = 'vorlix' %s %s ORDER BY _filename",
                                   search.c_str(), folder.c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void clippingFilter(ClippingOwner *x, long, long columns, char **row, t_dictionary *, char **display, long *skip,
                    t_object **info, t_symbol **kind) {
    std::string name = row && row[0] ? row[0] : "";
    if (x->state->lumo) {
        // Lumo clippings are "lu." followed by their name.
        if (name.find("lu.") == std::string::npos) {
            *skip = 1;
            return;
        }
        name = name.size() > 3 ? name.substr(3) : std::string();
    }
    if (size_t at = name.find(kPatcherSuffix); at != std::string::npos) name.resize(at);
    x->state->answers.display = name;
    *display = x->state->answers.display.data();
    *kind = gensym("clipping");
    t_dictionary *d = dictionary_new();
    if (columns > 1 && row[1]) browser_markerdescription(row[1], d);
    *info = reinterpret_cast<t_object *>(d);
}

void clippingFiltertab(ClippingOwner *x, t_dictionary **tabs) { *tabs = tabsDictionary(x->state->folders.tabs); }

void clippingOucDictionary(ClippingOwner *x, long tab, long, t_dictionary **extra) {
    *extra = categoryExtra(x->state->folders.tabs, tab);
}

void clippingMakedetails(ClippingOwner *x, t_dictionary *entry, char **text, char *free) {
    const char *description = nullptr;
    if (t_dictionary *meta = entryMetadata(entry)) dictionary_getstring(meta, gensym("description"), &description);
    std::string &out = x->state->answers.details;
    if (x->state->lumo) {
        out = description ? description : boldFilename(entry);
    } else {
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", entryFilename(entry)->s_name);
        const t_fourcc json = files::fourcc("JSON");
        fileformat_matchsuffix(name, &json, 1, 0);
        out = std::string("<b>") + name + "</b>";
        if (description) out += std::string(" - ") + description;
    }
    *text = out.data();
    *free = 0;
}

void clippingFree(ClippingOwner *x) { delete x->state; }

t_object *makeClippingOwner(t_class *c, bool lumo) {
    auto *x = static_cast<ClippingOwner *>(object_alloc(c));
    if (!x) return nullptr;
    ownerSetHead(&x->head, lumo ? HeadValues{20, 60, "Lumo", "Lumo files", "package:lumo", ".lu"}
                                : HeadValues{20, 60, "Vorlix", "vorlix", "package:vorlix", ""});
    x->kind = gensym("patcher");
    x->multiselect = 1;
    x->state = new State{lumo, {}, {}};
    return &x->head.c_ob;
}

t_object *lumoNew(t_symbol *, t_symbol *) { return makeClippingOwner(lumoClass, true); }
t_object *vorlixNew(t_symbol *, t_symbol *) { return makeClippingOwner(vorlixClass, false); }

t_class *clippingClass(const char *name, t_categoryowner_new constructor) {
    t_class *c = ownerClassNew(name, constructor, reinterpret_cast<method>(clippingFree), sizeof(ClippingOwner),
                               kHeadAll);
    addSymbolAttribute(c, "kind", offsetof(ClippingOwner, kind));
    addCharAttribute(c, "multiselect", offsetof(ClippingOwner, multiselect));
    addDirect(c, reinterpret_cast<method>(clippingBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(clippingBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(clippingFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(clippingQuery), "query");
    addDirect(c, reinterpret_cast<method>(clippingFilter), "filter");
    addDirect(c, reinterpret_cast<method>(clippingFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(clippingOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(clippingMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    return c;
}

} // namespace

void lumo_categoryowner_initclass() {
    if (lumoClass) return;
    lumoClass = clippingClass("lumo_categoryowner", lumoNew);
    ownerClassRegister(lumoClass, "browselumo", lumoNew);
}

void vorlix_categoryowner_initclass() {
    if (vorlixClass) return;
    vorlixClass = clippingClass("vorlix_categoryowner", vorlixNew);
    ownerClassRegister(vorlixClass, "browsevorlix", vorlixNew);
}

} // namespace tessel::browser
