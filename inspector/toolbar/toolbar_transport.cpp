// The transport item: its clock (scheduler thread) only reads the transport
// and sets the queue element; everything it draws is read from the item
// object on the main thread at paint time.
#include "inspector/toolbar/toolbar_transport.h"

#include <cmath>

#include "tessel/builtins/transport.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

namespace {

// Three pieces work together here: the item object, its clock and queue element, and the component
// that paints it. The clock's tick asks for a repaint and re-arms itself while the transport runs;
// the "start" notification, or making the component while the transport already runs, sets it
// going. The component holds no transport state of its own: paint and mouseDown send the item
// messages such as "getstate" and "setstate", which the class registration at the end binds to the
// functions here. The object, clock and component share the transport pointer, which is null
// without a patcher.
constexpr double kDefaultTempo = 120.0;

t_class *transportClass = nullptr;

bool running(t_toolbartransport *x) { return x->transport && itm_getstate(x->transport) != 0; }

// A context time of 0 falls back to the transport's own tick count. The transport must not be
// null; both callers check that first.
double currentTicks(t_toolbartransport *x) {
    double t = itm_getcontexttime(x->transport);
    return t == 0 ? itm_getticks(x->transport) : t;
}

void tick(t_toolbartransport *x) {
    // The repaint is requested before the running check, so the tick that finds the transport
    // stopped still gets the play glyph drawn. After that the clock stays idle until it is armed
    // again.
    qelem_set(x->redraw);
    if (!running(x)) return;
    int32_t numerator = 4, denominator = 4;
    itm_gettimesignature(x->transport, &numerator, &denominator);
    clock_fdelay(x->clock, toolbartransport_beatdelay(currentTicks(x), denominator, itm_getresolution(),
                                                      itm_gettempo(x->transport)));
}

void repaintComponent(t_toolbartransport *x) {
    if (x->head.component) x->head.component->repaint();
}

void *transportNew(ToolbarItem *item, t_jcontrol *control) {
    auto *x = reinterpret_cast<t_toolbartransport *>(toolbarcontrol_alloc(transportClass, item, control));
    if (!x) return nullptr;
    x->transport = nullptr;
    x->clock = clock_new_withscheduler(x, reinterpret_cast<method>(tick), scheduler_fromobject(&x->head.ob));
    x->redraw = qelem_new(x, reinterpret_cast<method>(repaintComponent));
    t_object *view = toolbarcontrol_currentview(&x->head);
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    // The reference and the attachment are taken together, and transportFree gives both back.
    // Attaching is what brings "start" to transportNotify, so the clock already exists by then.
    if (patcher && (x->transport = itm_getfromarg(patcher, gensym("")))) {
        itm_reference(x->transport);
        object_attach_byptr_register(x, x->transport, gensym("nobox"));
    }
    return x;
}

void transportFree(t_toolbartransport *x) {
    // The clock goes before the queue element because its tick sets that element. The item
    // detaches from the transport before giving up its reference, while the pointer is still held.
    if (x->clock) object_free(x->clock);
    if (x->redraw) qelem_free(x->redraw);
    x->clock = nullptr;
    x->redraw = nullptr;
    if (x->transport) {
        object_detach_byptr(x, x->transport);
        itm_dereference(x->transport);
        x->transport = nullptr;
    }
}

void *transportCreateComponent(t_toolbartransport *x, void **out) {
    toolbarcontrol_handout(&x->head, new ToolbarTransportComponent(x->head.item, &x->head.ob, x->head.control), out);
    // A transport that is already running sends no new "start", so the clock has to be armed here
    // or the beat would stand still.
    if (running(x)) clock_fdelay(x->clock, 0);
    return nullptr;
}

t_max_err transportNotify(t_toolbartransport *x, t_symbol *, t_symbol *msg, void *, void *) {
    if (msg == gensym("start") && x->clock) clock_fdelay(x->clock, 0);
    return KERNEL_ERR_NONE;
}

t_atom_long transportGetState(t_toolbartransport *x, t_atom_long *out) {
    const t_atom_long state = x->transport ? itm_getstate(x->transport) : 0;
    if (out) *out = state;
    return state;
}

t_atom_long transportGetNum(t_toolbartransport *x, t_atom_long *out) {
    int32_t numerator = 0, denominator = 0;
    // Without a transport the count stays 0, and paint then draws a plain ring.
    if (x->transport) itm_gettimesignature(x->transport, &numerator, &denominator);
    if (out) *out = numerator;
    return numerator;
}

t_atom_long transportGetBeat(t_toolbartransport *x, t_atom_long *out) {
    int32_t bars = 0, beats = 0;
    double units = 0;
    if (x->transport) itm_tickstobarbeatunits(x->transport, currentTicks(x), &bars, &beats, &units, 1);
    if (out) *out = beats;
    return beats;
}

void *transportSetState(t_toolbartransport *x, t_atom_long state) {
    if (!x->transport) return nullptr;
    if (state)
        itm_resume(x->transport);
    else
        itm_pause(x->transport);
    return nullptr;
}

// The answer comes back through the out pointer, not the return value. A null object or an
// unanswered message gives 0.
t_atom_long ask(t_object *x, const char *selector) {
    t_atom_long v = 0;
    if (x) object_method(x, gensym(selector), &v);
    return v;
}

} // namespace

int toolbartransport_beatdelay(double ticks, int denominator, double ticksPerQuarter, double tempo) {
    // The fallbacks also keep the divisions below away from zero.
    if (denominator <= 0) denominator = 4;
    if (ticksPerQuarter <= 0) ticksPerQuarter = 480.0;
    if (tempo <= 0) tempo = kDefaultTempo;
    // With 480 ticks per quarter, a denominator of 4 gives a beat of 480 ticks and 8 gives 240.
    const double beat = 4.0 / denominator * ticksPerQuarter;
    const double next = (ticks / beat + 1.0) * beat;
    return std::max(0, int((next - ticks) / ticksPerQuarter * 60000.0 / tempo));
}

void ToolbarTransportComponent::paint(juce::Graphics &g) {
    const float w = float(getWidth()), h = float(getHeight());
    const float cx = (w * 0.5f - 9.5f) + 9.5f, cy = (h * 0.5f - 9.5f) + 9.5f;
    const juce::Colour track = ToolbarColours::disabled(*this);
    const juce::Colour gap = ToolbarColours::background(*this);
    const juce::Colour lit = ToolbarColours::off(*this);
    const t_atom_long n = ask(object(), "getnum");
    const bool on = ask(object(), "getstate") != 0;
    const juce::PathStrokeType stroke(kRingWidth);
    // Angles start at twelve o'clock and run clockwise.
    auto arc = [&](float from, float to) {
        juce::Path p;
        p.addCentredArc(cx, cy, kRadius, kRadius, 0.0f, from, to, true);
        return p;
    };
    g.setColour(track);
    g.strokePath(arc(0.0f, juce::MathConstants<float>::twoPi), stroke);
    // With no beats in the bar there is nothing to light or cut.
    if (n > 0) {
        const float step = juce::MathConstants<float>::twoPi / float(n);
        if (on) {
            const t_atom_long b = ask(object(), "getbeat");
            g.setColour(lit);
            // Beats count from 1. In a bar of four the step is a quarter turn, so beat 2 lights
            // the arc from three to six o'clock.
            g.strokePath(arc(float(b - 1) * step, float(b) * step), stroke);
        }
        g.setColour(gap);
        for (t_atom_long i = 0; i < n; ++i) {
            const float a = step * float(i);
            // The spokes, in the background colour, cut the ring into segments. They are longer
            // than the ring's outer radius of 9.5 + 1.75, and are drawn after the lit arc so that
            // it is cut too, but before the glyph so that it stays whole.
            g.drawLine(cx, cy, cx + kSpokeLength * std::sin(a), cy - kSpokeLength * std::cos(a), 1.5f);
        }
    }
    g.setColour(lit);
    if (on) {
        g.fillRect(cx - 4.0f, cy - 4.0f, 2.5f, 8.0f);
        g.fillRect(cx + 1.5f, cy - 4.0f, 2.5f, 8.0f);
    } else {
        juce::Path play;
        play.addTriangle(cx - 2.5f, cy - 4.0f, cx + 4.5f, cy, cx - 2.5f, cy + 4.0f);
        g.fillPath(play);
    }
}

void ToolbarTransportComponent::mouseDown(const juce::MouseEvent &e) {
    if (toolbarIgnoresPress(e) || !object()) return;
    const t_atom_long state = ask(object(), "getstate");
    // The new state travels in the pointer-sized argument itself, not as an address.
    object_method(object(), gensym("setstate"), reinterpret_cast<void *>(intptr_t(state ? 0 : 1)));
    repaint();
}

void toolbartransport_initclass() {
    if (transportClass) return;
    t_class *c = toolbarcontrol_class("toolbartransport", sizeof(t_toolbartransport), toolbarMethod(transportNew),
                                      toolbarMethod(transportFree));
    class_addmethod(c, toolbarMethod(transportCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(transportNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(transportGetState), "getstate", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(transportGetNum), "getnum", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(transportGetBeat), "getbeat", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(transportSetState), "setstate", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    transportClass = c;
}

} // namespace tessel::inspector
