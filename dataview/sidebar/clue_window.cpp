// The clue window: the one "jclue" object, which owns a small floating
// locked patcher "Clue" holding two comment boxes, a bold headline over the
// body text. The texts of the clue state are shown there as they are set,
// on the system colour (mode 0, the program's clues) or the user colour (a
// box's own hint). Opening it never takes the keyboard from the window in
// front. Where it stands, and whether it opens at start-up, are
// preferences; closing it by hand turns the start-up preference off,
// quitting with it open leaves it on. Main thread only.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/patcher_services.h"
#include "box/box_internal.h"
#include "dataview/sidebar/clue_state.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/dataview/clue.h"
#include "tessel/files/path_lists.h"
#include "tessel/runtime/post.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace tessel::dataview {

namespace {

// The body text starts at 18 + 2 = 20, both when the boxes are made and when they are laid out
// again, as long as the headline box keeps its height of 18.
constexpr double kHeadlineHeight = 18;
constexpr double kTextGap = 2;
constexpr double kClueFontSize = 12.76;

// Null until jclue_initclass has run. It is the mark that the class exists: initclass returns
// early on it, and jclue_show opens nothing without it.
t_class *clueClass = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }

// The boxes, the patcher and the view can be freed by others while a t_jclue still points at them,
// so a pointer being non-null is not enough before a call.
bool live(t_object *o) { return o && object::isLiveObject(o); }

// Null when nothing is bound to the symbol, so callers test the result.
t_object *tesselObject() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

// The interface font name as one atom of a creation text.
std::string fontArgument() {
    t_symbol *font = preferences_uifontname();
    std::string name = font && font->s_name[0] ? font->s_name : "Lato Regular";
    // A name with a space is put in quotes, or the creation text would split it: Lato Regular must
    // arrive as one value of @fontname, not two.
    return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// Sends the colour as a message of four floats in the order red, green, blue, alpha. A box that
// was never made, or has gone, gets a warning instead of the call.
void sendColour(t_object *box, const t_jrgba &c) {
    t_atom a[4];
    atom_setfloat(a, c.red);
    atom_setfloat(a + 1, c.green);
    atom_setfloat(a + 2, c.blue);
    atom_setfloat(a + 3, c.alpha);
    if (!live(box)) {
        object_warn(nullptr, "method %s called on invalid object", "textcolor");
        return;
    }
    object_method_typed(box, sym("textcolor"), 4, a, nullptr);
}

void setBackground(t_object *patcher, const t_jrgba &c) {
    double v[4] = {c.red, c.green, c.blue, c.alpha};
    object_attr_setdouble_array(patcher, sym("locked_bgcolor"), 4, v);
}

// Builds the window from the clue state as it stands now, so a location or system colour changed
// later does not reach a patcher already made through here. With the default state the text begins
// "@defrect 200.000000 200.000000 140.000000 300.000000", which is x, y, width, height.
t_object *makePatcher() {
    const ClueState &s = clueState();
    const t_jrgba &bg = s.systembackground;
    t_symbol *title = symbol_tr(sym("Clue"));
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title \"%s\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid \"\"",
        s.location[0], s.location[1], s.location[2], s.location[3], title->s_name, bg.red, bg.green, bg.blue,
        bg.alpha);
    t_object *patcher = app::newLockedPatcher(d, false);
    if (!patcher) return nullptr;
    // A floating window.
    t_atom words[2];
    atom_setsym(words, sym("flags"));
    atom_setsym(words + 1, sym("float"));
    object_method_typed(patcher, sym("window"), 2, words, nullptr);
    // The first atom is reused and the count drops to 1, so "float" left in the second atom is not
    // sent again.
    atom_setsym(words, sym("exec"));
    object_method_typed(patcher, sym("window"), 1, words, nullptr);
    object_method_typed(patcher, sym("noedit"), 0, nullptr, nullptr);
    return patcher;
}

// The comment boxes come with the application's container: until their
// class has come (looking for it may load its plug-in) the window opens
// without them and says nothing of it.
void makeBoxes(t_jclue *x) {
    // Returning here leaves both box pointers as object_alloc left them. The rest of the code
    // relies on that being null, and passes them through live() before use.
    if (!class_findbyname(gensym("box"), gensym("comment"))) return;
    t_rect r{};
    object_attr_get_rect(x->patcher, sym("rect"), &r);
    const std::string font = fontArgument();
    x->headlinebox = newobject_sprintf(x->patcher,
                                       "@tesselclass comment @patching_rect 0. 0. %.6f %.6f @fontname %s "
                                       "@fontsize %.2f @fontface 1 @bgcolor 1. 1. 1. 0.",
                                       r.width, kHeadlineHeight, font.c_str(), kClueFontSize);
    sendColour(x->headlinebox, clueState().textcolor);
    x->textbox = newobject_sprintf(x->patcher,
                                   "@tesselclass comment @patching_rect 0. %.6f %.6f %.6f @fontname %s "
                                   "@fontsize %.2f @fontface 0 @bgcolor 1. 1. 1. 0.",
                                   kHeadlineHeight + kTextGap, r.width, r.height - kHeadlineHeight, font.c_str(),
                                   kClueFontSize);
    sendColour(x->textbox, clueState().textcolor);
}

// The box's text as a symbol; the empty one without the box or its field.
t_symbol *boxText(t_object *box) {
    // Reads what the box shows, not the clue state. So the headline and text attributes give the
    // empty symbol while the boxes are missing, even when the state holds texts.
    t_object *field = live(box) ? jbox_get_textfield(box) : nullptr;
    char *text = nullptr;
    if (field) object_method(field, sym("gettextptr"), &text, nullptr);
    return gensym(text ? text : "");
}

t_max_err getHeadline(t_jclue *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, boxText(x->headlinebox));
    return KERNEL_ERR_NONE;
}

t_max_err getText(t_jclue *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 1);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(a, boxText(x->textbox));
    return KERNEL_ERR_NONE;
}

// The texts are the clue state's to set.
t_max_err refuse(t_jclue *, t_object *, t_atom_long, t_atom *) { return KERNEL_ERR_GENERIC; }

void *jclue_new() {
    auto *x = static_cast<t_jclue *>(object_alloc(clueClass));
    if (!x) return nullptr;
    x->patcher = makePatcher();
    if (!x->patcher) {
        // Freeing runs jclue_free on the half-made object, which copes because it skips a null
        // patcher and a view that is not live.
        object_free(x);
        return nullptr;
    }
    // Makes the object a listener of its patcher, so that jclue_notify hears "free" when the
    // patcher goes first.
    object_attach_byptr_register(x, x->patcher, sym("nobox"));
    makeBoxes(x);
    return x;
}

// Each side is tested on its own, since the view may never have been attached or may have gone
// before the patcher.
void detachAll(t_jclue *x) {
    if (live(x->view)) object_detach_byptr(x, x->view);
    if (live(x->patcher)) object_detach_byptr(x, x->patcher);
}

void jclue_free(t_jclue *x) {
    // Detaching comes before the patcher is freed. Otherwise the "free" message of the patcher
    // would reach jclue_notify, which would free this object a second time.
    detachAll(x);
    x->view = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        object_free(p);
    }
    // Needed when the patcher went first, as the state still points here then. After jclue_close
    // the pointer is already null, and the comparison leaves it alone.
    if (clueState().clue == x) clueState().clue = nullptr;
}

t_symbol *attributeName(void *attr) {
    t_symbol *name = nullptr;
    if (attr) name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    return name;
}

t_max_err jclue_notify(t_jclue *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    ClueState &s = clueState();
    // The patcher is going by itself and takes the window object with it. Its pointer is cleared
    // before object_free so that jclue_free does not free the patcher again.
    if (msg == sym("free") && sender == x->patcher) {
        detachAll(x);
        x->patcher = nullptr;
        x->view = nullptr;
        x->headlinebox = x->textbox = nullptr;
        object_free(x);
    } else if (msg == sym("attr_modified") && sender && sender == x->view) {
        t_symbol *name = attributeName(data);
        if (name == sym("rect")) {
            jclue_layout(x);
        } else if (name == sym("visible")) {
            if (object_attr_getlong(x->view, sym("visible"))) {
                s.atstartup = 1;
            } else {
                // The view is being hidden, so its rectangle is stored now; the next window is
                // created from it.
                t_rect r{};
                if (object_attr_get_rect(x->view, sym("rect"), &r) == KERNEL_ERR_NONE)
                    s.location[0] = r.x, s.location[1] = r.y, s.location[2] = r.width, s.location[3] = r.height;
                t_object *app = tesselObject();
                // Hiding during a quit leaves the start-up preference as it was. If the
                // application object cannot be found, the hiding counts as closed by hand.
                if (!(app && object_attr_getlong(app, sym("quitting")))) s.atstartup = 0;
            }
        }
    }
    return KERNEL_ERR_NONE;
}

void *jclue_updatelookandfeel(t_jclue *x) {
    t_symbol *font = preferences_uifontname();
    for (t_object *box : {x->headlinebox, x->textbox})
        if (live(box) && font) object_attr_setsym(box, sym("fontname"), font);
    return nullptr;
}

// Runs from the low-priority queue, so the patcher may have gone by the time it is called. From
// here on, changes of the view's rect and visibility reach jclue_notify.
void *attachView(t_jclue *x, t_symbol *, int16_t, t_atom *) {
    if (!live(x->patcher)) return nullptr;
    x->view = jpatcher_get_firstview(x->patcher);
    if (x->view) object_attach_byptr_register(x, x->view, sym("nobox"));
    x->viewattached = 1;
    return nullptr;
}

// The stored location is the fallback. While the window has a view, that view's rectangle wins, so
// a window moved but not yet closed is saved where it stands.
t_max_err rectGet(t_object *, t_object *, t_atom_long *ac, t_atom **av) {
    t_atom *a = box::getterAtoms(ac, av, 4);
    if (!a) return KERNEL_ERR_OUT_OF_MEM;
    const ClueState &s = clueState();
    double r[4] = {s.location[0], s.location[1], s.location[2], s.location[3]};
    t_object *view = s.clue && live(s.clue->patcher) ? jpatcher_get_firstview(s.clue->patcher) : nullptr;
    t_rect vr{};
    if (view && object_attr_get_rect(view, sym("rect"), &vr) == KERNEL_ERR_NONE)
        r[0] = vr.x, r[1] = vr.y, r[2] = vr.width, r[3] = vr.height;
    for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
    return KERNEL_ERR_NONE;
}

// Takes as many of the four numbers as are given and keeps the rest, then raises the sides to 50.
// From the default 200 200 140 300, the atoms 300 120 30 give 300 120 50 300. An open window is
// not moved.
t_max_err rectSet(t_object *, t_object *, t_atom_long ac, t_atom *av) {
    if (!av) return KERNEL_ERR_NONE;
    double *r = clueState().location;
    for (t_atom_long i = 0; i < ac && i < 4; ++i) r[i] = atom_getfloat(av + i);
    r[2] = std::max(r[2], kSmallestClueSide);
    r[3] = std::max(r[3], kSmallestClueSide);
    return KERNEL_ERR_NONE;
}

void lookUpColour(const char *name, t_jrgba &colour) {
    if (!jcolor_lookup(sym(name))) return;
    // The call writes into copies, so a failure cannot leave the default half overwritten. Of the
    // two colours, the first is kept.
    t_jrgba on = colour, off = colour;
    if (jcolor_getcolor(sym(name), &on, &off) == KERNEL_ERR_NONE) colour = on;
}

// The cast drops the parameter types, so the compiler no longer checks that a function's signature
// fits the way the runtime calls it.
template <class F> method fn(F f) { return reinterpret_cast<method>(f); }

} // namespace

// Reads the texts from the clue state, so they must be stored before the call, as jclue_settext
// does.
void jclue_apply(t_jclue *x, long mode) {
    ClueState &s = clueState();
    if (live(x->patcher)) setBackground(x->patcher, mode == 0 ? s.systembackground : s.userbackground);
    // Reduced to 0 or 1 because the field is a char: a mode of 256 stored directly would become 0
    // where char has eight bits.
    x->colormode = mode != 0 ? 1 : 0;
    if (live(x->headlinebox)) jbox_settextandredraw(x->headlinebox, s.headline.c_str());
    if (live(x->textbox)) jbox_settextandredraw(x->textbox, s.text.c_str());
    // Listeners are told after the boxes are filled, because the getters read the boxes and would
    // otherwise return the previous texts.
    for (const char *name : {"headline", "text"})
        if (t_object *attr = object_attr_get(x, sym(name))) object_notify(x, sym("attr_modified"), attr);
    if (x->view) jclue_layout(x);
}

void jclue_layout(t_jclue *x) {
    if (!live(x->view) || !live(x->headlinebox) || !live(x->textbox)) return;
    t_rect v{};
    object_attr_get_rect(x->view, sym("rect"), &v);
    // A box has one rectangle for each of the two ways of viewing a patcher, and the one in use by
    // this view is the one to change.
    t_symbol *which = patcherview_get_presentation(x->view) ? sym("presentation_rect") : sym("patching_rect");
    const t_rect headline{0, 0, v.width, kHeadlineHeight};
    object_attr_set_rect(x->headlinebox, which, &headline);
    t_rect h{};
    // The headline's rectangle is read back in case the box did not take the height it was given.
    // At y 0 and height 18 the body starts at 20; had the box settled on 24, it would start at 26.
    object_attr_get_rect(x->headlinebox, which, &h);
    const t_rect text{h.x, h.y + h.height + kTextGap, h.width, v.height};
    object_attr_set_rect(x->textbox, which, &text);
}

} // namespace tessel::dataview

using namespace tessel::dataview;

void jclue_initclass(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (clueClass) return;
    t_class *c = class_new("jclue", fn(jclue_new), fn(jclue_free), int32_t(sizeof(t_jclue)), nullptr, 0, 0);
    class_addmethod(c, fn(jclue_notify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(jclue_updatelookandfeel), "updatelookandfeel", ATOMTYPE_CANT, 0);
    class_addattr(c, attribute_new("headline", gensym("symbol"), 0, fn(getHeadline), fn(refuse)));
    class_addattr(c, attribute_new("text", gensym("symbol"), 0, fn(getText), fn(refuse)));
    class_register(gensym("nobox"), c);
    clueClass = c;
    clueState();
    t_pathid folder = 0;
    // The result is not needed: without the file the table stays empty and lookups find nothing.
    if (path_sysnameinpath("interfaces", &folder) == 0) jclue_readfile(folder);
    preferences_define("cluewindow_rect", "atom", "Clue Window Location", "rect", "Clue", 0, fn(rectGet),
                       fn(rectSet), PREFERENCE_INVISIBLE);
    // The preference is given the address of the state's own field. That works because clueState()
    // allocates once and keeps the object for the run.
    preferences_defineoption("cluewindow_startup", "Clue Window at Startup", "Clue", &clueState().atstartup, nullptr,
                             PREFERENCE_INVISIBLE);
    // Each colour keeps its built-in default unless the name is found. This comes before any
    // window can be opened by jclue_show, so the first one already has the right background.
    ClueState &s = clueState();
    lookUpColour("clue_system_background", s.systembackground);
    lookUpColour("clue_user_background", s.userbackground);
    lookUpColour("clue_text", s.textcolor);
}

void jclue_show(void) {
    TESSEL_ASSERT_MAIN_THREAD();
    ClueState &s = clueState();
    if (!s.clue) {
        if (!clueClass) return;
        s.clue = static_cast<t_jclue *>(object_new(gensym("nobox"), gensym("jclue")));
        if (!s.clue) return;
    }
    t_jclue *x = s.clue;
    t_object *previous = nullptr;
    // Read before the window is made visible, since showing it may change which window is active.
    if (t_object *app = tesselObject()) previous = static_cast<t_object *>(object_attr_getobj(app, gensym("activewindow")));
    object_method(x->patcher, gensym("vis"));
    if (!x->shownonce) {
        jpatcher_patchernotify(x->patcher, gensym("imbed"));
        x->shownonce = 1;
    }
    // The window in front keeps the keyboard.
    if (previous && live(previous)) object_method(previous, gensym("bringtofront"));
    if (t_object *view = jpatcher_get_firstview(x->patcher)) {
        object_attr_setobj(view, gensym("owner"), &x->ob);
        object_attr_setlong(view, gensym("listwindow"), 0);
    }
    // On the first opening the view is attached later, from the queue, and viewattached keeps
    // later openings from repeating it once that has run.
    if (!x->viewattached) defer_low(x, fn(attachView), nullptr, 0, nullptr);
    // New boxes are empty, so the stored texts and mode are applied again. These are the state's
    // own strings, which jclue_settext recognises by address and does not copy onto themselves.
    jclue_settext(s.mode, s.headline.c_str(), s.text.c_str());
    // Set here too, because on a first opening the view is not yet attached and jclue_notify
    // cannot hear it become visible.
    s.atstartup = 1;
}

void jclue_close(void) {
    ClueState &s = clueState();
    if (t_jclue *x = s.clue) {
        // Cleared first, so anything that asks for the window while it is being freed finds none.
        // As jclue_free detaches before freeing the patcher, closing this way does not turn the
        // start-up preference off.
        s.clue = nullptr;
        object_free(x);
    }
}

// Null while there is no window. The cast holds because the object header is the first member of
// t_jclue.
t_object *jclue_get(void) { return reinterpret_cast<t_object *>(clueState().clue); }
