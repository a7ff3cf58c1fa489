// The window object ("jwind"): the object-side handle of one top-level
// window. It builds the window at its assoc's "windowrect", relays window
// attributes both ways (some are the window's own state, the rest belong to
// the assoc), answers the direct window calls of other code, and exports
// the window-list functions of the plug-in interface.
#include "patcherview/jwind.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/menu_registry.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcher/patcher_internal.h"
#include "patcherview/attribute_output.h"
#include "patcherview/top_level_window.h"
#include "tessel/app/app_messages.h"
#include "tessel/app/main.h"
#include "tessel/app/runtime.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/runtime/post.h"
#include "uikit/component_window.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

// Ties a window object to its toolkit window and to the assoc whose content it shows. jwindNew()
// attaches to the assoc, reads its rectangle and builds the window if there is a display; from
// then on attributes and messages go to the window or on to the assoc, and changes in the assoc
// come back through notifyMethod(). The window pointer can be null, so handlers test it before
// use. The class pointer below is set once by jwindInitClass() and lets asJwind() recognise these
// objects.
t_class *theClass = nullptr;

// Pixel values: the nearest integer, halves going up.
int pixel(double v) { return int(std::floor(v + 0.5 + 1.5e-8)); }

// The attribute object supplies its own name, which lets one getter and one setter serve all the
// forwarded attributes.
t_symbol *nameOf(t_object *attr) {
    return static_cast<t_symbol *>(object_method(attr, gensym("getname")));
}

// ---- forwarded attributes: the assoc's attribute of the same name ----

t_max_err getForwarded(t_jwind *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    if (!x->assoc) return KERNEL_ERR_GENERIC;
    // The caller's count and atom pointers go through unchanged, so the assoc fills or allocates
    // the answer under the same rules as for a direct call.
    return object_attr_getvalueof(x->assoc, nameOf(attr), ac, av);
}

t_max_err setForwarded(t_jwind *x, t_object *attr, t_atom_long ac, t_atom *av) {
    if (!x->assoc) return KERNEL_ERR_GENERIC;
    return object_attr_setvalueof(x->assoc, nameOf(attr), ac, av);
}

// ---- the window's own state ----

bool settable(t_jwind *x, t_atom_long ac, t_atom *av) { return x->window && ac > 0 && av; }

t_max_err getHasgrow(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, x->window && x->window->isResizable() ? 1 : 0);
}
t_max_err setHasgrow(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!settable(x, ac, av)) return KERNEL_ERR_GENERIC;
    // The false picks resizing by the window's border rather than by a grip in the bottom right
    // corner.
    x->window->setResizable(atom_getlong(av) != 0, false);
    return KERNEL_ERR_NONE;
}

t_max_err getHastitlebar(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    // Without a window the answer is 1, whereas the other flag getters here answer 0.
    return answerLong(ac, av, x->window && x->window->notitle ? 0 : 1);
}
t_max_err setHastitlebar(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!settable(x, ac, av)) return KERNEL_ERR_GENERIC;
    const bool notitle = atom_getlong(av) == 0;
    // The rebuild is skipped when nothing changes, but the active window is brought forward below
    // in either case.
    if (notitle != x->window->notitle) {
        x->window->notitle = notitle;
        x->window->rebuild();
    }
    // The window taken out of the desktop and put back loses its place: the
    // active window comes to the front again.
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    auto *active = app ? static_cast<t_object *>(object_attr_getobj(app, gensym("activewindow"))) : nullptr;
    // asJwind() checks that the application's active window is a live window object before it gets
    // the message; this window itself needs no such call.
    if (active && active != &x->ob && asJwind(active)) object_method(active, gensym("bringtofront"));
    return KERNEL_ERR_NONE;
}

// A title-bar button or kind flag of the window, rebuilt on every set.
template <bool TesselTopLevelWindow::*Flag, bool OnlyOnChange>
t_max_err getKind(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, x->window && x->window->*Flag ? 1 : 0);
}
template <bool TesselTopLevelWindow::*Flag, bool OnlyOnChange>
t_max_err setKind(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!settable(x, ac, av)) return KERNEL_ERR_GENERIC;
    const bool on = atom_getlong(av) != 0;
    // The attribute table turns this test on for "floating" alone; setting one of the other flags
    // to its present value still rebuilds the window.
    if (OnlyOnChange && on == x->window->*Flag) return KERNEL_ERR_NONE;
    x->window->*Flag = on;
    x->window->rebuild();
    return KERNEL_ERR_NONE;
}

t_max_err getFullscreen(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, x->window && x->window->fullScreenMode() ? 1 : 0);
}
t_max_err setFullscreen(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!settable(x, ac, av)) return KERNEL_ERR_GENERIC;
    // This is the window's own full-screen mode, kept apart from the toolkit's full-screen state
    // that "zoomed" reads and sets.
    x->window->setFullScreenMode(atom_getlong(av) != 0);
    return KERNEL_ERR_NONE;
}

t_max_err getZoomed(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, x->window && x->window->isFullScreen() ? 1 : 0);
}
t_max_err setZoomed(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!settable(x, ac, av)) return KERNEL_ERR_GENERIC;
    x->window->setFullScreen(atom_getlong(av) != 0);
    return KERNEL_ERR_NONE;
}

t_max_err getMinimized(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, x->window && x->window->isMinimised() ? 1 : 0);
}
t_max_err setMinimized(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!settable(x, ac, av)) return KERNEL_ERR_GENERIC;
    x->window->setMinimised(atom_getlong(av) != 0);
    return KERNEL_ERR_NONE;
}

t_max_err getSize(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    const double v[2] = {x->window ? double(x->window->getWidth()) : 0.0,
                         x->window ? double(x->window->getHeight()) : 0.0};
    return answerDoubles(ac, av, v, 2);
}
t_max_err setSize(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!x->window || ac < 2 || !av) return KERNEL_ERR_GENERIC;
    // Halves go up for negative values too: 640.5 becomes 641 and -10.5 becomes -10.
    x->window->setSize(pixel(atom_getfloat(av)), pixel(atom_getfloat(av + 1)));
    return KERNEL_ERR_NONE;
}

t_max_err getRect(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    // Without a window the rectangle is empty, and the caller gets four zeros with a success code
    // rather than an error.
    juce::Rectangle<int> b = x->window ? x->window->getBounds() : juce::Rectangle<int>();
    const double v[4] = {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
    return answerDoubles(ac, av, v, 4);
}
t_max_err setRect(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (!x->window || ac < 4 || !av) return KERNEL_ERR_GENERIC;
    x->window->setBounds(pixel(atom_getfloat(av)), pixel(atom_getfloat(av + 1)), pixel(atom_getfloat(av + 2)),
                         pixel(atom_getfloat(av + 3)));
    return KERNEL_ERR_NONE;
}

t_max_err getNext(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_jwind *below = jwindBelow(x);
    // The last window in the order answers with an error, not with a null object, so a caller
    // walking the list stops on the return code.
    return below ? answerObject(ac, av, below) : t_max_err(KERNEL_ERR_GENERIC);
}
t_max_err getPrev(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_jwind *above = jwindAbove(x);
    return above ? answerObject(ac, av, above) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err setHasmenu(t_jwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return KERNEL_ERR_GENERIC;
    const bool on = atom_getlong(av) != 0;
    // Attaching or detaching is done only when the window differs from the request, so setting the
    // same value twice leaves the menu bar alone.
    if (x->window && x->window->menuBarAttached() != on) {
        if (on) x->window->attachMenuBar();
        else x->window->detachMenuBar();
    }
    // The wish is stored even without a window. "reallyhasmenu" asks the window instead, so the
    // two can differ.
    x->hasmenu = on ? 1 : 0;
    return KERNEL_ERR_NONE;
}

t_max_err getReallyhasmenu(t_jwind *x, t_object *, t_atom_long *ac, t_atom **av) {
    return answerLong(ac, av, x->window && x->window->menuBarAttached() ? 1 : 0);
}

// ---- messages ----

void *scrolltoMethod(t_jwind *x, void *point, void *animate) {
    if (x->assoc) object_method(x->assoc, gensym("scrollto"), point, animate);
    return nullptr;
}

t_max_err notifyMethod(t_jwind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    // Only attribute changes of the assoc matter here, and for those the data is the attribute
    // object whose name is read next.
    if (sender != x->assoc || msg != gensym("attr_modified") || !x->window || !data) return KERNEL_ERR_NONE;
    t_symbol *name = nameOf(static_cast<t_object *>(data));
    if (name == gensym("dirty")) x->window->updateDirtyMarker();
    else if (name == gensym("title")) x->window->updateTitle();
    return KERNEL_ERR_NONE;
}

t_atom_long closeMethod(t_jwind *x, t_symbol *, t_atom_long, t_atom *) { return jwindClose(x); }

void tellWindowMenuIndex(t_atom_long ac, t_atom *av) {
    // The index is an optional first argument; a message without one leaves the window menu
    // untouched.
    if (ac > 0 && av) menubar_setwindowmenuindex(long(atom_getlong(av)));
}

void *minimizeMethod(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    // A hidden or floating window is not minimised, but the menu index that came with the message
    // is still passed on.
    if (x->window && x->window->isVisible() && !x->window->floating) x->window->setMinimised(true);
    tellWindowMenuIndex(ac, av);
    return nullptr;
}

void *restoreMethod(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    if (x->window) x->window->setMinimised(false);
    tellWindowMenuIndex(ac, av);
    return nullptr;
}

t_atom_long zoomwindowMethod(t_jwind *, t_symbol *, t_atom_long, t_atom *) { return 0; }

void *refreshMethod(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    if (x->window) {
        x->window->repaint();
        // The look-and-feel change travels down to the child components, so they can refresh what
        // they derive from the look, which a repaint alone would not make them do.
        x->window->sendLookAndFeelChange();
    }
    return nullptr;
}

void *selectwindowMethod(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    jwindBringToFront(x);
    return nullptr;
}

void *visMethod(t_jwind *x) {
    if (x->window) x->window->show();
    return nullptr;
}

void *updatecomponentMethod(t_jwind *x) {
    if (!x->window || !x->assoc) return nullptr;
    // The assoc writes its component through this pointer; if it writes nothing, the window is
    // given a null content.
    void *content = nullptr;
    object_method(x->assoc, gensym("getcomponent"), &content);
    const juce::Rectangle<int> before = x->window->getBounds();
    // The window does not own the component, so replacing it deletes nothing. The bounds saved
    // before are put back afterwards, so the exchange leaves the window's place and size as they
    // were.
    x->window->setContentNonOwned(static_cast<juce::Component *>(content), false);
    x->window->setBounds(before);
    return nullptr;
}

void *invisMethod(t_jwind *x) {
    if (x->window) x->window->hide();
    return nullptr;
}

// The view's callers read -1 as success here.
t_atom_long getrectMethod(t_jwind *x, t_rect *r) {
    // A 0 means that the rectangle was not written, so the caller must not read it.
    if (!x->window || !r) return 0;
    const juce::Rectangle<int> b = x->window->getBounds();
    *r = t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
    return -1;
}

t_atom_long setrectMethod(t_jwind *x, t_rect *r) {
    if (!x->window || !r) return 0;
    x->window->setBounds(pixel(r->x), pixel(r->y), pixel(r->width), pixel(r->height));
    return -1;
}

void *retainMethod(t_jwind *x) {
    // This is only a count: nothing is freed when releaseMethod() brings it back to 0.
    ++x->refcount;
    return nullptr;
}

void *releaseMethod(t_jwind *x) {
    --x->refcount;
    return nullptr;
}

t_atom_long saveMethod(t_jwind *x) { return jwindSave(x); }
t_atom_long saveasMethod(t_jwind *x) { return jwindSaveAs(x); }

void *savewindowMethod(t_jwind *x, t_object *binbuf, t_symbol *receiver) {
    jwindSaveWindow(x, binbuf, receiver);
    return nullptr;
}

void *windowMethod(t_jwind *x, t_symbol *selector, t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av || av[0].a_type != ATOMTYPE_SYM) {
        error("patcher: window: bad arguments");
        return nullptr;
    }
    // The first atom names the sub-command: "abc 1 2" looks up the method "jw_abc" and calls it
    // with the two atoms 1 and 2. An unknown name is ignored without a message.
    const std::string sub = std::string("jw_") + av[0].a_w.w_sym->s_name;
    method m = object_getmethod(x, gensym(sub.c_str()));
    // The cast fixes the signature: a method registered under a "jw_" name must take selector,
    // count and atoms. The selector it gets is the one of the outer message, not its own name.
    if (m) reinterpret_cast<void *(*)(t_jwind *, t_symbol *, t_atom_long, t_atom *)>(m)(x, selector, ac - 1, av + 1);
    return nullptr;
}

void *fullscreenMethod(t_jwind *x, void *, t_atom_long on) {
    if (x->window) x->window->setFullScreenMode(on != 0);
    return nullptr;
}

// This answers the command target, and getownerMethod() the assoc. Both start as the same object,
// but "commandtarget" can be set later and "assoc" is read-only.
void *getassocMethod(t_jwind *x) { return x->commandtarget; }
void *getownerMethod(t_jwind *x) { return x->assoc; }
void *getwindMethod(t_jwind *x) { return x; }

void *getsyswindMethod(t_jwind *x) {
    // The peer exists only while the window is on the desktop, so a window without one answers
    // null.
    juce::ComponentPeer *peer = x->window ? x->window->getPeer() : nullptr;
    return peer ? peer->getNativeHandle() : nullptr;
}

void *getcomponentpeerMethod(t_jwind *x, void **out) {
    if (out) *out = x->window ? x->window->getPeer() : nullptr;
    return nullptr;
}

void *repaintMethod(t_jwind *x) {
    // The repaint is left to refreshTask() through the queue element, which looks at the window
    // pointer again when it runs.
    if (x->refresh) qelem_set(x->refresh);
    return nullptr;
}

void refreshTask(t_jwind *x) {
    if (x->window) x->window->repaint();
}

void *screentocanvasMethod(t_jwind *x, int32_t sx, int32_t sy, double *ox, double *oy) {
    juce::Point<int> p(sx, sy);
    // A null source component means screen coordinates, so the result is relative to the window's
    // own top left corner. Without a window the point comes back unchanged.
    if (x->window) p = x->window->getLocalPoint(nullptr, p);
    if (ox) *ox = p.x;
    if (oy) *oy = p.y;
    return nullptr;
}

void *canvastoscreenMethod(t_jwind *x, double cx, double cy, int32_t *ox, int32_t *oy) {
    // The point is rounded to whole pixels before the conversion. Either output pointer may be
    // null.
    juce::Point<int> p(pixel(cx), pixel(cy));
    if (x->window) p = x->window->localPointToGlobal(p);
    if (ox) *ox = p.x;
    if (oy) *oy = p.y;
    return nullptr;
}

void *moveifoffdisplayMethod(t_jwind *x) {
    if (x->window) x->window->moveIfOffDisplay();
    return nullptr;
}

t_atom_long answersOne(t_jwind *) { return 1; }

void *topmostMethod(t_jwind *x, void *, t_atom_long on) {
    if (x->window) x->window->setAlwaysOnTop(on != 0);
    return nullptr;
}

t_atom_long closeallMethod(t_jwind *, t_object *) { return jwindCloseAll(); }

// Finds the window object for a native handle; the object the message is sent to plays no part.
void *withnativehandleMethod(t_jwind *, void *, void *handle) {
    for (t_jwind *w : windowObjectsInToolkitOrder()) {
        void *native = nullptr;
        // An assoc that has its own "getnativewind" is asked first, and its answer stands even if
        // it is null: the window's peer is then not tried.
        if (w->assoc && object_getmethod(w->assoc, gensym("getnativewind")))
            object_method(w->assoc, gensym("getnativewind"), &native);
        else if (w->window && w->window->getPeer())
            native = w->window->getPeer()->getNativeHandle();
        // A null handle never matches, so windows without a native counterpart are passed over.
        if (native && native == handle) return w;
    }
    return nullptr;
}

// Called through the class without a window object: (function, argument).
t_atom_long iterateMethod(JwindIterator fn, void *argument) { return jwind_iterate(fn, argument); }

void *movetomainscreenMethod(t_jwind *x) {
    if (!x->window) return nullptr;
    const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // The user area leaves out system bars: if it begins at (0, 25), the window goes to (100,
    // 125).
    if (d) x->window->setTopLeftPosition(d->userArea.getX() + 100, d->userArea.getY() + 100);
    return nullptr;
}

void *bringtofrontMethod(t_jwind *x) {
    jwindBringToFront(x);
    return nullptr;
}

void *sendtobackMethod(t_jwind *x) {
    jwindSendToBack(x);
    return nullptr;
}

void *sendbehindMethod(t_jwind *x, t_object *other) {
    t_jwind *o = asJwind(other);
    // Both objects need a window and must differ; in other cases the order stays as it is.
    if (o && o != x && x->window && o->window) x->window->placeBehind(*o->window);
    return nullptr;
}

t_atom_long cancloseMethod(t_jwind *x) {
    // The answer comes from the style flags in effect on the window, not from the "hasclose"
    // attribute. Callers get zero or nonzero rather than 0 or 1.
    return x->window && (x->window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton) ? 0x80
                                                                                                            : 0;
}

void *sendwindowtobackMethod(t_jwind *x, t_symbol *, t_atom_long ac, t_atom *av) {
    jwindSendToBack(x);
    tellWindowMenuIndex(ac, av);
    return nullptr;
}

void *previouswindowMethod(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    t_jwind *p = jwindAbove(x);
    // From the topmost window the step wraps round to the bottommost.
    if (!p) p = jwind_getbottommost();
    if (p) jwindBringToFront(p);
    return nullptr;
}

void *nextwindowMethod(t_jwind *x, t_symbol *, t_atom_long, t_atom *) {
    // The neighbour is looked up before this window goes to the back, because its place in the
    // order changes with that move. From the bottommost window the step wraps to the topmost.
    t_jwind *p = jwindBelow(x);
    if (!p) p = jwind_gettopmost();
    jwindSendToBack(x);
    if (p) jwindBringToFront(p);
    return nullptr;
}

void *referenceMethod(t_jwind *x) {
    // A command target with its own "reference" method takes the request; otherwise it goes to the
    // application object, if there is one.
    if (x->commandtarget && object_getmethod(x->commandtarget, gensym("reference"))) {
        object_method(x->commandtarget, gensym("reference"));
    } else if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing)) {
        typedmess(app, gensym("showunibrowser"), 0, nullptr);
    }
    return nullptr;
}

void *referenceEnableMethod(t_jwind *x) {
    if (x->commandtarget && object_getmethod(x->commandtarget, gensym("reference_enable")))
        return object_method(x->commandtarget, gensym("reference_enable"), gensym("reference"));
    // Without a target that decides for itself the command counts as enabled, since
    // referenceMethod() then falls back to the application.
    return reinterpret_cast<void *>(1);
}

// The hidden hook: with 0, the application quits when no patcher window is
// visible any more.
void disableQuitOnLastWindowClosed(t_atom_long flag) {
    // A nonzero flag does nothing. With 0 the windows are checked at the moment of the call, and
    // nothing is stored for later.
    if (flag != 0) return;
    bool visible = false;
    for (t_jwind *w : windowObjectsInToolkitOrder())
        if (w->window && w->window->isVisible()) visible = true;
    if (!visible) application_tryquit();
}

// ---- the object ----

void *jwindNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // The first argument must be a non-null object, which becomes the assoc; without it no window
    // object is made.
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ || !argv[0].a_w.w_obj) return nullptr;
    auto *x = static_cast<t_jwind *>(object_alloc(theClass));
    if (!x) return nullptr;
    object_register(gensym("nobox"), symbol_unique(), x);
    x->assoc = x->commandtarget = argv[0].a_w.w_obj;
    x->window = nullptr;
    x->refcount = 0;
    x->pendingcount = 0;
    x->pendingkind = kNoPendingRect;
    x->hasmenu = 1;
    x->active = 0;
    for (int32_t &limit : x->contentlimits) limit = 0;
    x->refresh = qelem_new(x, M(refreshTask));
    // Attaching makes the assoc's attribute changes arrive in notifyMethod(); jwindFree() detaches
    // again.
    object_attach_byptr(x, x->assoc);

    double rect[4] = {0, 0, 0, 0};
    t_atom_long n = 4;
    t_atom atoms[4];
    // The assoc is offered room for four atoms on the stack. If it answers with memory of its own,
    // av no longer points here and that memory is freed below.
    t_atom *av = atoms;
    if (object_attr_getvalueof(x->assoc, gensym("windowrect"), &n, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < 4 && i < n; ++i) rect[i] = atom_getfloat(av + i);
    if (av != atoms) sysmem_freeptr(av);
    const double scale = main_get_screenscale();
    // With a scale of 2 a rectangle of 100, 50, 400, 300 becomes 200, 100, 800, 600. The same
    // factor is given to the assoc as its zoom, so that content and window agree.
    for (double &v : rect) v *= scale;
    object_attr_setfloat(x->assoc, gensym("zoomfactor"), scale);
    t_pt origin{0, 0};
    object_method(x->assoc, gensym("scrollto"), &origin, nullptr);

    // Without a display the object is still created, with a null window.
    if (uikit::ComponentWindow::displayAvailable()) {
        x->window = new TesselTopLevelWindow(&x->ob, x->assoc);
        // The view's rectangle is its frame's, which the window holds below
        // its menu bar.
        const juce::Rectangle<int> held =
            x->window->boundsHoldingContent({pixel(rect[0]), pixel(rect[1]), pixel(rect[2]), pixel(rect[3])});
        // A position of 0, 0 counts as no position: only the size is set then, and the toolkit's
        // placement stays. One nonzero coordinate is enough for the full bounds to be used.
        if (rect[0] != 0 || rect[1] != 0) x->window->setBounds(held);
        else x->window->setSize(held.getWidth(), held.getHeight());
    }
    return x;
}

void jwindFree(t_jwind *x) {
    // The queue element goes first, so that refreshTask() cannot run on an object being taken
    // apart.
    if (x->refresh) qelem_free(x->refresh);
    x->refresh = nullptr;
    // The menu model keeps a plain pointer to its context, which would otherwise dangle after this
    // object is gone.
    if (app::menuModel().menucontext == &x->ob) app::menuModel().menucontext = nullptr;
    // The assoc can be freed before its window object, so it is checked for being alive before the
    // detach touches it.
    if (x->assoc && object::isLiveObject(x->assoc)) object_detach_byptr(x, x->assoc);
    // The window may call its window object while it goes: it is taken first.
    TesselTopLevelWindow *window = x->window;
    x->window = nullptr;
    delete window;
}

// One line of the attribute table. An offset of 0 or more means a stored member, with which a
// getter or setter may still be given, as the setter of "hasmenu" is; otherwise the size chooses
// between an array and a single value.
struct AttributeRow {
    const char *name;
    const char *type;
    int32_t size; // 1 for one value
    method get, set;
    int32_t offset; // stored members; -1 for accessors
    bool readonly;
};

} // namespace

t_jwind *asJwind(void *x) {
    // The order matters: a pointer must be known to be alive before its class is read. Before the
    // class is set up, nothing is recognised.
    if (!theClass || !x || !object::isLiveObject(x) || object_class(x) != theClass) return nullptr;
    return static_cast<t_jwind *>(x);
}

std::vector<t_jwind *> windowObjectsInToolkitOrder() {
    std::vector<t_jwind *> out;
    // Asking without creating keeps a query made before the toolkit runs from starting its message
    // manager; the list is then empty.
    if (!juce::MessageManager::getInstanceWithoutCreating()) return out;
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto *w = dynamic_cast<TesselTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (t_jwind *j = asJwind(w->windowObject())) out.push_back(j);
    return out;
}

void jwindInitClass() {
    TESSEL_ASSERT_MAIN_THREAD();
    // A second call returns here, so the class is built and registered only once.
    if (theClass) return;
    t_class *c = class_new("jwind", M(jwindNew), M(jwindFree), int32_t(sizeof(t_jwind)), nullptr, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(t_jwind, obex)));
    const method fwdGet = M(getForwarded), fwdSet = M(setForwarded);
    using W = TesselTopLevelWindow;
#define TESSEL_JWIND_FIELD(f) int32_t(offsetof(t_jwind, f))
    const AttributeRow rows[] = {
        {"refcount", "long", 1, nullptr, nullptr, TESSEL_JWIND_FIELD(refcount), false},
        {"active", "char", 1, nullptr, nullptr, TESSEL_JWIND_FIELD(active), false},
        {"hashorizscroll", "char", 1, fwdGet, fwdSet, -1, false},
        {"hasvertscroll", "char", 1, fwdGet, fwdSet, -1, false},
        {"hasgrow", "char", 1, M(getHasgrow), M(setHasgrow), -1, false},
        {"hastitlebar", "char", 1, M(getHastitlebar), M(setHastitlebar), -1, false},
        {"haszoom", "char", 1, M((getKind<&W::haszoom, false>)), M((setKind<&W::haszoom, false>)), -1, false},
        {"hasminimize", "char", 1, M((getKind<&W::hasminimize, false>)), M((setKind<&W::hasminimize, false>)), -1,
         false},
        {"hasclose", "char", 1, M((getKind<&W::hasclose, false>)), M((setKind<&W::hasclose, false>)), -1, false},
        {"floating", "char", 1, M((getKind<&W::floating, true>)), M((setKind<&W::floating, true>)), -1, false},
        {"fullscreen", "char", 1, M(getFullscreen), M(setFullscreen), -1, false},
        {"zoomed", "char", 1, M(getZoomed), M(setZoomed), -1, false},
        {"minimized", "char", 1, M(getMinimized), M(setMinimized), -1, false},
        {"size", "float64", 2, M(getSize), M(setSize), -1, false},
        {"rect", "float64", 4, M(getRect), M(setRect), -1, false},
        {"visible", "char", 1, fwdGet, fwdSet, -1, false},
        {"title", "symbol", 1, fwdGet, fwdSet, -1, false},
        {"assoc", "object", 1, nullptr, nullptr, TESSEL_JWIND_FIELD(assoc), true},
        {"commandtarget", "object", 1, nullptr, nullptr, TESSEL_JWIND_FIELD(commandtarget), false},
        {"dirty", "char", 1, fwdGet, fwdSet, -1, false},
        {"next", "object", 1, M(getNext), nullptr, -1, true},
        {"prev", "object", 1, M(getPrev), nullptr, -1, true},
        {"listwindow", "char", 1, fwdGet, fwdSet, -1, false},
        {"filepath", "symbol", 1, fwdGet, fwdSet, -1, true},
        {"hasmenu", "char", 1, nullptr, M(setHasmenu), TESSEL_JWIND_FIELD(hasmenu), false},
        {"reallyhasmenu", "char", 1, M(getReallyhasmenu), nullptr, -1, true},
        {"ishud", "char", 1, M((getKind<&W::hud, false>)), M((setKind<&W::hud, false>)), -1, false},
    };
#undef TESSEL_JWIND_FIELD
    // "filepath" has a setter in its row, yet these flags mark it as not settable.
    constexpr int32_t kReadOnly = ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET;
    for (const AttributeRow &r : rows) {
        const int32_t flags = r.readonly ? kReadOnly : 0;
        t_object *a = nullptr;
        // The offset is tested first because a stored member needs the constructor that takes its
        // place in the struct.
        if (r.offset >= 0)
            a = attr_offset_new(r.name, gensym(r.type), flags, r.get, r.set, r.offset);
        else if (r.size > 1)
            a = attr_offset_array_new(r.name, gensym(r.type), r.size, flags, r.get, r.set, 0, 0);
        else
            a = attribute_new(r.name, gensym(r.type), flags, r.get, r.set);
        class_addattr(c, a);
    }

    constexpr int kCant = ATOMTYPE_CANT, kGimme = ATOMTYPE_GIMME;
    struct MessageRow {
        method fn;
        const char *name;
        int type;
    };
    const MessageRow messages[] = {
        {M(scrolltoMethod), "scrollto", kCant},
        {M(notifyMethod), "notify", kCant},
        {M(closeMethod), "close", kGimme},
        {M(minimizeMethod), "minimize", kGimme},
        {M(restoreMethod), "restore", kGimme},
        {M(zoomwindowMethod), "zoomwindow", kGimme},
        {M(refreshMethod), "refresh", kGimme},
        {M(selectwindowMethod), "selectwindow", kGimme},
        {M(visMethod), "vis", kCant},
        {M(updatecomponentMethod), "updatecomponent", kCant},
        {M(invisMethod), "invis", kCant},
        {M(getrectMethod), "getrect", kCant},
        {M(setrectMethod), "setrect", kCant},
        {M(retainMethod), "imbed", kCant},
        {M(retainMethod), "retain", kCant},
        {M(releaseMethod), "release", kCant},
        {M(saveMethod), "save", kCant},
        {M(saveasMethod), "saveas", kCant},
        {M(savewindowMethod), "savewindow", kCant},
        {M(windowMethod), "window", kCant},
        {M(fullscreenMethod), "fullscreen", kCant},
        {M(getassocMethod), "getassoc", kCant},
        {M(getownerMethod), "getowner", kCant},
        {M(getwindMethod), "getwind", kCant},
        {M(getsyswindMethod), "getsyswind", kCant},
        {M(getcomponentpeerMethod), "getcomponentpeer", kCant},
        {M(repaintMethod), "repaint", kCant},
        {M(screentocanvasMethod), "screentocanvas", kCant},
        {M(canvastoscreenMethod), "canvastoscreen", kCant},
        {M(moveifoffdisplayMethod), "moveifoffdisplay", kCant},
        {M(answersOne), "focusonvis", kCant},
        {M(answersOne), "paintsbackground", kCant},
        {M(topmostMethod), "topmost", kCant},
        {M(closeallMethod), "closeall", kCant},
        {M(withnativehandleMethod), "withnativehandle", kCant},
        {M(iterateMethod), "iterate", kCant},
        {M(movetomainscreenMethod), "movetomainscreen", kCant},
        {M(bringtofrontMethod), "bringtofront", kCant},
        {M(sendtobackMethod), "sendtoback", kCant},
        {M(sendbehindMethod), "sendbehind", kCant},
        {M(cancloseMethod), "canclose", kCant},
    };
    for (const MessageRow &r : messages) class_addmethod(c, r.fn, r.name, r.type, 0);
    jwindAddSubCommands(c);
    const MessageRow later[] = {
        {M(sendwindowtobackMethod), "sendwindowtoback", kGimme},
        {M(previouswindowMethod), "previouswindow", kGimme},
        {M(nextwindowMethod), "nextwindow", kGimme},
        {M(referenceMethod), "reference", kCant},
        {M(referenceEnableMethod), "reference_enable", kCant},
    };
    for (const MessageRow &r : later) class_addmethod(c, r.fn, r.name, r.type, 0);
    class_register(gensym("nobox"), c);
    theClass = c;
    for (const char *word : {"grow", "nogrow", "float", "nofloat", "title", "notitle", "zoom", "nozoom", "close",
                             "noclose", "minimize", "nominimize", "hud", "nohud", "menu", "nomenu", "maximize",
                             "restore", "window", "processactive"})
        gensym(word);
    // The symbol carries a function pointer, not an object. Code that reads it must cast it back
    // to a function taking one t_atom_long and must not send it messages.
    gensym("jwind_setdisablequitonlastwindowclosed")->s_thing =
        reinterpret_cast<t_object *>(reinterpret_cast<void *>(&disableQuitOnLastWindowClosed));
}

} // namespace tessel::patcherview

using namespace tessel::patcherview;

t_jwind *jwind_getactive(void) {
    if (!juce::MessageManager::getInstanceWithoutCreating()) return nullptr;
    // The active toolkit window may be one of another kind; the cast then gives null, and so does
    // this function.
    auto *w = dynamic_cast<TesselTopLevelWindow *>(juce::TopLevelWindow::getActiveTopLevelWindow());
    return w ? asJwind(w->windowObject()) : nullptr;
}

int32_t jwind_getcount(void) {
    if (!juce::MessageManager::getInstanceWithoutCreating()) return 0;
    // Top-level windows of all kinds are counted, not only those with a window object.
    return int32_t(juce::TopLevelWindow::getNumTopLevelWindows());
}

t_jwind *jwind_getat(int32_t index) {
    // The count is 0 before the toolkit runs, so this test covers that case too. An index in range
    // can still give null, when the window there has no window object.
    if (index < 0 || index >= jwind_getcount()) return nullptr;
    auto *w = dynamic_cast<TesselTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(index));
    return w ? asJwind(w->windowObject()) : nullptr;
}

t_symbol *jwind_nextuntitled(void) {
    char name[64];
    // Each call asks for a number, so a number of 3 gives "Untitled3". Call it once per new name
    // and keep the result. The buffer has ample room for the word and any int.
    std::snprintf(name, sizeof name, "%s%d", "Untitled", tessel::patcher::takeUntitledNumber());
    return gensym(name);
}
