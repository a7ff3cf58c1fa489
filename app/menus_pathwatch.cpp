// Path watchers of enumerating commands: a folder watcher per watched
// folder whose change notice rebuilds the command's enumerated items, so
// menus listing a folder follow what is in it.
#include "app/menu_registry.h"
#include "tessel/files/filewatcher.h"
#include "tessel/kernel/linklist.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::app;

namespace {

// Called on the main thread by the folder watcher. The command is found by
// its name again: a later command of that name is the one menus show.
void *fileChanged(t_jmenu_pathwatcher *x, char *, t_atom_long) {
    if (!x->command) return nullptr;
    t_jcommand *c = jcommand_lookup(x->command->message);
    if (c && c->enummsg && *c->enummsg->s_name) rebuildEnumerations(c);
    return nullptr;
}

void freeWatcher(t_jmenu_pathwatcher *x) {
    if (x->watcher) object_free(x->watcher);
    x->watcher = nullptr;
}

} // namespace

namespace tessel::app {

t_class *pathWatcherNewClass() {
    // Path watchers belong to no namespace: nothing finds them by name.
    t_class *c = class_new("jmenu_pathwatcher", nullptr, reinterpret_cast<method>(freeWatcher),
                           int32_t(sizeof(t_jmenu_pathwatcher)), nullptr, 0);
    if (c) class_addmethod(c, reinterpret_cast<method>(fileChanged), "filechanged", ATOMTYPE_CANT, 0);
    return c;
}

} // namespace tessel::app

void jmenu_command_watchpath(t_jcommand *command, t_pathid path) {
    if (!command) return;
    jmenu_init();
    auto *x = static_cast<t_jmenu_pathwatcher *>(object_alloc(menuModel().watcherClass));
    if (!x) return;
    x->command = command;
    x->path = path;
    x->value = 0;
    x->watcher = filewatcher_new(&x->ob, path, "");
    if (x->watcher) filewatcher_start(x->watcher);
    if (!command->pathwatchers) {
        command->pathwatchers = linklist_new();
        linklist_flags(command->pathwatchers, COLLFLAG_REF);
    }
    linklist_append(command->pathwatchers, x);
}

long jmenu_command_watchespath(t_jcommand *command, t_pathid path) {
    if (!command || !command->pathwatchers) return 0;
    long n = linklist_getsize(command->pathwatchers);
    for (long i = 0; i < n; ++i)
        if (auto *x = static_cast<t_jmenu_pathwatcher *>(linklist_getindex(command->pathwatchers, i)); x && x->path == path)
            return 1;
    return 0;
}
