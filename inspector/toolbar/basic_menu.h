// A label with a small down arrow that opens a popup menu of entries when
// pressed: the entries, the selected one and the drawing and popping up
// that the toolbar's zoom menu and the snapshot menu share. The owner is
// the component it draws into and opens under. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

class BasicMenu {
public:
    enum ArrowMode { kArrowAfterLabel = 1, kArrowAtRightEdge = 2 };
    static constexpr float kFontSize = 13.0f;

    struct Entry {
        juce::String label;
        double value;
    };

    BasicMenu(juce::Component &owner, t_object *client, t_object *view, ArrowMode arrow, int textInset, bool ellipsis);
    virtual ~BasicMenu() = default;

    void addItem(const juce::String &label, double value);
    void clearItems();
    // Selects the first entry of exactly that value and repaints the owner;
    // without one the selection stays.
    void selectValue(double value);
    double getSelectedValue() const;
    int selected() const { return selected_; }
    const std::vector<Entry> &entries() const { return entries_; }
    t_object *view() const { return view_; }
    void setView(t_object *view) { view_ = view; }
    float lineHeight() const { return lineHeight_; }
    void setLineHeight(float h) { lineHeight_ = h; }

    // The selected label and its arrow in the colour.
    void paint(juce::Graphics &g, juce::Colour colour);
    // Pops the entries up beside the owner; a choice selects its entry and
    // calls itemChosen. A right-button press opens nothing.
    void showPopup(const juce::MouseEvent &e);
    // Called after the user picks an entry.
    virtual void itemChosen() {}

protected:
    // The screen area the popup opens beside.
    juce::Rectangle<int> popupArea() const;

private:
    juce::Component &owner_;
    t_object *client_;
    t_object *view_;
    ArrowMode arrow_;
    int textInset_;
    bool ellipsis_;
    std::vector<Entry> entries_;
    int selected_ = -1;
    float lineHeight_ = 0.0f;
};

} // namespace tessel::inspector
