// The device window object: its component placed inside the host's native
// window, the content cut-out of the device rectangles, the messages a view
// sends its window, and the list of all device windows.
//
// Class "loomwind": a device's view lives in a host program's native window;
// its component is a native child of the "windowhandle" it is given, and the
// eight "devicerects" place it and cut the content.
#include "patcherview/device_window.h"

#include <cmath>
#include <cstddef>

#include "object/liveness.h"
#include "object/method_cast.h"
#include "platform/native_window.h"
#include "tessel/graphics/geometry.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::patcherview {

namespace device_detail {

// Set as the last step of makeClass, so a non-null value means the class is registered;
// loomwindInitClass and asLoomwind both rely on that.
t_class *deviceClass = nullptr;
t_linklist *deviceWindows = nullptr; // every device window, made at the first one

// Halves upward, as the window object rounds.
int devicePixel(double v) { return int(std::floor(v + 0.5 + 1.5e-8)); }

void *nativeHandleOf(const juce::Component *c) {
    juce::ComponentPeer *peer = c ? c->getPeer() : nullptr;
    return peer ? peer->getNativeHandle() : nullptr;
}

// Takes the component off screen and lets go of the content without deleting it, so the view can
// hand the same component over again. Each step tests its own state, so a second call does nothing
// more. Used by invis, by vis before showing again, and by the destructor.
void hideDevice(t_loomwind *x) {
    LoomDeviceComponent *c = x->component;
    if (!c) return;
    c->setVisible(false);
    if (c->isOnDesktop()) c->removeFromDesktop();
    if (juce::Component *content = c->content()) c->removeChildComponent(content);
    c->setContent(nullptr);
}

// Needs the view as an object in the first argument and returns null without one. The fields are
// cleared before anything attaches, since the other methods test them for null.
void *loomwindNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ || !argv[0].a_w.w_obj) return nullptr;
    auto *x = static_cast<t_loomwind *>(object_alloc(deviceClass));
    if (!x) return nullptr;
    object_register(gensym("nobox"), symbol_unique(), x);
    x->assoc = argv[0].a_w.w_obj;
    x->component = nullptr;
    x->windowhandle = nullptr;
    for (t_atom_long &r : x->devicerects) r = 0;
    object_attach_byptr(x, x->assoc);
    // The window also listens to itself: this is how notifyMethod hears that its own "devicerects"
    // attribute changed.
    object_attach_byptr(x, x);
    double rect[4] = {0, 0, 0, 0};
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // If the view gives fewer than four numbers, or none, the rest stay 0.
    if (object_attr_getvalueof(x->assoc, gensym("windowrect"), &n, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < 4 && i < n; ++i) rect[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    // Without a running message manager no component is made, and the window stays usable as an
    // object; the methods below therefore test the component before using it.
    if (juce::MessageManager::getInstanceWithoutCreating()) {
        x->component = new LoomDeviceComponent(x, x->assoc);
        if (rect[0] != 0 || rect[1] != 0)
            x->component->setBounds(devicePixel(rect[0]), devicePixel(rect[1]), devicePixel(rect[2]),
                                    devicePixel(rect[3]));
        else
            x->component->setSize(devicePixel(rect[2]), devicePixel(rect[3]));
    }
    if (!deviceWindows) {
        deviceWindows = linklist_new();
        // The list only refers to the windows and does not own them, so taking one off must not
        // free it.
        if (deviceWindows) linklist_flags(deviceWindows, COLLFLAG_REF);
    }
    if (deviceWindows) linklist_append(deviceWindows, x);
    return x;
}

void loomwindFree(t_loomwind *x) {
    // Leaves the list first, so that iterate cannot hand out a window that is being taken down.
    if (deviceWindows) linklist_chuckobject(deviceWindows, x);
    // The view may have been freed before its window, so it is checked for life before the detach.
    if (x->assoc && object::isLiveObject(x->assoc)) object_detach_byptr(x, x->assoc);
    object_detach_byptr(x, x);
    if (x->component) {
        hideDevice(x);
        delete x->component;
        x->component = nullptr;
    }
}

void *scrolltoMethod(t_loomwind *x, void *a, void *b) {
    if (x->assoc) object_method(x->assoc, gensym("scrollto"), a, b);
    return nullptr;
}

using IterateFn = void (*)(t_object *view, void *arg, t_loomwind *window);
// Copies the list before calling out, so the loop does not depend on the list staying the same,
// and a window opened by a callback is not visited in this pass. Windows without a view are
// skipped.
void *iterateMethod(t_loomwind *, void *, IterateFn fn, void *arg) {
    if (!fn || !deviceWindows) return nullptr;
    std::vector<t_loomwind *> all;
    for (t_atom_long i = 0, n = linklist_getsize(deviceWindows); i < n; ++i)
        if (auto *w = static_cast<t_loomwind *>(linklist_getindex(deviceWindows, i))) all.push_back(w);
    for (t_loomwind *w : all)
        if (w->assoc) fn(w->assoc, arg, w);
    return nullptr;
}

// Reacts only to the window's own attribute changes. The view's messages arrive here too, because
// of the attachment made at creation, and are dropped by the sender test.
void *notifyMethod(t_loomwind *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (sender != x || msg != gensym("attr_modified") || !data) return nullptr;
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    if (name == gensym("devicerects")) loomwindApplyDeviceRects(x);
    return nullptr;
}

void *closeMethod(t_loomwind *x, t_symbol *, t_atom_long, t_atom *) {
    // Closing is left to the view; nothing is hidden or freed here.
    if (x->assoc) object_method(x->assoc, gensym("close"));
    return nullptr;
}

// Asks the view for its component, makes it the child of the device component, then puts that on
// the desktop inside the host's window. Needs both a view and a component.
void *visMethod(t_loomwind *x) {
    LoomDeviceComponent *c = x->component;
    if (!x->assoc || !c) return nullptr;
    void *content = nullptr;
    object_method(x->assoc, gensym("getcomponent"), &content);
    // A device already showing is taken down first. That detaches the content, so the view is
    // asked for its component afresh instead of trusting the earlier pointer.
    if (content && c->isVisible()) {
        hideDevice(x);
        content = nullptr;
        object_method(x->assoc, gensym("getcomponent"), &content);
    }
    if (auto *comp = static_cast<juce::Component *>(content)) {
        comp->setBounds(0, 0, c->getWidth(), c->getHeight());
        // Must come before the rectangles are applied, as loomwindApplyDeviceRects finds the
        // content through content().
        c->setContent(comp);
        c->addChildComponent(comp);
        loomwindApplyDeviceRects(x);
        comp->setVisible(true);
    }
    // The host's window becomes the native parent; without one the
    // component waits off screen, on the desktop but not shown.
    void *host = x->windowhandle;
    c->addToDesktop(0, host);
    if (host) c->setVisible(true);
    return nullptr;
}

// The window and its component stay allocated, so a later vis can show the device again.
void *invisMethod(t_loomwind *x) {
    hideDevice(x);
    return nullptr;
}

// Success reads -1, as the window object answers.
t_atom_long getrectMethod(t_loomwind *x, t_rect *r) {
    if (!x->component || !r) return 0;
    const juce::Rectangle<int> b = x->component->getBounds();
    *r = t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
    return -1;
}

t_atom_long setrectMethod(t_loomwind *x, t_rect *r) {
    if (!x->component || !r) return 0;
    x->component->setBounds(devicePixel(r->x), devicePixel(r->y), devicePixel(r->width), devicePixel(r->height));
    return -1;
}

void *getassocMethod(t_loomwind *x) { return x->assoc; }
void *getwindMethod(t_loomwind *x) { return x; }
void *getsyswindMethod(t_loomwind *x) { return nativeHandleOf(x->component); }

// At once, not at the next paint pass.
void *repaintMethod(t_loomwind *x) {
    if (!x->component) return nullptr;
    x->component->repaint();
    if (juce::ComponentPeer *peer = x->component->getPeer()) peer->performAnyPendingRepaintsNow();
    return nullptr;
}

// With the component's corner at screen (100, 50), screen point (130, 70) becomes (30, 20).
// Without a component the point comes back unchanged. Either output may be null.
void *screentocanvasMethod(t_loomwind *x, int32_t sx, int32_t sy, double *ox, double *oy) {
    juce::Point<int> p(sx, sy);
    if (x->component) p = x->component->getLocalPoint(nullptr, p);
    if (ox) *ox = p.x;
    if (oy) *oy = p.y;
    return nullptr;
}

void *canvastoscreenMethod(t_loomwind *x, double cx, double cy, int32_t *ox, int32_t *oy) {
    juce::Point<int> p(devicePixel(cx), devicePixel(cy));
    if (x->component) p = x->component->localPointToGlobal(p);
    if (ox) *ox = p.x;
    if (oy) *oy = p.y;
    return nullptr;
}

void *getcomponentpeerMethod(t_loomwind *x, void **out) {
    juce::ComponentPeer *peer = x->component ? x->component->getPeer() : nullptr;
    if (out) *out = peer;
    return peer;
}

// The host gets the keyboard focus back from the device.
void *unselectdeviceMethod(t_loomwind *x) {
    // Passing true counts focus held by a child as well, such as a text field within the content.
    if (x->component && x->component->hasKeyboardFocus(true))
        platform::focusNativeParent(nativeHandleOf(x->component));
    return nullptr;
}

} // namespace device_detail

LoomDeviceComponent::LoomDeviceComponent(t_loomwind *, t_object *view) : view_(view) {
    // An opaque component promises to fill its whole area; paint keeps that by filling with a
    // colour of alpha 1.
    setOpaque(true);
    setBroughtToFrontOnMouseClick(true);
}

LoomDeviceComponent::~LoomDeviceComponent() {
    // The content is only detached, as this class does not own it. If it was deleted earlier, the
    // safe pointer is already null.
    if (juce::Component *c = content()) removeChildComponent(c);
}

void LoomDeviceComponent::paint(juce::Graphics &g) {
    juce::Colour background = juce::Colours::white;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    // A colour needs at least red, green and blue, otherwise white stays. A fourth value is
    // ignored.
    if (view_ && object_attr_getvalueof(view_, gensym("bgcolor"), &n, &av) == KERNEL_ERR_NONE && n >= 3)
        background = juce::Colour::fromFloatRGBA(float(atom_getfloat(av)), float(atom_getfloat(av + 1)),
                                                 float(atom_getfloat(av + 2)), 1.0f);
    sysmem_freeptr(av);
    g.fillAll(background);
}

// The view hears whether the focus is inside the device: "activate" -1 or 0.
void LoomDeviceComponent::tellFocus() {
    // All three focus callbacks end here, and only a change is passed on: moving between two
    // children keeps -1 and sends nothing. The start value -2 matches neither state, so the first
    // call is reported.
    const int inside = hasKeyboardFocus(true) ? -1 : 0;
    if (inside == lastFocusInside_ || !view_) return;
    // Stored before the call, so a focus change caused by "activate" is compared with the new
    // state.
    lastFocusInside_ = inside;
    object_method(view_, gensym("activate"), reinterpret_cast<void *>(intptr_t(inside)));
}

void LoomDeviceComponent::focusOfChildComponentChanged(FocusChangeType) { tellFocus(); }
void LoomDeviceComponent::focusGained(FocusChangeType) { tellFocus(); }
void LoomDeviceComponent::focusLost(FocusChangeType) { tellFocus(); }

t_loomwind *asLoomwind(void *x) {
    using device_detail::deviceClass;
    // Liveness is tested before the class is read, because a stale pointer must not be looked
    // into.
    if (!deviceClass || !x || !object::isLiveObject(x) || object_class(x) != deviceClass) return nullptr;
    return static_cast<t_loomwind *>(x);
}

// The component at (r0 + r4, r1 + r5), r6 by r7; the content inside it at
// (-r4, -r5), r2 by r3.
void loomwindApplyDeviceRects(t_loomwind *x) {
    if (!x || !x->assoc || !x->component) return;
    const t_atom_long *r = x->devicerects;
    // With 10, 20, 400, 300, 50, 30, 200, 100 the component sits at (60, 50), 200 by 100, and the
    // content at (-50, -30), 400 by 300. The content's corner thus still falls on (10, 20), with
    // only the cut-out showing.
    x->component->setBounds(int(r[0] + r[4]), int(r[1] + r[5]), int(r[6]), int(r[7]));
    if (juce::Component *content = x->component->content())
        content->setBounds(int(-r[4]), int(-r[5]), int(r[2]), int(r[3]));
}

namespace device_detail {

// "devicerects" takes exactly eight values; any other count is ignored.
t_max_err setDevicerects(t_loomwind *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac != 8 || !av) return KERNEL_ERR_NONE;
    // Only stores the values; the components move when notifyMethod hears of the change, or at the
    // next vis.
    for (int i = 0; i < 8; ++i) x->devicerects[i] = atom_getlong(av + i);
    return KERNEL_ERR_NONE;
}

// The host's window handle comes as an object atom holding the X window id.
t_max_err setWindowhandle(t_loomwind *x, t_object *, t_atom_long ac, t_atom *av) {
    // Anything but an object atom clears the handle. The value is read by vis, so a new handle
    // does not move a device already showing.
    x->windowhandle = ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ ? av[0].a_w.w_obj : nullptr;
    return KERNEL_ERR_NONE;
}

void makeClass() {
    t_class *c = class_new("loomwind", M(loomwindNew), M(loomwindFree), int32_t(sizeof(t_loomwind)), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c) return;
    // Tells the class where the object keeps its obex pointer, so the offset must follow the
    // struct.
    class_obexoffset_set(c, int32_t(offsetof(t_loomwind, obex)));
    // Read-only, because the constructor attaches to this view and the destructor detaches from
    // the same one.
    class_addattr(c, attr_offset_new("assoc", gensym("object"), ATTR_FLAG_NO_SET | ATTR_FLAG_USER_NO_SET, nullptr,
                                     nullptr, int32_t(offsetof(t_loomwind, assoc))));
    class_addattr(c, attr_offset_array_new("devicerects", gensym("long"), 8, 0, nullptr, M(setDevicerects), 0,
                                           int32_t(offsetof(t_loomwind, devicerects))));
    class_addattr(c, attr_offset_new("windowhandle", gensym("object"), 0, nullptr, M(setWindowhandle),
                                     int32_t(offsetof(t_loomwind, windowhandle))));
    struct Row {
        // ATOMTYPE_CANT entries get their arguments as raw C values with no conversion, so each
        // function's signature must match what callers pass. Only "close" takes a symbol, a count
        // and atoms.
        method fn;
        const char *name;
        int type;
    };
    const Row rows[] = {
        {M(scrolltoMethod), "scrollto", ATOMTYPE_CANT},
        {M(iterateMethod), "iterate", ATOMTYPE_CANT},
        {M(notifyMethod), "notify", ATOMTYPE_CANT},
        {M(closeMethod), "close", ATOMTYPE_GIMME},
        {M(visMethod), "vis", ATOMTYPE_CANT},
        {M(invisMethod), "invis", ATOMTYPE_CANT},
        {M(getrectMethod), "getrect", ATOMTYPE_CANT},
        {M(setrectMethod), "setrect", ATOMTYPE_CANT},
        {M(getassocMethod), "getassoc", ATOMTYPE_CANT},
        {M(getsyswindMethod), "getsyswind", ATOMTYPE_CANT},
        {M(repaintMethod), "repaint", ATOMTYPE_CANT},
        {M(screentocanvasMethod), "screentocanvas", ATOMTYPE_CANT},
        {M(canvastoscreenMethod), "canvastoscreen", ATOMTYPE_CANT},
        {M(getwindMethod), "getwind", ATOMTYPE_CANT},
        {M(getcomponentpeerMethod), "getcomponentpeer", ATOMTYPE_CANT},
        {M(unselectdeviceMethod), "unselectdevice", ATOMTYPE_CANT},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, r.type, 0);
    class_register(gensym("nobox"), c);
    deviceClass = c;
}

} // namespace device_detail

void loomwindInitClass() {
    // Repeated calls are harmless once the class exists; if making it failed, the next call tries
    // again.
    if (!device_detail::deviceClass) device_detail::makeClass();
}

} // namespace tessel::patcherview
