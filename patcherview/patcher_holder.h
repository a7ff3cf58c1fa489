// The patcher holder ("jpatcherholder"): the canvas of an existing view in
// a small floating window with rounded corners, under a transparent click
// screen that asks an owner object, by named messages, what a click, a
// double-click, a key or a hover over a box should do (pass it on, swallow
// it, highlight the box with a caption, show a numbered button over it, or
// close the window). Code that wants one makes it by name with the held
// view, a target view (told "showtarget" when the window goes) and the
// owner. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "tessel/kernel/types.h"
#include "uikit/zoomable_component.h"

namespace tessel::patcherview {

class BoxComponent;
class JPatcherHolderComponent;
class PatcherClickScreen;

// The answer of an owner's action message as a number: a float truncated,
// a symbol read as a decimal number ("%s: bad number" and 0 when it is not
// one), 0 when there is no answer.
t_atom_long holderAnswerNumber(const t_atom &answer, t_symbol *selector);

class RoundedResizableWindow : public juce::ResizableWindow {
public:
    static constexpr float kCornerSize = 15.0f;
    RoundedResizableWindow(const juce::String &name, juce::Colour background);
    void paint(juce::Graphics &g) override;
    void resized() override;
    // The colour the rounded body is filled with.
    virtual juce::Colour bodyColour() const { return getBackgroundColour(); }
};

// The numbered button a box gets while it is hot and the owner gives it a
// count: a green ellipse straddling the box's top edge.
class PrototypeButtonComponent : public uikit::ZoomableComponent, private juce::ComponentListener {
public:
    PrototypeButtonComponent(BoxComponent &box, PatcherClickScreen &screen, long count);
    ~PrototypeButtonComponent() override;
    long count() const { return count_; }
    juce::Colour colour() const;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paintZoomed(juce::Graphics &g, const juce::AffineTransform &t) override;
    void getCanvasRect(double &x, double &y, double &width, double &height) override;

private:
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateZoomedBounds(); }

    juce::Component::SafePointer<BoxComponent> box_;
    PatcherClickScreen &screen_;
    long count_;
    int textWidth_ = 0, textHeight_ = 0;
    bool pressed_ = false, hot_ = false;
};

class PatcherClickScreen : public juce::Component, private juce::ComponentListener {
public:
    static constexpr int kKeyQuietMs = 100; // mouse moves right after a key change nothing

    PatcherClickScreen(JPatcherHolderComponent &window, t_object *owner, t_object *heldView, t_object *target,
                       juce::Component *heldCanvas);
    ~PatcherClickScreen() override;

    t_object *hotBox() const { return hotBox_; }
    t_symbol *caption() const { return caption_; }
    PrototypeButtonComponent *prototypeButton() const { return prototype_.get(); }
    void setHotBox(t_object *box);
    // Forgets the hot box, the caption and the tracked box, and the button.
    void reset();
    void specialClick();

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;

private:
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
    BoxComponent *boxComponentAt(juce::Point<int> screen);
    // An action message to the owner with the target, the held view and the box.
    t_atom ask(const char *selector, t_object *box, const t_atom *extra = nullptr);
    void hideForResult(bool targetGetsShowtarget);

    JPatcherHolderComponent &window_;
    t_object *owner_, *heldView_, *target_;
    juce::ComponentDragger dragger_;
    juce::Component::SafePointer<juce::Component> heldCanvas_;
    t_object *hotBox_ = nullptr;
    t_symbol *caption_ = nullptr;
    juce::Component::SafePointer<BoxComponent> pressed_, tracked_;
    std::unique_ptr<PrototypeButtonComponent> prototype_;
    juce::uint32 lastKeyTime_ = 0;
    juce::Point<int> lastMouse_{-1, -1};
    bool dragging_ = false;
};

class JPatcherHolderComponent : public RoundedResizableWindow {
public:
    enum Options { kResizable = 0x1, kFixedAspect = 0x4 };

    JPatcherHolderComponent(t_object *heldView, t_object *target, t_object *owner);
    ~JPatcherHolderComponent() override;

    PatcherClickScreen &screen() { return *screen_; }
    juce::ComponentBoundsConstrainer *aspectConstrainer() const { return constrainer_.get(); }
    t_object *heldView() const { return heldView_; }
    bool closing() const { return closing_; }

    // "vis": shown, on the desktop, focused and modal.
    void showHolder();
    // "invis": the held view goes invisible and the window off the desktop.
    void hideHolder();
    // The content rectangle, and the window bounds grown around one.
    juce::Rectangle<int> contentRect();
    void setContentRect(juce::Rectangle<double> r);

    juce::Colour bodyColour() const override;
    bool keyPressed(const juce::KeyPress &key) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void inputAttemptWhenModal() override;
    int getDesktopWindowStyleFlags() const override;
    void resized() override;

private:
    // Loss of focus or an outside click: the window goes, the target hears.
    void dismiss(bool tellOwner);

    t_object *heldView_, *target_, *owner_;
    std::unique_ptr<PatcherClickScreen> screen_;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer_;
    bool closing_ = false;
};

void patcherholderInitClass();

} // namespace tessel::patcherview
