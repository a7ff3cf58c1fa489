// What the class of `tessel` tells the inspector that shows its
// preferences (title, size, fonts, toolbar, common tab), the window's
// "showprefsfolder" command, and the preference editors: patchers of the
// "preference-editors" folder listed in a menu and opened by item. The
// window itself is the single inspector's (inspector/single_inspector.cpp),
// which "preferences" makes by class name.
#include <algorithm>
#include <cstring>
#include <map>

#include "app/preferences_window.h"
#include "platform/document_opener.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace {

// buildWindow presets its four doubles to 0 and replaces each one still 0 by a default, so these
// answers give a window at 100, 100 that is 640 by 360.
void *inspectorRect(t_tessel *, double *x, double *y, double *w, double *h) {
    // A zero position lets the inspector place the window itself.
    if (x) *x = 0;
    if (y) *y = 0;
    if (w) *w = 640;
    if (h) *h = 360;
    return nullptr;
}

// preferencesWindowShow sends this before buildWindow, which reads cluelookupattr when it makes
// the box; set later, the flag would miss that box. The 336 replaces the inspector's initial name
// width of 200.
void *inspectorCustomize(t_tessel *, t_object *inspector) {
    if (!inspector) return nullptr;
    object_attr_setfloat(inspector, gensym("name_width"), 336.0);
    object_attr_setlong(inspector, gensym("cluelookupattr"), 1);
    return nullptr;
}

// Gives the symbol both through the pointer and as the result. buildWindow passes a pointer and
// ignores the result.
void *answerSym(t_symbol **out, t_symbol *s) {
    if (out) *out = s;
    return s;
}

// Text shown to the user goes through symbol_tr; the class and toolbar names are identifiers and
// stay the same in every language.
void *inspectorTitle(t_tessel *, t_symbol **out) { return answerSym(out, symbol_tr(gensym("Preferences"))); }
void *inspectorClueclass(t_tessel *, t_symbol **out) { return answerSym(out, gensym("tessel")); }
void *inspectorToolbarid(t_tessel *, t_symbol **out) { return answerSym(out, gensym("preferenceswindow")); }
void *inspectorCommontab(t_tessel *, t_symbol **out) { return answerSym(out, symbol_tr(gensym("Patching"))); }

// These are names of attributes, not font values: chooseFont reads the attributes from the
// inspected object, so the rows follow the user's own font settings.
void *inspectorFontattr(t_tessel *, t_symbol **name, t_symbol **size, t_symbol **face) {
    if (name) *name = gensym("default_fontname");
    if (size) *size = gensym("default_fontsize");
    if (face) *face = gensym("default_fontface");
    return nullptr;
}

// forwardCommand and inspectorUpdatecommand ask here before a command is passed on. A further
// toolbar command needs its name accepted here as well as a method on the class, or it stays
// disabled.
t_atom_long commandEnable(t_tessel *, t_symbol *command) { return command == gensym("showprefsfolder") ? 1 : 0; }

// The folder goes to a "workspace" object when such a class exists; else
// the desktop's file browser shows it.
void *showPrefsFolder(t_tessel *) {
    t_pathid folder = 0;
    // The null name selects kPreferencesFolderName, and the 1 has a missing folder made, so there
    // is something to show even before any preference was saved.
    if (preferences_path(nullptr, 1, &folder) != 0) return nullptr;
    t_class *workspace = class_findbyname(gensym("nobox"), gensym("workspace"));
    if (workspace) {
        t_object *w = static_cast<t_object *>(object_new(gensym("nobox"), gensym("workspace")));
        if (!w) return nullptr;
        // The message passes its arguments untyped, so the folder id is widened to pointer size
        // first.
        object_method(w, gensym("revealinfinder"), reinterpret_cast<void *>(intptr_t(folder)), const_cast<char *>(""));
        object_free(w);
        return nullptr;
    }
    char text[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(folder, "", text) != 0) return nullptr;
    int err = 0;
    if (!tessel::platform::openWithDesktop(text, &err)) object_error(nullptr, "showprefsfolder: cannot show %s", text);
    return nullptr;
}

// State shared by the two editor messages: tessel_listeditors fills the table while building the
// menu, and tessel_editor looks the chosen item's id up in it. A folder of 0 means none was found.
struct Editors {
    bool looked = false;
    t_pathid folder = 0;
    t_hashtab *table = nullptr;
};

Editors &editors() {
    static auto *e = new Editors; // kept for the run
    return *e;
}

// The match is case-sensitive and may fall anywhere in the file name.
long skipAudioStatus(t_fourcc, const char *name, t_pathid) { return std::strstr(name, "Audio Status") ? 1 : 0; }

} // namespace

namespace tessel::app {

void preferencesWindowAddMethods(t_class *c) {
    // The cast drops each function's signature and ATOMTYPE_CANT leaves arguments unchecked, so a
    // changed parameter list must be matched by hand at the senders.
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(inspectorRect, "inspector_rect");
    add(inspectorCustomize, "inspector_customize");
    add(inspectorTitle, "inspector_title");
    add(inspectorClueclass, "inspector_clueclass");
    add(inspectorFontattr, "inspector_fontattr");
    add(inspectorToolbarid, "inspector_toolbarid");
    add(inspectorCommontab, "inspector_getcommontabname");
    add(commandEnable, "command_enable");
    add(showPrefsFolder, "showprefsfolder");
}

void *tessel_listeditors(t_tessel *, t_jmenu *menu, t_jcommand *command) {
    auto &e = editors();
    if (!e.looked) {
        // Set before the search, so a failed search also counts: a folder added later in the run
        // is not noticed.
        e.looked = true;
        if (path_sysnameinpath("preference-editors", &e.folder) != 0) e.folder = 0;
    }
    if (!e.folder || !command) return nullptr;
    // Each listing starts a new table, so ids from an earlier menu must not be kept.
    if (e.table) object_free(e.table);
    e.table = hashtab_new(0);
    jmenu_clearenums(menu, command);
    jmenu_enumerate_path(menu, command, e.folder, JMENU_PATH_NOSUFFIX | JMENU_PATH_ELLIPSIS | JMENU_PATH_KEEPITEMS,
                         skipAudioStatus, TYPELIST_DOCUMENTS, e.table, "prefeditors");
    return nullptr;
}

void *tessel_editor(t_tessel *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 2 || !argv) return nullptr;
    // The id is the second atom; the first is not read. A float is accepted and truncated, so 12.0
    // selects item 12.
    if (atom_gettype(argv + 1) != ATOMTYPE_LONG && atom_gettype(argv + 1) != ATOMTYPE_FLOAT) {
        object_error(nullptr, "editor: the item id must be a number");
        return nullptr;
    }
    long id = long(atom_getlong(argv + 1));
    post("prefeditors_fromcmd cmd %lx", id);
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    if (jmenu_enumerate_getfile(editors().table, id, nullptr, name, &path, nullptr) != 0) return nullptr;
    onecopy_fileload(name, path);
    return nullptr;
}

} // namespace tessel::app
