// Floating desktop windows of boxes: a borderless component on the desktop
// that forwards its paint, hit test and mouse events to its owner's methods
// by name, and fades in and out on a 33 ms timer.
#include <new>

#include "graphics/desktop_window.h"
#include "graphics/keyboard.h"
#include "graphics/toolkit.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

// A temporary window that ignores key presses.
constexpr int kWindowStyle = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;
// The time between fade steps: a 200 ms fade gets about six of them.
constexpr int kFadeStepMs = 33;

// Position and size are rounded separately, so the right edge can differ from the rounded true
// edge: x 0.4 with width 10.4 ends at 10, not at 11.
juce::Rectangle<int> rounded(const t_rect &r) {
    using tessel::graphics::roundHalfUp;
    return {roundHalfUp(r.x), roundHalfUp(r.y), roundHalfUp(r.width), roundHalfUp(r.height)};
}

} // namespace

// The window keeps a plain pointer to its owner and takes no reference, so the owner must outlive
// it or destroy it first. Paint, hit tests and mouse events all look up their method on the owner
// at the time of the call.
struct _jdesktopui : public juce::Component, private juce::Timer {
    _jdesktopui(t_object *o, long f) : owner(o), flags(int32_t(f)) { setOpaque(false); }
    ~_jdesktopui() override { stopTimer(); }

    t_object *owner;
    int32_t flags;
    int32_t fadeIn = 0, fadeOut = 0;
    // Set only while the owner's paint method runs; jdesktopui_get_jgraphics gives null at other
    // times.
    t_jgraphics *paintContext = nullptr;
    float opacity = 1.0f;
    int32_t fadingIn = 0;
    // The millisecond counter's value at which the running fade ends.
    uint32_t fadeEnd = 0;

    void show(bool visible);
    bool timerRunning() const { return isTimerRunning(); }

    void paint(juce::Graphics &g) override {
        method m = owner ? object_getmethod(owner, gensym("paint")) : nullptr;
        if (!m) return;
        setAlpha(opacity);
        const t_jmatrix identity{1, 0, 0, 1, 0, 0};
        paintContext = jgraphics_create_for_paint(&g, &identity, getWidth(), getHeight());
        m(owner, this);
        // Also undoes any state the owner saved and did not restore, before the toolkit goes on
        // using its Graphics.
        jgraphics_destroy(paintContext);
        paintContext = nullptr;
    }

    bool hitTest(int x, int y) override {
        method m = owner ? object_getmethod(owner, gensym("hittest")) : nullptr;
        // An owner without a "hittest" method gets the toolkit's default test.
        if (!m) return juce::Component::hitTest(x, y);
        using HitTest = long (*)(t_object *, t_jdesktopui *, int, int);
        // The cast is unchecked: the owner's method must have exactly this signature, with int
        // coordinates, and return non-zero for a hit.
        return reinterpret_cast<HitTest>(m)(owner, this, x, y) != 0;
    }

    void mouseMove(const juce::MouseEvent &e) override { forward("mousemove", e); }
    void mouseEnter(const juce::MouseEvent &e) override { forward("mouseenter", e); }
    void mouseExit(const juce::MouseEvent &e) override { forward("mouseleave", e); }
    void mouseDown(const juce::MouseEvent &e) override { forward("mousedown", e); }
    void mouseDrag(const juce::MouseEvent &e) override { forward("mousedrag", e); }
    void mouseUp(const juce::MouseEvent &e) override { forward("mouseup", e); }
    void mouseDoubleClick(const juce::MouseEvent &e) override { forward("mousedoubleclick", e); }
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override {
        t_object *target = nullptr;
        method m = mouseMethod("mousewheel", &target);
        if (!m) return;
        using Wheel = void (*)(t_object *, t_jdesktopui *, t_pt, long, double, double);
        reinterpret_cast<Wheel>(m)(target, this, point(e), modifiers(e), wheel.deltaX, wheel.deltaY);
    }

private:
    // Looks up both the function and the object to call it on, which need not be the owner. If
    // either is missing, the result is null and the event is dropped.
    method mouseMethod(const char *name, t_object **target) {
        if (!owner) return nullptr;
        t_symbol *s = gensym(name);
        method m = object_method_direct_getmethod(owner, s);
        *target = static_cast<t_object *>(object_method_direct_getobject(owner, s));
        return *target ? m : nullptr;
    }
    static t_pt point(const juce::MouseEvent &e) { return t_pt{double(e.position.x), double(e.position.y)}; }
    static long modifiers(const juce::MouseEvent &e) {
        return tessel::graphics::translateModifiers(tessel::graphics::withCapsLock(e.mods.getRawFlags()));
    }
    void forward(const char *name, const juce::MouseEvent &e) {
        t_object *target = nullptr;
        method m = mouseMethod(name, &target);
        if (!m) return;
        using Mouse = void (*)(t_object *, t_jdesktopui *, t_pt, long);
        // All the plain mouse events share this signature, so an owner's methods for them must
        // match it; only the wheel adds two deltas.
        reinterpret_cast<Mouse>(m)(target, this, point(e), modifiers(e));
    }

    // Works out the opacity from the time left, not from a count of steps, so late timer ticks do
    // not stretch the fade. With 50 of 200 ms left, a fade-in stands at 0.75 and a fade-out at
    // 0.25.
    void timerCallback() override {
        uint32_t now = juce::Time::getMillisecondCounter();
        // Unsigned difference: the millisecond clock may wrap.
        int32_t left = int32_t(fadeEnd - now);
        // Past the end the difference is negative and counts as 0. Across a wrap it still holds:
        // an end of 10 seen from 0xfffffff6 leaves 20 ms.
        double remaining = left > 0 ? double(left) : 0.0;
        // The lengths can be set to 0 while a fade runs; the tests avoid dividing by zero and go
        // straight to the end value.
        if (fadingIn)
            opacity = fadeIn > 0 ? float(1.0 - remaining / fadeIn) : 1.0f;
        else
            opacity = fadeOut > 0 ? float(remaining / fadeOut) : 0.0f;
        // Only here does a timed fade-out hide the window; until then it stays visible and merely
        // grows fainter.
        if (opacity <= 0.0f) {
            opacity = 0.0f;
            setVisible(false);
            stopTimer();
            return;
        }
        setAlpha(opacity);
        repaint();
    }
};

void _jdesktopui::show(bool visible) {
    uint32_t now = juce::Time::getMillisecondCounter();
    if (visible) {
        if (fadeIn == 0) {
            // Shown at once means shown fully, also after a fade-out left
            // the opacity at 0.
            stopTimer();
            opacity = 1.0f;
            setAlpha(opacity);
            setVisible(true);
            return;
        }
        fadingIn = 1;
        double fraction = 1.0;
        if (isVisible()) {
            if (opacity == 1.0f) return;
            repaint();
            // A window caught part-way carries on from where it is: at opacity 0.4 with a 200 ms
            // fade-in, 120 ms are left, and the timer's 1 - 120 / 200 gives 0.4 again, so nothing
            // jumps.
            if (opacity > 0.0f && opacity < 1.0f) fraction = 1.0 - opacity;
        } else {
            // Made transparent before it becomes visible, so it does not flash at its earlier
            // opacity.
            opacity = 0.0f;
            setAlpha(opacity);
            setVisible(true);
        }
        fadeEnd = now + uint32_t(fadeIn * fraction);
        startTimer(kFadeStepMs);
    } else {
        if (fadeOut == 0) {
            stopTimer();
            setVisible(false);
            return;
        }
        fadingIn = 0;
        fadeEnd = now + uint32_t(fadeOut);
        startTimer(kFadeStepMs);
        repaint();
    }
}

t_jdesktopui *jdesktopui_new(t_object *owner, long flags, t_rect *rect) {
    auto *w = new (std::nothrow) _jdesktopui(owner, flags);
    if (!w) return nullptr;
    if (rect) w->setBounds(rounded(*rect));
    // This creates the native window but does not show it: a component starts out invisible until
    // jdesktopui_setvisible is called.
    w->addToDesktop(kWindowStyle);
    return w;
}

void jdesktopui_destroy(t_jdesktopui *w) { delete w; }

void jdesktopui_setvisible(t_jdesktopui *w, long visible) {
    if (w) w->show(visible != 0);
}

void jdesktopui_setalwaysontop(t_jdesktopui *w, long ontop) {
    if (w) w->setAlwaysOnTop(ontop != 0);
}

void jdesktopui_setrect(t_jdesktopui *w, t_rect *rect) {
    if (w && rect) w->setBounds(rounded(*rect));
}

// Gives the whole-number bounds the window really has, not the fractions passed to
// jdesktopui_setrect, and an all-zero rectangle when there is no window.
void jdesktopui_getrect(t_jdesktopui *w, t_rect *rect) {
    if (!rect) return;
    *rect = t_rect{0, 0, 0, 0};
    if (!w) return;
    auto b = w->getBounds();
    *rect = t_rect{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
}

void jdesktopui_setposition(t_jdesktopui *w, t_pt pt) {
    if (w) w->setTopLeftPosition(tessel::graphics::roundHalfUp(pt.x), tessel::graphics::roundHalfUp(pt.y));
}

// Best set before showing or hiding: a fade already running keeps its end time but measures its
// progress against the new length. A length of 0 makes that change immediate.
void jdesktopui_setfadetimes(t_jdesktopui *w, int fade_in_ms, int fade_out_ms) {
    if (!w) return;
    w->fadeIn = fade_in_ms;
    w->fadeOut = fade_out_ms;
}

t_jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *w) { return w ? w->paintContext : nullptr; }

void jdesktopui_redraw(t_jdesktopui *w) {
    if (w) w->repaint();
}

void jdesktopui_redrawrect(t_jdesktopui *w, t_rect *rect) {
    if (w && rect) w->repaint(rounded(*rect));
}

float jdesktopui_opacity(t_jdesktopui *w) { return w ? w->opacity : 0.0f; }

bool jdesktopui_fading(t_jdesktopui *w) { return w && w->timerRunning(); }
