// Who hears the canvas: its own feedback listeners, in the order they are
// told, each held once; and an object listening through the view's
// "addmouselistener", which hears presses, double clicks and the wheel in
// patcher units with the program's modifier bits at any zoom.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "patcherview/assistance_listener.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patchline_component.h"
#include "patcherview/signal_probe_listener.h"
#include "patcherview/sizing_listener.h"
#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace canvas_listeners_test {

using tessel::patcherview::PatcherComponent;
using tessel::patcherview::PatcherComponentListener;

struct Heard {
    std::string selector;
    t_pt point;
    long modifiers;
    double wheelX, wheelY;
};
// Every handler appends here, so order across selectors is kept. It lives at file scope because
// the C method callbacks get no pointer to the test, and it therefore outlasts a single gesture:
// clear it before each one that is checked by index or size.
std::vector<Heard> heard;

struct MouseClient {
    t_object ob;
};
// The wheel amounts default to zero, so the press, release and double click handlers share this
// path and record 0 for both. The null result is what each handler hands back to its sender.
void *clientMouse(const char *selector, t_pt pt, long modifiers, double wx = 0, double wy = 0) {
    heard.push_back({selector, pt, modifiers, wx, wy});
    return nullptr;
}
void *clientDown(MouseClient *, t_object *, t_pt pt, long m) { return clientMouse("mousedown", pt, m); }
void *clientUp(MouseClient *, t_object *, t_pt pt, long m) { return clientMouse("mouseup", pt, m); }
void *clientDouble(MouseClient *, t_object *, t_pt pt, long m) { return clientMouse("mousedoubleclick", pt, m); }
void *clientWheel(MouseClient *, t_object *, t_pt pt, long m, double x, double y) {
    return clientMouse("mousewheel", pt, m, x, y);
}

t_object *newMouseClient() {
    static t_class *c = nullptr;
    if (!c) {
        // The class is built on the first call and kept in the static pointer, so later calls
        // reuse it and the name is registered once. The size given is that of MouseClient, whose
        // header has to stay its first member for the cast of the allocated object to hold.
        c = class_new("pvtest_mouseclient", nullptr, nullptr, int32_t(sizeof(MouseClient)), nullptr, 0);
        // ATOMTYPE_CANT marks a method with a raw C signature. The handlers take a t_pt by value
        // and doubles, so the casts are right only while the sender passes exactly these argument
        // types.
        class_addmethod(c, reinterpret_cast<method>(clientDown), "mousedown", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(clientUp), "mouseup", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(clientDouble), "mousedoubleclick", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(clientWheel), "mousewheel", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// A listener that counts what it hears and says when it is gone.
struct CountingListener : PatcherComponentListener {
    // Both counters belong to the test, not to the listener. They have to outlive it, since the
    // destructor writes through gone, and the canvas may run that destructor as late as its own.
    int *entered, *gone;
    CountingListener(int *e, int *g) : entered(e), gone(g) {}
    ~CountingListener() override { ++*gone; }
    void boxHoverEntered(PatcherComponent &) override { ++*entered; }
};

class CanvasListeners : public tessel::test::WindowTest {
protected:
    // Returns null when the patcher could not be made, so callers assert on the result before
    // using it. The patcher is shown and given some running time first, and then asked for its
    // canvas.
    PatcherComponent *shown(bool locked) {
        patcher_ = make(tessel::test::patcherJson({tessel::test::padBoxJson("pad", 40, 40, 60, 40)}, {}, locked));
        if (!patcher_) return nullptr;
        object_method(patcher_, gensym("vis"));
        tessel::test::runFor(50);
        return tessel::test::canvasOf(patcher_);
    }
    t_object *patcher_ = nullptr;
};

TEST_F(CanvasListeners, TheFeedbackListenersAreToldBoxMarksFirstAndAssistanceLastAndEachIsHeldOnce) {
    PatcherComponent *c = shown(false);
    ASSERT_NE(c, nullptr);
    std::vector<std::string> told;
    // The list is walked from the back, because the listener stored last is the first to be told.
    // Reading it forwards would give assistance first and box io last.
    for (auto it = c->listeners().rbegin(); it != c->listeners().rend(); ++it) {
        PatcherComponentListener *l = it->get();
        using namespace tessel::patcherview;
        // A listener of an unexpected type falls through to its type name, so a failed comparison
        // prints what turned up instead of dropping it.
        told.push_back(dynamic_cast<BoxIOComponentListener *>(l)                 ? "box io"
                       : dynamic_cast<PatchlinePatcherComponentListener *>(l)    ? "cords"
                       : dynamic_cast<SignalProbePatcherComponentListener *>(l)  ? "signal probe"
                       : dynamic_cast<SizingPatcherComponentListener *>(l)       ? "sizing"
                       : dynamic_cast<AssistancePatcherComponentListener *>(l)   ? "assistance"
                                                                                 : typeid(*l).name());
    }
    EXPECT_EQ(told, (std::vector<std::string>{"box io", "cords", "signal probe", "sizing", "assistance"}));

    int entered = 0, gone = 0;
    // The raw pointer is kept so that the same object can be offered twice, each time in its own
    // unique_ptr. The second add must let go of its pointer without deleting: otherwise gone would
    // already be 1 here and the canvas would hold a dangling listener.
    auto *mine = new CountingListener(&entered, &gone);
    c->addListener(std::unique_ptr<PatcherComponentListener>(mine));
    c->addListener(std::unique_ptr<PatcherComponentListener>(mine));
    EXPECT_EQ(gone, 0) << "the second add leaves the one the canvas holds alive";
    // Five listeners of the canvas's own and this one make six; a duplicate that was kept would
    // make seven.
    EXPECT_EQ(c->listeners().size(), 6u);
    c->setHover(tessel::patcherview::kHitBox, tessel::test::boxComponentOf(patcher_, "pad"), 0);
    EXPECT_EQ(entered, 1) << "held once, told once";
    c->clearHover();
    object_free(patcher_);
    // The patcher was freed by hand to watch the listener go with it, so the fixture's list must
    // not keep the stale pointer.
    made_.clear();
    EXPECT_EQ(gone, 1) << "the canvas frees it once, with itself";
}

TEST_F(CanvasListeners, AMouseListenerHearsPatcherUnitsAndTheProgramsBitsAtZoomTwoWithDoubleClicksAndTheWheel) {
    PatcherComponent *c = shown(true);
    ASSERT_NE(c, nullptr);
    // At zoom 2 one patcher unit spans two pixels, so a listener given pixels instead of units
    // would hear a clearly different point. Half a unit is then one whole pixel, which is why
    // 116.5 survives the rounding to an integer screen point and can be compared exactly.
    object_attr_setfloat(tessel::test::firstView(patcher_), gensym("zoomfactor"), 2.0);
    tessel::test::runFor(30);
    t_object *client = newMouseClient();
    ASSERT_EQ(object_method(tessel::test::firstView(patcher_), gensym("addmouselistener"), client), nullptr);
    heard.clear();

    // The background at patcher (116.5, 94), away from the pad.
    const juce::Point<int> at = c->localPointToGlobal(c->zoom().canvasToComponent(*c, 116.5, 94));
    tessel::test::clickAt(*c, at,
                          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].selector, "mousedown");
    EXPECT_DOUBLE_EQ(heard[0].point.x, 116.5);
    EXPECT_DOUBLE_EQ(heard[0].point.y, 94);
    EXPECT_EQ(heard[0].modifiers, 18) << "Shift 2 and the left button 16";
    EXPECT_EQ(heard[1].selector, "mouseup");

    heard.clear();
    tessel::test::doubleClickAt(*c, at);
    std::vector<std::string> selectors;
    for (const Heard &h : heard) selectors.push_back(h.selector);
    // The double click is told after the second release, not in place of the second press, so a
    // client sees two full press and release pairs before it.
    EXPECT_EQ(selectors, (std::vector<std::string>{"mousedown", "mouseup", "mousedown", "mouseup", "mousedoubleclick"}));

    heard.clear();
    juce::MouseWheelDetails wheel{};
    // Both amounts are exact in binary, so widening them from float to double leaves them equal to
    // the expected values.
    wheel.deltaX = 0.25f;
    wheel.deltaY = -0.5f;
    // The wheel event enters at the window's peer, which expects its own coordinates, so the
    // screen point is converted first.
    c->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse,
                                   c->getPeer()->globalToLocal(at.toFloat()), juce::Time::currentTimeMillis(), wheel);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].selector, "mousewheel");
    EXPECT_DOUBLE_EQ(heard[0].point.x, 116.5);
    EXPECT_DOUBLE_EQ(heard[0].wheelX, 0.25);
    EXPECT_DOUBLE_EQ(heard[0].wheelY, -0.5);

    // Detach before freeing: the view was given the bare object pointer, and this ends its use
    // while the object still exists.
    object_method(tessel::test::firstView(patcher_), gensym("removemouselistener"), client);
    object_free(client);
}

} // namespace canvas_listeners_test
