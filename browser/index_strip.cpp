// The index strip box and its component.
#include "browser/index_strip.h"

#include <cmath>
#include <cstddef>

#include "box/box_making.h"
#include "graphics/look_and_feel.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::browser {

namespace {

// Draws a column of letters, tracks the pointer over it and writes the chosen index to the box
// that owns it. Mouse events and the box's "int" both end in RolodexComponent::select, which keeps
// the index, sets the attribute and repaints. The box remembers its view through a SafePointer,
// which turns null by itself when the component is deleted.
t_class *rolodexClass = nullptr;

juce::Colour stripGrey(int level) { return juce::Colour::greyLevel(float(level) / 255.0f); }

} // namespace

// White letters under the pointer, as on the dark interface colours; on a
// light background white could not be read, and they darken instead.
RolodexComponent::RolodexComponent(t_object *owner)
    : owner_(owner), font_(graphics::interfaceFont(12.0f, juce::Font::plain)), letters_(kLetters) {
    // Alpha 0 stands for no colour found: if the lookup leaves bg as it is, the background counts
    // as dark and the letters turn white.
    t_jrgba bg{0, 0, 0, 0};
    jcolor_getcolor(gensym("inspector_background"), &bg, nullptr);
    const bool light = bg.alpha > 0 && juce::Colour::fromFloatRGBA(float(bg.red), float(bg.green), float(bg.blue), 1)
                                               .getPerceivedBrightness() > 0.6f;
    hoverInk_ = light ? stripGrey(90) : juce::Colours::white;
}

// A strip 280 high gives cells of 10. Without a height the cells are 0, which indexAt checks
// before it divides.
void RolodexComponent::resized() { cellHeight_ = getHeight() > 0 ? float(getHeight()) / kLetterCount : 0.0f; }

void RolodexComponent::paint(juce::Graphics &g) {
    g.setFont(font_);
    const float cellWidth = float(getWidth() - 2);
    for (int i = 0; i < letters_.length(); ++i) {
        const juce::Rectangle<float> cell(2.0f, float(i) * cellHeight_, cellWidth, cellHeight_);
        if (i == selected_) {
            const float fontHeight = font_.getHeight() + 4.0f;
            float y = cell.getY(), h = cell.getHeight();
            // In a tall cell the highlight shrinks to the font's height plus 4 and is centred: a
            // cell at 60, 30 high, with a highlight of 16 puts it at 60 + 7 = 67.
            if (h > fontHeight) {
                y = std::round(cell.getY() + (h - fontHeight) / 2.0f);
                h = fontHeight;
            }
            juce::ColourGradient gradient(stripGrey(239), 0.0f, 0.0f, stripGrey(163), cellWidth + 8.0f, 0.0f, false);
            // The fade is over at half the width; from there on the grey stays the same.
            gradient.addColour(0.5, stripGrey(163));
            g.setGradientFill(gradient);
            // Starts 8 left of the component, so the rounded left corners are clipped away and the
            // highlight seems to come out of the edge. In a strip 20 wide it runs from -8 to 18.
            g.fillRoundedRectangle(cell.getX() - 10.0f, y, cellWidth + 8.0f, h, 3.0f);
            g.setColour(stripGrey(30));
        } else {
            g.setColour(hover_ ? hoverInk_ : stripGrey(180));
        }
        g.drawText(letters_.substring(i, i + 1), cell.toNearestInt(), juce::Justification::centredLeft, false);
    }
}

void RolodexComponent::mouseEnter(const juce::MouseEvent &) {
    hover_ = true;
    repaint();
}

void RolodexComponent::mouseExit(const juce::MouseEvent &) {
    hover_ = false;
    repaint();
}

int RolodexComponent::indexAt(float y) const {
    // floor keeps a pointer above the strip apart from the first letter: with cells of 10, y = -3
    // gives -1, where a plain cast would give 0. Below the strip, y = 285 gives 28, one past the
    // last letter.
    return cellHeight_ > 0 ? int(std::floor(y / cellHeight_)) : 0;
}

void RolodexComponent::select(int index) {
    // A drag sends many events within one cell; the attribute is set once for each change.
    if (index == selected_) return;
    selected_ = index;
    // The component belongs to the patcher view and may outlive the box, hence the check before
    // the box is touched.
    if (owner_ && object::isLiveObject(owner_)) object_attr_setlong(owner_, gensym("selectedtab"), index);
    repaint();
}

namespace {

void *rolodexNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return box::newBoxFromDictionary<t_rolodex>(
        rolodexClass, JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH, 0, argc, argv, [](t_rolodex *x) {
            // The record holds a pointer to the SafePointer, made with new here and deleted in
            // rolodexFree.
            x->component = new juce::Component::SafePointer<RolodexComponent>();
            x->selectedtab = 0;
        });
}

void rolodexFree(t_rolodex *x) {
    jbox_free(&x->box);
    // Deletes the SafePointer, not the component, which the view owns.
    delete x->component;
    x->component = nullptr;
}

void *rolodexNotify(t_rolodex *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return reinterpret_cast<void *>(intptr_t(jbox_notify(&x->box, s, msg, sender, data)));
}

void *rolodexNewPatcherView(t_rolodex *x, t_object *view) {
    auto *c = new RolodexComponent(&x->box.b_ob);
    c->setVisible(true);
    *x->component = c;
    object_method(view, gensym("setcontainedcomponent"), x, c);
    return nullptr;
}

// Nothing to clear when a view goes, as the SafePointer follows the component.
void *rolodexNothing(t_rolodex *, t_object *) { return nullptr; }

void rolodexInt(t_rolodex *x, t_atom_long n) {
    // Without a view the number is dropped and "selectedtab" stays as it was.
    if (RolodexComponent *c = x->component ? x->component->getComponent() : nullptr) c->select(int(n));
}

} // namespace

void rolodex_initclass() {
    if (rolodexClass) return;
    t_class *c = class_new("rolodex", M(rolodexNew), M(rolodexFree), int32_t(sizeof(t_rolodex)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    // No setter of its own: setting the attribute stores the number but does not move the
    // highlight, which "int" does.
    class_addattr(c, attr_offset_new("selectedtab", gensym("long"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_rolodex, selectedtab))));
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {M(rolodexNotify), "notify"},
        {M(rolodexNewPatcherView), "newpatcherview"},
        {M(rolodexNothing), "freepatcherview"},
        {M(rolodexNothing), "patcherview_vis"},
        {M(rolodexNothing), "patcherview_invis"},
    };
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_addmethod(c, M(rolodexInt), "int", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), c);
    rolodexClass = c;
}

} // namespace tessel::browser
