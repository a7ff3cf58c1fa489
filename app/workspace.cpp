// The workspace object `tesselworkspace`: one per process, hung off
// `tessel` under "workspace". It keeps patcher dictionaries under workspace
// keys (a device patcher's unsaved edits wait here for the next load of
// that device) and, at a quit, writes them with the open top patchers'
// window state to "tesselworkspace-<pid>.txt" in the preferences folder.
// The process id keeps two concurrent runs apart; a later run reopens what
// the newest file of a finished run holds, then removes that file. Files
// are replaced whole, never rewritten in place. Main thread only.
//
// The window state comes from each top patcher's "gettesselworkspacedata"
// (patcher/patcher_workspace.cpp). The first shown top patcher makes the
// workspace, which then reopens, after the current event, the newest file of
// a run that has ended. A file that does not parse is reported, kept beside
// as "<name>.bak" and replaced by an empty dictionary.
#include "app/workspace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_messages.h"
#include "app/patcher_services.h"
#include "app/preferences_folder.h"
#include "app/tessel_object.h"
#include "app/user_history.h"
#include "kernel/main_thread.h"
#include "platform/process.h"
#include "tessel/app/preferences.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

struct _tesselworkspace {
    t_object ob;
    t_dictionary *data;      // workspace key -> patcher dictionary
    t_qelem *changed;        // set after every change of the data
    int32_t restoring;       // raised while stored data is applied
    uint8_t quitting;        // set during a quit attempt
    t_dictionary *snapshot;  // only during a quit attempt
};

namespace tessel::app {

namespace {

constexpr size_t kMostKeyChars = 127;
constexpr const char *kWindowsKey = "windows";

t_class *workspaceClass = nullptr;
t_tesselworkspace *instance = nullptr;

void nothingToDo(t_tesselworkspace *) {}

void *workspaceNew() {
    auto *x = static_cast<t_tesselworkspace *>(object_alloc(workspaceClass));
    if (!x) return nullptr;
    x->data = dictionary_new();
    x->changed = qelem_new(x, reinterpret_cast<method>(nothingToDo));
    x->restoring = 0;
    x->quitting = 0;
    x->snapshot = nullptr;
    return x;
}

void workspaceFreeMethod(t_tesselworkspace *x) {
    if (!preferences_getchar("restorewindows")) {
        std::string folder = preferencesFolderPath(nullptr, false);
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove(folder + "/" + workspaceFileName(tessel::platform::currentProcessId()), ec);
    }
    if (x->data) object_free(x->data);
    if (x->snapshot) object_free(x->snapshot);
    if (x->changed) qelem_free(x->changed);
    x->data = x->snapshot = nullptr;
    x->changed = nullptr;
    if (instance == x) instance = nullptr;
}

void initWorkspaceClass() {
    if (workspaceClass) return;
    t_class *c = class_new("tesselworkspace", reinterpret_cast<method>(workspaceNew),
                           reinterpret_cast<method>(workspaceFreeMethod), int32_t(sizeof(t_tesselworkspace)), nullptr,
                           0);
    class_register(gensym("nobox"), c);
    workspaceClass = c;
}

void changed(t_tesselworkspace *x) {
    if (x->changed) qelem_set(x->changed);
}

// The top patchers of the open windows, each once.
std::vector<t_object *> openTopPatchers() {
    std::vector<t_object *> found;
    for (t_object *window : openWindows()) {
        auto *patcher = static_cast<t_object *>(object_attr_getobj(window, gensym("patcher")));
        if (!patcher) continue;
        if (t_object *top = patcherTop(patcher)) patcher = top;
        if (std::find(found.begin(), found.end(), patcher) == found.end()) found.push_back(patcher);
    }
    return found;
}

// The window state of every open top patcher that takes part.
t_atomarray *windowEntries() {
    t_atomarray *list = atomarray_new(0, nullptr);
    atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_object *p : openTopPatchers()) {
        if (object_attr_getlong(p, gensym("workspacedisabled"))) continue;
        t_dictionary *w = dictionary_new();
        if (auto data = patcherServices().workspaceData) data(p, w);
        if (dictionary_getentrycount(w) == 0) {
            object_free(w);
            continue;
        }
        t_atom a;
        atom_setobj(&a, reinterpret_cast<t_object *>(w));
        atomarray_appendatom(list, &a);
    }
    return list;
}

bool isWorkspaceFileName(const std::string &name, int *pid) {
    static const std::string prefix = "tesselworkspace-", suffix = ".txt";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *pid = std::stoi(digits);
    return true;
}

void *restoreLater(t_object *, t_symbol *, int16_t, t_atom *) {
    workspaceRestorePrevious(true);
    return nullptr;
}

} // namespace

std::string workspaceFileName(int pid) {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%ld.%s", "tesselworkspace", long(pid), "txt");
    return name;
}

bool workspaceReadFile(const char *name, std::vector<t_object *> *reopened) {
    std::string folder = preferencesFolderPath(nullptr, false);
    std::error_code ec;
    if (folder.empty() || !name || !std::filesystem::exists(folder + "/" + name, ec)) return false;
    t_dictionary *file = nullptr;
    if (preferences_readdictionary(name, &file) != KERNEL_ERR_NONE || !file) {
        setAsideUnusablePreferenceFile(name);
        return false;
    }
    t_tesselworkspace *x = tesselworkspace_get();
    t_atom_long count = 0;
    t_symbol **keys = nullptr;
    std::vector<t_dictionary *> windows;
    if (dictionary_getkeys_ordered(file, &count, &keys) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < count; ++i) {
            t_object *value = nullptr;
            if (keys[i] == gensym(kWindowsKey)) continue;
            if (std::strncmp(keys[i]->s_name, "tesselworkspacedata-", 20) != 0) continue;
            if (dictionary_getdictionary(file, keys[i], &value) != KERNEL_ERR_NONE || !value) continue;
            if (x) {
                dictionary_chuckentry(file, keys[i]);
                dictionary_appenddictionary(x->data, keys[i], value);
            }
        }
        dictionary_freekeys(file, count, keys);
    }
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (dictionary_getatoms(file, gensym(kWindowsKey), &argc, &argv) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < argc; ++i)
            if (atomisdictionary(argv + i)) windows.push_back(reinterpret_cast<t_dictionary *>(atom_getobj(argv + i)));
    if (x) changed(x);
    for (t_dictionary *w : windows) {
        auto restore = patcherServices().restoreFromWorkspace;
        t_object *p = restore ? restore(w) : nullptr;
        if (p && reopened) reopened->push_back(p);
    }
    object_free(file);
    return true;
}

void workspaceRestorePrevious(bool reopen) {
    bool restore = preferences_getchar("restorewindows") != 0;
    std::string folder = preferencesFolderPath(nullptr, false);
    if (folder.empty()) return;
    std::error_code ec;
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> ended;
    int self = platform::currentProcessId();
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        int pid = 0;
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || !isWorkspaceFileName(name, &pid)) continue;
        if (pid == self || platform::processRunning(pid)) continue;
        // Without restoring, a finished run's file is what its end would
        // have removed: the object lives until the process ends, so that
        // never happened.
        if (!restore) std::filesystem::remove(entry.path(), ec);
        else ended.emplace_back(entry.last_write_time(ec), name);
    }
    std::sort(ended.begin(), ended.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < ended.size(); ++i) {
        const std::string &name = ended[i].second;
        if (i == 0 && reopen) {
            // Consumed: this run writes its own file when it quits. A file
            // that did not parse was kept beside before this.
            workspaceReadFile(name.c_str());
            std::filesystem::remove(folder + "/" + name, ec);
            continue;
        }
        // A file holding nothing offers nothing to any later run.
        t_dictionary *d = nullptr;
        if (preferences_readdictionary(name.c_str(), &d) == KERNEL_ERR_NONE && d && dictionary_getentrycount(d) == 0)
            std::filesystem::remove(folder + "/" + name, ec);
        if (d) object_free(d);
    }
}

t_tesselworkspace *workspaceGet(bool offerPrevious) {
    if (instance) return instance;
    initWorkspaceClass();
    auto *x = static_cast<t_tesselworkspace *>(object_new(gensym("nobox"), gensym("tesselworkspace")));
    if (!x) return nullptr;
    instance = x;
    if (t_tessel *t = tesselObject()) object_obex_store(t, gensym("workspace"), x);
    // The previous run's windows reopen once the current event is done, not
    // inside whatever code asked for the workspace first.
    if (offerPrevious) defer_low(x, reinterpret_cast<method>(restoreLater), nullptr, 0, nullptr);
    else workspaceRestorePrevious(false);
    return x;
}

void workspaceCheckpoint() {
    TESSEL_ASSERT_MAIN_THREAD();
    t_tesselworkspace *x = instance;
    if (!x || x->quitting) return;
    t_dictionary *d = dictionary_clone(x->data);
    if (!d) return;
    t_atomarray *windows = windowEntries();
    if (atomarray_getsize(windows) > 0) dictionary_appendatomarray(d, gensym(kWindowsKey), reinterpret_cast<t_object *>(windows));
    else object_free(windows);
    workspace_writefile(d);
    object_free(d);
}

void workspaceFree() {
    if (!instance) return;
    t_tesselworkspace *x = instance;
    if (t_tessel *t = tesselObject()) object_obex_chuck(t, gensym("workspace"));
    object_free(x);
}

} // namespace tessel::app

using namespace tessel::app;

t_tesselworkspace *tesselworkspace_get(void) { return workspaceGet(true); }

t_symbol *workspace_key(const char *name) {
    std::string key = std::string("tesselworkspacedata-") + (name ? name : "");
    if (key.size() > kMostKeyChars) {
        // Cut before a character the limit falls inside, never through it.
        size_t cut = kMostKeyChars;
        while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
        key.resize(cut);
    }
    return gensym(key.c_str());
}

t_max_err workspace_storepatcherdata(const char *name, t_dictionary *d) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_tesselworkspace *x = tesselworkspace_get();
    if (!x || !name || !d) return KERNEL_ERR_GENERIC;
    t_max_err err = dictionary_appenddictionary(x->data, workspace_key(name), reinterpret_cast<t_object *>(d));
    changed(x);
    return err;
}

void workspace_removepatcherdata(const char *name) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_tesselworkspace *x = tesselworkspace_get();
    if (!x || !name) return;
    dictionary_deleteentry(x->data, workspace_key(name));
    changed(x);
}

t_dictionary *workspace_lookuppatcherdata(const char *name) {
    t_tesselworkspace *x = tesselworkspace_get();
    t_object *d = nullptr;
    if (!x || !name || dictionary_getdictionary(x->data, workspace_key(name), &d) != KERNEL_ERR_NONE) return nullptr;
    return reinterpret_cast<t_dictionary *>(d);
}

int32_t workspace_restorecount(void) { return instance ? instance->restoring : 0; }
void workspace_restorebegin(void) {
    if (t_tesselworkspace *x = tesselworkspace_get()) ++x->restoring;
}
void workspace_restoreend(void) {
    if (instance && instance->restoring > 0) --instance->restoring;
}

void workspace_snapshot(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_tesselworkspace *x = tesselworkspace_get();
    if (!x) return;
    x->quitting = 1;
    if (x->snapshot) object_free(x->snapshot);
    x->snapshot = dictionary_clone(x->data);
    if (!x->snapshot) x->snapshot = dictionary_new();
    t_atomarray *windows = windowEntries();
    if (atomarray_getsize(windows) > 0)
        dictionary_appendatomarray(x->snapshot, gensym(kWindowsKey), reinterpret_cast<t_object *>(windows));
    else
        object_free(windows);
}

t_dictionary *workspace_getsnapshot(void) { return instance ? instance->snapshot : nullptr; }

t_max_err workspace_writefile(t_dictionary *snapshot) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (preferencesFolderPath(nullptr, false).empty()) return -1;
    t_dictionary *empty = snapshot ? nullptr : dictionary_new();
    t_max_err err =
        preferences_writedictionary(snapshot ? snapshot : empty, workspaceFileName(tessel::platform::currentProcessId()).c_str());
    if (empty) object_free(empty);
    return err == KERNEL_ERR_NONE ? 0 : -1;
}

void workspace_discardsnapshot(void) {
    if (!instance) return;
    instance->quitting = 0;
    if (instance->snapshot) object_free(instance->snapshot);
    instance->snapshot = nullptr;
}
