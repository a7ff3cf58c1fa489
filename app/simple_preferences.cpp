// Simple preferences: a dictionary that plug-ins read and write with the
// ordinary dictionary calls. A watcher attached to the dictionary's entry
// table hears every store and sets a queue element; the element writes the
// whole dictionary on the main thread, replacing the file in one step.
//
// Start-up step 22 reads it from "tesselsimplepreferences.json"; the watcher
// is a "simpleprefs_watcher" and hears stores made on any thread.
#include <string>

#include "app/simple_preferences.h"
#include "files/patcher_model.h"
#include "object/dictionary_record.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace {

struct SimplePrefsWatcher {
    t_object ob;
    t_qelem *write;
};

t_class *watcherClass = nullptr;
// Made once at start-up and never freed: plug-ins may hold it to the end.
t_dictionary *simplePrefs = nullptr;

void writeFile(SimplePrefsWatcher *) {
    if (!simplePrefs) return;
    t_pathid folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0) return;
    tessel::files::writeDictionaryFile(simplePrefs, tessel::app::kSimplePreferencesFile, folder);
}

// Told by the entry table for every entry stored, new or replaced. It may
// run on the plug-in's thread: setting the element is all it does.
void *watcherNotify(SimplePrefsWatcher *x, t_symbol *, t_symbol *msg, void *, void *) {
    if (msg == gensym("hashtab_entry_new") && x->write) qelem_set(x->write);
    return nullptr;
}

bool attach(SimplePrefsWatcher *x) {
    t_hashtab *table = tessel::object::dictionaryEntryTable(simplePrefs);
    return table && object_attach_byptr_register(x, table, gensym("nobox")) == 0;
}

void *watcherNew() {
    auto *x = static_cast<SimplePrefsWatcher *>(object_alloc(watcherClass));
    if (!x) return nullptr;
    x->write = qelem_new(x, reinterpret_cast<method>(writeFile));
    if (simplePrefs) attach(x);
    return x;
}

void watcherFree(SimplePrefsWatcher *x) {
    if (t_hashtab *table = simplePrefs ? tessel::object::dictionaryEntryTable(simplePrefs) : nullptr)
        object_detach_byptr(x, table);
    if (x->write) qelem_free(x->write);
    x->write = nullptr;
}

} // namespace

namespace tessel::app {

void simplePreferencesSetup() {
    if (simplePrefs) return;
    if (!watcherClass) {
        watcherClass = class_new("simpleprefs_watcher", reinterpret_cast<method>(watcherNew),
                                 reinterpret_cast<method>(watcherFree), int32_t(sizeof(SimplePrefsWatcher)), nullptr,
                                 0);
        class_addmethod(watcherClass, reinterpret_cast<method>(watcherNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), watcherClass);
    }
    t_pathid folder = 0;
    simplePrefs = preferences_path(nullptr, 1, &folder) == 0 ? simplePreferencesRead(folder) : dictionary_new();
    if (!simplePrefs) return;
    // The runtime's own watcher: made here, not through the constructor.
    auto *x = static_cast<SimplePrefsWatcher *>(object_alloc(watcherClass));
    if (!x) return;
    x->write = qelem_new(x, reinterpret_cast<method>(writeFile));
    attach(x);
}

t_dictionary *simplePreferencesRead(t_pathid folder) {
    t_dictionary *read = nullptr;
    if (folder && path_fileexists(folder, kSimplePreferencesFile) &&
        tessel::files::readDictionaryFile(kSimplePreferencesFile, folder, &read) != 0) {
        if (read) object_free(read);
        read = nullptr;
        std::string kept(kSimplePreferencesFile);
        kept += ".bak";
        path_deletefile(kept.c_str(), folder);
        path_renamefile(kSimplePreferencesFile, folder, kept.c_str());
    }
    if (!read) return dictionary_new();
    // The reader marks what it builds read-only (unlocked, for data filled
    // once); plug-ins store into this one from any thread, so it must lock.
    tessel::object::dictionarySetReadOnly(read, false);
    return read;
}

} // namespace tessel::app

t_dictionary *simpleprefs_dictionary(void) { return simplePrefs; }
