// Start-up folders and private fonts: the "init" and "extensions" folders
// are walked for patchers (loaded and brought to the front) and plug-ins
// (loaded so their classes register); the fonts folder's files are made
// available to this process only, and removed again at quit.
//
// Start-up steps 27 (fonts), 37 ("init") and 43 ("extensions").
#include "kernel/toolkit_text.h"
#include "tessel/app/startup_folders.h"

#include <fontconfig/fontconfig.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/fourcc.h"
#include "files/visited_folders.h"
#include "tessel/files/loading.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"
#include "app/startup_folders.h"
#include "app/startup_state.h"
#include "platform/file_system.h"

using tessel::files::fourcc;

namespace {

std::vector<std::string> *installedFonts = nullptr;

void removeFonts(void *) {
    if (!installedFonts) return;
    // Only this process's own application fonts are cleared.
    FcConfigAppFontClear(nullptr);
    delete installedFonts;
    installedFonts = nullptr;
}

template <typename Fn> void forEachEntry(t_pathid folder, Fn fn) {
    t_pathfolder *f = path_openfolder(folder);
    if (!f) return;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, name, PATH_NEXT_SNIFF)) fn(type, name);
    path_closefolder(f);
}

} // namespace

void startupfile_load(t_fourcc type, const char *name, t_pathid folder) {
    if (!name) return;
    if (type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("tsxb")) {
        t_symbol *slash = gensym("//");
        void *previous = slash->s_thing;
        slash->s_thing = gensym("tessel")->s_thing;
        t_object *loaded = fileload(name, folder);
        slash->s_thing = previous;
        if (loaded) object_method(loaded, gensym("front"));
    } else if (type == fourcc("ts64")) {
        load_external_dll(name, folder, nullptr);
    }
}

namespace {

// A folder is walked once however many links lead to it: a link back to a
// folder above would otherwise load everything below it again and again.
void walkOnce(t_pathid folder, tessel::files::VisitedFolders &walked) {
    if (!walked.firstVisit(folder)) return;
    forEachEntry(folder, [&](t_fourcc type, const char *name) {
        if (type == fourcc("fold")) {
            t_pathid sub = 0;
            if (std::strcmp(name, "disabled") && path_getsubfolder(folder, name, &sub) == 0) walkOnce(sub, walked);
        } else {
            startupfile_load(type, name, folder);
        }
    });
}

} // namespace

void startupfolder_walk(t_pathid folder) {
    tessel::files::VisitedFolders walked;
    walkOnce(folder, walked);
}

void startupfolder_loadpackages(const char *name) {
    t_linklist *list = packages_createsubpathlist(name, 0);
    for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i) {
        auto folder = t_pathid(intptr_t(linklist_getindex(list, i)));
        forEachEntry(folder, [&](t_fourcc type, const char *entry) {
            if (type != fourcc("fold")) startupfile_load(type, entry, folder);
        });
    }
    if (list) object_free(list);
}

void startupfolders_load(const char *name) {
    t_pathid folder = 0;
    if (path_sysnameinpath(name, &folder) == 0) startupfolder_walk(folder);
    startupfolder_loadpackages(name);
}

namespace tessel::app {

void installFontsFrom(const std::string &folder) {
    t_pathentry entry;
    if (folder.empty() || pathentry_fromfolder(&entry, folder.c_str()) != 0) return;
    t_pathid id = path_id_ensure(&entry);
    if (!id) return;
    if (!installedFonts) {
        installedFonts = new std::vector<std::string>;
        quittask_install(reinterpret_cast<method>(removeFonts), nullptr);
    }
    size_t before = installedFonts->size();
    forEachEntry(id, [&](t_fourcc, const char *name) {
        char full[MAX_PATH_CHARS] = "";
        if (path_toabsolutesystempath(id, name, full) != 0) return;
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(full))) return;
        cpost("installed font: %s\n", full);
        installedFonts->push_back(full);
    });
    // The toolkit keeps a font list of its own, read from the system's font
    // folders: it draws with these fonts only once it has listed them too.
    if (installedFonts->size() > before)
        juce::Typeface::scanFolderForFonts(juce::File(tessel::kernel::toolkitText(folder.c_str())));
}

} // namespace tessel::app

void fonts_install(void) {
    if (tessel::app::supportFolder().empty()) return;
    tessel::app::installFontsFrom(tessel::app::supportFolder() + "/fonts");
}

// Key listeners.
namespace {

t_outlet *listeners[2][4] = {};

using KeyHook = void (*)(int32_t, int32_t, int32_t, int32_t);

long deliver(int up, int32_t character, int32_t keycode, int32_t modifiers, int32_t keynum) {
    static t_symbol *hooks[2] = {gensym("##keylistener##"), gensym("##keyuplistener##")};
    if (auto hook = reinterpret_cast<KeyHook>(hooks[up]->s_thing)) hook(character, keycode, modifiers, keynum);
    t_outlet **out = listeners[up];
    if (!out[0] && !out[1] && !out[2] && !out[3]) return 0;
    if (modifiers & 512) return 1;
    if (out[3]) outlet_int(out[3], keynum);
    if (out[2]) {
        int32_t word = ((modifiers & 1) << 8) | ((modifiers & 2) << 8) | ((modifiers & 256) << 2) |
                       ((modifiers & 8) << 8) | ((modifiers & 4) << 10);
        outlet_int(out[2], word);
    }
    if (out[1] && keycode != -1) outlet_int(out[1], keycode);
    if (out[0] && character != 0) outlet_int(out[0], character);
    return 1;
}

} // namespace

long tessel_unicodekeydown(int32_t character, int32_t keycode, int32_t modifiers, int32_t keynum) {
    return deliver(0, character, keycode, modifiers, keynum);
}
long tessel_unicodekeyup(int32_t character, int32_t keycode, int32_t modifiers, int32_t keynum) {
    return deliver(1, character, keycode, modifiers, keynum);
}
void tessel_setkeylistener(int32_t up, int32_t slot, t_outlet *outlet) {
    if (up < 0 || up > 1 || slot < 0 || slot > 3) return;
    listeners[up][slot] = outlet;
}

void tfl_init(void) {}
void tfl_idle(void) {}
void plug_init(void) {}
void plug_free(void) {}
