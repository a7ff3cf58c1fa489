// The image and video owners' shared parts.
#include "browser/media_owner.h"

#include <string>

#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::browser {

namespace {

constexpr TogglePlace kTogglePlace{3, 4, 24, 20, 22, 115};

} // namespace

// The browser window is kept even when no rectangle comes, since notify sends its messages there.
// The owner attaches to the toggle only when placeOptionToggle reports true, and that attachment
// is what lets the toggle's changes reach notify.
void MediaState::placeToggle(t_object *owner, t_object *browserWindow, t_object *patcher, const t_rect *r,
                             uint8_t value) {
    browser = browserWindow;
    if (r && placeOptionToggle(toggle, patcher, *r, kTogglePlace, "Include Built-in Content", value))
        object_attach_byptr(owner, toggle.toggle);
}

void MediaState::closing(const char *resultsClassKey, t_symbol *resultsClass) {
    tabs.closing();
    saveResultsClass(resultsClassKey, resultsClass);
    freeOptionToggle(toggle);
}

// A collection change is settled first and leaves *include as it was. Anything else counts only as
// a "modified" from this state's own toggle with a readable value.
void MediaState::notify(t_symbol *message, t_object *sender, void *data, uint8_t *include) {
    if (collections_categoryowner_notify(sender, message, data)) {
        tabs.collectionChanged();
        return;
    }
    t_atom_long value = 0;
    if (message == gensym("modified") && isFrom(sender, toggle.toggle) && firstValueOf(sender, &value)) {
        *include = uint8_t(value != 0);
        // *include is already set here, so a browser that asks for tab names or rows while
        // handling these two messages gets the new choice.
        tellBrowser(browser, "updatefiltertabs");
        tellBrowser(browser, "sendquery");
    }
}

MediaState *mediaStateNew(t_object *owner) {
    if (t_object *manager = collectionManager()) object_attach_byptr(owner, manager);
    return new MediaState;
}

void mediaStateFree(t_object *owner, MediaState *state) {
    if (t_object *manager = collectionManager()) object_detach_byptr(owner, manager);
    delete state;
}

// An empty category name lets every file through without asking the collection. The extra may lack
// the key, but dictSymbol's answer is read without a null check.
bool inTabCollection(t_dictionary *extra, const char *filename) {
    t_symbol *collection = dictSymbol(extra, "category");
    return !*collection->s_name || browser_collection_hasfile(gensym(filename), collection);
}

void acceptWithPath(OwnerAnswers &answers, const char *filename, const char *folder, const char *kind,
                    char **display, t_object **info, t_symbol **kindOut) {
    // *display points into answers.display, so the text holds only until the next kept row
    // overwrites it or the answers go away. The info dictionary is new for each row and no pointer
    // to it is kept here.
    answers.display = withoutSuffix(filename);
    *display = answers.display.data();
    *kindOut = gensym(kind);
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("path"), gensym(folder ? folder : ""));
    *info = reinterpret_cast<t_object *>(d);
}

std::string mediaDetails(t_dictionary *entry, bool withDimensions) {
    std::string out = "<b>" + std::string(entryFilename(entry)->s_name) + "</b> ";
    t_dictionary *meta = entryMetadata(entry);
    t_atom_long n = 0;
    t_atom *dims = nullptr;
    // Both numbers must be there: dimensions of 320 and 240 add "(320 x 240)", while a single
    // number adds nothing.
    if (withDimensions && meta && dictionary_getatoms(meta, gensym("dimensions"), &n, &dims) == 0 && n >= 2)
        out += "(" + std::to_string(atom_getlong(dims)) + " x " + std::to_string(atom_getlong(dims + 1)) + ")";
    t_symbol *path = nullptr;
    if (meta && dictionary_getsym(meta, gensym("path"), &path) == 0 && path) out += std::string("<br />") + path->s_name;
    return out;
}

} // namespace tessel::browser
