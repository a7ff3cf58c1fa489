// The shared menu label: drawing it with its arrow, and popping its entries
// up as a popup menu of the drawing interface. A choice attaches the client
// to the window's associated object before the entry is taken, so that the
// client hears what the choice changes there.
#include "inspector/toolbar/basic_menu.h"

#include <cmath>

#include "uikit/look_and_feel.h"
#include "tessel/graphics/popupmenu.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::inspector {

// Keeps labelled values with one selected index, draws the selected label with its arrow, and lets
// the user change the selection from a popup. The index is -1 when nothing is selected, and
// readers check its range before use. Painting also stores the font's line height, which popupArea
// uses to place the menu, so a paint or setLineHeight should come before showPopup.
BasicMenu::BasicMenu(juce::Component &owner, t_object *client, t_object *view, ArrowMode arrow, int textInset,
                     bool ellipsis)
    : owner_(owner), client_(client), view_(view), arrow_(arrow), textInset_(textInset), ellipsis_(ellipsis) {}

void BasicMenu::addItem(const juce::String &label, double value) { entries_.push_back({label, value}); }

// The index refers to the old entries, so it is reset with them.
void BasicMenu::clearItems() {
    entries_.clear();
    selected_ = -1;
}

void BasicMenu::selectValue(double value) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].value == value) {
            selected_ = int(i);
            break;
        }
    owner_.repaint();
}

// Gives 0.0 when nothing is selected, the same as for an entry whose value is 0; selected() tells
// them apart.
double BasicMenu::getSelectedValue() const {
    return selected_ >= 0 && selected_ < int(entries_.size()) ? entries_[size_t(selected_)].value : 0.0;
}

void BasicMenu::paint(juce::Graphics &g, juce::Colour colour) {
    const juce::Font font = uikit::interfaceFont(kFontSize, juce::Font::bold);
    g.setFont(font);
    g.setColour(colour);
    const juce::String label = selected_ >= 0 && selected_ < int(entries_.size()) ? entries_[size_t(selected_)].label
                                                                                 : juce::String();
    const int w = owner_.getWidth(), h = owner_.getHeight();
    g.drawText(label, juce::Rectangle<int>(textInset_, 0, w - 12, h), juce::Justification::centredLeft, ellipsis_);
    lineHeight_ = font.getHeight();
    const float a = arrow_ == kArrowAfterLabel ? font.getStringWidthFloat(label) + float(textInset_) + 8.0f
                                               : float(w) - 8.0f;
    // The y of the arrow's lower tip, 0.7 of the way down the centred text line. With height 20
    // and line height 16 it is 10 - 8 + 11.2 = 13.2, and the flat top lies at 8.2.
    const float b = float(h) * 0.5f - lineHeight_ * 0.5f + lineHeight_ * 0.7f;
    juce::Path arrow;
    arrow.addTriangle(a, b, a - 3.0f, b - 5.0f, a + 3.0f, b - 5.0f);
    g.fillPath(arrow);
}

// A strip one text line high, centred on the owner in screen coordinates: an owner 100 by 20 with
// line height 16 gives an area 90 by 16, offset by 10 and 2.
juce::Rectangle<int> BasicMenu::popupArea() const {
    const juce::Point<int> s = owner_.getScreenPosition();
    const double h = owner_.getHeight();
    return {int(std::lround(s.x + 10.0)), int(std::lround(s.y + (h / 2 - lineHeight_ * 0.5))),
            int(std::lround(owner_.getWidth() - 10.0)), int(std::lround(lineHeight_))};
}

void BasicMenu::showPopup(const juce::MouseEvent &e) {
    if (e.mods.isRightButtonDown()) return;
    t_object *window = nullptr, *assoc = nullptr;
    if (view_) object_method(view_, gensym("getwind"), &window);
    if (window) assoc = static_cast<t_object *>(object_method(window, gensym("getassoc")));
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu) return;
    // Item ids start at 1 because a result of 0 means no choice; result - 1 below turns the id
    // back into an index.
    for (size_t i = 0; i < entries_.size(); ++i)
        jpopupmenu_additem(menu, int(i) + 1, entries_[i].label.toRawUTF8(), nullptr, int(i) == selected_ ? 1 : 0, 0,
                           nullptr);
    const juce::Rectangle<int> area = popupArea();
    juce::Component::SafePointer<juce::Component> owner(&owner_);
    const int result = jpopupmenu_popup_belowrect(
        menu, t_rect{double(area.getX()), double(area.getY()), double(area.getWidth()), double(area.getHeight())}, 0);
    jpopupmenu_destroy(menu);
    // The owner may have gone while the menu was open.
    if (!owner || result <= 0 || result > int(entries_.size())) return;
    if (client_ && assoc) object_attach_byptr_register(client_, assoc, gensym("nobox"));
    // Set before itemChosen, so an override already reads the new selection.
    selected_ = result - 1;
    itemChosen();
}

} // namespace tessel::inspector
