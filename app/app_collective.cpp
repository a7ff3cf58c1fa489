// The standalone road. The container's name is the executable's file name
// with the application suffix removed and the first container suffix
// appended; a run is standalone when a file of that name lies in the
// application folder. Start-up opens it (step 54), makes the application
// folder the only default folder (55) and queues its load (56); the load
// runs at the first service of the low-priority queue, after the
// application object and the command-line files.
//
// For TesselRT the container is TesselRT.tsf. Opening it reads its directory
// and writes its copied-out members ("%s: error opening file" or "%s: error
// %d making directory" otherwise, and the run goes on without it). The load
// hands the container to xpcoll_load: the "init*" run options (setoption
// lines to `tessel`), then the entries flagged to open, the main patcher
// among them. The main-thread pump raises its queue request before its redraw
// request at start, so that service comes at the next turn of the message
// loop; the start-up benchmark (bench/startup/) stops there.
#include "app/app_collective.h"

#include <atomic>
#include <cstring>
#include <string>

#include "app/run_options.h"
#include "app/startup_state.h"
#include "files/container_load.h"
#include "kernel/main_thread.h"
#include "tessel/app/main.h"
#include "tessel/files/container_load.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

constexpr t_fourcc kApplicationType = ('A' << 24) | ('P' << 16) | ('P' << 8) | 'L';
constexpr t_fourcc kContainerType = ('t' << 24) | ('s' << 16) | ('@' << 8) | 'c';

// -1 undecided, else 0 or 1.
std::atomic<int> standaloneState{-1};
t_xpcoll *appContainer = nullptr; // main thread only

std::string containerName() {
    char name[MAX_PATH_CHARS] = "";
    main_get_appcollectivename(name);
    return name;
}

// The main patcher's window keeps its close box unless the application runs
// from its container with the run option that forbids closing it.
bool topLevelPatchersStayOpen() { return standalone() && cantCloseTopLevelPatchers(); }

void *loadLater(void *, t_symbol *, int16_t, t_atom *) {
    open_app_collective_load();
    return nullptr;
}

} // namespace

bool standalone() {
    int state = standaloneState.load(std::memory_order_acquire);
    if (state < 0) {
        int decided = main_appcollective_exists() ? 1 : 0;
        // The first answer stands: a concurrent first ask decides the same.
        standaloneState.compare_exchange_strong(state, decided, std::memory_order_acq_rel);
        state = standaloneState.load(std::memory_order_acquire);
    }
    return state == 1;
}

void setStandalone(bool on) { standaloneState.store(on ? 1 : 0, std::memory_order_release); }

t_pathid applicationFolderId() {
    if (t_pathid id = path_getapppath()) return id;
    const std::string &folder = applicationFolder();
    t_pathentry entry;
    if (folder.empty() || pathentry_fromfolder(&entry, folder.c_str()) != 0) return 0;
    return path_id_ensure(&entry);
}

void open_app_collective() {
    TESSEL_ASSERT_MAIN_THREAD();
    files::containerLoadServices().topLevelPatchersStayOpen = topLevelPatchersStayOpen;
    if (!main_appcollective_exists()) return;
    std::string name = containerName();
    t_xpcoll *x = xpcoll_openbyname(gensym(name.c_str()), applicationFolderId());
    if (!x) {
        error("%s: error opening file", name.c_str());
        return;
    }
    if (int16_t err = xpcoll_readdirectory(x)) {
        error("%s: error %d making directory", name.c_str(), int(err));
        object_free(x);
        return;
    }
    xpcoll_copyouts(x);
    // The application's own reference: closing an entry file or a patcher
    // letting go of its container must never free it before shutdown.
    xpcoll_reference(x);
    appContainer = x;
}

void useApplicationFolderAsDefault() {
    t_pathid id = applicationFolderId();
    if (id < 0) path_setdefaultlist(id);
}

void queueAppCollectiveLoad() { defer_low(nullptr, reinterpret_cast<method>(loadLater), nullptr, 0, nullptr); }

void open_app_collective_load() {
    if (!main_appcollective_exists() || !appContainer) return;
    xpcoll_load(appContainer, 0, nullptr);
}

t_xpcoll *applicationContainer() { return appContainer; }

void closeApplicationContainer() {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!appContainer) return;
    t_xpcoll *x = appContainer;
    appContainer = nullptr;
    object_free(x);
}

} // namespace tessel::app

using namespace tessel::app;

void main_get_appcollectivename(char *name) {
    if (!name) return;
    std::string own = applicationFileName();
    if (own.size() >= MAX_PATH_CHARS) own.resize(MAX_PATH_CHARS - 1);
    std::strcpy(name, own.c_str());
    fileformat_stripsuffix(name, &kApplicationType, 1);
    t_symbol *suffix = nullptr;
    fileformat_suffixfortype(kContainerType, &suffix);
    if (suffix && *suffix->s_name && std::strlen(name) + std::strlen(suffix->s_name) < MAX_PATH_CHARS)
        std::strcat(name, suffix->s_name);
}

int16_t main_appcollective_exists(void) {
    std::string name = containerName();
    // Without a container suffix the name would be the executable itself.
    if (name.empty() || name == applicationFileName()) return 0;
    t_pathid folder = applicationFolderId();
    return folder && path_fileexists(folder, name.c_str()) ? 1 : 0;
}
