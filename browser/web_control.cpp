// The "webcontrol" box (web_control.h): its record, its messages and its
// walks over the components of its views.
//
// The box attaches to the top view of each of its views, so that a lock
// change shows or hides the page there: the engine's view is a window over
// the canvas, which would hide the boxes while the patcher is edited.
#include "browser/web_control.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "browser/browser_classes.h"
#include "browser/jweb_scheme_dispatch.h"
#include "browser/web_control_component.h"
#include "box/box_view_services.h"
#include "tessel/app/preferences.h"
#include "tessel/box/jbox.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/graphics/conversions.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/runtime/post.h"

namespace tessel::browser {

using media::web::EditCommand;

namespace {

// Implements a patcher box that shows one web page through a component per patcher view. Address
// changes from the url attribute or a message pass the scheme catch first and are then loaded in
// the components, which report finished pages and titles back through the webcontrol_ functions.
// The history grows only from those reports, so a page enters it once it has loaded. Placement
// runs when a view is made, shown, moved or sends a notification, and it relies on the attached
// view recorded in the component to match notifications. Components belong to their views and may
// outlive the box, so they are told when it goes.
t_class *webcontrolClass = nullptr;
t_symbol *wsym(const char *s) { return gensym(s); }

t_outlet *outletOf(t_webcontrol *x) { return static_cast<t_outlet *>(x->outlet); }

void outletSymbol(t_webcontrol *x, const char *selector, t_symbol *value) {
    t_atom a;
    atom_setsym(&a, value);
    outlet_anything(outletOf(x), wsym(selector), 1, &a);
}

// A linear search by view pointer; null means this box has no component there, which the callers
// take as nothing to do.
WebControlComponent *componentOf(t_webcontrol *x, t_object *view) {
    for (WebControlComponent *c : x->parts->components)
        if (c->view() == view) return c;
    return nullptr;
}

// Loads the address in every view, without the catch (the address was
// caught already, or comes from the history).
void loadEverywhere(t_webcontrol *x, const std::string &address) {
    // The box's address changes before the components load it, so the attribute and the edit-mode
    // drawing show the requested page at once. webcontrol_documentcomplete later replaces it with
    // the address the engine reports.
    x->url = gensym(address.c_str());
    for (WebControlComponent *c : x->parts->components) c->navigate(address);
    jbox_redraw(&x->box);
}

void navigate(t_webcontrol *x, t_symbol *address) {
    if (!address || !*address->s_name) return;
    // A caught address ends here, so the address shown, the history and the loaded pages stay as
    // they were.
    if (webcontrol_catchaddress(x, address->s_name)) return;
    loadEverywhere(x, address->s_name);
}

void goThroughHistory(t_webcontrol *x, int step) {
    WebControlParts &p = *x->parts;
    const int to = p.current + step;
    // With three entries and the last one shown (current 2), a step forward gives 3 and is
    // ignored; a step back gives 1. An empty history has current -1, and neither step lands inside
    // it.
    if (to < 0 || to >= int(p.history.size())) return;
    // The position moves before the load, so that the finished page matches the current entry in
    // webcontrol_documentcomplete. Otherwise going back from C to B in A, B, C would count as a
    // new page and cut the entries after it.
    p.current = to;
    loadEverywhere(x, p.history[size_t(to)]);
}

// Null stands for a missing or non-symbol argument; the find messages then keep their earlier
// text, and the url setter changes nothing.
t_symbol *textArgument(t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || atom_gettype(argv) != ATOMTYPE_SYM) return nullptr;
    return atom_getsym(argv);
}

void findAll(t_webcontrol *x, bool forward) {
    const std::string text = x->findtext ? x->findtext->s_name : "";
    // The component compares the text with its own last search to decide between a new search and
    // a further match, so repeating the same text steps on.
    for (WebControlComponent *c : x->parts->components) c->find(text, forward);
}

void editAll(t_webcontrol *x, EditCommand command) {
    for (WebControlComponent *c : x->parts->components) c->edit(command);
}

// Enabled when one of the views' engines takes it.
bool enabled(t_webcontrol *x, EditCommand command) {
    // A component says yes as soon as it holds an engine view, whatever the command, so one loaded
    // view is enough.
    for (WebControlComponent *c : x->parts->components)
        if (c->commandEnabled(command)) return true;
    return false;
}

// The result goes out twice, as a byte through the pointer and as the return value, so a caller
// may use either; a null pointer is allowed.
void *answer(char *out, bool yes) {
    if (out) *out = yes ? 1 : 0;
    return reinterpret_cast<void *>(intptr_t(yes ? 1 : 0));
}

// Places one component: follows the visible canvas when asked to, keeps the
// box attached to the view's top view and shows the page while it is locked.
void placeOne(t_webcontrol *x, WebControlComponent *c) {
    t_object *view = c->view();
    t_object *top = view ? patcherview_get_topview(view) : nullptr;
    // A view without a top view counts as its own, so the lock and visibility are still read from
    // a real view.
    if (!top) top = view;
    // A hidden view is left alone, with neither its attachment nor its size touched; webcontrolVis
    // places the component when the view appears.
    if (!top || !patcherview_get_visible(top)) return;
    if (x->fillview) {
        t_rect visible{0, 0, 0, 0};
        object_method(view, wsym("getvisiblecanvasrect"), &visible);
        // Patching and presentation mode have separate rectangles, and only the one this view is
        // showing may be read and resized.
        t_symbol *which = wsym(patcherview_get_presentation(view) ? "presentation_rect" : "patching_rect");
        t_rect box{0, 0, 0, 0};
        object_attr_get_rect(&x->box.b_ob, which, &box);
        // The box reaches from its own left edge to the right edge of the visible canvas, less the
        // inset. With the canvas from 0 to 800, the box at 20 and an inset of 10, the width is
        // 770; with the box at 780 the remainder is 10 and the minimum of 80 holds.
        const double width = std::max(80.0, visible.x + visible.width - box.x - x->inset[0]);
        const double height = std::max(60.0, visible.y + visible.height - box.y - x->inset[1]);
        // Writing the rectangle can move the component, which calls webcontrol_place again.
        // Leaving an unchanged size unwritten lets that round end. Position is never changed here,
        // only width and height.
        if (width != box.width || height != box.height) {
            t_atom r[4];
            atom_setfloat(r, box.x);
            atom_setfloat(r + 1, box.y);
            atom_setfloat(r + 2, width);
            atom_setfloat(r + 3, height);
            object_attr_setvalueof(&x->box.b_ob, which, 4, r);
        }
    }
    // The top view can change when a view moves to another window. The old attachment is dropped
    // before the new one is made and recorded, because webcontrolNotify accepts messages only from
    // the recorded view.
    if (c->attachedView() != top) {
        if (c->attachedView()) object_detach_byptr(x, c->attachedView());
        object_attach_byptr_register(x, top, wsym("nobox"));
        c->setAttachedView(top);
    }
    // Hiding the component while unlocked uncovers the box, and webcontrolPaint then draws the
    // address and title instead.
    c->setVisible(patcherview_get_locked(top) != 0);
}

// --- construction and freeing ---

void *webcontrolNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<t_webcontrol *>(object_alloc(webcontrolClass));
    if (!x) return nullptr;
    // The parts must exist before the box is set up, since attribute setters and notifications can
    // arrive during construction and look at them.
    x->parts = new WebControlParts;
    // These symbols are dereferenced without a null check elsewhere, so they start as the empty
    // symbol.
    x->url = x->title = x->findtext = wsym("");
    x->fillview = 0;
    x->inset[0] = x->inset[1] = 0;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, argc, argv) != KERNEL_ERR_NONE) {
        delete x->parts;
        // Cleared so that webcontrolFree, the class's free function, does not delete the parts a
        // second time.
        x->parts = nullptr;
        object_free(x);
        return nullptr;
    }
    // The outlet comes before the attributes: a stored url runs the setter, and a caught address
    // may be dispatched through this outlet.
    x->outlet = outlet_new(x, nullptr);
    // No view exists yet, so a stored url is only remembered here; webcontrolNewpatcherview loads
    // it later.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void webcontrolFree(t_webcontrol *x) {
    if (x->parts) {
        // The components are not deleted, because their views own them. Detaching stops
        // notifications to the box, and clearing the owner stops a component that lives on from
        // calling into freed memory.
        for (WebControlComponent *c : x->parts->components) {
            if (c->attachedView()) object_detach_byptr(x, c->attachedView());
            c->detachOwner();
        }
        delete x->parts;
        // A notification arriving while jbox_free runs finds no parts and goes straight to the
        // standard box handling.
        x->parts = nullptr;
    }
    jbox_free(&x->box);
}

t_max_err webcontrolUrlSet(t_webcontrol *x, t_object *, t_atom_long argc, t_atom *argv) {
    if (t_symbol *s = textArgument(argc, argv)) {
        // Setting the attribute navigates, so a caught scheme address is acted on but not stored
        // as the url. Without parts the symbol is just kept.
        if (x->parts) navigate(x, s);
        else x->url = s;
    }
    return KERNEL_ERR_NONE;
}

// --- messages ---

void webcontrolRead(t_webcontrol *x, t_symbol *s) { navigate(x, s); }

// A file found by name on the search path (or in an open container).
void webcontrolReadfile(t_webcontrol *x, t_symbol *s) {
    if (!s || !*s->s_name) return;
    char name[MAX_PATH_CHARS] = {0};
    // Copied into a buffer of fixed size; a longer name is cut to fit and stays terminated.
    std::snprintf(name, sizeof name, "%s", s->s_name);
    char url[MAX_PATH_CHARS] = {0};
    if (locatefile_url(name, url) != 0) {
        object_error(&x->box.b_ob, "%s: can't find file", s->s_name);
        return;
    }
    // The found file takes the ordinary route, including the scheme catch, and joins the history
    // once loaded.
    navigate(x, gensym(url));
}
void webcontrolBack(t_webcontrol *x) { goThroughHistory(x, -1); }
void webcontrolForward(t_webcontrol *x) { goThroughHistory(x, 1); }
void webcontrolReload(t_webcontrol *x) {
    for (WebControlComponent *c : x->parts->components) c->reload();
}

void webcontrolFindnext(t_webcontrol *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    // Without a symbol the previous text is searched again, which moves to the next match.
    if (t_symbol *s = textArgument(argc, argv)) x->findtext = s;
    findAll(x, true);
}
void webcontrolFindprevious(t_webcontrol *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (t_symbol *s = textArgument(argc, argv)) x->findtext = s;
    findAll(x, false);
}

void webcontrolSelectall(t_webcontrol *x) { editAll(x, EditCommand::selectAll); }
void webcontrolCut(t_webcontrol *x) { editAll(x, EditCommand::cut); }
void webcontrolCopy(t_webcontrol *x) { editAll(x, EditCommand::copy); }
void webcontrolPaste(t_webcontrol *x) { editAll(x, EditCommand::paste); }

void *webcontrolCanselectall(t_webcontrol *x, char *out) { return answer(out, enabled(x, EditCommand::selectAll)); }
void *webcontrolCancut(t_webcontrol *x, char *out) { return answer(out, enabled(x, EditCommand::cut)); }
void *webcontrolCancopy(t_webcontrol *x, char *out) { return answer(out, enabled(x, EditCommand::copy)); }
void *webcontrolCanpaste(t_webcontrol *x, char *out) { return answer(out, enabled(x, EditCommand::paste)); }

// The Edit menu's commands in a locked view reach the focused box here.
void *webcontrolBcut(t_webcontrol *x) {
    webcontrolCut(x);
    return nullptr;
}
void *webcontrolBcopy(t_webcontrol *x) {
    webcontrolCopy(x);
    return nullptr;
}
void *webcontrolBpaste(t_webcontrol *x) {
    webcontrolPaste(x);
    return nullptr;
}

// The view's find bar (Edit > Find in a locked view) serves the box while
// a page can be searched.
void *webcontrolShowfind(t_webcontrol *x, int32_t *out) {
    const bool can = enabled(x, EditCommand::selectAll);
    // This reply is a 32-bit integer, unlike the single byte that answer() writes, hence the
    // separate code.
    if (out) *out = can ? 1 : 0;
    return reinterpret_cast<void *>(intptr_t(can ? 1 : 0));
}

void takeFindBarText(t_webcontrol *x, t_object *view) {
    if (!view) return;
    char *text = nullptr;
    object_method(view, wsym("getfindtext"), &text);
    // No text from the view leaves the earlier search text in place.
    if (!text) return;
    // gensym keeps its own copy of the characters, so the buffer handed over by the view can be
    // freed right after.
    x->findtext = gensym(text);
    sysmem_freeptr(text);
}

// Finds the view whose find bar currently serves this box. That link is set in webcontrolVis and
// removed in webcontrolInvis, so null is normal when another box holds it.
t_object *findView(t_webcontrol *x) {
    for (WebControlComponent *c : x->parts->components)
        if (object_attr_getobj(c->view(), wsym("findmaster")) == &x->box.b_ob) return c->view();
    return nullptr;
}

// Searches with the text already stored, without reading the find bar again; the return key in the
// bar is bound to this as well.
void *webcontrolFindnextclicked(t_webcontrol *x) {
    findAll(x, true);
    return nullptr;
}
void *webcontrolFindprevclicked(t_webcontrol *x) {
    findAll(x, false);
    return nullptr;
}
void *webcontrolFindtextchanged(t_webcontrol *x) {
    takeFindBarText(x, findView(x));
    // The text differs from the component's last one, for instance "abc" after "ab", so this
    // begins a new search instead of moving to the next match.
    findAll(x, true);
    return nullptr;
}
void *webcontrolFinddone(t_webcontrol *x) {
    if (t_object *view = findView(x)) object_method(view, wsym("finddoneclicked"));
    x->findtext = wsym("");
    // Passing the empty text on also resets the components' remembered search, so looking for the
    // same word later starts afresh.
    findAll(x, true);
    return nullptr;
}
void *webcontrolNothing(t_webcontrol *) { return nullptr; }

// --- views ---

void *webcontrolNewpatcherview(t_webcontrol *x, t_object *view) {
    auto *c = new WebControlComponent(x, view);
    object_method(view, wsym("setcontainedcomponent"), x, c);
    // Listed before any navigation: creating the engine view calls webcontrol_place, which reaches
    // only listed components.
    x->parts->components.push_back(c);
    // Placed before loading, because the engine view takes its visibility and size from the
    // component when it is created.
    placeOne(x, c);
    // Only the new component loads, leaving the pages in other views undisturbed. With no address,
    // no engine view is made yet.
    if (*x->url->s_name) c->navigate(x->url->s_name);
    return nullptr;
}

void *webcontrolFreepatcherview(t_webcontrol *x, t_object *view) {
    if (WebControlComponent *c = componentOf(x, view)) {
        if (c->attachedView()) object_detach_byptr(x, c->attachedView());
        // From here the component's late events, such as a title change, no longer reach the box;
        // the list entry is erased but the component itself is left to its view.
        c->detachOwner();
        auto &list = x->parts->components;
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
    return nullptr;
}

void *webcontrolVis(t_webcontrol *x, t_object *view) {
    // Needed because placement does nothing while the view is hidden, so an earlier attempt may
    // have been skipped.
    if (WebControlComponent *c = componentOf(x, view)) placeOne(x, c);
    // The box shown last takes over the view's find bar.
    object_attr_setobj(view, wsym("findmaster"), &x->box.b_ob);
    return nullptr;
}

void *webcontrolInvis(t_webcontrol *x, t_object *view) {
    if (WebControlComponent *c = componentOf(x, view)) c->setVisible(false);
    // Released only if this box still holds it, so a box that took the find bar over in the
    // meantime keeps it.
    if (object_attr_getobj(view, wsym("findmaster")) == &x->box.b_ob) object_attr_setobj(view, wsym("findmaster"), nullptr);
    return nullptr;
}

// While the view is locked the component shows the page (or the message of
// the none road); while it is edited the box shows its address and title.
void *webcontrolPaint(t_webcontrol *x, t_object *view) {
    t_object *top = patcherview_get_topview(view);
    // Asks the same view as placeOne does, so the box draws exactly when the component is meant to
    // be hidden.
    if (patcherview_get_locked(top ? top : view)) return nullptr;
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r{};
    object_attr_get_rect(&x->box.b_ob, wsym(patcherview_get_presentation(view) ? "presentation_rect" : "patching_rect"),
                         &r);
    // Leaves a one-unit margin: a box of 320 by 240 is filled from 1, 1 with 318 by 238. Drawing
    // is relative to the box, so only the rectangle's size is used.
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_set_source_rgba(g, 0.87, 0.87, 0.87, 1.0);
    jgraphics_fill(g);
    t_jfont *font = jfont_create(preferences_uifontname()->s_name, JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
    t_jtextlayout *layout = jtextlayout_create();
    const long centred = JGRAPHICS_TEXT_JUSTIFICATION_CENTERED;
    const long oneLine = JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS;
    jgraphics_set_source_rgba(g, 0.2, 0.2, 0.2, 1.0);
    // An empty address is replaced by the class name so the box stays recognisable while edited;
    // long lines end in an ellipsis instead of wrapping.
    jtextlayout_set(layout, *x->url->s_name ? x->url->s_name : "webcontrol", font, 0, 10, r.width, 20, centred, oneLine);
    jtextlayout_draw(layout, g);
    jtextlayout_set(layout, x->title->s_name, font, 0, 20, r.width, 30, centred, oneLine);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    return nullptr;
}

t_max_err webcontrolNotify(t_webcontrol *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    if (x->parts)
        for (WebControlComponent *c : x->parts->components) {
            // The loop goes on after a match, since several views of the box may share one top
            // view.
            if (sender != c->attachedView()) continue;
            if (msg == wsym("free")) {
                // The view is going away, so the record is simply forgotten; later code then has
                // nothing to detach.
                c->setAttachedView(nullptr);
            } else if (msg == wsym("attr_modified") && data) {
                t_symbol *name = static_cast<t_symbol *>(object_method(data, wsym("getname")));
                // These are the changes that affect placement: the lock decides visibility, the
                // mode decides which rectangle counts, and the visible canvas decides the size
                // when filling.
                if (name == wsym("locked") || name == wsym("presentation") || name == wsym("visiblecanvasrect"))
                    placeOne(x, c);
            }
        }
    // Passed on in every case, so the standard box handling sees messages from other senders too.
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

bool webcontrol_catchaddress(t_webcontrol *x, const std::string &address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos) return false;
    // Split at the first colon: "tesselmessage:a:b" gives the scheme "tesselmessage" and the rest
    // "a:b", while an "https:" address is refused below and loads normally.
    const std::string scheme = address.substr(0, colon), rest = address.substr(colon + 1);
    if (scheme != "tessel" && scheme != "tesselmessage") return false;
    // At least two bytes after the colon, or nothing is sent.
    if (rest.size() < 2) return true;
    // The address shown is handed along with the search request; other caught addresses go to the
    // common dispatcher with the box's outlet.
    if (scheme == "tessel" && rest.find("db.refwindowsearch") != std::string::npos)
        jweb_searchredirect(&x->box.b_ob, x->url->s_name, rest.c_str());
    else
        jweb_schemeurl_dispatch(x->outlet, scheme.c_str(), rest.c_str());
    return true;
}

void webcontrol_titlechanged(t_webcontrol *x, const std::string &title) {
    // Each view's component reports on its own, so with several views the title can leave the
    // outlet more than once, and the latest report stays.
    x->title = gensym(title.c_str());
    outletSymbol(x, "title", x->title);
}

// A page finished loading: it joins the history after the entry shown (a
// step back or forward shows an entry that is there already).
void webcontrol_documentcomplete(t_webcontrol *x, const std::string &address) {
    WebControlParts &p = *x->parts;
    // A second view finishing the same page, or a step through the history, matches the current
    // entry and adds nothing. The test for a negative position comes first because an empty
    // history has no entry to compare.
    if (p.current < 0 || p.history[size_t(p.current)] != address) {
        // Entries after the current one are dropped. In A, B, C with A shown, finishing D leaves
        // A, D with position 1; an empty history at -1 is resized to 0 and then gets its first
        // entry.
        p.history.resize(size_t(p.current + 1));
        p.history.push_back(address);
        p.current = int(p.history.size()) - 1;
    }
    x->url = gensym(address.c_str());
    outletSymbol(x, "url", x->url);
    jbox_redraw(&x->box);
}

void webcontrol_place(t_webcontrol *x) {
    // Placing can move or resize components, whose movement watcher calls this function again; the
    // flag turns such nested calls into no-ops. It is shared by all boxes, so it relies on calls
    // from one thread.
    static bool placing = false;
    if (placing || !x || !x->parts) return;
    placing = true;
    for (WebControlComponent *c : x->parts->components) placeOne(x, c);
    placing = false;
}

void webcontrol_initclass() {
    // A repeated call keeps the class already registered.
    if (webcontrolClass) return;
    t_class *c = class_new("webcontrol", reinterpret_cast<method>(webcontrolNew), reinterpret_cast<method>(webcontrolFree),
                           int32_t(sizeof(t_webcontrol)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
    // The custom setter is what makes a url change load the page; fillview and inset have none and
    // take effect at the next placement.
    class_addattr(c, attr_offset_new("url", gensym("symbol"), 0, nullptr, reinterpret_cast<method>(webcontrolUrlSet),
                                     int32_t(offsetof(t_webcontrol, url))));
    // Saved with the patcher, so the address comes back through the dictionary in webcontrolNew.
    class_attr_addattr_parse(c, "url", "save", gensym("long"), 0, "1");
    class_addattr(c, attr_offset_new("fillview", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_webcontrol, fillview))));
    class_attr_addattr_parse(c, "fillview", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "fillview", "style", gensym("symbol"), 0, "onoff");
    class_addattr(c, attr_offset_array_new("inset", gensym("float64"), 2, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(t_webcontrol, inset))));
    class_attr_addattr_parse(c, "inset", "save", gensym("long"), 0, "1");

    auto add = [c](auto fn, const char *name, auto... types) {
        // Appends the zero that must end the argument type list, so a message without arguments,
        // such as "back", passes just that zero.
        class_addmethod(c, reinterpret_cast<method>(fn), name, types..., 0);
    };
    // A bare "read" arrives with the empty symbol, which navigate ignores.
    add(webcontrolRead, "read", ATOMTYPE_DEFSYM);
    add(webcontrolReadfile, "readfile", ATOMTYPE_SYM);
    add(webcontrolBack, "back");
    add(webcontrolForward, "forward");
    add(webcontrolReload, "reload");
    add(webcontrolFindnext, "findnext", ATOMTYPE_GIMME);
    add(webcontrolFindprevious, "findprevious", ATOMTYPE_GIMME);
    add(webcontrolSelectall, "selectall");
    add(webcontrolCut, "cut");
    add(webcontrolCopy, "copy");
    add(webcontrolPaste, "paste");
    // ATOMTYPE_CANT keeps a method from being called by a message in a patch, which matters here
    // because these take raw pointers.
    add(webcontrolCanselectall, "canselectall", ATOMTYPE_CANT);
    add(webcontrolCancut, "cancut", ATOMTYPE_CANT);
    add(webcontrolCancopy, "cancopy", ATOMTYPE_CANT);
    add(webcontrolCanpaste, "canpaste", ATOMTYPE_CANT);
    add(webcontrolBcut, "bcut", ATOMTYPE_CANT);
    add(webcontrolBcopy, "bcopy", ATOMTYPE_CANT);
    add(webcontrolBpaste, "bpaste", ATOMTYPE_CANT);
    add(webcontrolShowfind, "showfind", ATOMTYPE_CANT);
    add(webcontrolFindnextclicked, "findnextclicked", ATOMTYPE_CANT);
    add(webcontrolFindprevclicked, "findprevclicked", ATOMTYPE_CANT);
    add(webcontrolFindtextchanged, "findtextchanged", ATOMTYPE_CANT);
    add(webcontrolFindnextclicked, "findreturnkeypressed", ATOMTYPE_CANT);
    add(webcontrolFinddone, "finddoneclicked", ATOMTYPE_CANT);
    add(webcontrolNothing, "find_enableselectall", ATOMTYPE_CANT);
    add(webcontrolPaint, "paint", ATOMTYPE_CANT);
    add(webcontrolNewpatcherview, "newpatcherview", ATOMTYPE_CANT);
    add(webcontrolFreepatcherview, "freepatcherview", ATOMTYPE_CANT);
    add(webcontrolVis, "patcherview_vis", ATOMTYPE_CANT);
    add(webcontrolInvis, "patcherview_invis", ATOMTYPE_CANT);
    add(webcontrolNotify, "notify", ATOMTYPE_CANT);
    class_register(gensym("box"), c);
    // Set last, once the class is complete and registered; webcontrolNew allocates from it.
    webcontrolClass = c;
}

} // namespace tessel::browser
