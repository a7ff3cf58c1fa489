// What the category owners share besides their clauses: the record head's
// attributes and values, the direct-call registration, the tab and extra
// dictionaries, display names, the details text of a file, the option
// toggle that some owners place in the browser patcher, and the texts an
// owner answers by pointer, which stay valid until its next answer.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tessel/browser/categoryowner.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

// The head's values as the family table gives them (texts untranslated).
struct HeadValues {
    int32_t rowheight;
    int32_t detailsheight;
    const char *label;
    const char *description;
    const char *omnistring; // "" when the class has none
    const char *prefix;     // "" when the class has none
};

// Which head attributes a class declares: the audio owner has no
// "detailsheight", the objects owner no "prefix".
enum HeadAttributes { kHeadAll = 0, kHeadNoDetailsHeight = 1, kHeadNoPrefix = 2 };

// A new nobox class of the given record size with the head's attributes;
// the constructor also makes the class's objects by name (object_new with
// the category and class-namespace symbols).
t_class *ownerClassNew(const char *name, t_categoryowner_new constructor, method destructor, size_t size,
                       int headAttributes);
// A direct-call message.
void addDirect(t_class *c, method m, const char *name);
// Offset attributes after the head ("symbol", "char", "long").
void addSymbolAttribute(t_class *c, const char *name, size_t offset);
void addCharAttribute(t_class *c, const char *name, size_t offset);
// Registers the class in "nobox" and its constructor under the category.
void ownerClassRegister(t_class *c, const char *category, t_categoryowner_new constructor);
// "createpreviewcomponent" of the owners that have no preview.
void *answerNoPreview(t_object *owner, t_object *browser, void **component);
// Fills the head, label and description translated.
void ownerSetHead(t_categoryowner *x, const HeadValues &values);

// The texts an owner answers by pointer.
struct OwnerAnswers {
    std::string sql;
    std::string details;
    std::string display;
};

// Tab names gathered from base-query rows, each once, sorted by name
// (symbolarray_sort) when the base queries are over.
struct GatheredTabs {
    std::set<t_symbol *> gathered;
    std::vector<t_symbol *> tabs;
    bool finalized = false;
    void add(t_symbol *name) { gathered.insert(name); }
    void finalize();
};

// The dictionary value of key as a symbol; the empty symbol when missing.
t_symbol *dictSymbol(t_dictionary *d, const char *key);
// The entry's "filename" and its "metadata" dictionary (or null).
t_symbol *entryFilename(t_dictionary *entry);
t_dictionary *entryMetadata(t_dictionary *entry);

// Filter tabs: "tabs" with one dictionary ("label") per name, after the
// translated "All" when withAll, and "defaultvalue" 0. A new dictionary.
t_dictionary *tabsDictionary(const std::vector<t_symbol *> &names, bool withAll = true);
// The extra dictionary of tab index (0 "All": empty; i: "category" the
// i-th name, counting from 1). A new dictionary.
t_dictionary *categoryExtra(const std::vector<t_symbol *> &names, long tab);
// The names of a list of symbols (tab lists are linklists of symbols).
std::vector<t_symbol *> symbolsOf(t_linklist *list);

// The collection manager (bound to "##collectionmanager##"), or null.
t_object *collectionManager();
// A row's name taken for the search text of owners that filter their own
// rows: any name for the empty text, a name beginning with the text, and
// from three characters one that contains it (case-sensitive).
bool matchesSearch(const char *name, t_symbol *text);
// A folder text and a file name as the folder's path identifier (entered
// in the path table when new) and the name; false when they are no path.
bool folderOfFile(const char *folder, const char *file, t_pathid *path, char *name);

// The name cut at its last "." (the whole name without one).
std::string withoutSuffix(const char *name);
// "<b>filename</b><br />".
std::string boldFilename(t_dictionary *entry);

// The "Include Built-in Content" style toggle and its label placed in the
// browser patcher: a "radiogroup" box and a "comment" box, either null
// when its class cannot be made.
struct OptionToggle {
    t_object *toggle = nullptr;
    t_object *label = nullptr;
};
struct TogglePlace {
    double dx, dy, size;             // the toggle at (x + dx, y + dy), size wide
    double toggleHeight;             // and this high
    double labelDx, labelWidth;      // the label at (x + labelDx, y + dy)
};
// Makes the toggle when there is none yet (returns true then), sends it
// "set" with value.
bool placeOptionToggle(OptionToggle &t, t_object *patcher, const t_rect &r, const TogglePlace &place,
                       const char *text, long value);
// Frees both boxes (they leave their patcher) and forgets them.
void freeOptionToggle(OptionToggle &t);
// Whether a notification's sender is the box or the object inside it.
bool isFrom(t_object *sender, t_object *box);
// The first atom of the sender's "getvalueof" as an integer; false when it
// gives none.
bool firstValueOf(t_object *sender, t_atom_long *value);
// Sends a browser window one of "sendquery", "updatefiltertabs", "initquery".
void tellBrowser(t_object *browser, const char *message);
// A message with atoms through the typed call; an invalid object only
// posts "method %s called on invalid object".
void sendTyped(t_object *x, const char *message, long argc, t_atom *argv);

} // namespace tessel::browser
