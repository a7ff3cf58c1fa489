// The index strip: the box "rolodex" shows the letters
// "*ABCDEFGHIJKLMNOPQRSTUVWXYZ-" one above the other as a
// RolodexComponent; pressing or dragging over a letter chooses it, and the
// chosen index goes to the box's "selectedtab" (as it is, also when the
// pointer left the strip above or below). The box's "int" chooses a letter
// through its view. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/box/jbox.h"

namespace tessel::browser {

class RolodexComponent;

struct t_rolodex {
    t_jbox box;
    juce::Component::SafePointer<RolodexComponent> *component; // the one made last
    t_atom_long selectedtab;
};

class RolodexComponent : public juce::Component {
public:
    explicit RolodexComponent(t_object *owner);

    void resized() override;
    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &e) override { select(indexAt(e.position.y)); }
    void mouseDrag(const juce::MouseEvent &e) override { select(indexAt(e.position.y)); }
    void mouseUp(const juce::MouseEvent &e) override { select(indexAt(e.position.y)); }

    // Chooses the letter: a new index is kept, set on the owner's
    // "selectedtab" and painted.
    void select(int index);
    // The cell under a height in the strip; 0 while the strip has no height.
    int indexAt(float y) const;
    int selectedIndex() const { return selected_; }
    float cellHeight() const { return cellHeight_; }

    static constexpr const char *kLetters = "*ABCDEFGHIJKLMNOPQRSTUVWXYZ-";
    static constexpr int kLetterCount = 28;

private:
    t_object *owner_;
    float cellHeight_ = 0;
    juce::Font font_;
    juce::String letters_;
    int selected_ = 0;
    bool hover_ = false;
    juce::Colour hoverInk_;
};

void rolodex_initclass();

} // namespace tessel::browser
