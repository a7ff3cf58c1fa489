// The application's own messages of `tessel`: relaunching the program,
// the start-up tour, help and reference requests, the list of video
// engines, single files on the search path, the scheduler purge test, the
// shortcut list, and the window items from which the Window menu is built.
#include "app/app_messages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup_state.h"
#include "platform/process.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/preferences.h"
#include "tessel/files/path.h"
#include "tessel/files/path_cache.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "object/liveness.h"

namespace tessel::app {

namespace {

constexpr size_t kMostVideoEngines = 32;
constexpr size_t kMostShortcutChars = 1023;

int startWithArguments(const std::string &path, const std::vector<std::string> &args) {
    return platform::spawnProcess(path, args);
}
ProgramStarter relaunchStarter = startWithArguments;

std::vector<ShortcutRecord> shortcuts;

t_object *tesselOb(t_tessel *x) { return &x->ob; }

t_object *activeWindow(t_tessel *x) {
    t_object *w = x ? x->activewindow : nullptr;
    return w && object::isLiveObject(w) ? w : nullptr;
}

bool answers(t_object *x, const char *selector) {
    method m = object_getmethod(x, gensym(selector));
    return m && m != reinterpret_cast<method>(method_false);
}

void *postNoHelp(t_object *, t_symbol *topic, int16_t, t_atom *) {
    error("no help file found for %s", topic ? topic->s_name : "");
    return nullptr;
}

using WindowCallback = t_atom_long (*)(t_object *window, void *arg);
t_atom_long collect(t_object *window, void *arg) {
    static_cast<std::vector<t_object *> *>(arg)->push_back(window);
    return 0;
}

const char *titleOf(t_object *window) {
    t_symbol *t = object_attr_get(window, gensym("title")) ? object_attr_getsym(window, gensym("title")) : nullptr;
    return t && t->s_name[0] ? t->s_name : "<untitled>";
}

// A purge test clock never fires: when it does, the kernel failed to
// cancel the clocks of a freed object.
void *purgedClockFired(t_object *) {
    error("testschedulepurge: a clock of a freed object fired");
    return nullptr;
}
void *purgedCallRan(t_object *, t_symbol *, int16_t, t_atom *) {
    error("testschedulepurge: a deferred call of a freed object ran");
    return nullptr;
}

} // namespace

std::vector<t_object *> openWindows() {
    std::vector<t_object *> all;
    t_class *windows = class_findbyname(gensym("nobox"), gensym("jwind"));
    method iterate = windows ? class_method(windows, gensym("iterate")) : nullptr;
    if (iterate) reinterpret_cast<void (*)(WindowCallback, void *)>(iterate)(collect, &all);
    return all;
}

void setRelaunchStarter(ProgramStarter start) { relaunchStarter = start ? start : startWithArguments; }

// Starts the relaunch program with the executable and this process's id,
// then quits; the program starts a new instance once this one has gone.
void *tessel_relaunch(t_tessel *x) {
    std::string executable;
    if (!platform::processExecutable(platform::currentProcessId(), &executable)) return nullptr;
    t_pathid support = 0;
    if (path_getsubfolder(path_getsupportpath(), "support", &support) != 0) support = 0;
    char relaunch[MAX_PATH_CHARS] = {};
    if (!support || path_toabsolutesystempath(support, "relaunch.exe", relaunch) != 0 ||
        !platform::isNativeExecutable(relaunch)) {
        cpost("could not find relaunch.exe\n");
        return nullptr;
    }
    if (relaunchStarter(relaunch, {executable, std::to_string(platform::currentProcessId())}) == 0) {
        cpost("CreateProcess failed to launch %s\n", relaunch);
        return nullptr;
    }
    typedmess(tesselOb(x), gensym("quit"), 0, nullptr);
    return nullptr;
}

void *tessel_startuptour(t_tessel *, t_symbol *s, t_atom_long, t_atom *) {
    if (s != gensym("forcestartuptour") && !preferences_getchar("startuptour")) return nullptr;
    if (!class_findbyname(gensym("box"), gensym("tourguide"))) return nullptr;
    t_atom name;
    atom_setsym(&name, gensym("tessel_startuptour.tesseltour"));
    if (auto *tour = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("tourguide"), 1, &name)))
        object_method(tour, gensym("bang"));
    return nullptr;
}

void *tessel_openhelp(t_tessel *x, t_symbol *topic) {
    defer_low(x, reinterpret_cast<method>(postNoHelp), topic ? topic : gensym(""), 0, nullptr);
    return nullptr;
}

void *tessel_reference(t_tessel *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
    if (t_object *w = activeWindow(x); w && answers(w, "reference")) {
        typedmess(w, s, int16_t(argc), argv);
        return nullptr;
    }
    typedmess(tesselOb(x), gensym("showunibrowser"), 0, nullptr);
    return nullptr;
}

void *tessel_installvideoengine(t_tessel *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || atom_gettype(argv) != ATOMTYPE_SYM) {
        error("installvideoengine needs the name of a video engine");
        return nullptr;
    }
    if (argc > 1 && atom_getsym(argv + 1) != gensym("win") && atom_getsym(argv + 1) != gensym("linux"))
        return nullptr;
    t_symbol *name = atom_getsym(argv);
    t_object *attr = object_attr_get(x, gensym("videoengine"));
    if (!attr) return nullptr;
    t_atom_long n = 0;
    t_atom *values = nullptr;
    object_attr_getvalueof(attr, gensym("enumvals"), &n, &values);
    std::vector<t_atom> list(values, values + n);
    if (values) sysmem_freeptr(values);
    bool known = std::any_of(list.begin(), list.end(),
                             [name](const t_atom &a) { return a.a_type == ATOMTYPE_SYM && a.a_w.w_sym == name; });
    if (known || list.size() >= kMostVideoEngines) return nullptr;
    t_atom a;
    atom_setsym(&a, name);
    list.push_back(a);
    class_attr_addattr_atoms(object_class(&x->ob), "videoengine", "enumvals", gensym("atom"), 0,
                             t_atom_long(list.size()), list.data());
    return nullptr;
}

void *tessel_addfiletosearchpath(t_tessel *, t_symbol *file) {
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = {};
    t_pathcache_fast *cache = pathcache_fast_application();
    if (!file || !cache || path_frompathname(file->s_name, &folder, name) != 0 || !name[0]) {
        error("addfiletosearchpath: %s is not a file", file ? file->s_name : "");
        return nullptr;
    }
    pathcache_addentry(cache, nullptr, name, folder);
    return nullptr;
}

void *tessel_removefilefromsearchpath(t_tessel *, t_symbol *file) {
    t_pathid folder = 0;
    char name[MAX_PATH_CHARS] = {};
    if (!file || path_frompathname(file->s_name, &folder, name) != 0 || !name[0]) {
        error("removefilefromsearchpath: %s is not a file", file ? file->s_name : "");
        return nullptr;
    }
    pathcache_fast_removefile(name, folder);
    return nullptr;
}

// Freeing an object must purge what it has pending: none of these fires.
// The purge takes a clock off its scheduler but leaves the clock itself to
// whoever made it. The test's clocks outlive their owners until the next
// run of the test: freed at once, a clock would be cancelled by its own
// free, and a kernel that failed to purge would pass unseen.
// The list is never destroyed, so clocks kept at exit stay reachable.
std::vector<t_clock *> &purgeTestClocks() {
    static auto *clocks = new std::vector<t_clock *>;
    return *clocks;
}

void *tessel_testschedulepurge(t_tessel *) {
    for (t_clock *old : purgeTestClocks()) object_free(old);
    purgeTestClocks().clear();
    t_string *first = string_new("hello");
    defer_low(first, reinterpret_cast<method>(purgedCallRan), nullptr, 0, nullptr);
    t_clock *c = clock_new(first, reinterpret_cast<method>(purgedClockFired));
    clock_fdelay(c, 1000000.0);
    object_free(first);
    purgeTestClocks().push_back(c);
    double delay = 1000000.0;
    for (const char *text : {"hello again", "hello", "again"}) {
        t_string *s = string_new(text);
        t_clock *later = clock_new(s, reinterpret_cast<method>(purgedClockFired));
        clock_fdelay(later, delay);
        delay += 1000000.0;
        object_free(s);
        purgeTestClocks().push_back(later);
    }
    return nullptr;
}

std::vector<t_object *> windowlistCollect() {
    std::vector<t_object *> listed;
    for (t_object *w : openWindows())
        if (object_attr_getlong(w, gensym("listwindow")) && object_attr_getlong(w, gensym("visible")))
            listed.push_back(w);
    std::stable_sort(listed.begin(), listed.end(), [](t_object *a, t_object *b) { return windowitem_compare(a, b) < 0; });
    return listed;
}

namespace {

// A window item of the Window menu's list: the window and the item's data.
struct WindowItem {
    t_object ob;
    t_object *window;
    void *data;
};
t_class *windowItemClass() {
    static t_class *c = [] {
        t_class *k = class_new("windowitem", nullptr, nullptr, int32_t(sizeof(WindowItem)), nullptr, 0);
        if (k) class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The window an item holds; a window given in its place stands for itself.
t_object *windowOf(t_object *itemOrWindow) {
    if (itemOrWindow && windowItemClass() && object_classname(itemOrWindow) == gensym("windowitem"))
        return reinterpret_cast<WindowItem *>(itemOrWindow)->window;
    return itemOrWindow;
}

} // namespace

t_object *windowitem_new(t_object *window, void *data) {
    if (!windowItemClass()) return nullptr;
    auto *x = static_cast<WindowItem *>(object_alloc(windowItemClass()));
    if (!x) return nullptr;
    x->window = window;
    x->data = data;
    return &x->ob;
}

t_object *windowitem_window(t_object *item) { return windowOf(item); }

int windowitem_compare(t_object *a, t_object *b) {
    const auto *ta = reinterpret_cast<const unsigned char *>(titleOf(windowOf(a)));
    const auto *tb = reinterpret_cast<const unsigned char *>(titleOf(windowOf(b)));
    int c = std::strcmp(reinterpret_cast<const char *>(ta), reinterpret_cast<const char *>(tb));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

const std::vector<ShortcutRecord> &shortcutList() { return shortcuts; }

// "shortcut" with a first word: the record is made of the arguments after it.
// Sending it with less is no error: there is nothing to record.
void *tessel_shortcut(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2) return nullptr;
    shortcut_add(argc - 1, argv + 1);
    return nullptr;
}

} // namespace tessel::app

using namespace tessel::app;

void shortcut_add(t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv) return;
    std::string text;
    for (t_atom_long i = 1; i < argc; ++i) {
        char *word = nullptr;
        t_atom_long size = 0;
        atom_gettext(1, argv + i, &size, &word, 0);
        if (word) {
            if (!text.empty()) text += ' ';
            text += word;
            sysmem_freeptr(word);
        }
    }
    if (text.size() > kMostShortcutChars) text.resize(kMostShortcutChars);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    shortcuts.push_back({argv[0], gensym(text.c_str())});
}

void menubar_setwindowmenuindex(long command) {
    t_jmenuitem *item = jmenuitem_lookup_byid(command);
    auto *menubar = static_cast<t_object *>(gensym("menubar")->s_thing);
    if (!item || !menubar || !tessel::object::isLiveObject(menubar)) return;
    // The menu bar keeps the index as an attribute, or takes it as a message.
    if (object_attr_get(menubar, gensym("windowmenuindex"))) {
        object_attr_setlong(menubar, gensym("windowmenuindex"), item->position);
        return;
    }
    t_atom position;
    atom_setlong(&position, item->position);
    typedmess(menubar, gensym("windowmenuindex"), 1, &position);
}

t_atom_long reference_enable(void) {
    auto *t = static_cast<t_tessel *>(gensym("tessel")->s_thing);
    t_object *w = activeWindow(t);
    if (!w) return 1;
    return t_atom_long(reinterpret_cast<intptr_t>(object_method(w, gensym("reference_enable"))));
}

void windowlist_markalldirty(void) {
    for (t_object *w : openWindows())
        if (auto *patcher = static_cast<t_object *>(object_attr_getobj(w, gensym("patcher"))))
            object_attr_setlong(patcher, gensym("dirty"), 1);
}

void windowlist_collect(t_linklist *items) {
    if (!items) return;
    // One window item per listed window, in title order; the list owns them.
    for (t_object *w : windowlistCollect())
        if (t_object *item = windowitem_new(w, nullptr)) linklist_append(items, item);
}
