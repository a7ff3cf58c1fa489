// File watchers: objects of the nobox class "filewatcher". A started watcher
// is a client of its folder's watch; when the folder changes its clock fires
// a second later on the main thread (through the clock's queue element),
// and the watcher tells its owner "filechanged" when its file's date moved,
// or always for a folder watcher.
#include <cstddef>
#include <cstring>
#include <mutex>

#include "files/file_watcher_internal.h"
#include "kernel/scheduler.h"
#include "platform/file_system.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/path.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel;

namespace {

t_class *watcherClass = nullptr;
std::once_flag classOnce;

// The nanoseconds within the file's modification second: two saves within
// one second differ only there. 0 when the file is gone.
int32_t modificationNanoseconds(_filewatcher *x) {
    char full[MAX_PATH_CHARS] = "";
    platform::FileStatus st;
    if (path_toabsolutesystempath(x->path, x->name, full) != 0 || platform::fileStatus(full, &st) != 0) return 0;
    return st.modifiedNanoseconds;
}

void *watcherTick(_filewatcher *x) {
    if (x->path > 0) return nullptr;
    uint64_t date = 0;
    if (path_getfilemoddate(x->name, x->path, &date) != 0) date = 0; // a file that went away counts as 0
    int32_t nanoseconds = date ? modificationNanoseconds(x) : 0;
    bool folder = x->name[0] == 0;
    if (!folder && t_atom_long(date) == x->moddate && nanoseconds == x->modnanoseconds) return nullptr;
    x->moddate = t_atom_long(date);
    x->modnanoseconds = nanoseconds;
    method fn = getfn(x->owner, gensym("filechanged"));
    if (fn) reinterpret_cast<void *(*)(t_object *, char *, t_atom_long)>(fn)(x->owner, x->name, x->path);
    return nullptr;
}

void watcherFree(_filewatcher *x) {
    filewatcher_stop(&x->ob);
    if (x->clock) freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
}

// "started" and "path" follow filewatcher_start and filewatcher_new: a
// value written through the attribute calls would leave the folder's watch
// out of step with them.
t_max_err refuseSet(_filewatcher *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

void *startMethod(_filewatcher *x) { return reinterpret_cast<void *>(filewatcher_start(&x->ob)); }
void *stopMethod(_filewatcher *x) {
    filewatcher_stop(&x->ob);
    return nullptr;
}

void makeClass() {
    t_class *c = class_new("filewatcher", nullptr, reinterpret_cast<method>(watcherFree), int32_t(sizeof(_filewatcher)),
                           nullptr, 0, 0);
    if (!c) return;
    class_addmethod(c, reinterpret_cast<method>(startMethod), "start", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(stopMethod), "stop", ATOMTYPE_CANT, 0);
    const int32_t readOnly = ATTR_FLAG_USER_NO_SET | ATTR_FLAG_NO_SET;
    class_addattr(c, attr_offset_new("moddate", gensym("atom_long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(_filewatcher, moddate))));
    class_addattr(c, attr_offset_new("started", gensym("char"), readOnly, nullptr, reinterpret_cast<method>(refuseSet),
                                     int32_t(offsetof(_filewatcher, started))));
    class_addattr(c, attr_offset_new("path", gensym("filepath"), readOnly, nullptr, reinterpret_cast<method>(refuseSet),
                                     int32_t(offsetof(_filewatcher, path))));
    if (class_register(gensym("nobox"), c) == KERNEL_ERR_NONE) watcherClass = c;
}

} // namespace

t_object *filewatcher_new(t_object *owner, t_pathid path, const char *name) {
    std::call_once(classOnce, makeClass);
    if (!watcherClass) return nullptr;
    t_pathid watched = path;
    const char *fileName = name ? name : "";
    if (*fileName && path <= 0 && path_isfolder(path, fileName, 0)) {
        // A folder name: the watcher watches that folder.
        t_pathentry *parent = path_indexlookup(path);
        t_pathentry sub;
        if (!parent || pathentry_getsubfolder(parent, fileName, &sub) != 0) return nullptr;
        watched = path_id_ensure(&sub);
        if (!watched) return nullptr;
        fileName = "";
    } else if (strlen(fileName) >= MAX_PATH_CHARS) {
        return nullptr;
    }
    auto *x = static_cast<_filewatcher *>(object_alloc(watcherClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->path = watched;
    strcpy(x->name, fileName);
    x->moddate = 0;
    x->modnanoseconds = 0;
    x->started = 0;
    x->clock = clock_new_withscheduler(x, reinterpret_cast<method>(watcherTick), scheduler_fromobject(&x->ob));
    if (x->clock) kernel::clockAttachQueueElement(x->clock); // the tick runs on the main thread
    return &x->ob;
}

t_max_err filewatcher_start(t_object *watcher) {
    auto *x = reinterpret_cast<_filewatcher *>(watcher);
    if (!x || x->path > 0) return -1;
    uint64_t date = 0;
    if (path_getfilemoddate(x->name, x->path, &date) != 0) return -1;
    x->moddate = t_atom_long(date);
    x->modnanoseconds = modificationNanoseconds(x);
    if (x->started) filewatcher_stop(watcher);
    folderwatcher_begin(x->path, watcher);
    x->started = 1;
    return 0;
}

void filewatcher_stop(t_object *watcher) {
    auto *x = reinterpret_cast<_filewatcher *>(watcher);
    if (!x) return;
    if (x->started) folderwatcher_end(x->path, watcher);
    x->started = 0;
    if (x->clock) clock_unset(x->clock);
}
