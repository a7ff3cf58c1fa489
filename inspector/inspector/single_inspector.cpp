// The single inspector ("singleinspector" in "nobox"): the inspector window
// of one object, which the object customises through direct methods of its
// own ("inspector_rect", "inspector_toolbarid", "inspector_title",
// "inspector_clueclass", "inspector_getcommontabname", "inspector_fontattr"
// ...). Unlike the controller it follows no selection: it lives and dies
// with its object, and asking again only shows the window. The Preferences
// window is the one of `tessel`. Main thread only.
#include "inspector/inspector/single_inspector.h"

#include <array>
#include <map>

#include "app/patcher_services.h"
#include "inspector/inspector/attribute_queries.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/inspector/inspector_controller.h"
#include "inspector/inspector/objectlist.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/translation.h"
#include "tessel/patcher/accessors.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "uikit/font_panel.h"

namespace tessel::inspector {

namespace {

// Used by getrect for any part of the rectangle that the object leaves at zero.
constexpr double kDefaultLeft = 100, kDefaultTop = 100, kDefaultWidth = 300, kDefaultHeight = 400;

// The object header has to stay the first field: the code passes &x->ob where a t_object is wanted
// and asSingle casts back. The pieces from patcher to line are plain pointers that go back to null
// when a piece is freed or the window closes, so a null patcher means that the inspector exists
// without a window.
struct t_singleinspector {
    t_object ob;
    t_object *inspectee;  // attached both ways
    t_object *patcher;    // "inspector_patcher"
    t_object *view;
    t_object *box;
    t_object *tabbar;
    t_object *search;     // never made
    t_object *line;
    t_symbol *tab;        // the current tab name
    t_objectlist *list;   // the one object; owned
    double tabbarheight;
    char canshowattrs;
    t_symbol *fontname;
    double fontsize;
    char fontface;
    double fontcolor[4];
    char isfixedwidth;    // "fontpanel_isfixedwidth": the chooser lists fixed-pitch fonts only
};

// Null until singleinspector_initclass has run; asSingle answers null for everything before that.
t_class *singleClass = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }

// One inspector per inspected object, keyed by address. singleNew adds the entry, and whichever of
// the two objects is freed first takes it out, in singleNotify or in singleFree; a leftover entry
// would give out a dead inspector.
std::map<t_object *, t_singleinspector *> &perObject() {
    static std::map<t_object *, t_singleinspector *> table;
    return table;
}
// Left, top, width and height of an object's window, kept apart from the inspector so that closing
// and rebuilding the window finds them again.
std::map<t_object *, std::array<double, 4>> &rectPerObject() {
    static std::map<t_object *, std::array<double, 4>> table;
    return table;
}
// Column widths are shared by class, not by object: widths saved from one object's window are used
// when a window for another object of the same class opens.
std::map<t_symbol *, t_dictionary *> &widthsPerClass() {
    // Kept for the run, the dictionaries with it: never destroyed at exit.
    static auto *table = new std::map<t_symbol *, t_dictionary *>;
    return *table;
}
// The last tab chosen, by class name. selectcategory writes it and buildWindow reads it, so a new
// window starts on the tab last used for that class.
std::map<t_symbol *, t_symbol *> &tabPerClass() {
    static std::map<t_symbol *, t_symbol *> table;
    return table;
}

// The order of the tests matters: the object must be known to be live before object_class looks
// into it, and the cast is right only once the class matches.
t_singleinspector *asSingle(t_object *o) {
    return o && singleClass && object::isLiveObject(o) && object_class(o) == singleClass
               ? reinterpret_cast<t_singleinspector *>(o)
               : nullptr;
}

// Each customising method is optional, so callers ask here before calling one. A null object
// answers nothing, which also covers the time after the inspectee is gone.
bool answers(t_object *o, const char *selector) { return o && zgetfn(o, gensym(selector)) != nullptr; }

// The method writes its answer through the pointer; null comes back when the object lacks the
// method or leaves the pointer alone.
t_symbol *askSymbol(t_object *o, const char *selector) {
    t_symbol *s = nullptr;
    if (answers(o, selector)) object_method(o, gensym(selector), &s);
    return s;
}

t_inspector *boxOf(t_singleinspector *x) { return x->box ? inspectorOf(x->box) : nullptr; }

void attach(t_object *client, t_object *o) {
    if (o) object_attach_byptr_register(client, o, sym("nobox"));
}

// Needs the view, so it must run before forgetPieces sets x->view to null. A rectangle without
// positive width and height, such as the zeros left by a failed read, does not replace the one
// already kept.
void saverect(t_singleinspector *x) {
    if (!x->inspectee || !x->view || !object::isLiveObject(x->view)) return;
    std::array<double, 4> r{};
    object_attr_getdouble_array(x->view, sym("rect"), 4, r.data());
    if (r[2] > 0 && r[3] > 0) rectPerObject()[x->inspectee] = r;
}

// A remembered rectangle wins outright over the object's wish. Otherwise each part stands alone:
// an object that answers 50, 0, 0, 600 gets left 50, top 100, width 300 and height 600. Zero
// therefore means "no wish", even for left and top.
std::array<double, 4> getrect(t_singleinspector *x) {
    if (auto it = rectPerObject().find(x->inspectee); it != rectPerObject().end()) return it->second;
    double r[4] = {0, 0, 0, 0};
    if (answers(x->inspectee, "inspector_rect"))
        object_method(x->inspectee, sym("inspector_rect"), r, r + 1, r + 2, r + 3);
    return {r[0] != 0 ? r[0] : kDefaultLeft, r[1] != 0 ? r[1] : kDefaultTop, r[2] != 0 ? r[2] : kDefaultWidth,
            r[3] != 0 ? r[3] : kDefaultHeight};
}

// Reached from a tab bar notification, or straight from buildWindow when there is no tab bar. The
// name is stored even when the box is missing, so the choice still counts for the next window of
// the class.
void selectcategory(t_singleinspector *x, t_symbol *name) {
    if (!name) return;
    x->tab = name;
    if (t_inspector *box = boxOf(x)) inspector_selectcategory(box, name);
    if (x->inspectee) tabPerClass()[object_classname(x->inspectee)] = name;
}

// Copies the object's font attributes into the single inspector's own;
// 1 when the attribute named is one of the plain font attributes the object
// does not name itself.
t_atom_long syncfont(t_singleinspector *x, t_symbol *name) {
    // The object fills in the names of its font, size and face attributes; a null entry means it
    // has none for that part. With the names "textfont", "textsize" and null, a change of
    // "textsize" syncs and returns 0, "fontsize" syncs and returns 1, and "bgcolor" returns 0 at
    // once. A null name, as singleNew passes, skips this test and syncs everything.
    t_symbol *names[3] = {nullptr, nullptr, nullptr};
    if (answers(x->inspectee, "inspector_fontattr"))
        object_method(x->inspectee, sym("inspector_fontattr"), names, names + 1, names + 2);
    t_atom_long result = 0;
    if (name && name != names[0] && name != names[1] && name != names[2]) {
        if (name != sym("fontname") && name != sym("fontsize") && name != sym("fontface")) return 0;
        result = 1;
    }
    // Starting from the window's present values means that a part the object does not name, or
    // names without having the attribute, keeps its old setting.
    t_symbol *font = x->fontname;
    double size = x->fontsize;
    t_atom_long face = x->fontface;
    if (names[0] && object_attr_get(x->inspectee, names[0])) font = object_attr_getsym(x->inspectee, names[0]);
    if (names[1] && object_attr_get(x->inspectee, names[1])) size = object_attr_getfloat(x->inspectee, names[1]);
    if (names[2] && object_attr_get(x->inspectee, names[2])) face = char(object_attr_getlong(x->inspectee, names[2]));
    // Sets this window's own font attributes, and the open font panel shows
    // them when it edits this window.
    uikit::fontpanel_setclientfont(&x->ob, font, size, face);
    return result;
}

// The font panel set this window's font: it goes to the object's own font
// attributes.
void *fontinfochanged(t_singleinspector *x) {
    if (!x->inspectee) return nullptr;
    t_symbol *names[3] = {nullptr, nullptr, nullptr};
    if (answers(x->inspectee, "inspector_fontattr"))
        object_method(x->inspectee, sym("inspector_fontattr"), names, names + 1, names + 2);
    if (!names[0] && !names[1] && !names[2]) return nullptr;
    t_symbol *font = nullptr;
    double size = 0;
    t_atom_long face = 0;
    // The reverse of syncfont. Zero and null are preset so that a part the panel does not supply
    // can be told apart below.
    uikit::fontpanel_getclientfont(&x->ob, &font, &size, &face);
    if (names[0] && font && *font->s_name) object_attr_setsym(x->inspectee, names[0], font);
    if (names[1] && size != 0) object_attr_setfloat(x->inspectee, names[1], size);
    // Written without a test on the value, unlike font and size: a face of 0 is a real choice,
    // plain text, and must be able to replace bold or italic.
    if (names[2]) object_attr_setlong(x->inspectee, names[2], face);
    return nullptr;
}

// Detaches from the pieces that are still live and forgets them all, without freeing them. The
// patcher is not among them, because both callers deal with it themselves. Liveness is tested
// first since a piece may already have gone with its window.
void forgetPieces(t_singleinspector *x) {
    for (t_object **o : {&x->tabbar, &x->search, &x->box, &x->view, &x->line}) {
        if (*o && object::isLiveObject(*o)) object_detach_byptr(x, *o);
        *o = nullptr;
    }
}

void buildWindow(t_singleinspector *x) {
    const std::array<double, 4> r = getrect(x);
    t_symbol *toolbar = askSymbol(x->inspectee, "inspector_toolbarid");
    // When no window can be made the inspector stays in the table with a null patcher, and the
    // next request for the same object tries again.
    x->patcher = inspector_makewindow(&x->ob, r.data(), toolbar ? toolbar : gensym(""));
    if (!x->patcher) return;
    // An object may also give the window its colour and its tab bar's
    // height and look.
    if (answers(x->inspectee, "inspector_color")) {
        // The -1 marks a component the object did not fill in. The colour is used only when all
        // four are given: 0.2, 0.2, 0.2, -1 leaves the window's colour as it is.
        double c[4] = {-1, -1, -1, -1};
        object_method(x->inspectee, sym("inspector_color"), c, c + 1, c + 2, c + 3);
        if (c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && c[3] >= 0)
            object_attr_setdouble_array(x->patcher, sym("bgcolor"), 4, c);
    }
    if (answers(x->inspectee, "inspector_tabheight")) {
        double h = 0;
        object_method(x->inspectee, sym("inspector_tabheight"), &h);
        // Must be settled before the box and the tab bar are made, as both are given this height.
        // Zero or less keeps the present height.
        if (h > 0) x->tabbarheight = h;
    }
    const char *tabextras = nullptr;
    if (answers(x->inspectee, "inspector_tabextras")) object_method(x->inspectee, sym("inspector_tabextras"), &tabextras);
    x->box = inspector_makebox(&x->ob, x->patcher, x->list, inspector_interfacecolour("inspector_background"),
                               inspector_interfacecolour("refbar_stripe2"), x->tabbarheight, false, false);
    t_inspector *box = boxOf(x);
    if (box) {
        if (box->dv) jdataview_setautosizebottom(box->dv, 1);
        object_attr_setlong(box, sym("objtype"), 0);
        object_attr_setlong(box, sym("top_inset"), 0);
        object_attr_setlong(box, sym("bottom_inset"), 0);
        if (answers(x->inspectee, "inspector_editor")) object_method(x->inspectee, sym("inspector_editor"), box);
        if (t_symbol *clues = askSymbol(x->inspectee, "inspector_clueclass")) {
            object_attr_setsym(box, sym("clueclass"), clues);
            object_attr_setlong(box, sym("cluelookupattr"), 1);
        }
        // Set before "inspector_customize" is called, so the object can get from the box it is
        // handed to this inspector.
        box->singleinspector = &x->ob;
        if (answers(x->inspectee, "inspector_customize")) object_method(x->inspectee, sym("inspector_customize"), box);
    }
    x->tabbar = inspector_maketabbar(&x->ob, x->patcher, x->box, &x->line, x->tabbarheight, tabextras);
    auto remembered = tabPerClass().find(object_classname(x->inspectee));
    // With a tab bar the choice is made on the bar, and selectcategory follows when the bar
    // reports a changed "activetab" to singleNotify. A class with no remembered tab starts on the
    // basic view.
    if (x->tabbar) {
        if (remembered != tabPerClass().end()) object_method(x->tabbar, sym("symbol"), remembered->second);
        else object_method(x->tabbar, sym("int"), t_atom_long(kViewBasic));
    } else if (box) {
        // Without a tab bar to choose with, every attribute is shown.
        selectcategory(x, remembered != tabPerClass().end() ? remembered->second : inspector_alltabname());
    }
    if (t_symbol *title = askSymbol(x->inspectee, "inspector_title")) object_attr_setsym(x->patcher, sym("title"), title);
}

void showWindow(t_singleinspector *x) {
    if (!x->patcher) return;
    // The window is made visible first, as the view fetched next belongs to the shown patcher.
    // Everything after depends on that view: its owner, the attachment that brings "rect" changes
    // to singleNotify, and the restored rectangle.
    object_method(x->patcher, sym("vis"));
    x->view = app::patcherFirstView(x->patcher);
    if (!x->view) return;
    object_attr_setobj(x->view, sym("owner"), &x->ob);
    attach(&x->ob, x->view);
    // A window closed before comes back where it was: the view's rectangle
    // setter gives back the window its getter described.
    if (auto it = rectPerObject().find(x->inspectee); it != rectPerObject().end())
        object_attr_setdouble_array(x->view, sym("rect"), 4, it->second.data());
    // Widths go back only if a window of this class was hidden earlier and patcherviewInvis kept
    // them; otherwise the columns stay as the box made them.
    if (t_inspector *box = boxOf(x); box && box->dv)
        if (auto it = widthsPerClass().find(object_classname(x->inspectee)); it != widthsPerClass().end())
            jdataview_restorecolumnwidths(box->dv, it->second);
    inspector_layoutwindow(x->patcher, x->box, nullptr, x->tabbar, x->search, x->line, x->tabbarheight);
}

// The patcher pointer is cleared and the attachment dropped before the free, so that freeing the
// window does not come back through singleNotify as a window closed from outside. It saves no
// rectangle; a caller that wants the place kept calls saverect first.
void closeWindow(t_singleinspector *x) {
    forgetPieces(x);
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

// Two messages count: "free" from any object this one is attached to, and "attr_modified", whose
// data is the attribute that changed. The sender is compared with the stored pointers, so a piece
// already forgotten matches nothing.
t_max_err singleNotify(t_singleinspector *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    static t_symbol *const sFree = sym("free"), *const sModified = sym("attr_modified");
    auto *from = static_cast<t_object *>(sender);
    if (msg == sFree) {
        if (from == x->box || from == x->tabbar || from == x->search || from == x->line) {
            for (t_object **o : {&x->box, &x->tabbar, &x->search, &x->line})
                if (*o == from) *o = nullptr;
        } else if (from == x->view) {
            saverect(x);
            x->view = nullptr;
        } else if (from == x->patcher) {
            // The window is going away by itself. The rectangle is saved while x->view is still
            // set, then the pieces are dropped. The inspector stays alive and in the table, ready
            // for singleNew to build a new window.
            saverect(x);
            object_detach_byptr(x, x->patcher);
            forgetPieces(x);
            x->patcher = nullptr;
        } else if (from == x->inspectee) {
            saverect(x);
            // The table entry, both attachments and the pointer have to go before object_free,
            // because singleFree would otherwise repeat these steps on an object that is being
            // freed.
            perObject().erase(x->inspectee);
            object_detach_byptr(x, x->inspectee);
            object_detach_byptr(x->inspectee, x);
            x->inspectee = nullptr;
            // Frees the receiver of this very notification; x must not be touched after this line.
            object_free(x);
        }
        return KERNEL_ERR_NONE;
    }
    if (msg != sModified || !data) return KERNEL_ERR_NONE;
    t_symbol *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
    if (from == x->tabbar && name == sym("activetab")) {
        selectcategory(x, object_attr_getsym(x->tabbar, sym("activetabname")));
    } else if (from == x->inspectee) {
        // syncfont returns 1 just for a plain font attribute that the object does not name as its
        // own, and only then is the value in that row redrawn here.
        if (syncfont(x, name))
            if (t_inspector *box = boxOf(x)) inspector_redrawvalue(box, inspector_rowfor(box, name));
    } else if (from == x->view && name == sym("rect")) {
        inspector_layoutwindow(x->patcher, x->box, nullptr, x->tabbar, x->search, x->line, x->tabbarheight);
    }
    return KERNEL_ERR_NONE;
}

// The object may name the common tab; otherwise it is the translated "Color", which goes with
// colourFilter, the default filter below.
void *getcommontabname(t_singleinspector *x, t_symbol **out) {
    t_symbol *name = askSymbol(x->inspectee, "inspector_getcommontabname");
    if (out) *out = name ? name : symbol_tr(sym("Color"));
    return nullptr;
}

// Decides whether a row belongs in the common tab: its attribute, looked up on the row's first
// object, must have the style "rgba".
bool colourFilter(t_object *ob) {
    auto *row = reinterpret_cast<t_attreditor *>(ob);
    return attr_getstyle(attreditor_firstobject(row), row->name) == gensym("rgba");
}

// The object's own filter replaces colourFilter entirely; the two are not combined.
void *getcommontabfiltermethod(t_singleinspector *x, CommonTabFilter *out) {
    CommonTabFilter own = nullptr;
    if (answers(x->inspectee, "inspector_getcommontabfiltermethod"))
        object_method(x->inspectee, sym("inspector_getcommontabfiltermethod"), &own);
    if (out) *out = own ? own : colourFilter;
    return nullptr;
}

void *getfontview(t_singleinspector *x, t_atom *out) {
    if (out) atom_setobj(out, x);
    return x;
}

void *updatelookandfeel(t_singleinspector *x) {
    inspector_updatelookandfeel(x->tabbar, x->search);
    return nullptr;
}

// Keeps the column widths for the class when the view is hidden. The reference points into the
// table, so the save fills the entry directly. The old dictionary is freed and the entry cleared
// first, which leaves no freed pointer in the table if nothing is saved.
void *patcherviewInvis(t_singleinspector *x) {
    t_inspector *box = boxOf(x);
    if (!box || !box->dv || !x->inspectee) return nullptr;
    t_dictionary *&kept = widthsPerClass()[object_classname(x->inspectee)];
    if (kept) object_free(kept);
    kept = nullptr;
    jdataview_savecolumnwidths(box->dv, &kept);
    return nullptr;
}

// Runs the enabler that was registered with the command. A command without one returns 0 and
// leaves *enabled as the caller set it.
t_atom_long updatecommand(t_singleinspector *x, t_symbol *command, int32_t *enabled) {
    method enabler = nullptr;
    if (!command || object_getenabler(&x->ob, command, &enabler) != KERNEL_ERR_NONE || !enabler) return 0;
    const t_atom_long answer = reinterpret_cast<t_atom_long (*)(t_singleinspector *, t_symbol *)>(enabler)(x, command);
    if (enabled) *enabled = int32_t(answer);
    return answer; // the enabled state, as the view passes it on
}

// ---- commands ----

t_attreditor *selectedRow(t_singleinspector *x) { return inspector_getselectedrow(boxOf(x)); }
// Never null, so it can go straight into an atom or a method call even when no row is selected.
t_symbol *rowName(t_singleinspector *x) {
    t_attreditor *row = selectedRow(x);
    return row ? row->name : gensym("");
}
// Accepts a null row and answers false. The enablers below rely on this, testing canSet first so
// that the right side of their && never sees a null row.
bool canSet(t_attreditor *row) { return row && attr_usercanset(attreditor_firstobject(row), row->name); }

// A command the object takes is enabled when its "command_enable" says so
// for the command and the selected row.
t_atom_long forwardEnabled(t_singleinspector *x, t_symbol *command) {
    method enable = x->inspectee ? zgetfn(x->inspectee, sym("command_enable")) : nullptr;
    if (!enable) return 0;
    using Enable = t_atom_long (*)(t_object *, t_symbol *, t_symbol *);
    return reinterpret_cast<Enable>(enable)(x->inspectee, command, rowName(x)) ? 1 : 0;
}

t_max_err forwardCommand(t_singleinspector *x, t_symbol *command, t_atom_long ac, t_atom *av, t_atom *rv) {
    // The enabled test is made again here, so a command that reaches this point by another way
    // than an enabled menu item is still refused.
    if (!x->inspectee || !forwardEnabled(x, command)) return KERNEL_ERR_GENERIC;
    t_atom result;
    // The result atom also carries input: the object finds the selected row's name in it and may
    // write its answer over it.
    atom_setsym(&result, rowName(x));
    // An object that does not take the command as a typed method gets it as a plain call, without
    // arguments and without the row name.
    if (object_method_typed(x->inspectee, command, ac, av, &result) != KERNEL_ERR_NONE)
        object_method(x->inspectee, command);
    if (rv) atom_setlong(rv, 1);
    return KERNEL_ERR_NONE;
}

t_max_err addattrSingle(t_singleinspector *x, t_symbol *, t_atom_long ac, t_atom *av, t_atom *) {
    t_atom result;
    // Preset to a number so that a symbol in it afterwards can only come from the object: that
    // symbol names the new attribute, and a row is added for it. Any other answer succeeds without
    // a new row.
    atom_setlong(&result, 0);
    if (object_method_typed(x->inspectee, sym("addattr"), ac, av, &result) != KERNEL_ERR_NONE)
        return KERNEL_ERR_GENERIC;
    if (result.a_type == ATOMTYPE_SYM)
        if (t_inspector *box = boxOf(x)) inspector_addrow(box, box->inspectees, result.a_w.w_sym, false);
    return KERNEL_ERR_NONE;
}
t_atom_long canAddattrSingle(t_singleinspector *x, t_symbol *) {
    return answers(x->inspectee, "addattr_enable") && object_method(x->inspectee, sym("addattr_enable"));
}

t_max_err removeattrSingle(t_singleinspector *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_attreditor *row = selectedRow(x);
    if (!row) return KERNEL_ERR_GENERIC;
    // Taken out of the row before the object is called, since removing the attribute may take the
    // row away, and the name is needed again for the box.
    t_symbol *name = row->name;
    t_atom arg, result;
    atom_setsym(&arg, name);
    atom_setlong(&result, 0);
    object_method_typed(x->inspectee, sym("removeattr"), 1, &arg, &result);
    // The box is told only when the object answers exactly 1; if it declines, the row stays. The
    // command itself reports success either way.
    if (result.a_type == ATOMTYPE_LONG && result.a_w.w_long == 1)
        if (t_inspector *box = boxOf(x)) object_method(box, sym("attr_deleted"), name);
    return KERNEL_ERR_NONE;
}
t_atom_long canRemoveattrSingle(t_singleinspector *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return row && answers(x->inspectee, "removeattr_enable") &&
           object_method(x->inspectee, sym("removeattr_enable"), row->name);
}

t_max_err copyattribute(t_singleinspector *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_copyattr(boxOf(x));
    return KERNEL_ERR_NONE;
}
t_atom_long hasRevert(t_singleinspector *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return row && row->revertcount > 0;
}

t_max_err revert(t_singleinspector *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_revert(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
t_atom_long canRevert(t_singleinspector *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && attreditor_revertdiffers(row);
}

t_max_err setdefault(t_singleinspector *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_setdefault(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
t_atom_long canSetdefault(t_singleinspector *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && row->hasclassdefault;
}

t_max_err setnameddefault(t_singleinspector *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    inspector_setnameddefault(boxOf(x), selectedRow(x));
    return KERNEL_ERR_NONE;
}
t_atom_long canSetnameddefault(t_singleinspector *x, t_symbol *) {
    t_attreditor *row = selectedRow(x);
    return canSet(row) && objectlist_attr_candefault(row->objects, row->name);
}

// Undo and redo are offered only when the inspected object is itself a patcher. Any other class
// gives null, which disables both commands and makes undoRedo return an error.
t_object *patcherFirstViewOf(t_object *o) {
    return o && object_classname(o) == sym("jpatcher") ? app::patcherFirstView(o) : nullptr;
}

t_max_err undoRedo(t_singleinspector *x, t_symbol *command, t_atom_long ac, t_atom *av, t_atom *rv) {
    t_object *view = patcherFirstViewOf(x->inspectee);
    if (!view) return KERNEL_ERR_GENERIC;
    return object_method_typed(view, command, ac, av, rv);
}
t_atom_long canUndoRedo(t_singleinspector *x, t_symbol *command) {
    t_object *view = patcherFirstViewOf(x->inspectee);
    int32_t enabled = 0;
    // The patcher's view decides, through its own "updatecommand", whether there is something to
    // undo or redo. Without a view the preset 0 stands.
    if (view) object_method(view, sym("updatecommand"), command, &enabled);
    return enabled;
}

t_max_err showattrs(t_singleinspector *x, t_symbol *, t_atom_long, t_atom *, t_atom *) {
    t_inspector *box = boxOf(x);
    if (!x->canshowattrs || !box) return KERNEL_ERR_GENERIC;
    box->attrvisible = !box->attrvisible;
    if (t_jcolumn *c = jdataview_getnamedcolumn(box->dv, sym("attrname"))) jcolumn_setvisible(c, box->attrvisible);
    return KERNEL_ERR_NONE;
}
t_atom_long canShowattrs(t_singleinspector *x, t_symbol *command) {
    t_inspector *box = boxOf(x);
    // Besides answering whether the command is enabled, this sets the command's state to match the
    // present visibility of the name column.
    jmenu_command_setstate(command, box && box->attrvisible ? 1 : 0);
    return x->canshowattrs ? 1 : 0;
}

void *singleNew(t_object *inspectee) {
    TESSEL_ASSERT_MAIN_THREAD();
    inspector_initclass();
    if (!inspectee || !object::isLiveObject(inspectee)) return nullptr;
    // Asking again for the same object never makes a second inspector. If its window was closed, a
    // new one is built; if it is still there, it is only shown and its view looked up afresh.
    if (auto it = perObject().find(inspectee); it != perObject().end()) {
        t_singleinspector *x = it->second;
        if (!x->patcher) {
            buildWindow(x);
            showWindow(x);
            syncfont(x, nullptr);
        } else {
            object_method(x->patcher, sym("vis"));
            x->view = app::patcherFirstView(x->patcher);
            if (x->view) {
                object_attr_setobj(x->view, sym("owner"), &x->ob);
                attach(&x->ob, x->view);
            }
        }
        return x;
    }
    auto *x = static_cast<t_singleinspector *>(object_alloc(singleClass));
    if (!x) return nullptr;
    // The default height comes before buildWindow, where "inspector_tabheight" may replace it; the
    // list too must exist by then, as the box is made from it.
    x->tabbarheight = kTabBarHeight;
    x->inspectee = inspectee;
    x->list = objectlist_new(1, &inspectee);
    attach(&x->ob, inspectee);
    // Registration gives the inspector an identity in "nobox" under a unique name, and comes
    // before the inspectee attaches to it.
    object_register(sym("nobox"), symbol_unique(), x);
    object_attach_byptr(inspectee, x);
    perObject()[inspectee] = x;
    buildWindow(x);
    showWindow(x);
    syncfont(x, nullptr);
    return x;
}

// The inspectee is still set only when the inspector is freed first; when the object went first,
// singleNotify has already undone the links. The window closes before the list is freed because
// the box was made from that list.
void singleFree(t_singleinspector *x) {
    if (x->inspectee) {
        perObject().erase(x->inspectee);
        object_detach_byptr(x, x->inspectee);
        object_detach_byptr(x->inspectee, x);
        x->inspectee = nullptr;
    }
    closeWindow(x);
    if (x->list) object_free(x->list);
    x->list = nullptr;
}

template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

void singleinspector_initclass() {
    // A second call does nothing. The pointer is set at the very end, once the class is complete
    // and registered.
    if (singleClass) return;
    t_class *c = class_new("singleinspector", fn(singleNew), fn(singleFree), int32_t(sizeof(t_singleinspector)),
                           nullptr, ATOMTYPE_CANT, 0);
    // The attributes read and write the struct by offset, so each type name must match its field:
    // "char" for a char, "float64" for a double. The inspectee and the window patcher cannot be
    // set by the user.
    class_addattr(c, attr_offset_new("inspectee", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, inspectee))));
    class_addattr(c, attr_offset_new("inspector_patcher", gensym("object"), ATTR_FLAG_USER_NO_SET, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, patcher))));
    class_addattr(c, attr_offset_new("canshowattrs", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, canshowattrs))));
    class_addattr(c, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, fontname))));
    class_addattr(c, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, fontsize))));
    class_addattr(c, attr_offset_new("fontface", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, fontface))));
    class_addattr(c, attr_offset_array_new("fontcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(t_singleinspector, fontcolor))));
    class_addattr(c, attr_offset_new("fontpanel_isfixedwidth", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_singleinspector, isfixedwidth))));
    class_addmethod(c, fn(singleNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcommontabname), "getcommontabname", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getcommontabfiltermethod), "getcommontabfiltermethod", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(getfontview), "getfontview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(fontinfochanged), "fontinfochanged", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(updatelookandfeel), "updatelookandfeel", ATOMTYPE_CANT, 0);
    // "fonttarget" (itself), "fontpanel_isclientwindow", "showfontpanel" and
    // "hidefontpanel": the font panel edits this window's font.
    uikit::fontpanel_class_addattributes(c);
    class_addmethod(c, fn(updatecommand), "updatecommand", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(patcherviewInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    using Action = t_max_err (*)(t_singleinspector *, t_symbol *, t_atom_long, t_atom *, t_atom *);
    using Enabler = t_atom_long (*)(t_singleinspector *, t_symbol *);
    struct Command {
        const char *name;
        Action action;
        Enabler enabler;
    };
    // Each entry pairs an action with the enabler that updatecommand looks up. Handlers shared by
    // several names tell them apart by the command symbol they receive.
    const Command commands[] = {
        {"addattr_single", addattrSingle, canAddattrSingle},
        {"removeattr_single", removeattrSingle, canRemoveattrSingle},
        {"loadskin", forwardCommand, forwardEnabled},
        {"saveskin", forwardCommand, forwardEnabled},
        {"listpaths", forwardCommand, forwardEnabled},
        {"defaultdefaults", forwardCommand, forwardEnabled},
        {"showprefsfolder", forwardCommand, forwardEnabled},
        {"copyattribute", copyattribute, hasRevert},
        {"revert", revert, canRevert},
        {"setdefault", setdefault, canSetdefault},
        {"setnameddefault", setnameddefault, canSetnameddefault},
        {"undo", undoRedo, canUndoRedo},
        {"redo", undoRedo, canUndoRedo},
        {"showattrs", showattrs, canShowattrs},
    };
    for (const Command &cmd : commands) class_addcommand(c, fn(cmd.action), fn(cmd.enabler), nullptr, cmd.name);
    class_register(sym("nobox"), c);
    singleClass = c;
}

// Finds the inspector even while its window is closed, so a result does not mean that a window is
// showing; singleInspectorPatcher returns null in that case.
t_object *singleInspectorOf(t_object *inspected) {
    auto it = perObject().find(inspected);
    return it == perObject().end() ? nullptr : &it->second->ob;
}

t_object *singleInspectorPatcher(t_object *inspector) {
    t_singleinspector *x = asSingle(inspector);
    return x ? x->patcher : nullptr;
}

t_object *singleInspectorBox(t_object *inspector) {
    t_singleinspector *x = asSingle(inspector);
    return x ? x->box : nullptr;
}

// Closes the window but keeps the inspector and its table entry, so that singleNew can rebuild it
// later. The rectangle is saved first because closeWindow forgets the view.
void singleInspectorClose(t_object *inspector) {
    if (t_singleinspector *x = asSingle(inspector)) {
        saverect(x);
        closeWindow(x);
    }
}

} // namespace tessel::inspector
