// What the application asks of the patcher model above it: a patcher's
// first view, its top patcher and its named boxes, its dictionary and its
// file, the toolbar lists a template keeps, and the workspace data of open
// patchers. The patcher model installs these before the first start-up
// step; main thread only. With nothing installed (or a function left null)
// a patcher has no view, no top patcher, no named box and no toolbar lists,
// nothing is written or saved (-1), and no workspace data is kept or
// restored.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::app {

struct PatcherServices {
    t_object *(*firstView)(t_object *patcher) = nullptr;
    t_object *(*topPatcher)(t_object *patcher) = nullptr;
    t_object *(*namedBox)(t_object *patcher, t_symbol *varname) = nullptr;
    // jpatcher_appendtodictionary and jpatcher_saveto.
    t_max_err (*appendToDictionary)(t_object *patcher, t_dictionary *d) = nullptr;
    t_max_err (*saveTo)(t_object *patcher, const char *filename, t_pathid path) = nullptr;
    // The symbols of a "jpatcher"'s "toolbaradditions" and
    // "toolbarexclusions" lists (null for another object).
    t_linklist **(*toolbarAdditions)(t_object *patcher) = nullptr;
    t_linklist **(*toolbarExclusions)(t_object *patcher) = nullptr;
    // A patcher's part of the workspace, and a patcher made again from it.
    void (*workspaceData)(t_object *patcher, t_dictionary *w) = nullptr;
    t_object *(*restoreFromWorkspace)(t_dictionary *w) = nullptr;
};

// Installs the functions (copied); null uninstalls them.
void installPatcherServices(const PatcherServices *functions);
const PatcherServices &patcherServices();

// The installed functions with their stand-ins.
t_object *patcherFirstView(t_object *patcher);
t_object *patcherTop(t_object *patcher);
t_object *patcherNamedBox(t_object *patcher, t_symbol *varname);
t_max_err patcherAppendToDictionary(t_object *patcher, t_dictionary *d);
t_max_err patcherSaveTo(t_object *patcher, const char *filename, t_pathid path);

// The application's own windows are locked patchers made from a dictionary
// of patcher attributes, which this frees; with scroll bars set, both are
// turned off. Null (the dictionary freed too) when no patcher was made.
t_object *newLockedPatcher(t_dictionary *attributes, bool scrollbars = true);

} // namespace tessel::app
