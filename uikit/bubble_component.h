// A bubble: a small floating window with a rounded body and, optionally, an
// arrow pointing at something on the screen (a box, a cord, a point). This
// base does the shape, the placement beside a target and the body's
// painting; what sits inside the body is a subclass's. Positions given to
// the placements are screen coordinates; the shape and body rectangle are
// kept in the component's own coordinates. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel::uikit {

class MyBubbleComponent : public juce::Component {
public:
    // Which edge of the body the arrow leaves from.
    enum ArrowSide { kArrowTop = 0, kArrowLeft = 1, kArrowBottom = 2, kArrowRight = 3 };

    MyBubbleComponent();
    ~MyBubbleComponent() override;

    // The content's size and its painting inside the body (origin at the
    // body's top-left, clipped to it).
    virtual void getContentSize(int &width, int &height) = 0;
    virtual void paintContent(juce::Graphics &g, int width, int height) = 0;

    // Places the bubble for the screen point beside the area: above or
    // below it, and left or right of the point, by the room on the monitor.
    void setPositionAt(int x, int y, juce::Rectangle<int> area);
    // Places the bubble beside the target rectangle on its roomiest side;
    // ties go right, then below.
    void setPositionNear(juce::Rectangle<int> target);
    // A circle of the radius around the arrow tip that the bounds must
    // include; the flag picks blue over red for the highlight colour.
    void setArrowTarget(float radius, float margin, bool blue);

    void setPreferredSide(int side) { preferredSide_ = side; }
    void setHasArrow(bool on) { hasArrow_ = on; }
    void setCornerSize(float size) { cornerSize_ = size; }
    void setTargetGap(int gap) { targetGap_ = gap; }
    void setAboveBelowOnly(bool on) { aboveBelowOnly_ = on; }
    void setExtraBodyHeight(int h) { extraBodyHeight_ = h; }
    // The room around the content, across and down, in total.
    void setPadding(int horizontal, int vertical) {
        horizontalPadding_ = horizontal;
        verticalPadding_ = vertical;
    }
    void setMinimumBodyWidth(int w) { minimumBodyWidth_ = w; }
    void setColours(juce::Colour gradientTop, juce::Colour gradientBottom, juce::Colour outline);
    void disablePaint() { paintEnabled_ = false; }

    // After placement, in component coordinates.
    juce::Rectangle<int> bodyArea() const { return bodyArea_; }
    const juce::Path &shape() const { return shape_; }
    juce::Colour highlightColour() const { return highlightColour_; }

    void paint(juce::Graphics &g) override;

private:
    void placeBubble(float tipX, float tipY, juce::Rectangle<int> body, ArrowSide side);
    int bodyWidth();
    static juce::Rectangle<int> workAreaAt(juce::Point<int> p);

    juce::Path shape_, circle_;
    juce::Rectangle<int> bodyArea_;
    float cornerSize_ = 3.0f;
    int horizontalPadding_ = 16, verticalPadding_ = 16;
    int targetGap_ = 10;
    bool targetCircle_ = false;
    float targetRadius_ = 0.0f;
    float boundsMargin_ = 3.0f;
    int extraBodyHeight_ = 0;
    int minimumBodyWidth_ = 0; // 0: no minimum
    juce::Colour highlightColour_;
    bool paintEnabled_ = true;
    int preferredSide_ = 0; // 1 forces the right side, -1 the left, 0 by room
    bool hasArrow_ = false;
    juce::Colour gradientTop_, gradientBottom_, outlineColour_;
    bool customColours_ = false;
    bool aboveBelowOnly_ = false;
    juce::DropShadowEffect shadow_;
};

} // namespace tessel::uikit
