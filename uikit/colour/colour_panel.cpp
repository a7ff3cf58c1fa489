// The colour panel and its clients. The panel object lives for the
// process; its window is a locked patcher of one "colorselector" box, built
// on the first show and forgotten when it closes. A client's gesture ends
// when the mouse button is found up: the toolkit does not tell the panel
// of a release that lands in the selector's own parts, so a timer looks.
#include "uikit/colour/colour_panel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "app/patcher_services.h"
#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "object/liveness.h"
#include "tessel/app/app_commands.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/object_fromdictionary.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/styles.h"

#include "uikit/colour/colour_common.h"

namespace tessel::uikit::colour {

namespace {

// Connects one panel object to the client it serves by notifications. colorpanel_attach chooses
// the client, the selector's colours reach the panel as "colorchanged", and the panel passes them
// to the client's proxyNotify, which turns them into callback events. With no client, the same
// colours are written to the selected objects instead. The functions share thePanel, which is null
// until colorpanel_initclass has made it. The first two proxy states double as the event numbers
// BEGIN (1) and CHANGE (2), so the two enums must keep matching values.
enum ProxyState { kAttached = 1, kInGesture = 2, kGestureEnded = 3 };

constexpr int kMouseTrackMs = 100;
constexpr double kPanelX = 100, kPanelY = 100, kPanelWidth = 300, kPanelHeight = 400;

class ColorPanelMouseTrackTimer;

struct t_colorpanel {
    t_object ob;
    t_object *patcher;     // the window's patcher; null until shown and after it closes
    t_object *selectorBox; // the "colorselector" box in it
    t_object *client;      // the colorproxy served, or null
    t_jrgba colour;
    // Set by colorpanel_show once there is a patcher and cleared by closeSteps;
    // colorpanel_followselection does nothing while it is false.
    bool shown;
    // True from startMouseTracking to stopMouseTracking. The button coming up clears only the
    // timer's armed flag, so this can still be true after a gesture has ended.
    bool tracking;
    ColorPanelMouseTrackTimer *mouseTimer; // made on first use, kept for the process
};

// One client of the panel. The owner pointer is not used here, only handed back with each event,
// so it must stay valid for as long as the callback can be called.
struct t_colorproxy {
    t_object ob;
    colorproxy_callback callback;
    void *owner;
    int state;
};

t_class *panelClass = nullptr, *proxyClass = nullptr;
t_colorpanel *thePanel = nullptr;


void panelNotify(t_symbol *message, void *data = nullptr) {
    if (thePanel) object_notify(thePanel, message, data);
}


// Polls the mouse button while armed and reports its release to the client through the panel.
// Disarming before the notice makes it one "colormouseup" for each start, however often the timer
// fires afterwards.
class ColorPanelMouseTrackTimer : public juce::Timer {
public:
    void timerCallback() override {
        if (!armed) return;
        // The left button's state as the system has it now, not as the last
        // event said.
        if (!juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown()) {
            armed = false;
            panelNotify(sym("colormouseup"));
        }
    }
    bool armed = false;
};

// Called at the first colour of a gesture. Arming again on a timer that already runs is fine: each
// gesture needs its own release notice.
void startMouseTracking() {
    if (!thePanel) return;
    if (!thePanel->mouseTimer) thePanel->mouseTimer = new ColorPanelMouseTrackTimer();
    thePanel->mouseTimer->armed = true;
    thePanel->mouseTimer->startTimer(kMouseTrackMs);
    thePanel->tracking = true;
}

void stopMouseTracking() {
    if (!thePanel || !thePanel->tracking) return;
    if (thePanel->mouseTimer) thePanel->mouseTimer->stopTimer();
    thePanel->tracking = false;
}

// Tells the served client that it is being left, then cuts the link. The notice has to come before
// the detach, because the client hears it only as an attached listener; thePanel->client still
// names it during its callback.
void detachClient() {
    if (!thePanel || !thePanel->client) return;
    t_object *old = thePanel->client;
    panelNotify(sym("paneldetaching"));
    object_detach_byptr(old, thePanel);
    thePanel->client = nullptr;
}

// ---- the window ----

void closeSteps() {
    if (!thePanel) return;
    // Clearing the patcher first makes the closing steps run once: both "panelclosing" and the
    // patcher's "free" compare their sender with this field, and the second of them then finds
    // null.
    thePanel->patcher = nullptr;
    thePanel->selectorBox = nullptr;
    // Attaching without a colour is the way to detach, and it stops the mouse timer too.
    if (thePanel->client) colorpanel_attach(thePanel->client, nullptr, false);
    thePanel->shown = false;
}

// Sends the patcher a "window" message of one or two symbols, as in "flags float" or "exec"; b is
// left out when null.
void windowMessage(t_object *patcher, const char *a, const char *b = nullptr) {
    t_atom av[2];
    long ac = 0;
    atom_setsym(av + ac++, sym(a));
    if (b) atom_setsym(av + ac++, sym(b));
    object_method_typed(patcher, sym("window"), ac, av, nullptr);
}

void buildWindow() {
    t_symbol *title = symbol_tr(sym("Colors"));
    // The title is translated text that may hold spaces, so it is quoted to stay one value in the
    // parsed string.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarid \"\"",
                                         kPanelX, kPanelY, kPanelWidth, kPanelHeight, mayquote(title->s_name));
    auto *patcher = app::newLockedPatcher(d, false);
    if (!patcher) return;
    // Attaching by pointer works only for a registered object, so a refusal is answered by
    // registering the patcher and attaching in one call. The panel needs this link to hear the
    // patcher's "free".
    if (object_attach_byptr(thePanel, patcher) != KERNEL_ERR_NONE)
        object_attach_byptr_register(thePanel, patcher, sym("nobox"));
    windowMessage(patcher, "flags", "float");
    windowMessage(patcher, "flags", "nozoom");
    windowMessage(patcher, "exec");
    object_method(patcher, sym("noedit"));
    thePanel->patcher = patcher;

    // The selector is made as large as the rect the patcher reports, not as the size asked for;
    // only the width and height (places 2 and 3) are used.
    double rect[4] = {0, 0, kPanelWidth, kPanelHeight};
    object_attr_getdouble_array(patcher, sym("rect"), 4, rect);
    t_object *box = newobject_sprintf(patcher, "@tesselclass colorselector @patching_rect 0 0 %.2f %.2f", rect[2],
                                      rect[3]);
    thePanel->selectorBox = box;
    if (box) object_method(box, sym("setpanel"), thePanel);
    // The new box does not know the panel's colour yet. This must follow the setting of
    // selectorBox, without which the update returns at once.
    colorpanel_updateselector();
    object_obex_store(patcher, sym("colorpanel"), thePanel);
}

// ---- the selection ----

std::vector<t_atom> objectAtoms(t_object *view, const char *attr) {
    std::vector<t_atom> out;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(view, sym(attr), &ac, &av) == KERNEL_ERR_NONE && av)
        for (t_atom_long i = 0; i < ac; ++i)
            if (av[i].a_type == ATOMTYPE_OBJ && atom_getobj(av + i)) out.push_back(av[i]);
    sysmem_freeptr(av);
    return out;
}

// The view of the active patcher window, or null.
t_object *activeView() {
    t_object *window = tessel_get_activenonfloatingwindow();
    if (!window || object_classname(window) != sym("jwind")) return nullptr;
    auto *view = static_cast<t_object *>(object_method(window, sym("getowner")));
    return view && object_classname(view) == sym("patcherview") ? view : nullptr;
}

// The name an object gives in its "colorattrname" attribute, else "color" when it has no such
// attribute or an empty one.
t_symbol *colourAttributeOf(t_object *o) {
    t_symbol *name = object_attr_get(o, sym("colorattrname")) ? object_attr_getsym(o, sym("colorattrname")) : nullptr;
    return name && name->s_name[0] ? name : sym("color");
}

// Colours the selected boxes and cords together. "editactive" is raised on every object before the
// transaction opens and lowered before it closes, and the one transaction makes a single undo step
// of them all, even when each object uses a different colour attribute.
void applyToSelection(const t_jrgba &c) {
    t_object *view = activeView();
    if (!view) return;
    std::vector<t_atom> objects = objectAtoms(view, "selectedboxes");
    for (const t_atom &a : objectAtoms(view, "selectedlines")) objects.push_back(a);
    if (objects.empty()) return;
    t_object *controller = jpatcher_get_controller(patcherview_get_patcher(view));
    if (!controller) return;
    for (t_atom &a : objects) object_attr_setchar(atom_getobj(&a), sym("editactive"), 1);
    jpatchercontroller_begintransaction_tr(controller, "colorchange");
    t_atom rgba[4];
    jrgba_to_atoms(&c, rgba);
    for (t_atom &a : objects)
        // Inherit mark 0: the colour is the object's own from now on.
        jpatchercontroller_setattrforobjects(controller, 1, &a,
                                             colourAttributeOf(static_cast<t_object *>(atom_getobj(&a))), 0, 4, rgba);
    for (t_atom &a : objects)
        if (object::isLiveObject(static_cast<t_object *>(atom_getobj(&a)))) object_attr_setchar(atom_getobj(&a), sym("editactive"), 0);
    jpatchercontroller_endtransaction(controller);
}

// ---- the panel's messages ----

void *panelColorchanged(t_colorpanel *x, const t_jrgba *c) {
    if (!c) return nullptr;
    if (x->client) {
        panelNotify(sym("colorchanged"), const_cast<t_jrgba *>(c));
        return nullptr;
    }
    applyToSelection(*c);
    return nullptr;
}

void *panelClosing(t_colorpanel *x, t_object *patcher) {
    if (patcher && patcher == x->patcher) closeSteps();
    return nullptr;
}

t_max_err panelNotifyMethod(t_colorpanel *x, t_symbol *, t_symbol *msg, void *sender, void *) {
    if (msg == sym("free") && sender && sender == x->patcher) closeSteps();
    return KERNEL_ERR_NONE;
}

// ---- the client ----

void proxyCall(t_colorproxy *p, int event, const t_jrgba *c) {
    if (p->callback) p->callback(p->owner, event, c);
}

// Turns panel notices into callback events. After attaching, three colours and a release give
// BEGIN, CHANGE, CHANGE, END, with the state going 1, 2, 2, 2, 3. The next colour puts the state
// back to 1 and so opens a new gesture with BEGIN.
t_max_err proxyNotify(t_colorproxy *p, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (!thePanel || sender != thePanel) return KERNEL_ERR_NONE;
    if (msg == sym("panelattaching")) {
        p->state = kAttached;
    } else if (msg == sym("colorchanged")) {
        if (p->state == kGestureEnded) p->state = kAttached;
        proxyCall(p, p->state, static_cast<const t_jrgba *>(data));
        if (p->state == kAttached) {
            startMouseTracking();
            p->state = kInGesture;
        }
    } else if (msg == sym("colormouseup")) {
        if (p->state == kAttached || p->state == kInGesture) {
            proxyCall(p, COLORPROXY_EVENT_END, nullptr);
            p->state = kGestureEnded;
        }
    } else if (msg == sym("paneldetaching")) {
        // A gesture still open is closed before the client is told it was left, so a BEGIN gets
        // its END ahead of DETACH.
        if (p->state == kInGesture) {
            proxyCall(p, COLORPROXY_EVENT_END, nullptr);
            p->state = kGestureEnded;
        }
        proxyCall(p, COLORPROXY_EVENT_DETACH, nullptr);
    }
    return KERNEL_ERR_NONE;
}

void *proxyEnable(t_colorproxy *p, const t_jrgba *c, t_atom_long show) {
    if (!dialogsSuppressed()) colorpanel_attach(&p->ob, c, show != 0);
    return nullptr;
}

void proxyFree(t_colorproxy *p) {
    stopMouseTracking();
    // Freeing the served client runs its callback once more with DETACH, so the owner must still
    // be usable when it frees the proxy.
    if (thePanel && thePanel->client == &p->ob) detachClient();
}

void *proxyNew(colorproxy_callback callback, void *owner) {
    auto *p = static_cast<t_colorproxy *>(object_alloc(proxyClass));
    if (!p) return nullptr;
    p->callback = callback;
    p->owner = owner;
    p->state = kAttached;
    return p;
}

// The application's "Colors" command: the panel opens on the colour of
// the front window's selection.
void *panelShow(t_colorpanel *) {
    colorpanel_show();
    // Follows the selection after showing, since colorpanel_followselection ignores a panel that
    // is not shown.
    if (t_object *view = activeView()) colorpanel_followselection(view);
    return nullptr;
}

} // namespace

t_object *colorproxy_new(colorproxy_callback callback, void *owner) {
    colorpanel_initclass();
    return static_cast<t_object *>(proxyNew(callback, owner));
}

void colorpanel_attach(t_object *client, const t_jrgba *colour, bool show) {
    if (!thePanel) return;
    if (colour) {
        // Attaching the client already served skips the notices, so a gesture in progress keeps
        // its state and only the colour changes.
        if (client != thePanel->client) {
            detachClient();
            thePanel->client = client;
            if (client) {
                // The client must be listening before "panelattaching" goes out, which resets its
                // state.
                object_attach_byptr_register(client, thePanel, sym("nobox"));
                panelNotify(sym("panelattaching"));
            }
        }
        // Stored before showing, because building the window copies this colour into the new
        // selector.
        thePanel->colour = *colour;
        if (show) colorpanel_show();
        else colorpanel_updateselector();
        return;
    }
    stopMouseTracking();
    // A client that is no longer served cannot detach the one that replaced it.
    if (client && client == thePanel->client) detachClient();
}

void colorpanel_show() {
    if (!thePanel) return;
    if (!thePanel->patcher) buildWindow();
    else colorpanel_updateselector();
    // Building can fail and leave the patcher null; the panel then stays marked as not shown.
    if (thePanel->patcher) {
        object_method(thePanel->patcher, sym("vis"));
        thePanel->shown = true;
    }
}

void colorpanel_updateselector() {
    if (!thePanel || !thePanel->selectorBox) return;
    // "list" stores the colour as the attribute's setter does, without
    // telling the panel of it again.
    t_atom rgba[4];
    jrgba_to_atoms(&thePanel->colour, rgba);
    object_method_typed(thePanel->selectorBox, sym("list"), 4, rgba, nullptr);
}

// Lets the served client push its own colour into the panel. No "colorchanged" goes back to it
// from here.
void colorpanel_setclientcolor(t_object *client, const t_jrgba *colour) {
    if (!thePanel || !colour || !client || client != thePanel->client) return;
    thePanel->colour = *colour;
    colorpanel_updateselector();
}

void colorpanel_followselection(t_object *canvas) {
    if (!thePanel || !thePanel->shown || thePanel->client || !canvas) return;
    std::vector<t_atom> objects = objectAtoms(canvas, "selectedboxes");
    if (objects.empty()) objects = objectAtoms(canvas, "selectedlines");
    if (objects.empty()) return;
    auto *first = static_cast<t_object *>(atom_getobj(&objects.front()));
    t_jrgba c;
    if (object_attr_getjrgba(first, colourAttributeOf(first), &c) != KERNEL_ERR_NONE) return;
    thePanel->colour = c;
    colorpanel_updateselector();
}

t_object *colorpanel_get() { return thePanel ? &thePanel->ob : nullptr; }
t_object *colorpanel_patcher() { return thePanel ? thePanel->patcher : nullptr; }
t_object *colorpanel_client() { return thePanel ? thePanel->client : nullptr; }
t_jrgba colorpanel_colour() { return thePanel ? thePanel->colour : t_jrgba{0, 0, 0, 0}; }
bool colorpanel_shown() { return thePanel && thePanel->shown; }

void colorpanel_initclass() {
    // panelClass is set before the selector's class is made, so a nested call also returns here.
    if (panelClass) return;
    t_class *c = class_new("colorpanel", nullptr, nullptr, int32_t(sizeof(t_colorpanel)), nullptr, 0, 0);
    class_addmethod(c, fn(panelColorchanged), "colorchanged", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(panelClosing), "panelclosing", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(panelNotifyMethod), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(panelShow), "show", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), c);
    panelClass = c;

    t_class *p = class_new("colorproxy", fn(proxyNew), fn(proxyFree), int32_t(sizeof(t_colorproxy)), nullptr,
                           ATOMTYPE_CANT, 0);
    class_addmethod(p, fn(proxyNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(p, fn(proxyEnable), "enable", ATOMTYPE_CANT, 0);
    class_register(sym("nobox"), p);
    proxyClass = p;

    for (const char *s : {"colorchanged", "paneldetaching", "panelattaching", "colormouseup"}) gensym(s);
    colorselector_initclass();
    // The panel's class has no constructor, so the one object is allocated directly, after its
    // class and the proxy's are registered.
    thePanel = static_cast<t_colorpanel *>(object_alloc(panelClass));
    // The application's "Colors" command finds it by its class name.
    if (thePanel) object_register(sym("nobox"), sym("colorpanel"), thePanel);
}

} // namespace tessel::uikit::colour
