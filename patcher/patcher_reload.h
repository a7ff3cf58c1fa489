// The patcher's side of watching its file: joining the watch of the file it
// shows, pausing it around its own writes, and reloading through its box
// when the file changed on disk.
#pragma once

#include "patcher/patcher_record.h"

namespace tessel::patcher {

// Registers "filewatchermanager" and "filewatcherclient" once.
void watchClassesInit();

// After the patcher was pointed at a file: a client made for another file
// goes, a file in a folder gets one, and its manager is armed.
void watchFile(t_jpatcher *x, t_pathid vol, t_symbol *name);
// Frees the patcher's client ("releaseresources" and the patcher's end).
void watchRelease(t_jpatcher *x);
void watchSuspend(t_jpatcher *x);
void watchResume(t_jpatcher *x);
// After the patcher wrote its own file: the others showing it reload.
void watchTakeNewState(t_jpatcher *x);

void *writeMethod(t_jpatcher *x, t_symbol *s);
void *saveToHandleMethod(t_jpatcher *x);
void *releaseresourcesMethod(t_jpatcher *x);
void *filechangedMethod(t_jpatcher *x);
void *pupdateMethod(t_jpatcher *x, t_object *target, void *ignored);
void *updatepathidsMethod(t_jpatcher *x);
void *classupdateMethod(t_jpatcher *x, t_symbol *name);
void *startprogressMethod(t_jpatcher *x, void *first, void *second);
void *stopprogressMethod(t_jpatcher *x, void *argument);

// The manager the patcher's client joined and its system watcher, or null
// (tests).
t_object *watchManager(t_jpatcher *x);
t_object *watchSystemWatcher(t_jpatcher *x);

} // namespace tessel::patcher
