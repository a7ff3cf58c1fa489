// Which object-data items the object explorer lists: six categories, each
// a test of an item's flags, of which the explorer turns on one or more,
// and a search text matched against the name (and, for two characters or
// more, the digest). The "Patchers" test leaves out patchers of the
// examples and documentation folders unless the preference lists them.
// Main thread only.
#pragma once

#include <array>

#include "tessel/kernel/types.h"

namespace tessel::dataview {

enum ExplorerCategory { kAllCategory, kUiCategory, kTesselCategory, kVqxCategory, kWeftCategory, kPatchersCategory,
                        kCategoryCount };

// Object-data flag bits.
enum : t_atom_long { kItemInterface = 1, kItemPatcher = 2, kItemAudio = 8, kItemVideo = 16 };

// What the filter reads of one explorer.
struct ExplorerFilterState {
    std::array<bool, kCategoryCount> categories{true, false, false, false, false, false};
    t_symbol *searchText = nullptr;
};

// The category's name, translated while a translation is active.
t_symbol *explorer_categoryname(int index);
// Turns the category on; exclusive (or "All") turns every other one off.
void explorer_setcategorystate(ExplorerFilterState &state, int index, bool exclusive);
// The object list's name match: two characters or more, the name holds the
// text ignoring case; one, the name begins with it ignoring case or the
// character after the name's last "." is it.
bool explorer_namematches(const char *name, const char *text);
// Whether the item is listed.
bool explorer_filterstate(const ExplorerFilterState &state, t_symbol *name, t_symbol *digest, t_atom_long flags);
// The "Patchers" test: a patcher item passes unless its file lies in the
// examples or documentation folder and the preference does not list those.
bool explorer_patchersfilter(t_symbol *name, t_atom_long flags);
// "explorer_listexamples".
bool explorer_listexamples();
void explorer_setlistexamples(bool on);

} // namespace tessel::dataview
