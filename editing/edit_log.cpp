// Naming, making and deleting a patcher's edit log file. A log that cannot
// be made or found leaves no trace: the history is then simply not kept.
#include "editing/edit_log.h"

#include <cstdio>
#include <cstring>

#include "app/workspace.h"
#include "editing/patcher_controller.h"
#include "kernel/main_thread.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path_files.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systime.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysfile.h"

namespace {

constexpr const char *kLogFolder = "TesselEditorLogFiles";
constexpr t_fourcc kJsonType = 0x4A534F4E; // 'JSON'

// A name the workspace hands over is a file of the log folder itself: a
// path to anywhere else would have the patcher's close delete that file.
bool plainFileName(const char *name) {
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return !std::strpbrk(name, "/\\:");
}

// The workspace entry names the log: the run's workspace file is written
// again, so that a run ending without a quit leaves the name for the next.
void tellWorkspace(t_jpatchercontroller *c) {
    if (c->patcher) object_method(c->patcher, gensym("notifytesselworkspacechange"));
    tessel::app::workspaceCheckpoint();
}

} // namespace

t_pathid editorlog_getfolder(void) {
    t_pathid prefs = 0, logs = 0;
    if (preferences_path(nullptr, 1, &prefs) != KERNEL_ERR_NONE || !prefs) return 0;
    if (preferences_subpath(kLogFolder, prefs, 1, &logs) != KERNEL_ERR_NONE) return 0;
    return logs;
}

void jpatchercontroller_createlogfile(t_object *controller) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || c->logfolder) return;
    const t_pathid folder = editorlog_getfolder();
    t_datetime now{};
    systime_datetime(&now);
    char name[sizeof c->logfilename];
    std::snprintf(name, sizeof name, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d.log", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    for (int n = 1; folder && path_fileexists(folder, name); ++n)
        std::snprintf(name, sizeof name, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d[%d].log", now.year, now.month, now.day,
                      now.hour, now.minute, now.second, n);
    std::snprintf(c->logfilename, sizeof c->logfilename, "%s", name);
    c->logfolder = folder;
    if (!folder) return; // named, but nowhere to write it
    t_sysfile *f = nullptr;
    if (path_createsysfile(name, folder, kJsonType, &f) == 0 && f) {
        sysfile_close(f);
        tellWorkspace(c);
    }
}

void jpatchercontroller_deletelogfile(t_object *controller, t_atom_long notify) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !c->logfolder) return;
    if (c->logfilename[0]) path_deletefile(c->logfilename, c->logfolder);
    c->logfolder = 0;
    c->logfilename[0] = '\0';
    if (notify) tellWorkspace(c);
}

void jpatchercontroller_setlogfile(t_object *controller, const char *name) {
    t_jpatchercontroller *c = jpatchercontroller_cast(controller);
    if (!c || !name || !plainFileName(name)) return;
    char copy[sizeof c->logfilename];
    std::snprintf(copy, sizeof copy, "%s", name);
    const t_pathid folder = editorlog_getfolder();
    if (!folder || !path_fileexists(folder, copy)) return;
    std::snprintf(c->logfilename, sizeof c->logfilename, "%s", copy);
    c->logfolder = folder;
}
