// Patcher tabs: a subpatcher can be shown as a tab of its parent's window.
// Each patcher that takes part holds its own tab record (`tab`); a parent
// that shows tabs lists the records in `tabs`, its own record (the root tab)
// among them, ordered by where the subpatchers' boxes stand.
#pragma once

#include <cstdint>

#include "patcher/patcher_record.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::patcher {

struct PatcherTab {
    t_object ob;
    int32_t showontab;     // non-zero: the tab is wanted
    t_object *owner;       // the patcher whose `tabs` holds the record, or null
    t_object *tabpatcher;  // the patcher the tab stands for
    t_object *watchedbox;  // the tab patcher's box once attached, or null
};

// The record of an object of the class "patchertabimpl", or null.
PatcherTab *asTab(void *x);
void tabClassInit();
// A new record for the patcher, wanted or not.
PatcherTab *newTab(t_object *tabpatcher, int32_t showontab);

// The text of the tab: the tab patcher's title, else its name, else
// "unnamed"; the owner's own tab adds " (root)".
t_symbol *tabName(PatcherTab *tab);

} // namespace tessel::patcher
