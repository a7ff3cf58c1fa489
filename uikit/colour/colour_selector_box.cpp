// The box "colorselector": the one box of the colour panel's window, which
// shows a colour selector with swatches in each view of its patcher. A
// colour the user picks becomes the box's "color"; the attribute's change
// goes on to the panel. A colour set from outside reaches the selector
// quietly, so it is never reported back.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

#include "graphics/toolkit.h"
#include "box/box_making.h"
#include "object/attribute.h"
#include "object/liveness.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "uikit/colour/colour_panel.h"
#include "uikit/colour/colour_swatches.h"

#include "uikit/colour/colour_common.h"

namespace tessel::uikit::colour {

namespace {

constexpr int32_t kSelectorBoxFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;

class ColorSelectorListener;

// The box header has to stay the first member, because the kernel and the jbox calls take a
// pointer to this struct as a pointer to that header. Members that need C++ construction sit
// behind pointers: selectorNew makes the holder in selector, the first view makes the listener,
// and selectorFree deletes both.
struct t_colorselector {
    t_jbox box;
    // The component of the latest view; the view owns it.
    juce::Component::SafePointer<ColourSelectorWithSwatches> *selector;
    ColorSelectorListener *listener;
    t_jrgba color;
    // Set by "setpanel" and not owned here. While it is null, colour changes go only to the
    // ordinary box notification.
    t_object *panel;
};

t_class *selectorClass = nullptr;

// The selector's changes become the box's "color".
class ColorSelectorListener : public juce::ChangeListener {
public:
    explicit ColorSelectorListener(t_colorselector *box) : box_(box) {}
    void changeListenerCallback(juce::ChangeBroadcaster *source) override {
        auto *selector = dynamic_cast<ColourSelectorWithSwatches *>(source);
        // Change messages arrive later than the change that caused them, so the box is looked up
        // as a live object before its fields are read.
        if (!selector || !object::isLiveObject(&box_->box.b_ob)) return;
        const t_jrgba c = graphics::colourFromToolkit(selector->getCurrentColour());
        // The selector repeats its colour when it loses the keyboard focus;
        // an unchanged colour is no change of the box's.
        if (jrgba_compare(&c, &box_->color)) return;
        t_atom rgba[4];
        jrgba_to_atoms(&c, rgba);
        // Going through the attribute rather than writing the field runs setColor and raises the
        // notification that selectorNotify passes to the panel. setColor hands the colour back to
        // the selector quietly, which ends the round trip there.
        object_attr_setvalueof(box_, gensym("color"), 4, rgba);
    }

private:
    t_colorselector *box_;
};

// Gives null before the holder exists, before the first view, and after the view has deleted its
// component, since a SafePointer clears itself then. Callers test the result each time instead of
// keeping it.
ColourSelectorWithSwatches *selectorComponent(t_colorselector *x) {
    return x->selector ? x->selector->getComponent() : nullptr;
}

// Stores four numbers and shows them without a change message.
bool storeColour(t_colorselector *x, t_atom_long argc, const t_atom *argv) {
    // All four atoms are checked before anything is written, so a bad list leaves the old colour
    // whole. For example, "1 0 0" is ignored, while "1 0 0 1 5" stores red and drops the 5. Whole
    // numbers and floats may be mixed; the values are not clamped here.
    if (argc < 4 || !argv) return false;
    for (int i = 0; i < 4; ++i)
        if (argv[i].a_type != ATOMTYPE_LONG && argv[i].a_type != ATOMTYPE_FLOAT) return false;
    x->color = t_jrgba{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
    if (ColourSelectorWithSwatches *s = selectorComponent(x)) s->setCurrentColour(graphics::toolkitColour(x->color), true);
    return true;
}

// The attribute's setter: a value that storeColour refuses leaves the colour as it was and still
// returns no error.
t_max_err setColor(t_colorselector *x, void *, t_atom_long argc, t_atom *argv) {
    storeColour(x, argc, argv);
    return KERNEL_ERR_NONE;
}

// Stores and shows the colour like setColor, but directly, without a call to
// object_attr_setvalueof.
void *listMethod(t_colorselector *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    storeColour(x, argc, argv);
    return nullptr;
}

void *setpanel(t_colorselector *x, t_object *panel) {
    x->panel = panel;
    return nullptr;
}

t_max_err selectorNotify(t_colorselector *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    // Only the box's own "color" attribute is diverted, and only when a panel is set. The panel
    // gets a pointer to the box's field, not a copy, and setColor has already stored the new value
    // in it.
    if (msg == gensym("attr_modified") && sender == x && data &&
        object::attributeName(static_cast<t_object *>(data)) == gensym("color") && x->panel) {
        object_method(x->panel, gensym("colorchanged"), &x->color);
        return KERNEL_ERR_NONE;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void *selectorNewpatcherview(t_colorselector *x, t_object *view) {
    if (!view) return nullptr;
    auto selector = std::make_unique<ColourSelectorWithSwatches>();
    selector->setEmbedded(true);
    selector->setVisible(true);
    ColourSelectorWithSwatches *shown = selector.get();
    *x->selector = shown;
    // release() hands the component to the view, so from here on it is reached only through the
    // plain pointer and the SafePointer, neither of which deletes it.
    object_method(view, gensym("setcontainedcomponent"), x, selector.release());
    // The listener belongs to the box, not to the view: it is made once and reused when a later
    // view opens.
    if (!x->listener) x->listener = new ColorSelectorListener(x);
    // The new selector starts out white, so it takes the box's colour before the listener is
    // attached.
    shown->setCurrentColour(graphics::toolkitColour(x->color), true);
    shown->addChangeListener(x->listener);
    return nullptr;
}

void *selectorFreepatcherview(t_colorselector *x, t_object *) {
    if (ColourSelectorWithSwatches *s = selectorComponent(x))
        if (x->listener) s->removeChangeListener(x->listener);
    *x->selector = nullptr;
    return nullptr;
}

// Showing or hiding a view needs no work, because the component is made and let go with the view
// itself.
void *selectorNothing(t_colorselector *, t_object *) { return nullptr; }

void *selectorNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    auto init = [](t_colorselector *x) {
        // An empty holder, which the two patcherview methods assign through without a null test.
        x->selector = new juce::Component::SafePointer<ColourSelectorWithSwatches>();
    };
    return box::newBoxFromDictionary<t_colorselector>(selectorClass, kSelectorBoxFlags, box::kBoxClearSetFlags,
                                                      argc, argv, init);
}

void selectorFree(t_colorselector *x) {
    jbox_free(&x->box);
    // The broadcaster keeps a bare pointer to its listener, so a component that still exists must
    // drop it before the listener is deleted below.
    if (ColourSelectorWithSwatches *s = selectorComponent(x)) {
        if (x->listener) s->removeChangeListener(x->listener);
    }
    delete x->selector;
    x->selector = nullptr;
    delete x->listener;
    x->listener = nullptr;
}

} // namespace

void colorselector_initclass() {
    // A second call does nothing; selectorClass is set last, once the class is registered.
    if (selectorClass) return;
    t_class *c = class_new("colorselector", fn(selectorNew), fn(selectorFree), int32_t(sizeof(t_colorselector)),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // The four doubles are read straight from the struct at this offset, so t_jrgba's order of
    // red, green, blue, alpha is the attribute's order. Writes go through setColor, so that the
    // selector follows.
    class_addattr(c, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, fn(setColor), 0,
                                           int32_t(offsetof(t_colorselector, color))));
    class_attr_addattr_parse(c, "color", "paint", gensym("long"), 0, "1");
    class_addmethod(c, fn(listMethod), "list", ATOMTYPE_GIMME, 0);
    // ATOMTYPE_CANT marks methods with C arguments that a patcher message cannot call; "list"
    // above takes atoms and can be sent.
    class_addmethod(c, fn(setpanel), "setpanel", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(selectorNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(selectorNewpatcherview), "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(selectorFreepatcherview), "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(selectorNothing), "patcherview_vis", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn(selectorNothing), "patcherview_invis", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    selectorClass = c;
}

} // namespace tessel::uikit::colour
