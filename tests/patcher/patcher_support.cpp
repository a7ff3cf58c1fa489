// The patcher tests' own box classes and helpers.
#include "patcher_support.h"

#include <algorithm>

#include <cstddef>
#include <cstring>

#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/json.h"
#include "object/liveness.h"
#include "patcher/patcher_record.h"
#include "support/atom_text.h"
#include "tessel/kernel/linklist.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"

namespace tessel::test {

namespace {

// Everything the test objects receive ends up as one text line in this shared list, in order of
// arrival. Boxes, objects and views write to it through note(), tests read it through
// patcherLog(), and SetUp empties it before each test. Classes are registered once per process and
// stay registered, while patchers and views are freed after each test. Patchers are built from
// JSON text: the small text helpers compose it, dictionaryFromJson parses it, and the "jpatcher"
// class is created from the result.
std::vector<std::string> logLines;

void note(const std::string &who, const std::string &what) { logLines.push_back(who + ":" + what); }

// --- a box that is its own object ---

struct UiBox {
    // The box record must come first, because pointers to UiBox are also handed to the kernel as
    // pointers to the object.
    t_jbox b;
    t_outlet *out0, *out1;
};
t_class *uiClass = nullptr;

// A box without an id logs as "?", so logging from it does not read a null symbol.
std::string uiName(UiBox *x) { return x->b.b_id ? x->b.b_id->s_name : "?"; }

void *uiNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<UiBox *>(object_alloc(uiClass));
    if (!x) return nullptr;
    if (jbox_new(&x->b, JBOX_FONTATTR, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // What arrives at this added inlet is directed to the "right" method, which is uiRight.
    inlet_append(x, x, nullptr, gensym("right"));
    // Outlets are made from right to left, so out0 is made last to become the leftmost one.
    x->out1 = outlet_new_sym(x, nullptr);
    x->out0 = outlet_new_sym(x, nullptr);
    // Comes last, when the inlet and both outlets already exist.
    jbox_ready(&x->b);
    return x;
}
void uiFree(UiBox *x) { jbox_free(&x->b); }
// Logs before sending on. The output call runs the receivers at once, so in a chain of boxes the
// log lists the upstream box before the downstream one.
void uiInt(UiBox *x, t_atom_long n) {
    note(uiName(x), "int " + std::to_string(n));
    outlet_int(x->out0, n);
}
void uiRight(UiBox *x, t_symbol *, t_atom_long argc, t_atom *argv) { note(uiName(x), "right " + textOf(argc, argv)); }
void uiLoadbang(UiBox *x) { note(uiName(x), "loadbang"); }

// --- an object for object boxes ---

struct Obj {
    // The object header must stay the first member, since an Obj pointer is used as a t_object
    // pointer. The obex pointer is found by the offset given to class_obexoffset_set.
    t_object ob;
    void *obex;
    t_symbol *label;
    int32_t in;
    t_proxy *proxy;
    t_outlet *out0, *out1;
};
t_class *objClass = nullptr;

std::string objName(Obj *x) { return x->label->s_name; }

// One constructor serves both "ptest_obj" and "ptest_quiet": s is the class name the object is
// created under, so the class is looked up by it, with objClass as the fallback. The label used in
// the log is the first argument if that is a symbol, otherwise the class name. The text "ptest_obj
// a" therefore logs as "a:int 5", and a plain "ptest_obj" as "ptest_obj:int 5".
void *objNew(t_symbol *s, t_atom_long argc, t_atom *argv) {
    t_class *k = class_findbyname(gensym("box"), s);
    auto *x = static_cast<Obj *>(object_alloc(k ? k : objClass));
    if (!x) return nullptr;
    x->label = argc > 0 && argv->a_type == ATOMTYPE_SYM ? argv->a_w.w_sym : s;
    // The proxy provides inlet 1. It has to be deleted in objFree, because the object itself holds
    // the pointer to it.
    x->proxy = static_cast<t_proxy *>(proxy_new(x, 1, &x->in));
    x->out1 = outlet_new_sym(x, nullptr);
    x->out0 = outlet_new_sym(x, nullptr);
    return x;
}
void objFree(Obj *x) {
    proxy_delete(x->proxy);
}
// The inlet number decides both the log text and the output. A 5 in inlet 0 logs "a:int 5" and
// leaves through out0; a 5 in inlet 1 logs "a:right 5" and goes no further.
void objInt(Obj *x, t_atom_long n) {
    note(objName(x), (proxy_getinlet(&x->ob) ? "right " : "int ") + std::to_string(n));
    if (!proxy_getinlet(&x->ob)) outlet_int(x->out0, n);
}
// Passes the bang on without a log line, so a test sees it only through what the receivers log.
void objBang(Obj *x) { outlet_bang(x->out0); }
void objLoadbang(Obj *x) { note(objName(x), "loadbang"); }
// A null reason symbol is logged as empty text, which leaves "closebang " with its trailing blank.
void objClosebang(Obj *x, t_symbol *s) { note(objName(x), std::string("closebang ") + (s ? s->s_name : "")); }
void objFreebang(Obj *x) { note(objName(x), "freebang"); }

// Builds and registers one box class over the Obj record. The classes made here differ in their
// name and in whether they answer "loadbang", which lets a test compare an object that has the
// method with one that lacks it.
t_class *declareObjectClass(const char *name, bool withLoadbang) {
    t_class *c = class_new(name, reinterpret_cast<method>(objNew), reinterpret_cast<method>(objFree),
                           int32_t(sizeof(Obj)), nullptr, ATOMTYPE_GIMME, 0);
    // Set before class_register, so objects of the class have their obex storage known from the
    // first one on.
    class_obexoffset_set(c, int32_t(offsetof(Obj, obex)));
    class_addmethod(c, reinterpret_cast<method>(objInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(objBang), "bang", 0);
    if (withLoadbang) class_addmethod(c, reinterpret_cast<method>(objLoadbang), "loadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(objClosebang), "closebang", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(objFreebang), "freebang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    return c;
}

// --- a stand-in view ---

struct View {
    // The fields below are exposed as attributes by their offsets in registerTestViewClass, so the
    // type of a field and the type named there must change together: char with "char", double with
    // "float64".
    t_object ob;
    void *obex;
    t_object *patcher;
    t_object *nextview;
    char visible, locked, presentation;
    char framed; // shown in a window frame: answers "getframecomponent_nosearch"
    double zoomfactor;
    double rect[4];
};
// Also serves as the mark that registration is done: it stays null until registerTestViewClass has
// finished.
t_class *viewClass = nullptr;
// Every live stand-in view: a patcher's list does not own its views, so the
// fixture frees those left at the end of a test.
std::vector<t_object *> &liveViews() {
    static std::vector<t_object *> views;
    return views;
}

// Takes the patcher as its first argument, and starts visible, framed and at zoom 1. The view
// enters two lists: liveViews, for the fixture, and the patcher's own view list. Without an object
// argument it has no patcher and enters liveViews only.
void *viewNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *v = static_cast<View *>(object_alloc(viewClass));
    if (!v) return nullptr;
    v->patcher = argc > 0 && argv->a_type == ATOMTYPE_OBJ ? argv->a_w.w_obj : nullptr;
    v->zoomfactor = 1.0;
    v->visible = 1;
    v->framed = 1;
    liveViews().push_back(&v->ob);
    if (v->patcher) linklist_append(reinterpret_cast<t_jpatcher *>(v->patcher)->views, v);
    return v;
}
// Undoes both entries made by viewNew. The test's TearDown loops until liveViews is empty, so a
// view that did not erase itself here would keep that loop running on a freed object.
void viewFree(View *v) {
    auto &views = liveViews();
    views.erase(std::remove(views.begin(), views.end(), &v->ob), views.end());
    // The patcher may have gone before the view. Its "free" notification normally clears
    // v->patcher, and the live check covers a pointer left over without that notification.
    // Chucking takes the view out of the list without freeing it, which matters because it is
    // being freed already.
    if (v->patcher && tessel::object::isLiveObject(v->patcher))
        if (t_linklist *views = reinterpret_cast<t_jpatcher *>(v->patcher)->views) linklist_chuckobject(views, v);
}
// Handles three selectors and builds the line from the selector, the first symbol argument and the
// id of the object in the second argument, as in "view:boxnotify free obj-1". A "patchernotify
// vis" leaves two lines: "view:vis" first, then the "view:patchernotify vis" line.
void viewNotify(View *v, t_symbol *s, t_atom_long argc, t_atom *argv) {
    std::string what = s->s_name;
    // Showing a patcher tells its views "vis": a view shows itself then.
    if (s == gensym("patchernotify") && argc > 0 && argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym == gensym("vis"))
        note("view", "vis");
    // A patcher that goes tells its views first: they forget it.
    if (s == gensym("patchernotify") && argc > 0 && argv[0].a_type == ATOMTYPE_SYM && argv[0].a_w.w_sym == gensym("free"))
        v->patcher = nullptr;
    if (argc > 0 && argv[0].a_type == ATOMTYPE_SYM) what += std::string(" ") + argv[0].a_w.w_sym->s_name;
    if (argc > 1 && argv[1].a_type == ATOMTYPE_OBJ && argv[1].a_w.w_obj) {
        t_object *o = argv[1].a_w.w_obj;
        // Objects without an "id" attribute add nothing to the line; asking for the symbol
        // directly would give no name to read.
        if (object_attr_get(o, gensym("id"))) what += std::string(" ") + object_attr_getsym(o, gensym("id"))->s_name;
    }
    note("view", what);
}
// Writes the same "view:vis" line as the notification does, so a test can look for one text
// whichever way the view was shown.
void *viewVis(View *) {
    note("view", "vis");
    return nullptr;
}
void *viewBeginEditBox(View *, t_object *box) {
    note("view", std::string("begineditbox ") + (box ? object_attr_getsym(box, gensym("id"))->s_name : "?"));
    return nullptr;
}
void *viewDragactive(View *, t_atom_long on) {
    note("view", "dragactive " + std::to_string(on));
    return nullptr;
}
void *viewInsertBoxText(View *, t_object *box, t_symbol *text) {
    note("view", std::string("insertboxtext ") + (box ? object_attr_getsym(box, gensym("id"))->s_name : "?") + " " +
                     (text ? text->s_name : "?"));
    return nullptr;
}
void *viewHighlight(View *, t_atom_long from, t_atom_long to) {
    note("view", "seteditboxhighlightedregion " + std::to_string(from) + " " + std::to_string(to));
    return nullptr;
}
// "window" (patcher, atoms): logs the selector and the patcher's two
// view-update bytes as they are while the view applies it.
void viewWindow(View *v, t_symbol *, t_atom_long argc, t_atom *argv) {
    auto *p = argc > 0 && argv[0].a_type == ATOMTYPE_OBJ ? reinterpret_cast<t_jpatcher *>(argv[0].a_w.w_obj) : nullptr;
    std::string what = "window";
    if (argc > 1 && argv[1].a_type == ATOMTYPE_SYM) what += std::string(" ") + argv[1].a_w.w_sym->s_name;
    // The two entries are written as numbers, so a "window" message with the symbol "size" and
    // entries 1 and 0 gives "view:window size 1 0". Without a patcher argument they are left out.
    if (p) what += " " + std::to_string(p->viewupdate[0]) + " " + std::to_string(p->viewupdate[1]);
    (void)v;
    note("view", what);
}
// Answers with the view itself as the non-null frame. A test sets the "framed" attribute to 0 to
// get null, as for a view outside any window frame.
void *viewFrame(View *v) { return v->framed ? v : nullptr; }
void *viewSelect(View *) {
    note("view", "select");
    return nullptr;
}

} // namespace

// The program's own view class, set aside while these tests run: their
// patchers are shown through the logging view above. Kept here, so the
// class record stays reachable.
static t_object *setAsideViewClass = nullptr;

// Puts the logging view class in place of the program's class of the same name. Code that creates
// a "patcherview" by name then gets a test view without knowing it.
void registerTestViewClass() {
    if (viewClass) return;
    // The lookup saves the existing class record before its key is removed, and both must happen
    // before class_register below, which uses the same name. If the name is not found, nothing is
    // removed.
    if (t_hashtab *ns = class_namespace_findorcreate(gensym("nobox"));
        ns && hashtab_lookup(ns, gensym("patcherview"), &setAsideViewClass) == KERNEL_ERR_NONE)
        hashtab_chuckkey(ns, gensym("patcherview"));
    t_class *c = class_new("patcherview", reinterpret_cast<method>(viewNew), reinterpret_cast<method>(viewFree),
                           int32_t(sizeof(View)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(View, obex)));
    // No getter or setter is given, so reading and writing these attributes works directly on the
    // View fields.
    class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, int32_t(offsetof(View, patcher))));
    class_addattr(c, attr_offset_new("nextview", gensym("object"), 0, nullptr, nullptr, int32_t(offsetof(View, nextview))));
    class_addattr(c, attr_offset_new("visible", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(View, visible))));
    class_addattr(c, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(View, locked))));
    class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(View, presentation))));
    class_addattr(c, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                     int32_t(offsetof(View, zoomfactor))));
    class_addattr(c, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           int32_t(offsetof(View, rect))));
    // All three share viewNotify, which tells them apart by the selector it is passed.
    for (const char *s : {"boxnotify", "patchernotify", "linenotify"})
        class_addmethod(c, reinterpret_cast<method>(viewNotify), s, ATOMTYPE_GIMME, 0);
    class_addattr(c, attr_offset_new("framed", gensym("char"), 0, nullptr, nullptr, int32_t(offsetof(View, framed))));
    class_addmethod(c, reinterpret_cast<method>(viewVis), "vis", 0);
    class_addmethod(c, reinterpret_cast<method>(viewBeginEditBox), "begineditbox", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(viewHighlight), "seteditboxhighlightedregion", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(viewDragactive), "dragactive", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(viewInsertBoxText), "insertboxtext", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(viewFrame), "getframecomponent_nosearch", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(viewSelect), "select", 0);
    class_addmethod(c, reinterpret_cast<method>(viewWindow), "window", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    viewClass = c;
}

// The view is made the way the program makes one, by class name, so registration has to come
// first. viewNew then enters it in the patcher's list.
t_object *makeTestView(t_object *patcher) {
    registerTestViewClass();
    return jpatcher_makeview(patcher, nullptr);
}

void freeTestView(t_object *view) { object_free(view); }

// Returns a copy, so a caller can free views while walking the result even though each free
// changes the live list.
std::vector<t_object *> testViews() { return liveViews(); }

std::vector<std::string> &patcherLog() { return logLines; }
void clearPatcherLog() { logLines.clear(); }

// The view class has a guard of its own and is registered first; the uiClass check then covers the
// box and object classes together.
void registerPatcherTestClasses() {
    registerTestViewClass();
    if (uiClass) return;
    t_class *c = class_new("ptest_ui", reinterpret_cast<method>(uiNew), reinterpret_cast<method>(uiFree),
                           int32_t(sizeof(UiBox)), nullptr, ATOMTYPE_GIMME, 0);
    // Adds what every box class shares, so it precedes class_register. The same flag,
    // JBOX_FONTATTR, is passed to jbox_new in uiNew.
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, reinterpret_cast<method>(uiInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, reinterpret_cast<method>(uiRight), "right", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(uiLoadbang), "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    uiClass = c;
    objClass = declareObjectClass("ptest_obj", true);
    // The result is not kept, because objNew finds this class by its name.
    declareObjectClass("ptest_quiet", false);
}

// The result atom starts as ATOMTYPE_NOTHING, so its type is defined even when parsing fails. The
// reader can be freed before the result is used. Null comes back both for a parse error, which
// also fails the test, and for a value that is not a dictionary, which does not.
t_dictionary *dictionaryFromJson(const std::string &json) {
    t_jsonreader *r = jsonreader_new();
    t_atom result;
    result.a_type = ATOMTYPE_NOTHING;
    t_max_err err = jsonreader_parse(r, json.c_str(), t_atom_long(json.size()), &result);
    object_free(r);
    EXPECT_EQ(err, KERNEL_ERR_NONE) << json;
    if (err != KERNEL_ERR_NONE || !atomisdictionary(&result)) return nullptr;
    return reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
}

t_object *patcherFromJson(const std::string &json) {
    t_dictionary *d = dictionaryFromJson(json);
    if (!d) return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    // The dictionary is freed as soon as the patcher exists, so the patcher must not depend on it
    // after construction.
    object_free(d);
    return p;
}

t_object *emptyPatcher() {
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
}

// The dictionary is needed only until its text has been made; the returned string stands by
// itself.
std::string writtenJson(t_object *patcher) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(patcher, d);
    std::string text = jsonOf(d);
    object_free(d);
    return text;
}

// The size is fixed at 50 by 22. The extra text is inserted as it is, so it must be complete JSON
// members without a leading comma, such as "\"text\": \"a\"". Coordinates come out with six
// decimals: 10 becomes 10.000000.
std::string boxJson(const std::string &id, const std::string &cls, double x, double y, const std::string &extra) {
    return "{\"box\": {\"id\": \"" + id + "\", \"tesselclass\": \"" + cls + "\", \"patching_rect\": [" +
           std::to_string(x) + ", " + std::to_string(y) + ", 50.0, 22.0]" + (extra.empty() ? "" : ", " + extra) + "}}";
}

// The text is not escaped, so a quote or backslash in it must already be written the JSON way.
std::string objectBoxJson(const std::string &id, const std::string &text, double x, double y) {
    return boxJson(id, "newobj", x, y, "\"text\": \"" + text + "\"");
}

// Outlets and inlets count from 0: ("a", 0, "b", 1) gives source ["a", 0] and destination ["b",
// 1].
std::string cordJson(const std::string &from, int outlet, const std::string &to, int inlet) {
    return "{\"patchline\": {\"source\": [\"" + from + "\", " + std::to_string(outlet) + "], \"destination\": [\"" + to +
           "\", " + std::to_string(inlet) + "]}}";
}

std::string patcherJson(const std::vector<std::string> &boxes, const std::vector<std::string> &lines) {
    // Puts a comma before each item but the first, so an empty list yields "[]" and the JSON stays
    // valid.
    auto join = [](const std::vector<std::string> &v) {
        std::string s;
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
        return s;
    };
    return "{\"patcher\": {\"fileversion\": 1, \"boxes\": [" + join(boxes) + "], \"lines\": [" + join(lines) + "]}}";
}

void PatcherTest::SetUp() {
    registerPatcherTestClasses();
    clearPatcherLog();
}

void PatcherTest::TearDown() {
    // Frees the newest patcher first. Patchers go before the remaining views, which hear of it and
    // forget their patcher, so freeing them afterwards does not reach into a freed view list.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) object_free(*it);
    made_.clear();
    while (!liveViews().empty()) object_free(liveViews().back());
}

// The fixture owns the result, so a test must not free it. Null is returned but not recorded.
t_object *PatcherTest::make(const std::string &json) {
    t_object *p = patcherFromJson(json);
    if (p) made_.push_back(p);
    return p;
}

t_object *PatcherTest::makeEmpty() {
    t_object *p = emptyPatcher();
    if (p) made_.push_back(p);
    return p;
}

} // namespace tessel::test

namespace tessel::test {

namespace {

struct Window {
    t_object ob;
    t_object *patcher;
};
t_class *windowClass = nullptr;
// Holds the windows in the order they were opened, which is the order windowIterate visits them.
std::vector<Window *> openWindows;

// A window has one patcher, at index 0; the null for any other index ends an enumeration.
void *windowSubpatcher(Window *w, t_atom_long index, void *) { return index == 0 ? w->patcher : nullptr; }
// The first parameter is the callback, not a window, as this method works for the whole class. It
// walks a copy of the list, so a window opened by the callback does not disturb the loop and is
// not visited. A nonzero result stops the walk.
void *windowIterate(t_atom_long (*fn)(t_object *, void *), void *record) {
    std::vector<Window *> now = openWindows;
    for (Window *w : now)
        if (fn(&w->ob, record)) break;
    return nullptr;
}

// The program's own window class, set aside like the view class above.
static t_object *setAsideWindowClass = nullptr;

void registerWindowClass() {
    if (windowClass) return;
    if (t_hashtab *ns = class_namespace_findorcreate(gensym("nobox"));
        ns && hashtab_lookup(ns, gensym("jwind"), &setAsideWindowClass) == KERNEL_ERR_NONE)
        hashtab_chuckkey(ns, gensym("jwind"));
    // There is no constructor or destructor: TestWindow allocates the record and fills it in
    // itself.
    windowClass = class_new("jwind", nullptr, nullptr, int32_t(sizeof(Window)), nullptr, 0);
    class_addattr(windowClass,
                  attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, int32_t(offsetof(Window, patcher))));
    class_addmethod(windowClass, reinterpret_cast<method>(windowSubpatcher), "subpatcher", ATOMTYPE_CANT, 0);
    class_addmethod(windowClass, reinterpret_cast<method>(windowIterate), "iterate", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), windowClass);
}

} // namespace

TestWindow::TestWindow(t_object *patcher) {
    registerWindowClass();
    auto *w = static_cast<Window *>(object_alloc(windowClass));
    w->patcher = patcher;
    openWindows.push_back(w);
    window_ = &w->ob;
}

// The window leaves the list before it is freed, so a later walk does not meet a dead pointer. The
// patcher is left alone, since the window does not own it.
TestWindow::~TestWindow() {
    auto *w = reinterpret_cast<Window *>(window_);
    std::erase(openWindows, w);
    object_free(window_);
}

} // namespace tessel::test
