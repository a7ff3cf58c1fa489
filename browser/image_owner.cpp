// The image owner, "browser_images": image files with the collections that
// hold images as tabs (of the user's content, or of all content with the
// built-in content toggle on, also the hidden preference
// "imagesbrowser_factorycontent"), shown as a photo grid or a list.
#include "browser/category_owners.h"

#include <cstddef>
#include <string>

#include "browser/category_owner.h"
#include "browser/collection_tabs.h"
#include "browser/media_owner.h"
#include "browser/sql_text.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// Answers the browser's messages for image files: it writes the SQL that finds them, sorts out the
// rows that come back and supplies tabs, details and the built-in content toggle. The base queries
// come first and gather, through MediaState, the names the tabs are made from; finalize closes
// that phase. The main query then lists files for every tab alike, and imageFilter drops the rows
// that don't belong to the tab asked for. SQL and details are handed out as pointers into the
// state's strings, so a later answer of the same sort replaces them.
constexpr const char *kResultsClassKey = "image_categoryowner_resultsclass";
// The flag of a file suffix whose images the program reads.
constexpr int32_t kReadableImageFlag = 2;

// Nonzero lists built-in content too. It is read anew for each query and tab list, so a change
// shows at the next request.
uint8_t include = 1; // the preference's storage, shared by all image owners

// `head` stays first: the record is handed out as the t_object inside it and cast back.
struct ImageOwner {
    t_categoryowner head;
    t_symbol *resultsClass;
    char multiselect;
    t_symbol *kind;
    MediaState *state;
};

t_class *imageClass = nullptr;

long imageBasequery(ImageOwner *x, long index, char **sql) {
    *sql = nullptr;
    // Indexes 0 and 1 have a text. Index 2, or any index once the tabs are finalized, leaves the
    // null set above, which ends the feeding.
    if (index > 1 || x->state->tabs.finalized()) return 0;
    // One of the two texts leaves out built-in content, the other takes everything, so that the
    // tabs can be gathered separately for both settings of the toggle. The clause is a temporary
    // string, alive until this statement ends, which is long enough for printText to read it.
    x->state->answers.sql = printText("SELECT DISTINCT _filename FROM _things WHERE (_filename IS NOT NULL AND "
                                      "(_status IS '') AND _kind IN ('imagefile', 'vectorimagefile') AND _kind NOT "
                                      "IN ('folder', 'application') %s)",
                                      index == kUserTabs ? builtinClause(false).c_str() : "");
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void imageBaseresult(ImageOwner *x, long index, long, long, char **row) {
    // The index of the base query tells which of the two tab sets the name goes to; a NULL name is
    // passed over.
    if (row && row[0]) x->state->tabs.gather(int(index), row[0]);
}

void imageFinalize(ImageOwner *x) { x->state->tabs.finalize(); }

long imageQuery(ImageOwner *x, t_symbol *text, t_dictionary *, char **sql) {
    // The dictionary with the tab's data is not used here, as the tab is applied row by row in
    // imageFilter.
    x->state->answers.sql = printText(
        "SELECT DISTINCT _filename, _path FROM _things WHERE (_filename IS NOT NULL AND (_status IS '') AND _kind NOT "
        "IN ('folder', 'application')) AND (_kind IN ('imagefile', 'vectorimagefile')) %s %s ORDER BY _filename",
        likeClause("_filename", text, 0).c_str(), builtinClause(include != 0).c_str());
    *sql = x->state->answers.sql.data();
    return long(x->state->answers.sql.size());
}

void imageFilter(ImageOwner *x, long, long columns, char **row, t_dictionary *extra, char **display, long *skip,
                 t_object **info, t_symbol **kind) {
    const char *name = row && row[0] ? row[0] : "";
    // A file counts as readable when the symbol has an object bound to it, whatever the suffix, or
    // when its suffix flags contain the bit 2: flags of 3 pass (3 & 2 is 2), flags of 5 do not (5
    // & 2 is 0).
    bool readable = gensym("qtimage_image_surface_create_from_qtfile")->s_thing != nullptr ||
                    (fileformat_suffixflags(name) & kReadableImageFlag) != 0;
    // A skipped row returns with display, info and kind unwritten, so the caller has to look at
    // skip first.
    if (!inTabCollection(extra, name) || !readable) {
        *skip = 1;
        return;
    }
    acceptWithPath(x->state->answers, name, columns > 1 ? row[1] : nullptr, "imagefile", display, info, kind);
}

void imageFiltertab(ImageOwner *x, t_dictionary **tabs) { *tabs = tabsDictionary(x->state->tabNames(include)); }

// `tab` is a position in the list imageFiltertab gave. Both build it from tabNames(include), so
// the numbers agree as long as the toggle has not moved in between.
void imageOucDictionary(ImageOwner *x, long tab, long, t_dictionary **extra) {
    *extra = categoryExtra(x->state->tabNames(include), tab);
}

// The text stays in the state and free is 0, which tells the caller not to release it.
void imageMakedetails(ImageOwner *x, t_dictionary *entry, char **text, char *free) {
    x->state->answers.details = mediaDetails(entry, true);
    *text = x->state->answers.details.data();
    *free = 0;
}

void imageViewcontrol(ImageOwner *, t_symbol **first, t_symbol **second) {
    *first = symbol_tr(gensym("View by Image"));
    *second = symbol_tr(gensym("View by Name"));
}

void *imageOptionLayout(ImageOwner *x, t_object *browser, t_object *patcher, long, t_rect *r) {
    x->state->placeToggle(&x->head.c_ob, browser, patcher, r, include);
    return nullptr;
}

void *imageClose(ImageOwner *x) {
    x->state->closing(kResultsClassKey, x->resultsClass);
    return nullptr;
}

// Gets the address of `include`, since a change of the toggle has to reach the storage that the
// queries read.
void *imageNotify(ImageOwner *x, t_symbol *, t_symbol *message, t_object *sender, void *data) {
    x->state->notify(message, sender, data, &include);
    return nullptr;
}

void imageFree(ImageOwner *x) { mediaStateFree(&x->head.c_ob, x->state); }

t_object *imageNew(t_symbol *, t_symbol *) {
    auto *x = static_cast<ImageOwner *>(object_alloc(imageClass));
    if (!x) return nullptr;
    ownerSetHead(&x->head, HeadValues{20, 60, "Images", "image files", "kind:image factory:true", ""});
    x->resultsClass = savedResultsClass(kResultsClassKey);
    x->kind = gensym("imagefile");
    x->state = mediaStateNew(&x->head.c_ob);
    return &x->head.c_ob;
}

} // namespace

void image_categoryowner_initclass() {
    if (imageClass) return;
    t_class *c = ownerClassNew("image_categoryowner", imageNew, reinterpret_cast<method>(imageFree),
                               sizeof(ImageOwner), kHeadAll);
    addSymbolAttribute(c, "results_classname", offsetof(ImageOwner, resultsClass));
    addCharAttribute(c, "multiselect", offsetof(ImageOwner, multiselect));
    addSymbolAttribute(c, "kind", offsetof(ImageOwner, kind));
    addDirect(c, reinterpret_cast<method>(imageBasequery), "basequery");
    addDirect(c, reinterpret_cast<method>(imageBaseresult), "baseresult");
    addDirect(c, reinterpret_cast<method>(imageFinalize), "finalize");
    addDirect(c, reinterpret_cast<method>(imageQuery), "query");
    addDirect(c, reinterpret_cast<method>(imageFilter), "filter");
    addDirect(c, reinterpret_cast<method>(imageFiltertab), "filtertab");
    addDirect(c, reinterpret_cast<method>(imageOucDictionary), "ouc_dictionary");
    addDirect(c, reinterpret_cast<method>(imageMakedetails), "makedetails");
    addDirect(c, reinterpret_cast<method>(imageViewcontrol), "viewcontrol");
    addDirect(c, reinterpret_cast<method>(answerNoPreview), "createpreviewcomponent");
    addDirect(c, reinterpret_cast<method>(imageOptionLayout), "option_layout");
    addDirect(c, reinterpret_cast<method>(imageClose), "close");
    addDirect(c, reinterpret_cast<method>(imageNotify), "notify");
    // Set before the class is registered, because imageNew allocates from it.
    imageClass = c;
    ownerClassRegister(c, "browser_images", imageNew);
    preferences_defineoption("imagesbrowser_factorycontent", "Images Browser Built-in Content", "interface", &include,
                             nullptr, PREFERENCE_INVISIBLE);
}

} // namespace tessel::browser
