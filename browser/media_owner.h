// What the image and video owners share: their two tab lists of
// collections (those holding the kind outside built-in content, and those
// holding it anywhere; the built-in content toggle picks one), the toggle
// itself in the browser patcher, the collection filter of their rows and
// their details text.
#pragma once

#include <vector>

#include "browser/category_owner.h"
#include "browser/collection_tabs.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

// The tab lists, also the base-query indexes that fill them.
enum MediaTabList { kUserTabs = 0, kAllTabs = 1 };

struct MediaState {
    CollectionTabs tabs{2};
    OwnerAnswers answers;
    OptionToggle toggle;
    t_object *browser = nullptr;

    std::vector<t_symbol *> tabNames(uint8_t include) const { return tabs.names(include ? kAllTabs : kUserTabs); }
    // "option_layout": the toggle "Include Built-in Content".
    void placeToggle(t_object *owner, t_object *browserWindow, t_object *patcher, const t_rect *r, uint8_t value);
    // "close": the tabs' closing, the results class saved, the toggle gone.
    void closing(const char *resultsClassKey, t_symbol *resultsClass);
    // "notify": a collection change, or the toggle's value into *include
    // (the browser is told "updatefiltertabs", then "sendquery").
    void notify(t_symbol *message, t_object *sender, void *data, uint8_t *include);
};

// Made attached to the collection manager; freed detached.
MediaState *mediaStateNew(t_object *owner);
void mediaStateFree(t_object *owner, MediaState *state);

// Whether a file belongs to the tab's collection (the extra's "category";
// every file when there is none).
bool inTabCollection(t_dictionary *extra, const char *filename);
// A kept row: display text the name cut at its last ".", the kind, and as
// info a dictionary with "path" the folder.
void acceptWithPath(OwnerAnswers &answers, const char *filename, const char *folder, const char *kind,
                    char **display, t_object **info, t_symbol **kindOut);
// "<b>filename</b> ", with dimensions "(w x h)" when the metadata has them,
// then "<br />" and the metadata's "path" when it has one.
std::string mediaDetails(t_dictionary *entry, bool withDimensions);

} // namespace tessel::browser
