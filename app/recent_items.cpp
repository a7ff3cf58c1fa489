// The recent-files and recent-projects lists. Nothing in this system adds
// an item (the adding operations exist for plug-ins and the text preference
// file and record nothing), so the menus built from the lists are empty;
// the lists are still made, once, after "recentitems.txt" is replayed.
#include "app/recent_items.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "files/fourcc.h"
#include "files/patcher_model.h"
#include "files/project_openers.h"
#include "tessel/app/preferences.h"
#include "tessel/files/container.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

struct RecentItem {
    std::string name;
    t_pathid folder = 0;
    long command = 0;
    t_symbol *fullpath = nullptr; // computed when first needed
};
struct RecentLists {
    std::vector<RecentItem> files, projects;
};

RecentLists *made = nullptr; // lives for the run
std::once_flag makeOnce;
std::atomic<bool> replayed{false};

RecentLists &lists() {
    std::call_once(makeOnce, [] { made = new RecentLists; });
    // The file's lines are messages to `tessel`, and some of them ask for
    // the lists again: the replay counts as done before it runs, so such a
    // line is answered instead of waiting on its own replay for good.
    if (!replayed.exchange(true, std::memory_order_acq_rel)) textpreferences_read("recentitems.txt", 0, 0);
    return *made;
}

t_symbol *fullPathOf(RecentItem &item) {
    if (!item.fullpath) {
        char full[MAX_PATH_CHARS] = {};
        path_toabsolutesystempath(item.folder, item.name.c_str(), full);
        item.fullpath = gensym(full);
    }
    return item.fullpath;
}

void getList(std::vector<RecentItem> &list, t_atom_long *count, t_atom **paths) {
    if (count) *count = 0;
    if (paths) *paths = nullptr;
    if (list.empty() || !count || !paths) return;
    auto *atoms = reinterpret_cast<t_atom *>(sysmem_newptr(int64_t(list.size() * sizeof(t_atom))));
    if (!atoms) return;
    for (size_t i = 0; i < list.size(); ++i) atom_setsym(atoms + i, fullPathOf(list[i]));
    *count = t_atom_long(list.size());
    *paths = atoms;
}

void sendList(std::vector<RecentItem> &list, t_symbol *receiver) {
    auto *target = receiver ? static_cast<t_object *>(receiver->s_thing) : nullptr;
    if (!target) return;
    for (RecentItem &item : list) replyTo(receiver, fullPathOf(item), 0, nullptr);
}

} // namespace

// "recentfile" and "recentproject": the type and folder are worked out as
// an adding operation would, and nothing is recorded.
void *tessel_recentfile(t_tessel *, t_symbol *name, t_symbol *, t_atom_long) {
    if (!name) return nullptr;
    t_pathid folder = 0;
    char file[MAX_PATH_CHARS] = {};
    path_frompathname(name->s_name, &folder, file);
    return nullptr;
}

void *tessel_listrecent(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    if (!command) return nullptr;
    std::vector<RecentItem> &list = command->message && std::string(command->message->s_name).find("project") !=
                                                            std::string::npos
                                        ? lists().projects
                                        : lists().files;
    jmenu_clearenums(menu, command);
    if (!menu) return nullptr;
    for (RecentItem &item : list) item.command = jmenu_addenum(menu, command, item.name.c_str());
    return nullptr;
}

// "openrecent", "recentbyname" and their project forms: the lists hold no
// item to open.
void *tessel_openrecent(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    lists();
    return nullptr;
}

void *tessel_sendrecentlist(t_tessel *, t_symbol *receiver) {
    sendList(lists().files, receiver);
    return nullptr;
}
void *tessel_sendrecentprojectlist(t_tessel *, t_symbol *receiver) {
    sendList(lists().projects, receiver);
    return nullptr;
}

void recentItemsReplayAgain() { replayed.store(false, std::memory_order_release); }

} // namespace tessel::app

using namespace tessel::app;
using tessel::files::fourcc;

void recent_getlist(t_atom_long *count, t_atom **paths) { getList(lists().files, count, paths); }
void recent_project_getlist(t_atom_long *count, t_atom **paths) { getList(lists().projects, count, paths); }
void recent_add(const char *, t_pathid, t_fourcc) {}

void recent_openitem(const char *name, t_pathid path, t_fourcc type) {
    if (!name || type == 0) return;
    if (type == fourcc("tPrj") || type == fourcc("tZip")) {
        openfile_bytype(name, path);
        return;
    }
    if (type == fourcc("tsxc") || type == fourcc("ts@c")) {
        xpcoll_open(name, path, type, 1, 0, nullptr);
        return;
    }
    if (type == fourcc("tLsn") || std::string(name).find(".tessellesson") != std::string::npos) {
        tessel::files::openLessonFile(name, path, true);
        return;
    }
    int16_t out = 0;
    if (t_object *document = fileload_extended(name, path, type, 0, nullptr, &out))
        object_method(document, gensym("vis"));
}
