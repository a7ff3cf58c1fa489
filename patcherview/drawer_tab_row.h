// The row of tab buttons at the top of a patcher window's drawer: one
// button per tab its drawer controller names ("tabs"), in that order. A
// click on a button shows that tab through the controller; which button is
// on follows the tab the drawer shows (DrawerComponent::selectTabButton).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class DrawerTabRow : public juce::Component {
public:
    static constexpr int kHeight = 24;

    // The view whose drawer controller the row asks, at each click, for
    // the tab to show.
    explicit DrawerTabRow(t_object *view);

    void resized() override;
    void paint(juce::Graphics &g) override;

private:
    void clicked(t_symbol *tab);

    t_object *view_;
    juce::OwnedArray<juce::TextButton> buttons_;
};

// The row for the view's drawer, or null when the view has no drawer
// controller (a view shown inside another window's drawer has none).
std::unique_ptr<juce::Component> makeDrawerTabRow(t_object *view);

} // namespace tessel::patcherview
