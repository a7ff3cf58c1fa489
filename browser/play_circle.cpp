// The play circle's drawing and presses, and the "playcircle" box that
// animates one by itself: "int" nonzero plays (a full ring in 15 seconds,
// 1/150 every 100 ms on the box's clock), "int" 0 stops.
#include "browser/play_circle.h"

#include <cmath>
#include <memory>

#include "kernel/main_thread.h"
#include "tessel/app/jcolor.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/patcher/accessors.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/clock.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "browser/browser_classes.h"

namespace tessel::browser {

namespace {

// One tick every 100 ms adds 1/150, so a ring takes about 150 ticks, or 15 seconds. Changing
// either constant alone changes that length.
constexpr double kTickMs = 100;
constexpr double kStep = 1.0 / 150;

// The name is looked up before its value is read, and either step failing gives a light grey, so
// callers always have a colour to draw with.
juce::Colour circleColour(const char *name) {
    t_jrgba on{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (!jcolor_lookup(gensym(name)) || jcolor_getcolor(gensym(name), &on, &off) != KERNEL_ERR_NONE)
        return juce::Colour(206, 206, 206);
    return juce::Colour::fromFloatRGBA(float(on.red), float(on.green), float(on.blue), float(on.alpha));
}

// Two bars (playing) or a triangle (stopped) inside r.
void drawSymbol(juce::Graphics &g, juce::Rectangle<float> r, bool playing) {
    // paint subtracts a fixed 3 pixels from a share of its size, so a component under about 6
    // pixels gives a negative width or height here; it is drawn as empty instead.
    if (r.getWidth() < 0) r.setWidth(0);
    if (r.getHeight() < 0) r.setHeight(0);
    if (playing) {
        // Each bar takes 0.4 of the width and the second starts at 0.6, which leaves a gap of 0.2.
        const float bar = r.getWidth() * 0.4f;
        g.fillRect(r.getX(), r.getY(), bar, r.getHeight());
        g.fillRect(r.getX() + r.getWidth() * 0.6f, r.getY(), bar, r.getHeight());
    } else {
        juce::Path p;
        p.addTriangle(r.getX() + r.getWidth() * 0.1f, r.getY(), r.getRight(), r.getCentreY(),
                      r.getX() + r.getWidth() * 0.1f, r.getBottom());
        g.fillPath(p);
    }
}

} // namespace

// Resets the circle without a message to the owner, unlike a press, and repaints only if something
// changed.
void PlayCircleComponent::stopPreview() {
    const bool changed = playing_ != 0 || progress_ != 0;
    playing_ = 0;
    progress_ = 0;
    if (changed) repaint();
}

void PlayCircleComponent::paint(juce::Graphics &g) {
    const float w = float(getWidth()), h = float(getHeight());
    // The 3 pixel stroke is centred on its path, so an inset of 1.5 keeps its outer edge within
    // the component.
    const juce::Rectangle<float> ring(1.5f, 1.5f, w - 3, h - 3);
    juce::Path circle;
    circle.addEllipse(ring);
    g.setColour(juce::Colour(160, 160, 160));
    g.strokePath(circle, juce::PathStrokeType(3));
    const juce::Colour on = circleColour("toolbar_enabled_off");
    g.setColour(on);
    juce::Path arc;
    // Both ends of the range draw the whole ring: 0 is an idle circle and 1 a finished one. In
    // between, 0.25 gives a quarter turn clockwise from the top.
    const double turn = progress_ > 0 && progress_ < 1 ? progress_ : 1.0;
    arc.addCentredArc(ring.getCentreX(), ring.getCentreY(), ring.getWidth() / 2, ring.getHeight() / 2, 0, 0,
                      float(turn * 2 * juce::MathConstants<double>::pi), true);
    g.strokePath(arc, juce::PathStrokeType(3));
    drawSymbol(g, juce::Rectangle<float>(1.5f + 0.28f * w, 1.5f + 0.25f * h, 0.44f * w - 3, 0.5f * h - 3),
               playing_ != 0);
}

void PlayCircleComponent::mouseDown(const juce::MouseEvent &) {
    pressed_ = true;
    // The state flips before the owner is told, so an owner that asks during the message sees the
    // new one.
    playing_ = playing_ ? 0 : 1;
    repaint();
    if (!owner_) return;
    if (playing_)
        object_method(owner_, gensym("resume"), gensym(file().toRawUTF8()), static_cast<PreviewCircle *>(this));
    else
        object_method(owner_, gensym("pause"));
}

void PlayCircleComponent::mouseUp(const juce::MouseEvent &) {
    pressed_ = false;
    repaint();
}

void playcircle_installmaker() {
    setPreviewCircleMaker([](t_object *owner) -> PreviewCircle * { return new PlayCircleComponent(owner); });
}

// ---- the box ----

namespace {

struct t_playcircle {
    // The box must stay the first field, because the kernel and the jbox calls use a pointer to
    // this struct as a pointer to its t_jbox.
    t_jbox box;
    t_object *view;
    // Borrowed from the patcher view, and null while no view has made one.
    PlayCircleComponent *component;
    double progress;
    t_clock *clock;
    t_qelem *update;
};

t_class *playcircleClass = nullptr;

// Runs on the clock, so it touches no component: it advances the progress and leaves the drawing
// to update through the qelem. It rearms itself only below 1, which ends the run.
void *tick(t_playcircle *x) {
    x->progress += kStep;
    qelem_set(x->update);
    if (x->progress < 1) clock_fdelay(x->clock, kTickMs);
    return nullptr;
}

// The main thread half of a tick. Several settings of the qelem can merge into one call, so it
// copies the current progress rather than counting steps.
void *update(t_playcircle *x) {
    TESSEL_ASSERT_MAIN_THREAD();
    PlayCircleComponent *c = x->component;
    if (!c) return nullptr;
    if (c->progress() != x->progress) {
        c->setProgress(x->progress);
        c->repaint();
    }
    if (x->progress >= 1) {
        c->setPlaying(false);
        c->repaint();
        clock_unset(x->clock);
    }
    return nullptr;
}

void *playcircleNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    auto *x = static_cast<t_playcircle *>(object_alloc(playcircleClass));
    if (!x) return nullptr;
    // Everything playcircleFree tests is cleared before jbox_new, since a failure there frees the
    // object while it is only partly built.
    x->view = nullptr;
    x->component = nullptr;
    x->progress = 0;
    x->clock = nullptr;
    x->update = nullptr;
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->clock = clock_new_withscheduler(x, reinterpret_cast<method>(tick), scheduler_fromobject(&x->box.b_ob));
    x->update = qelem_new(x, reinterpret_cast<method>(update));
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void playcircleFree(t_playcircle *x) {
    if (x->view) object_detach_byptr(x, x->view);
    // The clock goes before the qelem, because a tick sets the qelem.
    if (x->clock) object_free(x->clock);
    if (x->update) qelem_free(x->update);
    jbox_free(&x->box);
}

void *playcircleVis(t_playcircle *x, t_object *view) {
    // Attaching makes the view's notifications reach playcircleNotify, which needs them to drop
    // the pointer when the view is freed.
    if (view) object_attach_byptr_register(x, view, gensym("nobox"));
    x->view = view;
    return nullptr;
}

void *playcircleInvis(t_playcircle *x, t_object *view) {
    if (view && view == x->view) {
        object_detach_byptr(x, view);
        x->view = nullptr;
    }
    return nullptr;
}

void *playcircleNewPatcherView(t_playcircle *x, t_object *view) {
    // With no owner, a press on this circle changes its look and sends no message.
    auto c = std::make_unique<PlayCircleComponent>(nullptr);
    c->setVisible(true);
    c->setPlaying(false);
    c->setProgress(0);
    x->component = c.get();
    // release hands the component to the view, so x->component must not be deleted here and is
    // cleared in playcircleFreePatcherView.
    object_method(view, gensym("setcontainedcomponent"), x, c.release());
    return nullptr;
}

void *playcircleFreePatcherView(t_playcircle *x, t_object *) {
    x->component = nullptr;
    return nullptr;
}

void *playcircleInt(t_playcircle *x, t_atom_long on) {
    PlayCircleComponent *c = x->component;
    if (on) {
        if (c && !c->playing()) {
            c->setPlaying(true);
            c->repaint();
        }
        // Stopping keeps the progress, so a later nonzero int goes on from there: stopped at 0.4,
        // it has about 9 seconds left. Only a finished ring starts again from 0.
        if (x->progress >= 1) x->progress = 0;
        clock_fdelay(x->clock, kTickMs);
    } else {
        if (c && c->playing()) {
            c->setPlaying(false);
            c->repaint();
        }
        clock_unset(x->clock);
    }
    return nullptr;
}

t_max_err playcircleNotify(t_playcircle *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    // Forgetting a freed view keeps playcircleFree from detaching from an object that is gone.
    if (sender && sender == x->view && msg == gensym("free")) x->view = nullptr;
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

void playcircle_initclass() {
    if (playcircleClass) return;
    t_class *c = class_new("playcircle", reinterpret_cast<method>(playcircleNew),
                           reinterpret_cast<method>(playcircleFree), int32_t(sizeof(t_playcircle)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 22. 22.");
    class_addmethod(c, reinterpret_cast<method>(playcircleNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(playcircleVis), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(playcircleInvis), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(playcircleNewPatcherView), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(playcircleFreePatcherView), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(playcircleInt), "int", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), c);
    playcircleClass = c;
    playcircle_installmaker();
}

} // namespace tessel::browser
