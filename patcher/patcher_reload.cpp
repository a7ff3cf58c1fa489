// Watching patcher files and reloading them: one manager per file (keyed by
// folder and name) holds the system watcher and the clients, one per patcher
// showing the file. A change reaches every client; a patcher that is told
// reloads itself through its box. Clients that join while the manager is
// notifying wait for the next change, so a reload that makes new patchers
// of the same file does not notify them at once.
//
// The files layer turns a burst of changes into one "filechanged" a second
// after the last; the patcher hands it to its box ("pupdate": the box reads
// the file again with the patcher's folder as the whole default list, put
// back afterwards). A patcher saving its own file pauses the watch for the
// write and then notifies only the other clients. "updatepathids" finds each
// file of a patcher tree again and defers one "filechanged" to a patcher
// whose file moved.
#include "patcher/patcher_reload.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "object/liveness.h"
#include "patcher/creation_context.h"
#include "patcher/patcher_internal.h"
#include "patcher/patcher_services.h"
#include "tessel/files/container.h"
#include "tessel/files/filewatcher.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/utf.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/event_context.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/patcher/filewatch.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

using tessel::object::isLiveObject;

namespace {

struct WatchClient;

struct WatchManager {
    t_object ob;
    t_object *watcher; // the system watcher; tells this manager "filechanged"
    char armed;
    std::vector<WatchClient *> *clients;
    std::vector<WatchClient *> *pending; // non-null only while notifying
    t_symbol *key;
};

struct WatchClient {
    t_object ob;
    WatchManager *manager;
    t_object *owner;
    char suspended;
};

t_class *managerClass = nullptr;
t_class *clientClass = nullptr;

// Key -> manager; the managers remove themselves when freed.
std::unordered_map<t_symbol *, WatchManager *> &managers() {
    static auto *table = new std::unordered_map<t_symbol *, WatchManager *>;
    return *table;
}

t_symbol *keyOf(t_pathid path, const char *name) {
    char text[MAX_PATH_CHARS + 32];
    std::snprintf(text, sizeof text, "%ld-%s", long(path), name);
    return gensym(text);
}

void managerFree(WatchManager *m) {
    delete m->clients;
    delete m->pending;
    m->clients = m->pending = nullptr;
    if (m->watcher) {
        if (m->armed) filewatcher_stop(m->watcher);
        object_free(m->watcher);
    }
    m->watcher = nullptr;
    auto &table = managers();
    auto it = table.find(m->key);
    if (it != table.end() && it->second == m) table.erase(it);
}

void *managerFileChanged(WatchManager *m) {
    if (m->pending) return nullptr; // a change during a notification is the same change
    m->pending = new std::vector<WatchClient *>;
    // Clients may leave while others reload: walk a copy and skip the gone.
    std::vector<WatchClient *> now = *m->clients;
    for (WatchClient *c : now)
        if (std::find(m->clients->begin(), m->clients->end(), c) != m->clients->end())
            object_method(&c->ob, gensym("filechanged"));
    m->clients->insert(m->clients->end(), m->pending->begin(), m->pending->end());
    delete m->pending;
    m->pending = nullptr;
    if (m->clients->empty()) object_free(&m->ob);
    return nullptr;
}

void *clientFileChanged(WatchClient *c) {
    if (!c->suspended && c->owner) object_method(c->owner, gensym("filechanged"));
    return nullptr;
}

void clientFree(WatchClient *c) {
    WatchManager *m = c->manager;
    c->manager = nullptr;
    if (!m) return;
    for (auto *list : {m->clients, m->pending})
        if (list) list->erase(std::remove(list->begin(), list->end(), c), list->end());
    if (!m->pending && m->clients->empty()) object_free(&m->ob);
}

void makeClassesOnce() {
    if (managerClass) return;
    managerClass = class_new("filewatchermanager", nullptr, reinterpret_cast<method>(managerFree),
                             int32_t(sizeof(WatchManager)), nullptr, 0, 0);
    class_addmethod(managerClass, reinterpret_cast<method>(managerFileChanged), "filechanged", ATOMTYPE_CANT, 0);
    clientClass = class_new("filewatcherclient", nullptr, reinterpret_cast<method>(clientFree),
                            int32_t(sizeof(WatchClient)), nullptr, 0, 0);
    class_addmethod(clientClass, reinterpret_cast<method>(clientFileChanged), "filechanged", ATOMTYPE_CANT, 0);
}

WatchManager *managerFor(t_pathid path, const char *name) {
    t_symbol *key = keyOf(path, name);
    auto &table = managers();
    if (auto it = table.find(key); it != table.end()) return it->second;
    auto *m = static_cast<WatchManager *>(object_alloc(managerClass));
    if (!m) return nullptr;
    m->clients = new std::vector<WatchClient *>;
    m->pending = nullptr;
    m->armed = 0;
    m->key = key;
    m->watcher = filewatcher_new(&m->ob, path, name);
    table[key] = m;
    return m;
}

WatchClient *clientOf(t_jpatcher *x) {
    if (!x || !x->filewatcher || !isLiveObject(x->filewatcher)) return nullptr;
    return object_classname(x->filewatcher) == gensym("filewatcherclient") ? reinterpret_cast<WatchClient *>(x->filewatcher)
                                                                          : nullptr;
}

} // namespace

t_object *filewatcherclient_new(t_object *owner, t_pathid path, const char *name) {
    if (!name) return nullptr;
    makeClassesOnce();
    WatchManager *m = managerFor(path, name);
    if (!m) return nullptr;
    auto *c = static_cast<WatchClient *>(object_alloc(clientClass));
    if (!c) {
        if (m->clients->empty() && !m->pending) object_free(&m->ob);
        return nullptr;
    }
    c->manager = m;
    c->owner = owner;
    c->suspended = 0;
    (m->pending ? m->pending : m->clients)->push_back(c);
    return &c->ob;
}

void jpatcher_filewatch_suspend(t_object *p) {
    WatchClient *c = clientOf(tessel::patcher::asPatcher(p));
    if (!c || !c->manager || !c->manager->armed) return;
    filewatcher_stop(c->manager->watcher);
    c->manager->armed = 0;
}

void jpatcher_filewatch_resume(t_object *p) {
    WatchClient *c = clientOf(tessel::patcher::asPatcher(p));
    if (!c || !c->manager || c->manager->armed || !c->manager->watcher) return;
    // Starting again reads the file's date as it is now, so the write just
    // made is not taken for a change.
    c->manager->armed = filewatcher_start(c->manager->watcher) == 0;
}

void jpatcher_filewatch_notifyothers(t_object *p) {
    WatchClient *c = clientOf(tessel::patcher::asPatcher(p));
    if (!c || !c->manager) return;
    c->suspended = 1;
    object_method(&c->manager->ob, gensym("filechanged"));
    c->suspended = 0; // the manager may be gone, the client is not: it is still ours
}

namespace tessel::patcher {

void watchClassesInit() { makeClassesOnce(); }

void watchFile(t_jpatcher *x, t_pathid vol, t_symbol *name) {
    if (!x) return;
    WatchClient *c = clientOf(x);
    t_symbol *key = name ? keyOf(vol, name->s_name) : nullptr;
    // A client made for another file goes.
    if (c && (!c->manager || c->manager->key != key)) {
        watchRelease(x);
        c = nullptr;
    }
    // Only files in folders are watched: not those inside containers
    // (positive ids) nor patchers without a file.
    if (!c && vol < 0 && name && *name->s_name) {
        x->filewatcher = filewatcherclient_new(&x->ob, vol, name->s_name);
        c = clientOf(x);
    }
    if (c && c->manager && !c->manager->armed && c->manager->watcher)
        c->manager->armed = filewatcher_start(c->manager->watcher) == 0;
}

void watchRelease(t_jpatcher *x) {
    if (!x || !x->filewatcher) return;
    t_object *client = x->filewatcher;
    x->filewatcher = nullptr;
    if (isLiveObject(client)) object_free(client);
}

void watchSuspend(t_jpatcher *x) {
    if (x) jpatcher_filewatch_suspend(&x->ob);
}
void watchResume(t_jpatcher *x) {
    if (x) jpatcher_filewatch_resume(&x->ob);
}
void watchTakeNewState(t_jpatcher *x) {
    if (x) jpatcher_filewatch_notifyothers(&x->ob);
}

t_object *watchManager(t_jpatcher *x) {
    WatchClient *c = clientOf(x);
    return c && c->manager ? &c->manager->ob : nullptr;
}
t_object *watchSystemWatcher(t_jpatcher *x) {
    WatchClient *c = clientOf(x);
    return c && c->manager ? c->manager->watcher : nullptr;
}

void *releaseresourcesMethod(t_jpatcher *x) {
    watchRelease(x);
    return nullptr;
}

// "pupdate" (patcher, target): the target reads the patcher's file again
// with the patcher's folder as the default folder and the top patcher as
// the event's context; the default folders are put back afterwards.
void *pupdateMethod(t_jpatcher *x, t_object *target, void *) {
    if (!target || !isLiveObject(target)) return nullptr;
    DefaultFolderScope folder(x->vol < 0 ? t_pathid(x->vol) : 0);
    t_object *top = tessel::patcher::topPatcherOfObject(&x->ob);
    const bool context = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, EVENTCONTEXT_VARIANT_NONE, 0, top) != nullptr;
    object_method(target, gensym("pupdate"), target, &x->ob);
    if (context) eventcontext_end();
    return nullptr;
}

// The file on disk changed: the box showing the patcher (or the object it
// is associated with) reads it again. The top patcher's dependency list is
// rebuilt on demand afterwards. A patcher inside the audio host's plug
// device is the host's to reload.
void *filechangedMethod(t_jpatcher *x) {
    t_object *target = x->box ? x->box : x->assoc;
    if (!target || !isLiveObject(target)) return nullptr;
    if (zgetfn(&x->ob, gensym("isintesseltilde")) && object_method(&x->ob, gensym("isintesseltilde"))) return nullptr;
    t_jpatcher *top = x;
    while (t_jpatcher *up = parentOf(top)) top = up;
    pupdateMethod(x, target, nullptr);
    // The reload may have freed this patcher; the top one stays.
    if (top && isLiveObject(&top->ob)) {
        if (top->dependencylist) {
            object_free(top->dependencylist);
            top->dependencylist = nullptr;
        }
        object_notify(&top->ob, gensym("pupdate"), nullptr);
    }
    return nullptr;
}

namespace {

void *deferredFileChanged(t_jpatcher *x, t_symbol *, t_atom_long, t_atom *) { return filechangedMethod(x); }

// The boxes of one patcher find their files anew: through their own
// "updatepath", else their object's, and "box_updatepath"; an object whose
// class names its file attribute has that attribute set to itself again.
void updateBoxPaths(t_jpatcher *x) {
    t_symbol *sUpdate = gensym("updatepath"), *sBoxUpdate = gensym("box_updatepath");
    for (t_object *box : boxesOf(x)) {
        if (!isLiveObject(box)) continue;
        t_object *obj = jbox_get_object(box);
        bool updated = false;
        if (zgetfn(box, sUpdate)) {
            object_method(box, sUpdate, box);
            updated = true;
        } else if (obj && zgetfn(obj, sUpdate)) {
            object_method(obj, sUpdate, obj);
            updated = true;
        }
        if (zgetfn(box, sBoxUpdate)) {
            object_method(box, sBoxUpdate, box);
        } else if (!updated && obj) {
            auto *attr = static_cast<t_symbol *>(class_extra_lookup(object_class(obj), gensym("file")));
            if (attr && *attr->s_name) {
                if (t_symbol *file = object_attr_getsym(obj, attr)) object_attr_setsym(obj, attr, file);
            }
        }
    }
}

// One patcher of the tree: its file found again (a move to another folder
// reloads it later, and its contents are then left to the reload); false
// when its boxes and subpatchers are to be skipped.
bool updatePath(t_jpatcher *x) {
    t_symbol *file = x->filename;
    if (file && *file->s_name && std::strlen(file->s_name) < MAX_PATH_CHARS) {
        char name[MAX_PATH_CHARS];
        std::strcpy(name, file->s_name);
        char *nfc = nullptr;
        int64_t size = 0;
        if (charset_utf8_normalize(name, int64_t(std::strlen(name)), &nfc, &size) && nfc) {
            if (std::strlen(nfc) < sizeof name) std::strcpy(name, nfc);
            sysmem_freeptr(nfc);
        }
        t_pathid found = 0;
        t_fourcc type = 0;
        if (locatefile_extended(name, &found, &type, nullptr, 0) == 0) {
            const int32_t old = x->vol;
            patcherSetFilename(x, gensym(name), found, 0);
            if (found != old && found != XPCOLL_MEMORY_PATH) {
                defer_low(x, reinterpret_cast<method>(deferredFileChanged), nullptr, 0, nullptr);
                return false;
            }
        }
    }
    updateBoxPaths(x);
    return true;
}

void updateTree(t_jpatcher *x, int depth) {
    if (!x || depth > 256 || !updatePath(x)) return;
    for (t_object *box : boxesOf(x)) {
        t_object *obj = isLiveObject(box) ? jbox_get_object(box) : nullptr;
        if (!obj) continue;
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(obj, &index, nullptr)) {
            if (sub == &x->ob) break;
            updateTree(asPatcher(sub), depth + 1);
        }
    }
}

} // namespace

// "updatepathids": after folders changed, every patcher file and box file
// of the tree is found again.
void *updatepathidsMethod(t_jpatcher *x) {
    updateTree(x, 0);
    return nullptr;
}

// A patcher file was written back to disk: the boxes of this level whose
// object shows a subpatcher of that file (not one being edited in place)
// read it again. Patchers from containers keep what they read.
void *classupdateMethod(t_jpatcher *x, t_symbol *name) {
    if (!x || !name || x->collective) return nullptr;
    for (t_object *box : boxesOf(x)) {
        if (!isLiveObject(box)) continue;
        t_object *held = jbox_get_object(box);
        t_object *obj = held ? held : box;
        t_atom_long index = 0;
        while (t_object *sub = object_subpatcher(obj, &index, nullptr)) {
            t_jpatcher *sp = asPatcher(sub);
            if (sp && (sp->filename == name || sp->sourcefilename == name) && !sp->editedabstraction)
                object_method(obj, gensym("pupdate"), box, sub); // (object, box, subpatcher)
            // A reload may replace the box's object: the walk over it ends.
            if (!isLiveObject(box) || jbox_get_object(box) != held) break;
        }
    }
    return nullptr;
}

// Progress of a long load or save goes to every view of the patcher, which
// shows it.
void *startprogressMethod(t_jpatcher *x, void *first, void *second) {
    for (t_object *v : listElements(x->views))
        if (isLiveObject(v)) object_method(v, gensym("startprogress"), first, second);
    return nullptr;
}
void *stopprogressMethod(t_jpatcher *x, void *argument) {
    for (t_object *v : listElements(x->views))
        if (isLiveObject(v)) object_method(v, gensym("stopprogress"), argument);
    return nullptr;
}

} // namespace tessel::patcher
