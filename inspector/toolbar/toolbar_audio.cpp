// The audio power button and the meter slider. The mixer objects are made
// lazily, at the first gain refresh that finds an owner with a unique name,
// and live as long as the item; without an owner both items stay idle.
#include "inspector/toolbar/toolbar_audio.h"

#include <cmath>

#include "patcherview/patcher_toolbar.h"
#include "patcherview/patcher_toolbar_item.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"

namespace tessel::inspector {

namespace {

// The two halves of each item meet here: a kernel object that finds or owns mixer objects, and a
// JUCE component that paints and takes the mouse. The power half caches the mixer owner, listens
// for its "started" attribute and sends it the "audiopower" command on a press. The meter half
// builds its mixer objects in ensureMixer, polls peaks on a timer and moves the gain both ways:
// knob writes the attribute, and meterNotify brings changes back through refreshFromGain. Values,
// gains and levels share one power law, so knob and bars use the same 0 to 127 scale. The class
// pointers must be set by the initclass functions before an item is made.
constexpr double kSilence = -200.0; // dB of a channel the meter does not report
constexpr int kUnity = 100;

t_class *powerClass = nullptr;
t_class *meterClass = nullptr;

// Chosen so that 1.27 raised to it gives the square root of 10, which is +10 dB; it comes to about
// 4.817.
const double kGainExponent = std::log(std::pow(10.0, 0.5)) / std::log(1.27);

// Goes from the current view to its patcher and on to the top patcher, so a view on a nested
// patcher finds the same owner as its parent. Null at either of the first two steps gives null.
t_object *topPatcherOf(const t_toolbarcontrol *x) {
    t_object *view = toolbarcontrol_currentview(x);
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    return patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
}

t_object *lookupMixerOwner(const t_toolbarcontrol *x) {
    t_object *top = topPatcherOf(x);
    t_object *owner = nullptr;
    if (!top || object_obex_lookup(top, gensym("##mixerpatcherowner##"), &owner) != KERNEL_ERR_NONE) return nullptr;
    return owner;
}

// Looks the owner up again at each call until one is found, then keeps it. Attaching is what lets
// powerNotify hear "started" and "free"; without it the cached pointer would outlive the owner.
t_object *audiopowerMixerOwner(t_toolbaraudiopower *x) {
    if (x->mixerowner) return x->mixerowner;
    if (t_object *owner = lookupMixerOwner(&x->head)) {
        x->mixerowner = owner;
        object_attach_byptr_register(x, owner, gensym("nobox"));
    }
    return x->mixerowner;
}

// Either flag is enough: the top patcher's own "isolateaudio" or the owner's "exclusivepatcher". A
// null owner only skips the second test.
bool isolated(const t_toolbarcontrol *x, t_object *owner) {
    t_object *top = topPatcherOf(x);
    if (top && object_attr_getlong(top, gensym("isolateaudio"))) return true;
    return owner && object_attr_getlong(owner, gensym("exclusivepatcher"));
}

// ---- toolbaraudiopower ----

void *powerNew(ToolbarItem *item, t_jcontrol *control) {
    auto *x = reinterpret_cast<t_toolbaraudiopower *>(toolbarcontrol_alloc(powerClass, item, control));
    if (x) x->mixerowner = nullptr;
    return x;
}

// Detaches but does not free, since the owner belongs to the audio engine.
void powerFree(t_toolbaraudiopower *x) {
    if (x->mixerowner) object_detach_byptr(x, x->mixerowner);
    x->mixerowner = nullptr;
}

void *powerCreateComponent(t_toolbaraudiopower *x, void **out) {
    toolbarcontrol_handout(&x->head, new ToolbarAudioPowerComponent(x->head.item, &x->head.ob, x->head.control), out);
    return nullptr;
}

// Only the cached owner is listened to. On "free" the cache is cleared, so the next paint or press
// searches afresh through audiopowerMixerOwner. The component is tested because the object can be
// notified while it has none.
t_max_err powerNotify(t_toolbaraudiopower *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (!sender || sender != x->mixerowner) return KERNEL_ERR_NONE;
    if (msg == gensym("free")) {
        object_detach_byptr(x, x->mixerowner);
        x->mixerowner = nullptr;
    } else if (msg == gensym("attr_modified") && data) {
        t_symbol *name = toolbarAttributeName(data);
        if (name == gensym("started") && x->head.component) x->head.component->repaint();
    }
    return KERNEL_ERR_NONE;
}

// ---- toolbarmeterslider ----

void ensureMixer(t_toolbarmeterslider *x) {
    // Each stage has its own null test, so a repeated call makes only what is still lacking. The
    // global needs just an owner; the gain control and the meter also need a non-empty unique
    // name, because their messages carry it.
    if (!x->mixerowner) x->mixerowner = lookupMixerOwner(&x->head);
    t_symbol *name = x->mixerowner ? object_attr_getsym(x->mixerowner, gensym("uniquename")) : nullptr;
    const bool named = name && *name->s_name;
    t_symbol *nobox = gensym("nobox");
    if (x->mixerowner && !x->mixerglobal)
        x->mixerglobal = static_cast<t_object *>(object_new_typed(nobox, gensym("mixer_global"), 0, nullptr));
    if (x->mixerglobal && !x->gaincontrol && named) {
        char gainName[512];
        // For an owner named "u5" this gives "u5.OutputGain". The same name goes to the new gain
        // control and, below, to the global's "patcher" message, so the two must stay equal.
        std::snprintf(gainName, sizeof gainName, "%s.OutputGain", name->s_name);
        t_atom a;
        atom_setsym(&a, gensym(gainName));
        x->gaincontrol = static_cast<t_object *>(object_new_typed(nobox, gensym("mixer_gaincontrol"), 1, &a));
        if (x->gaincontrol) {
            t_atom args[5];
            atom_setsym(args, name);
            atom_setsym(args + 1, gensym("audiooutput"));
            atom_setsym(args + 2, gensym("Output"));
            atom_setsym(args + 3, gensym("gaincontrol"));
            atom_setsym(args + 4, gensym(gainName));
            object_method_typed(x->mixerglobal, gensym("patcher"), 5, args, nullptr);
            // From here on a gain changed elsewhere reaches meterNotify, which moves the knob.
            object_attach_byptr_register(x, x->gaincontrol, nobox);
        }
    }
    if (x->mixerglobal && !x->meter && named) {
        x->meter = static_cast<t_object *>(object_new_typed(nobox, gensym("mixer_audiometer"), 0, nullptr));
        if (x->meter) {
            t_atom args[3];
            atom_setsym(args, name);
            atom_setsym(args + 1, gensym("audiooutput"));
            atom_setsym(args + 2, gensym("Output"));
            object_method_typed(x->meter, gensym("patcher"), 3, args, nullptr);
        }
    }
}

void *meterNew(ToolbarItem *item, t_jcontrol *control) {
    auto *x = reinterpret_cast<t_toolbarmeterslider *>(toolbarcontrol_alloc(meterClass, item, control));
    if (x) x->mixerowner = x->mixerglobal = x->gaincontrol = x->meter = nullptr;
    return x;
}

// The gain control is detached before it is freed, so its end is not reported back to an item that
// is itself being torn down. The global goes last, after the objects made alongside it. The mixer
// owner is not owned and is left alone.
void meterFree(t_toolbarmeterslider *x) {
    if (x->gaincontrol) {
        object_detach_byptr(x, x->gaincontrol);
        object_free(x->gaincontrol);
    }
    if (x->meter) object_free(x->meter);
    if (x->mixerglobal) object_free(x->mixerglobal);
    x->gaincontrol = x->meter = x->mixerglobal = nullptr;
}

void *meterCreateComponent(t_toolbarmeterslider *x, void **out) {
    toolbarcontrol_handout(&x->head, new ToolbarMeterSliderComponent(x->head.item, &x->head.ob, x->head.control), out);
    return nullptr;
}

// Handles the gain control only; the meter's peaks are polled by readMeter instead. Clearing the
// pointer on "free" keeps meterFree from freeing it a second time, and lets ensureMixer make a new
// one at the next refresh.
t_max_err meterNotify(t_toolbarmeterslider *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (!sender || sender != x->gaincontrol) return KERNEL_ERR_NONE;
    if (msg == gensym("free")) {
        x->gaincontrol = nullptr; // freed by someone else: nothing left to detach or free
        return KERNEL_ERR_NONE;
    }
    if (msg != gensym("attr_modified") || !data) return KERNEL_ERR_NONE;
    t_symbol *name = toolbarAttributeName(data);
    if (name == gensym("gain") && x->head.component)
        static_cast<ToolbarMeterSliderComponent *>(x->head.component)->refreshFromGain();
    return KERNEL_ERR_NONE;
}

} // namespace

double toolbarGainExponent() { return kGainExponent; }

// Value 100 gives 1.0, 50 gives about 0.035 and 0 gives 0.
double toolbarGainOfValue(int value) { return std::pow(value / 100.0, kGainExponent); }

int toolbarValueOfGain(double gain) {
    // Written as a negation so that NaN also ends at 0, along with zero and negative gains.
    if (!(gain > 0)) return 0;
    return std::min(ToolbarControlComponent::kMaxValue, int(100.0 * std::pow(gain, 1.0 / kGainExponent)));
}

// Turns dB into a linear gain and applies the inverse of the knob's law. A peak of 0 dB gives 100,
// -10 dB gives 100 / 1.27, cut to 78, and +10 dB gives 127 + 4, limited to 127. kSilence gives
// about 0.8, which is cut to 0.
int toolbarLevelOfPeak(double dB) {
    const double b = dB > 0 ? 4.0 : 0.0;
    const int level = int(100.0 * std::pow(std::pow(10.0, dB * 0.05), 1.0 / kGainExponent) + b);
    return juce::jlimit(0, ToolbarControlComponent::kMaxValue, level);
}

// ---- the power component ----

ToolbarAudioPowerComponent::ToolbarAudioPowerComponent(ToolbarItem *item, t_object *object, t_jcontrol *control)
    : ToolbarControlComponent(item, object, control), audio_(toolbarNamedColour("audiocolor")),
      localAudio_(toolbarNamedColour("local_audiocolor")),
      icon_(patcherview::patchertoolbar_loadicon(gensym("audiopower.svg"))) {}

ToolbarAudioPowerComponent::~ToolbarAudioPowerComponent() = default;

// The enabled test comes first, so a disabled button neither looks for the owner nor reports audio
// as on. With audio running, the colour tells isolated audio from shared audio; otherwise it
// depends on whether the window is active.
juce::Colour ToolbarAudioPowerComponent::stateColour(bool &on) {
    on = false;
    auto *x = reinterpret_cast<t_toolbaraudiopower *>(object());
    if (!isEnabled()) return ToolbarColours::disabled(*this);
    t_object *owner = x ? audiopowerMixerOwner(x) : nullptr;
    if (owner && object_attr_getlong(owner, gensym("started"))) {
        on = true;
        return isolated(&x->head, owner) ? localAudio_ : audio_;
    }
    return toolbarNamedColour(ToolbarColours::windowActive(*this) ? "toolbar_enabled_off" : "toolbar_disabled_inactive");
}

void ToolbarAudioPowerComponent::paint(juce::Graphics &g) {
    bool on = false;
    const juce::Colour state = stateColour(on);
    if (!icon_) return;
    // The recolouring changes the drawable, so it is done on a copy; icon_ must keep its black and
    // white for the next paint to find them.
    std::unique_ptr<juce::Drawable> copy = icon_->createCopy();
    copy->replaceColour(juce::Colours::black, state);
    copy->replaceColour(juce::Colours::white, ToolbarColours::background(*this));
    if (on && isEnabled() && item()) {
        item()->drawIconGlowing(g, *copy, getWidth(), getHeight());
        return;
    }
    const juce::Rectangle<float> square =
        item() ? item()->getIconBounds(getWidth(), getHeight())
               : juce::Rectangle<float>(0, 0, float(getWidth()), float(getHeight()));
    copy->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
}

// Reads "started" at the moment of the press and passes the opposite, 1 to start and 0 to stop.
// The command is fetched by name from the owner, and its function must take the owner and one
// integer, as the cast assumes. Without an owner or command the press only repaints.
void ToolbarAudioPowerComponent::mouseDown(const juce::MouseEvent &e) {
    if (toolbarIgnoresPress(e)) return;
    auto *x = reinterpret_cast<t_toolbaraudiopower *>(object());
    t_object *owner = x ? audiopowerMixerOwner(x) : nullptr;
    method power = nullptr;
    if (owner && object_getcommand(owner, gensym("audiopower"), &power) == KERNEL_ERR_NONE && power) {
        const t_atom_long started = object_attr_getlong(owner, gensym("started"));
        using Power = void *(*)(t_object *, t_atom_long);
        reinterpret_cast<Power>(power)(owner, started ? 0 : 1);
    }
    repaint();
}

// ---- the meter slider component ----

ToolbarMeterSliderComponent::ToolbarMeterSliderComponent(ToolbarItem *item, t_object *object, t_jcontrol *control)
    : ToolbarControlComponent(item, object, control) {
    // A disabled slider makes no mixer objects and starts no timer; enablementChanged does both
    // later. Refreshing before the timer starts gives readMeter a meter to read, if an owner is
    // already there.
    if (isEnabled()) {
        refreshFromGain();
        startTimer(kTimerMs);
    }
    repaint();
}

ToolbarMeterSliderComponent::~ToolbarMeterSliderComponent() { stopTimer(); }

t_toolbarmeterslider *ToolbarMeterSliderComponent::slider() const {
    return reinterpret_cast<t_toolbarmeterslider *>(object());
}

// The one caller of ensureMixer, so the timer alone never creates mixer objects. With no gain
// control the gain counts as 0 and the knob goes to the bottom.
void ToolbarMeterSliderComponent::refreshFromGain() {
    t_toolbarmeterslider *x = slider();
    if (!x) return;
    ensureMixer(x);
    const double g = x->gaincontrol ? object_attr_getfloat(x->gaincontrol, gensym("gain")) : 0.0;
    setValue(toolbarValueOfGain(g));
}

void ToolbarMeterSliderComponent::enablementChanged() {
    if (isEnabled()) {
        refreshFromGain();
        startTimer(kTimerMs);
    }
    repaint();
}

// Runs about 30 times a second, so it repaints only when a level has changed. A channel missing
// from the reply falls to level 0: with one peak returned, channel 1 gets kSilence.
void ToolbarMeterSliderComponent::readMeter() {
    t_toolbarmeterslider *x = slider();
    if (!x || !x->meter) return;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (object_attr_getvalueof(x->meter, gensym("peakvalue"), &argc, &argv) != KERNEL_ERR_NONE) return;
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        const double dB = argc > i ? atom_getfloat(argv + i) : kSilence;
        const int level = toolbarLevelOfPeak(dB);
        if (level != levels_[i]) {
            levels_[i] = level;
            changed = true;
        }
    }
    // The value array was allocated for this call, since argc and argv went in empty, so it is
    // freed here.
    if (argv) sysmem_freeptr(argv);
    if (changed) repaint();
}

void ToolbarMeterSliderComponent::paint(juce::Graphics &g) {
    // H is rounded down to whole cells of 4 pixels: a height of 30 gives 28, or 7 cells. The
    // tracks lie either side of the middle with 4 pixels between them.
    const int w = getWidth(), h = getHeight(), H = h / 4 * 4;
    const int xs[2] = {int(w * 0.5 - 2 - kTrackWidth), int(w * 0.5 + 2)};
    g.setColour(ToolbarColours::disabled(*this));
    for (int x : xs) g.fillRect(x, 0, kTrackWidth, H);
    t_toolbarmeterslider *it = slider();
    juce::Colour low = isolated(it ? &it->head : nullptr, it ? it->mixerowner : nullptr)
                           ? toolbarNamedColour("local_audiocolor")
                           : toolbarNamedColour("audiocolor");
    juce::Colour middle = low, top = low.brighter(0.65f);
    if (!isEnabled())
        for (juce::Colour *c : {&low, &middle, &top}) *c = c->withSaturation(0.0f).darker(0.4f);
    const juce::Colour background = ToolbarColours::background(*this);
    // The heights at which levels 100 and 88 fall, measured from the top. With H = 28 they are
    // about 5.95 and 8.6, so the cells at y 0 and 4 take the top colour.
    const double t100 = H - H * 100.0 / 127.0, t88 = H - H * 88.0 / 127.0;
    for (int channel = 0; channel < 2; ++channel) {
        const int x = xs[channel];
        // First lit pixel row. With H = 28, level 64 gives 28 - 14 = 14, so the cells at y 16, 20
        // and 24 are lit.
        const int cut = H - int(levels_[channel] * H / 127.0);
        for (int i = 0; i < H / 4; ++i) {
            const int y = 4 * i;
            juce::Rectangle<int> body(x, y, kTrackWidth, 4);
            // Cells below the level-100 mark lose their first row to the background, which splits
            // the bar into segments; those above it stay solid.
            if (y > t100) {
                g.setColour(background);
                g.fillRect(x, y, kTrackWidth, 1);
                body = {x, y + 1, kTrackWidth, 3};
            }
            if (y >= cut) {
                g.setColour(y <= t100 ? top : y <= t88 ? middle : low);
                g.fillRect(body);
            }
        }
    }
    if (it && it->mixerowner) {
        // The knob's centre travels between 8 pixels from the top (127) and 8 from the bottom (0).
        // At height 116, value 100 gives 21.26 + 8, cut to 29. The first, darker disc lies 2
        // pixels right and down as a shadow.
        const int kx = int(w * 0.5) - 3, ky = int((h - 16) / 127.0 * (127 - getValue()) + 8) - 3;
        g.setColour(juce::Colours::black.withAlpha(0.2f));
        g.fillEllipse(float(kx), float(ky), 10.0f, 10.0f);
        g.setColour(ToolbarColours::off(*this));
        g.fillEllipse(float(kx - 2), float(ky - 2), 10.0f, 10.0f);
    }
}

void ToolbarMeterSliderComponent::knob(const juce::MouseEvent &e) {
    if (e.mods.isRightButtonDown() || !isEnabled()) return;
    // Press, drag and release all come here. The release of a double click still counts two
    // clicks, so it stays at unity and does not jump to the pointer.
    if (e.getNumberOfClicks() >= 2 || e.mods.isAltDown()) {
        setValue(kUnity);
    } else {
        const float c = float(getHeight() - 16);
        const float y = juce::jlimit(8.0f, float(getHeight() - 8), float(e.y));
        // The inverse of the knob's position in paint: at height 116, y = 29 gives (100 - 21) /
        // 100 * 127, cut to 100. A height of 16 leaves no travel, and the test avoids dividing by
        // zero.
        setValue(c > 0 ? int((c - (y - 8.0f)) / c * 127.0f) : 0);
    }
    t_toolbarmeterslider *x = slider();
    if (x && x->gaincontrol) object_attr_setfloat(x->gaincontrol, gensym("gain"), toolbarGainOfValue(getValue()));
}

void ToolbarMeterSliderComponent::mouseDown(const juce::MouseEvent &e) { knob(e); }
void ToolbarMeterSliderComponent::mouseDrag(const juce::MouseEvent &e) { knob(e); }
void ToolbarMeterSliderComponent::mouseUp(const juce::MouseEvent &e) { knob(e); }

// Later calls return at once. The methods are registered as ATOMTYPE_CANT, so their arguments are
// not type-checked and each signature must match what its caller passes.
void toolbaraudiopower_initclass() {
    if (powerClass) return;
    t_class *c = toolbarcontrol_class("toolbaraudiopower", sizeof(t_toolbaraudiopower), toolbarMethod(powerNew),
                                      toolbarMethod(powerFree));
    class_addmethod(c, toolbarMethod(powerCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(powerNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    powerClass = c;
}

void toolbarmeterslider_initclass() {
    if (meterClass) return;
    t_class *c = toolbarcontrol_class("toolbarmeterslider", sizeof(t_toolbarmeterslider), toolbarMethod(meterNew),
                                      toolbarMethod(meterFree));
    class_addmethod(c, toolbarMethod(meterCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(meterNotify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    meterClass = c;
}

} // namespace tessel::inspector
