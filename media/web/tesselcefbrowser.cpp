// "tesselcefbrowser": a browser surface for code outside the system that
// draws its own interface. Its client has no owner, so its view is made
// off screen, sized and painted through the surface's render handler, which
// asks the owner for the view's rectangle and hands it the pixels; the
// owner's mouse, wheel, key, focus and size messages become the engine's
// input.
#include "media/web/tesselcefbrowser.h"

#include <memory>

#include "media/web/engine_event_flags.h"
#include "media/web/owner_render_handler.h"
#include "media/web/web_client.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::media::web {

namespace {

// Registers a class whose instances pair a WebClient with a render handler, and translates the
// messages sent to an instance into calls on the client's view. The first loadurl makes the view;
// until then, input messages find no view and do nothing. Positions, modifiers and wheel amounts
// pass through the shared conversion helpers on their way to the engine. Freeing an instance
// closes the view first, then cuts the handler off from the owner, then deletes the client.
t_class *surfaceClass = nullptr;

// The object header stays first, so a pointer to the surface is also a pointer to its t_object.
// The client is owned through a raw pointer and deleted in surfaceFree.
struct t_tesselcefbrowser {
    t_object ob;
    t_object *owner;
    TesselCefRenderHandler *handler; // shared with the client
    WebClient *client;
};

// Asked afresh for each message, since the client's view appears with the first loadurl and goes
// with closeBrowser; a kept pointer could dangle.
BrowserView *surfaceViewOf(t_tesselcefbrowser *x) { return x->client ? x->client->view() : nullptr; }

void *surfaceNew(t_object *owner) {
    auto *x = static_cast<t_tesselcefbrowser *>(object_alloc(surfaceClass));
    if (!x) return nullptr;
    x->owner = owner;
    auto handler = std::make_shared<TesselCefRenderHandler>(owner);
    // Only the client still holds a share once this function returns, so this raw pointer is good
    // just as long as the client lives.
    x->handler = handler.get();
    x->client = new WebClient(nullptr, handler);
    return x;
}

void surfaceFree(t_tesselcefbrowser *x) {
    if (x->client) x->client->closeBrowser();
    // Nothing the engine still tells reaches the owner.
    if (x->handler) x->handler->detachOwner();
    delete x->client;
    x->client = nullptr;
    x->handler = nullptr;
}

void *surfaceLoadurl(t_tesselcefbrowser *x, t_symbol *url) {
    // A null symbol loads the empty address. Later calls reuse the view and only change its
    // address.
    x->client->createBrowser(url ? url->s_name : "");
    return nullptr;
}

void *surfaceResized(t_tesselcefbrowser *x) {
    // The message carries no size: the client asks the render handler for the rectangle again and
    // leaves the view alone if it is empty.
    x->client->wasResized();
    return nullptr;
}

void *surfaceFocus(t_tesselcefbrowser *x, bool on) {
    if (BrowserView *v = surfaceViewOf(x)) v->focus(on);
    return nullptr;
}
void *surfaceFocusgained(t_tesselcefbrowser *x) { return surfaceFocus(x, true); }
void *surfaceFocuslost(t_tesselcefbrowser *x) { return surfaceFocus(x, false); }

// One key message makes two engine events with the same data, type 1 and then type 3; surfaceKeyup
// sends the single type 2. The code goes out whole as the native code, and its low 16 bits again
// as the unmodified character, so code 65 arrives as 65 in both places.
void *surfaceKey(t_tesselcefbrowser *x, t_object *, intptr_t code, intptr_t modifiers, intptr_t character) {
    if (BrowserView *v = surfaceViewOf(x)) {
        const int flags = engineFlagsFromRuntime(long(modifiers));
        v->key(1, flags, int(code), int(character & 0xffff), int(code & 0xffff));
        v->key(3, flags, int(code), int(character & 0xffff), int(code & 0xffff));
    }
    return nullptr;
}

void *surfaceKeyup(t_tesselcefbrowser *x, t_object *, intptr_t code, intptr_t modifiers, intptr_t character) {
    if (BrowserView *v = surfaceViewOf(x))
        v->key(2, engineFlagsFromRuntime(long(modifiers)), int(code), int(character & 0xffff), int(code & 0xffff));
    return nullptr;
}

void surfaceMove(t_tesselcefbrowser *x, const t_pt *pt, intptr_t modifiers, bool leaving) {
    if (BrowserView *v = surfaceViewOf(x); v && pt)
        v->mouseMove(enginePosition(pt->x), enginePosition(pt->y), engineFlagsFromRuntime(long(modifiers)), leaving);
}
void *surfaceMousemove(t_tesselcefbrowser *x, t_object *, t_pt *pt, intptr_t modifiers) {
    surfaceMove(x, pt, modifiers, false);
    return nullptr;
}
void *surfaceMouseleave(t_tesselcefbrowser *x, t_object *, t_pt *pt, intptr_t modifiers) {
    surfaceMove(x, pt, modifiers, true);
    return nullptr;
}

// Left, then right, then middle, each present in the modifiers: the caller's
// modifiers alone decide, the surface keeps no button state.
void surfaceClick(t_tesselcefbrowser *x, const t_pt *pt, intptr_t modifiers, bool up) {
    BrowserView *v = surfaceViewOf(x);
    if (!v || !pt) return;
    const int flags = engineFlagsFromRuntime(long(modifiers));
    // Pairs a modifier bit with the engine's button number, where right is 2 and middle is 1.
    // Modifiers of 48 (16 + 32) send two clicks, button 0 and then button 2; with none of the
    // three bits set nothing is sent, on release as on press.
    static const struct {
        long bit;
        int button;
    } buttons[] = {{16, 0}, {32, 2}, {64, 1}};
    for (const auto &b : buttons)
        if (modifiers & b.bit) v->mouseClick(enginePosition(pt->x), enginePosition(pt->y), flags, b.button, up, 1);
}
void *surfaceMousedown(t_tesselcefbrowser *x, t_object *, t_pt *pt, intptr_t modifiers) {
    surfaceClick(x, pt, modifiers, false);
    return nullptr;
}
void *surfaceMouseup(t_tesselcefbrowser *x, t_object *, t_pt *pt, intptr_t modifiers) {
    surfaceClick(x, pt, modifiers, true);
    return nullptr;
}

void *surfaceMousewheel(t_tesselcefbrowser *x, t_object *, t_pt *pt, intptr_t modifiers, double dx, double dy) {
    if (BrowserView *v = surfaceViewOf(x); v && pt)
        v->mouseWheel(enginePosition(pt->x), enginePosition(pt->y), engineFlagsFromRuntime(long(modifiers)),
                      engineWheelDelta(dx), engineWheelDelta(dy));
    return nullptr;
}

} // namespace

void tesselcefbrowser_initclass() {
    // A second call must not register the class again. surfaceClass is set at the end, and
    // surfaceNew allocates from it.
    if (surfaceClass) return;
    t_class *c = class_new("tesselcefbrowser", reinterpret_cast<method>(surfaceNew), reinterpret_cast<method>(surfaceFree),
                           int32_t(sizeof(t_tesselcefbrowser)), nullptr, ATOMTYPE_CANT, 0);
    // The cast drops each handler's signature, so the compiler cannot check it against what
    // callers pass: a changed parameter list has to be matched at every sender of that message.
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(surfaceLoadurl, "loadurl");
    add(surfaceResized, "resized");
    add(surfaceFocusgained, "focusgained");
    add(surfaceFocuslost, "focuslost");
    add(surfaceKey, "key");
    add(surfaceKeyup, "keyup");
    // Entering and dragging are plain moves to the engine, so three names share one handler; only
    // mouseleave sets the leaving flag.
    add(surfaceMousemove, "mouseenter");
    add(surfaceMousemove, "mousemove");
    add(surfaceMousedown, "mousedown");
    add(surfaceMousemove, "mousedrag");
    add(surfaceMouseup, "mouseup");
    add(surfaceMouseleave, "mouseleave");
    add(surfaceMousewheel, "mousewheel");
    class_register(gensym("nobox"), c);
    surfaceClass = c;
}

} // namespace tessel::media::web
