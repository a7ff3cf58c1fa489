// The small round information button a data view shows over the hovered
// cell of a column that asks for one: an "i" in a circle on the desktop
// over the cell, whose bubble shows the cell's clue text while the pointer
// rests on it. At most one per table. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/dataview/jdataview.h"

namespace tessel::uikit {
class MyBubbleMessageComponent;
}

namespace tessel::dataview {

class DataViewComponent;

class InfoButtonComponent : public juce::Component, private juce::Timer {
public:
    InfoButtonComponent(DataViewComponent &owner, juce::Colour letter, juce::Colour circle,
                        t_jdataview_section *section, int position, int columnId);
    ~InfoButtonComponent() override;

    bool standsOn(t_jdataview_section *section, int position, int columnId) const {
        return section == section_ && position == position_ && columnId == columnId_;
    }
    bool mouseIsOver() const { return over_; }

    void paint(juce::Graphics &g) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

    static constexpr int kFirstShowMs = 200;

private:
    void timerCallback() override;
    void dropBubble();

    DataViewComponent &owner_;
    bool over_ = false;
    juce::Colour letter_, circle_;
    t_jdataview_section *section_;
    int position_, columnId_;
    juce::Component::SafePointer<uikit::MyBubbleMessageComponent> bubble_;
};

} // namespace tessel::dataview
