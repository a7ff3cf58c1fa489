// The File Preferences window's objects: the controller "filepreferences"
// (its owner, title, commands and their enablers, the window's life) and
// the viewer "fpviewer", the client of the slot table, which answers the
// table's cell, editor and value messages through the path-slot operations.
// The window is a locked patcher holding one "fpviewer" box; each view of
// that patcher shows the table component inside the box.
//
// The box's component owns the table ("newpatcherview"); slot changes made
// elsewhere refresh it through a hook of the slots. The commands are the
// buttons of the window's toolbar (the interface file's group
// "filepreferenceswindow", commands of target "owner"): they reach the
// controller through the view's "command" dispatch, and the table asks the
// toolbar to read their enablers again when its selection changes.
#include "app/file_preferences_window.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "app/patcher_services.h"
#include "app/file_preferences_window_view.h"
#include "dataview/text_editor.h"
#include "tessel/box/jbox.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/files/path.h"
#include "tessel/files/path_slots.h"
#include "files/fourcc.h"
#include "files/path_slots_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

// Where the window opens, and how its rows look.
constexpr int kLeft = 200, kTop = 100, kRight = 585, kBottom = 380;
// viewerNew starts from these two values and buildWindow sends them again as box attributes, so a
// change here reaches both.
constexpr double kRowHeight = 22, kFontSize = 14;
// Data-view editor kinds and the option bits of the two text editors.
constexpr t_atom_long kNoEditor = 0, kCheckBox = 1, kTextEditor = 2;
// The path value is the name value plus 8 and 16 (25 = 1 + 8 + 16); editorOf hands either one on
// unchanged, and only for slots that can be edited.
constexpr t_atom_long kNameOptions = 1, kPathOptions = 25;

struct Controller;

// The viewer box: the object itself is inlet 0, no border, drawn last,
// grown both ways; its class has the font attributes and a colour.
constexpr int32_t kViewerNewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_DRAWINLAST | JBOX_GROWBOTH;
constexpr int32_t kViewerClassFlags = JBOX_FONTATTR | JBOX_COLOR;

// The box must stay the first member, since object pointers are cast straight to Viewer. The
// memory comes from object_alloc, which runs no C++ constructor, so the SafePointer is held by
// pointer and made in viewerNew.
struct Viewer {
    t_jbox box;
    // Set by buildWindow once the box exists; until then viewerNewpatcherview makes no table.
    t_object *owner; // the controller
    double rowheight;
    t_jrgba brgba, frgba, frgba2, textcolor;
    t_symbol *fontname;
    double fontsize;
    // A copy of the slot count taken by the last refresh; viewerSelect checks its range against
    // this number, not against the slots themselves.
    t_atom_long rows;     // rows the table shows
    t_atom_long selected; // slot number of the selected row, 0 for none
    // Starts as the window's size and follows containersizechange afterwards.
    double width, height;
    // The table a view of the patcher shows inside the box, while one does;
    // the box's component owns it.
    juce::Component::SafePointer<FilePreferencesView> *shown;
};

// The object header must come first here as well, because asController casts. A controller stands
// in globalControllers just while its owner is null; setOwner and controllerFree keep that true.
struct Controller {
    t_object ob;
    t_object *patcher; // the window's patcher, null while it is closed
    Viewer *viewer;    // the box in it, null while the window is closed
    t_object *owner;   // answers the path-slot messages; null for the global slots
    t_symbol *title;
};

// Null until filePreferencesClassInit has run; that function also reads it as the mark that both
// classes are registered.
t_class *controllerClass = nullptr;
t_class *viewerClass = nullptr;

// Controllers over the global slots hear of every change to them.
std::vector<Controller *> &globalControllers() {
    // Created at the first call, so it does not depend on the order in which other files' statics
    // are set up.
    static std::vector<Controller *> list;
    return list;
}

Controller *asController(t_object *x) { return x && object_class(x) == controllerClass ? reinterpret_cast<Controller *>(x) : nullptr; }
Viewer *asViewer(t_object *x) { return x && object_class(x) == viewerClass ? reinterpret_cast<Viewer *>(x) : nullptr; }

// Goes from the viewer to its controller to the object that answers for the slots. Null is a
// normal answer: the path-slot operations take it as the global slots.
t_object *ownerOf(Viewer *v) {
    Controller *c = v ? asController(v->owner) : nullptr;
    return c ? c->owner : nullptr;
}

// A failed lookup returns the fallback itself rather than the local copy, so nothing a failing
// call may have written there gets through.
t_jrgba colourNamed(const char *name, t_jrgba fallback) {
    t_jrgba on = fallback;
    if (jcolor_getcolor(gensym(name), &on, nullptr) != 0) return fallback;
    return on;
}

// --- refreshing ---

void refresh(Controller *c) {
    // With the window closed there is nothing to update; filepreferences_show refreshes again once
    // the viewer exists.
    if (!c || !c->viewer) return;
    Viewer *v = c->viewer;
    t_atom_long n = pathslot_getprefsize(c->owner);
    // Rows r+1 ... n join, or rows n+1 ... r leave; equal counts redraw.
    v->rows = n < 0 ? 0 : n;
    // The selection is a slot number, not a folder. With 5 rows and slot 5 selected, losing a row
    // clears the selection; slot 3 would stay selected whatever folder it now holds. The row count
    // has to be updated first.
    if (v->selected > v->rows) v->selected = 0;
    // There may be no table on screen; the row count and selection above are still brought up to
    // date.
    if (FilePreferencesView *view = filePreferencesView(&c->ob)) view->refresh();
}

// Runs as the hook of the slots. It walks the live list, so nothing reached from refresh may
// create or free a controller or change its owner. Controllers with an owner are not in the list
// and refresh themselves after their own edits.
void refreshGlobal() {
    for (Controller *c : globalControllers()) refresh(c);
}

// --- the viewer: the table's client ---

void *viewerNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *v = static_cast<Viewer *>(object_alloc(viewerClass));
    if (!v) return nullptr;
    // The nothrow form gives null instead of an exception, which must not leave a function called
    // through the object system's C-style method pointer.
    v->shown = new (std::nothrow) juce::Component::SafePointer<FilePreferencesView>();
    if (!v->shown || jbox_new(&v->box, kViewerNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(v);
        return nullptr;
    }
    // These defaults go in before attr_dictionary_process, so that row height and colours given in
    // the box's dictionary win; set afterwards, they would overwrite them.
    v->rowheight = kRowHeight;
    v->brgba = colourNamed("inspector_background", {1, 1, 1, 1});
    v->frgba = colourNamed("refbar_stripe2", {0.95, 0.95, 0.95, 1});
    v->frgba2 = colourNamed("inspector_selectedrow", {0.7, 0.8, 0.95, 1});
    v->textcolor = colourNamed("tesselwindow_posttext", {0, 0, 0, 1});
    v->width = kRight - kLeft;
    v->height = kBottom - kTop;
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(v, d);
    // Read from the box after the dictionary was processed, so that the font buildWindow asks for
    // is the one kept. viewerLook relies on the name never being left null.
    v->fontname = v->box.b_fontname ? v->box.b_fontname : gensym("Lato Regular");
    v->fontsize = v->box.b_fontsize > 0 ? v->box.b_fontsize : kFontSize;
    jbox_ready(&v->box);
    return v;
}

// Deletes only the SafePointer, not the table it refers to, which belongs to the component of the
// view. The field is nulled because the other methods test it before use.
void viewerFree(Viewer *v) {
    jbox_free(&v->box);
    delete v->shown;
    v->shown = nullptr;
}

// A view of the patcher shows the table inside the box; the box's component
// takes it and deletes it with itself.
void *viewerNewpatcherview(Viewer *v, t_object *view) {
    // A view that appears before the viewer has its controller gets no table, which is why
    // buildWindow sets the owner before filepreferences_show sends "vis".
    if (!view || !v->owner) return nullptr;
    auto table = std::make_unique<FilePreferencesView>(&v->box.b_ob);
    // Noted while the unique_ptr still holds the table, as the next line gives it away. If several
    // views are opened, this refers to the latest table only.
    if (v->shown) *v->shown = table.get();
    object_method(view, gensym("setcontainedcomponent"), v, table.release());
    return nullptr;
}

// Forgets the table without deleting it; refresh then finds no view and updates only the numbers.
void *viewerFreepatcherview(Viewer *v, t_object *) {
    if (v->shown) *v->shown = nullptr;
    return nullptr;
}

// The room counts the closing zero: "hello" into 4 bytes becomes "hel". A room of zero or less
// must stop here, since a negative one would turn into a huge size_t.
void copyCut(const char *text, char *out, t_atom_long room) {
    if (!out || room <= 0) return;
    std::snprintf(out, size_t(room), "%s", text ? text : "");
}

// The row is the slot number, counted from 1. Columns other than the three below, such as
// "recursive", give an empty text.
void *getcelltext(Viewer *v, t_symbol *column, t_atom_long row, char *out, t_atom_long room) {
    t_object *owner = ownerOf(v);
    t_symbol *s = nullptr;
    // Declared outside the branches because text may point into it until copyCut has run.
    char number[32];
    const char *text = "";
    if (column == gensym("name")) {
        pathslot_getname(owner, row, &s);
        text = s ? s->s_name : "";
    } else if (column == gensym("path")) {
        pathslot_getpath(owner, row, &s);
        text = s ? s->s_name : "";
    } else if (column == gensym("slot")) {
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(row));
        text = number;
    }
    copyCut(text, out, room);
    return nullptr;
}

// The count is zeroed first, so a column with no value here, such as "name" or "path", is answered
// as having none.
void *getcellvalue(Viewer *v, t_symbol *column, t_atom_long row, t_atom_long *count, t_atom *out) {
    if (count) *count = 0;
    if (!out || !count) return nullptr;
    if (column == gensym("slot")) {
        atom_setlong(out, row);
        *count = 1;
    } else if (column == gensym("recursive")) {
        t_atom_long flags = 0;
        pathslot_getflags(ownerOf(v), row, &flags);
        // Only the lowest bit is the check box's state: flags of 3 show as 1 and flags of 2 as 0.
        atom_setlong(out, flags & 1);
        *count = 1;
    }
    return nullptr;
}

// Folders may be given to the path cell.
void *getcellfiletypes(Viewer *, t_symbol *column, t_atom_long *count, t_fourcc **types, char *flag) {
    // The outputs are cleared before any test, so a caller that gets no types finds zero and null.
    // When there is a type, its block comes from sysmem_newptr and no pointer to it is kept here,
    // so freeing it falls to the caller.
    if (count) *count = 0;
    if (types) *types = nullptr;
    if (column != gensym("path") || !count || !types) return nullptr;
    *types = reinterpret_cast<t_fourcc *>(sysmem_newptr(sizeof(t_fourcc)));
    if (!*types) return nullptr;
    **types = files::fourcc("fold");
    *count = 1;
    if (flag) *flag = 1;
    return nullptr;
}

// The column's own name serves as the name of the clue, so a new column needs an entry of the same
// name in that category.
void *clue(Viewer *, t_symbol *column, t_symbol **category, t_symbol **name, t_atom_long *flag) {
    if (category) *category = gensym("filepreferenceswindow");
    if (name) *name = column;
    if (flag) *flag = 1;
    return nullptr;
}
// The row is ignored: a cell shows the same clue as its column's heading.
void *cellclue(Viewer *v, t_symbol *column, t_atom_long, t_symbol **category, t_symbol **name, t_atom_long *flag) {
    return clue(v, column, category, name, flag);
}

// The caller must provide room for four doubles, filled in the order red, green, blue, alpha.
void *textcolor(Viewer *v, double *rgba) {
    if (!rgba) return nullptr;
    rgba[0] = v->textcolor.red;
    rgba[1] = v->textcolor.green;
    rgba[2] = v->textcolor.blue;
    rgba[3] = v->textcolor.alpha;
    return nullptr;
}

// Decides for both text columns. The path cell of an editable slot gets kind 2 with options 25;
// that of a read-only slot gets 0 and 0, so no editor opens on it.
void editorOf(Viewer *v, t_atom_long row, t_atom_long *kind, t_atom_long *options, t_atom_long options2) {
    bool readOnly = pathslot_isreadonly(ownerOf(v), row) != 0;
    if (kind) *kind = readOnly ? kNoEditor : kTextEditor;
    if (options) *options = readOnly ? 0 : options2;
}
void *nameRowcomponent(Viewer *v, t_atom_long row, t_atom_long *kind, t_atom_long *options) {
    editorOf(v, row, kind, options, kNameOptions);
    return nullptr;
}
void *pathRowcomponent(Viewer *v, t_atom_long row, t_atom_long *kind, t_atom_long *options) {
    editorOf(v, row, kind, options, kPathOptions);
    return nullptr;
}
// Unlike the text columns this offers its check box on read-only rows too; recursiveSetvalue is
// what refuses the change there.
void *recursiveRowcomponent(Viewer *, t_atom_long, t_atom_long *kind, t_atom_long *options) {
    if (kind) *kind = kCheckBox;
    if (options) *options = 0;
    return nullptr;
}

// The value of an edit: a symbol (or string) for the texts, a number for the
// flag. Anything else is refused and changes nothing.
t_symbol *textValue(const char *selector, t_atom_long argc, t_atom *argv) {
    // Tries a symbol, then a "string" object. A null symbol or a string object without text falls
    // through to the error like any other atom.
    if (argc >= 1 && argv && argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym) return argv[0].a_w.w_sym;
    if (argc >= 1 && argv && argv[0].a_type == ATOMTYPE_OBJ && argv[0].a_w.w_obj &&
        object_classname(argv[0].a_w.w_obj) == gensym("string")) {
        // The text is interned by gensym, so the result does not depend on how long the string
        // object lives.
        if (auto *s = static_cast<const char *>(object_method(argv[0].a_w.w_obj, gensym("getptr"))))
            return gensym(s);
    }
    error("%s: expected a text", selector);
    return nullptr;
}

// A text typed into an editable cell: stored by the slot operation, then
// the rows are refreshed.
void setText(Viewer *v, const char *selector, void (*store)(t_object *, t_atom_long, t_symbol *), t_atom_long row,
             t_atom_long argc, t_atom *argv) {
    t_object *owner = ownerOf(v);
    // Checked again although editorOf offers no editor for such a slot, because the message can
    // arrive without an editor having been opened. It is ignored without an error.
    if (pathslot_isreadonly(owner, row)) return;
    if (t_symbol *s = textValue(selector, argc, argv)) {
        store(owner, row, s);
        // Needed even with the slots' hook, which does not reach a controller that has an owner.
        refresh(asController(v->owner));
    }
}
void *nameSetvalue(Viewer *v, t_atom_long row, t_atom_long argc, t_atom *argv) {
    setText(v, "name_setvalue", pathslot_setname, row, argc, argv);
    return nullptr;
}
void *pathSetvalue(Viewer *v, t_atom_long row, t_atom_long argc, t_atom *argv) {
    setText(v, "path_setvalue", pathslot_setpath, row, argc, argv);
    return nullptr;
}
void *recursiveSetvalue(Viewer *v, t_atom_long row, t_atom_long argc, t_atom *argv) {
    t_object *owner = ownerOf(v);
    // Comes before the check of the value, so a wrong atom sent to a read-only row posts no error.
    if (pathslot_isreadonly(owner, row)) return nullptr;
    if (argc < 1 || !argv || (argv[0].a_type != ATOMTYPE_LONG && argv[0].a_type != ATOMTYPE_FLOAT)) {
        error("recursive_setvalue: expected a number");
        return nullptr;
    }
    // A float is compared as a float: 0.5 switches the flag on, where a conversion to an integer
    // first would make it 0.
    bool on = argv[0].a_type == ATOMTYPE_LONG ? argv[0].a_w.w_long != 0 : argv[0].a_w.w_float != 0;
    pathslot_setflags(owner, row, on ? 1 : 0);
    refresh(asController(v->owner));
    return nullptr;
}

t_atom_long containersizechange(Viewer *v, double width, double height) {
    v->width = width;
    v->height = height;
    return 1;
}

// Present so that the message is answered; a double click changes nothing here.
void *doubleclick(Viewer *) { return nullptr; }

// --- the controller ---

void *controllerNew() {
    auto *c = static_cast<Controller *>(object_alloc(controllerClass));
    if (!c) return nullptr;
    // Translated once, when the controller is made. The "title" attribute may replace it, but
    // buildWindow reads it only while building, so a new title does not reach a window already
    // open.
    c->title = symbol_tr(gensym("File Preferences"));
    // A new controller counts as one over the global slots; setOwner takes it off the list when it
    // is given an owner.
    globalControllers().push_back(c);
    return c;
}

void closeWindow(Controller *c) {
    // Makes a second call do nothing, so one closing sends "wclose" once.
    if (!c->patcher && !c->viewer) return;
    // The patcher takes its views (and the table in them) and its box.
    if (t_object *p = c->patcher) {
        // Detached and cleared before the patcher is freed, so that its "free" notice does not
        // come back through controllerNotify and send a second "wclose".
        object_detach_byptr(c, p);
        c->patcher = nullptr;
        object_free(p);
    }
    c->viewer = nullptr;
    object_notify(c, gensym("wclose"), nullptr);
}

void controllerFree(Controller *c) {
    auto &list = globalControllers();
    // Off the list before the window closes, so that a slot change during the closing cannot
    // refresh a controller that is going away.
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    closeWindow(c);
}

// Anything but an object atom, an empty value included, means the global slots.
t_max_err setOwner(Controller *c, void *, t_atom_long argc, t_atom *argv) {
    t_object *owner = argc > 0 && argv && argv[0].a_type == ATOMTYPE_OBJ ? argv[0].a_w.w_obj : nullptr;
    c->owner = owner;
    auto &list = globalControllers();
    // Taken out first in every case and added back only without an owner, so setting a null owner
    // twice still leaves one entry and one refresh per change.
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    if (!owner) list.push_back(c);
    // The table now shows other slots. The selected number survives if the new count still covers
    // it.
    refresh(c);
    return 0;
}

// When its window's patcher goes, the controller lets go of it.
void *controllerNotify(Controller *c, t_symbol *, t_symbol *msg, void *sender, void *) {
    // This is the path for a patcher freed by others; closeWindow is the path for one freed here.
    // The test of the sender matters while the window is closed, when a null sender would equal
    // the null patcher. The patcher is only let go, as it is already being freed.
    if (msg == gensym("free") && sender && sender == c->patcher) {
        object_detach_byptr(c, c->patcher);
        c->patcher = nullptr;
        c->viewer = nullptr;
        object_notify(c, gensym("wclose"), nullptr);
    }
    return nullptr;
}

// The menu update protocol: the answer is returned (non-zero enable, 0 grey)
// and also stored through the 32-bit slot the caller passes.
t_atom_long updatecommand(Controller *c, t_symbol *command, int32_t *enabled) {
    // Starts as enabled, so a null command, an unknown one or one registered without an enabler is
    // reported as 1.
    t_atom_long answer = 1;
    method enabler = nullptr;
    if (command && object_getenabler(&c->ob, command, &enabler) == 0 && enabler)
        answer = reinterpret_cast<t_atom_long (*)(Controller *, t_symbol *)>(enabler)(c, command);
    if (enabled) *enabled = int32_t(answer);
    return answer;
}

// Zero also stands for a closed window, so commands that need a row turn grey and do nothing.
t_atom_long selected(Controller *c) { return c->viewer ? c->viewer->selected : 0; }

t_atom_long alwaysEnabled(Controller *, t_symbol *) { return 1; }
t_atom_long rowSelected(Controller *c, t_symbol *) { return selected(c) > 0 ? 1 : 0; }
t_atom_long removeEnabled(Controller *c, t_symbol *) {
    // The order matters: the slot operation is asked only about a real slot number, never about 0.
    return selected(c) > 0 && !pathslot_isreadonly(c->owner, selected(c)) ? 1 : 0;
}
t_atom_long listEnabled(Controller *c, t_symbol *) { return pathslot_getprefsize(c->owner) > 0 ? 1 : 0; }

void *addpathCommand(Controller *c) {
    // Slots count from 1, so with 4 slots the new one is number 5, and with none it is number 1.
    pathslot_addslot(c->owner, pathslot_getprefsize(c->owner) + 1);
    refresh(c);
    return nullptr;
}

void *removepathCommand(Controller *c) {
    t_atom_long s = selected(c);
    // Tested here as well as in the enabler, since the command can be sent without its enabler
    // being asked.
    if (s <= 0) return nullptr;
    // An owner's slot is removed by the slot operation alone; the global slots take the longer way
    // below, where the search path and the stored preference are changed too.
    if (c->owner) {
        pathslot_removeslot(c->owner, s);
        refresh(c);
        return nullptr;
    }
    // Count, path, name and flags are all read before anything changes: the path is needed to
    // leave the search path, and name and flags are written back for a slot that stays.
    t_atom_long last = pathslot_getprefsize(nullptr);
    t_symbol *path = nullptr, *name = nullptr;
    t_atom_long flags = 0;
    pathslot_getpath(nullptr, s, &path);
    pathslot_getname(nullptr, s, &name);
    pathslot_getflags(nullptr, s, &flags);
    t_symbol *none = gensym("<none>");
    if (path && path != none) searchpath_removebyname(path->s_name);
    // The last slot is cleared and its row goes; any other keeps its name.
    if (s == last) path_setprefstring(PATHPREF_SLOT, s, none, 0, none);
    else
        path_setprefstring(PATHPREF_SLOT, s, none, int16_t(flags), name);
    refresh(c);
    return nullptr;
}

void *listpathsCommand(Controller *c) {
    t_handle text = pathslot_listpaths(c->owner);
    // The "jed" class has to be set up before object_new looks it up by name.
    tessel::dataview::textEditorClassInit();
    if (auto *ed = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), nullptr))) {
        // Copied by the handle's size, as nothing here says the text ends in a zero; the string
        // then supplies the zero that c_str needs. A null handle gives an empty editor.
        std::string body = text ? std::string(*text, size_t(sysmem_handlesize(text))) : std::string();
        object_method(ed, gensym("settext"), body.c_str(), gensym("utf-8"));
        object_attr_setsym(ed, gensym("title"), symbol_tr(gensym("Path List")));
    }
    // Freed whether or not an editor could be made. The editor itself is not remembered, so
    // closing this window leaves it open.
    if (text) sysmem_freehandle(text);
    return nullptr;
}

// Showing a folder in the file browser is the work of a "workspace" object,
// which only something outside this system registers.
void *revealCommand(Controller *c) {
    t_atom_long s = selected(c);
    if (s <= 0) return nullptr;
    t_symbol *path = nullptr;
    pathslot_getpath(c->owner, s, &path);
    // An empty slot has no folder to show, and the command ends without a message.
    if (!path || path == gensym("<none>")) return nullptr;
    t_pathentry entry;
    char name[MAX_PATH_CHARS];
    if (pathentry_fromname(path->s_name, &entry, name) != 0) return nullptr;
    t_pathid id = path_id_ensure(&entry);
    // The class is looked up before object_new, so that without a registered "workspace" the
    // command ends quietly.
    if (!id || !class_findbyname(gensym("nobox"), gensym("workspace"))) return nullptr;
    if (auto *ws = static_cast<t_object *>(object_new(gensym("nobox"), gensym("workspace")))) {
        // Widened to t_atom_long before the cast, so that the argument passed has the full width
        // of a pointer.
        object_method(ws, gensym("revealinfinder"), reinterpret_cast<void *>(t_atom_long(id)));
        object_free(ws);
    }
    return nullptr;
}

// The window: a locked patcher without scroll bars, holding the viewer box
// over its whole area.
void buildWindow(Controller *c) {
    const char *title = c->title ? c->title->s_name : "File Preferences";
    // The rectangle is left, top, width and height: 585 - 200 gives 385 and 380 - 100 gives 280.
    const double width = kRight - kLeft, height = kBottom - kTop;
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid filepreferenceswindow",
                                         double(kLeft), double(kTop), width, height, title, 1.0, 1.0, 1.0, 1.0);
    t_object *patcher = newLockedPatcher(d, false);
    if (!patcher) return;
    // The attachment is what brings the patcher's "free" notice to controllerNotify. If the plain
    // attach fails, the patcher is registered under "nobox" and attached in one go.
    if (object_attach_byptr(c, patcher) != KERNEL_ERR_NONE) object_attach_byptr_register(c, patcher, gensym("nobox"));
    c->patcher = patcher;
    t_symbol *font = preferences_uifontname();
    t_dictionary *box = dictionary_sprintf("@tesselclass fpviewer @patching_rect 0. 0. %.6f %.6f @fontname \"%s\" "
                                           "@fontsize %.6f @rowheight %.6f",
                                           width, height, font && *font->s_name ? font->s_name : "Lato Regular",
                                           kFontSize, kRowHeight);
    t_dictionary *entry = box ? dictionary_new() : nullptr;
    // Once appended, the box dictionary belongs to the entry and is freed with it below; it is
    // freed by itself only when there is no entry to take it.
    if (entry) dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(box));
    else if (box) object_free(box);
    t_object *made = entry ? newobject_fromdictionary(patcher, entry) : nullptr;
    if (entry) object_free(entry);
    // The class check keeps some other object made from the dictionary from being used as a
    // Viewer.
    c->viewer = made ? asViewer(made) : nullptr;
    if (!c->viewer) {
        error("could not make fpviewer");
        return;
    }
    // Written directly, since the "owner" attribute is closed to users. From here on the viewer's
    // methods find the right slots.
    c->viewer->owner = &c->ob;
}

// The cast drops the parameter types, so the compiler does not check a handler against its
// callers; changing a handler's parameters means changing whoever sends the message.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

void filePreferencesClassInit() {
    // Makes later calls do nothing, which lets filePreferencesNew call this each time.
    if (controllerClass) return;
    t_class *v = class_new("fpviewer", fn(viewerNew), fn(viewerFree), int32_t(sizeof(Viewer)), nullptr, ATOMTYPE_GIMME,
                           0);
    jbox_initclass(v, kViewerClassFlags);
    class_attr_addattr_parse(v, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(v, fn(viewerNewpatcherview), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(viewerFreepatcherview), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(getcelltext), "getcelltext", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(getcellvalue), "getcellvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(getcellfiletypes), "getcellfiletypes", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(clue), "columnclue", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(cellclue), "cellclue", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(textcolor), "textcolor", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(nameRowcomponent), "name_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(pathRowcomponent), "path_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(recursiveRowcomponent), "recursive_rowcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(nameSetvalue), "name_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(pathSetvalue), "path_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(recursiveSetvalue), "recursive_setvalue", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(containersizechange), "containersizechange", ATOMTYPE_CANT, 0);
    class_addmethod(v, fn(doubleclick), "doubleclick", ATOMTYPE_CANT, 0);
    // Each colour is exposed as four float64 values starting at its offset, which holds only while
    // t_jrgba is four doubles in a row.
    for (auto [name, offset] : {std::pair{"brgba", offsetof(Viewer, brgba)}, std::pair{"frgba", offsetof(Viewer, frgba)},
                                std::pair{"frgba2", offsetof(Viewer, frgba2)}})
        class_addattr(v, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, int32_t(offset)));
    class_addattr(v, attr_offset_new("rowheight", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Viewer, rowheight))));
    class_addattr(v, attr_offset_new("owner", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(Viewer, owner))));
    class_register(gensym("box"), v);
    viewerClass = v;

    t_class *c = class_new("filepreferences", fn(controllerNew), fn(controllerFree), int32_t(sizeof(Controller)),
                           nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(controllerNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(updatecommand), "updatecommand", ATOMTYPE_CANT, 0);
    // Each command is registered together with its enabler, which updatecommand looks up by the
    // same name.
    class_addcommand(c, fn(addpathCommand), fn(alwaysEnabled), nullptr, "addpath");
    class_addcommand(c, fn(removepathCommand), fn(removeEnabled), nullptr, "removepath");
    class_addcommand(c, fn(listpathsCommand), fn(listEnabled), nullptr, "listpaths");
    class_addcommand(c, fn(revealCommand), fn(rowSelected), nullptr, "revealinfinder");
    // The setter is needed because storing the pointer alone would leave the list of global
    // controllers and the table out of date.
    class_addattr(c, attr_offset_new("owner", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, fn(setOwner),
                                     int32_t(offsetof(Controller, owner))));
    class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(Controller, title))));
    class_register(gensym("nobox"), c);
    controllerClass = c;
    files::setPathSlotsChangedHook(refreshGlobal);
}

// Makes the controller only; the window comes with the first filepreferences_show.
t_object *filePreferencesNew() {
    filePreferencesClassInit();
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("filepreferences")));
}

t_object *filePreferencesViewer(t_object *controller) {
    Controller *c = asController(controller);
    return c && c->viewer ? &c->viewer->box.b_ob : nullptr;
}

t_object *filePreferencesOwner(t_object *controller) {
    Controller *c = asController(controller);
    return c ? c->owner : nullptr;
}

FilePreferencesView *filePreferencesView(t_object *controller) {
    Controller *c = asController(controller);
    if (!c || !c->viewer || !c->viewer->shown) return nullptr;
    // A SafePointer turns null when its component is deleted, so a table that has gone gives null
    // here rather than a stale pointer.
    return c->viewer->shown->getComponent();
}

bool filePreferencesIsOpen(t_object *controller) {
    Controller *c = asController(controller);
    return c && c->viewer;
}

void filePreferencesClose(t_object *controller) {
    if (Controller *c = asController(controller)) closeWindow(c);
}

bool filePreferencesEnabled(t_object *controller, const char *command) {
    // The same call a menu update makes, so the window and the menus agree.
    method m = object_method_direct_getmethod(controller, gensym("updatecommand"));
    if (!m) return false;
    int32_t enabled = 0;
    using UpdateFn = t_atom_long (*)(t_object *, t_symbol *, int32_t *);
    // The cast must repeat updatecommand's parameters exactly. The returned answer is used, and
    // the 32-bit copy is ignored.
    return reinterpret_cast<UpdateFn>(m)(controller, gensym(command), &enabled) != 0;
}

// True means the command was enabled and sent, not that it changed anything; "revealinfinder" on
// an empty slot also gives true.
bool filePreferencesCommand(t_object *controller, const char *command) {
    if (!filePreferencesEnabled(controller, command)) return false;
    object_handlecommand(controller, gensym(command), nullptr, nullptr, nullptr);
    return true;
}

t_atom_long viewerRows(t_object *viewer) {
    Viewer *v = asViewer(viewer);
    return v ? v->rows : 0;
}

t_atom_long viewerSelected(t_object *viewer) {
    Viewer *v = asViewer(viewer);
    return v ? v->selected : 0;
}

void viewerSelect(t_object *viewer, t_atom_long slot) {
    // With 4 rows, slot 4 is taken while 5, 0 and -1 clear the selection. Only the number is
    // stored: the table is not redrawn from here.
    if (Viewer *v = asViewer(viewer)) v->selected = slot >= 1 && slot <= v->rows ? slot : 0;
}

std::string viewerCellText(t_object *viewer, const char *column, t_atom_long row) {
    char text[MAX_PATH_CHARS];
    // Gives an empty result if the viewer writes nothing.
    text[0] = 0;
    object_method(viewer, gensym("getcelltext"), gensym(column), reinterpret_cast<void *>(row), text,
                  reinterpret_cast<void *>(t_atom_long(sizeof text)));
    return text;
}

ViewerLook viewerLook(t_object *viewer) {
    Viewer *v = asViewer(viewer);
    if (!v) return {};
    // The font name is read without a test because viewerNew gives it a fallback.
    return {v->brgba, v->frgba, v->frgba2, v->textcolor, v->rowheight, v->fontname->s_name, v->fontsize};
}

} // namespace tessel::app

void filepreferences_show(t_object *controller) {
    using namespace tessel::app;
    auto *c = reinterpret_cast<Controller *>(controller);
    // The pointer cast above is not used before this check of its class.
    if (!controller || object_class(controller) != controllerClass) return;
    // A patcher that is already there is shown again instead of a second one being built.
    if (!c->patcher) buildWindow(c);
    if (!c->patcher) return;
    object_method(c->patcher, gensym("vis"));
    // Set at each showing, because the first view may be a new one; this is what leads the
    // toolbar's commands to the controller.
    if (t_object *view = jpatcher_get_firstview(c->patcher)) object_attr_setobj(view, gensym("owner"), c);
    // Comes last, when the viewer exists: for a window just built this is the first time it gets
    // its row count.
    refresh(c);
}
