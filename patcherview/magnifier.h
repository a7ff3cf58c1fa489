// The magnifier: a round lens floating on the desktop that shows, twice as
// large, the part of a patcher canvas under the mouse (or under the lens
// itself). The lens shows a second view of the same patcher, made without
// a window and drawn into the lens's circle; the lock, the presentation
// and the selections are kept alike in both views. One magnifier exists
// per program, made at its first use (the "magnifier" object, whose
// "toggle" shows or removes it). Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class PatcherComponent;
class PatcherMagnifierComponent;

} // namespace tessel::patcherview

struct _magnifier {
    t_object ob;
    tessel::patcherview::PatcherMagnifierComponent *component; // owned
    t_object *patcherview;                                     // the view magnified (attached)
    t_object *floatingpatcherview;                             // the lens view (attached)
};
using t_magnifier = _magnifier;

namespace tessel::patcherview {

class SettingsButtonComponent : public juce::Component {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void settingsButtonPressed() = 0;
    };
    explicit SettingsButtonComponent(Listener &listener) : listener_(listener) {}
    void mouseDown(const juce::MouseEvent &) override { listener_.settingsButtonPressed(); }
    void paint(juce::Graphics &g) override;

private:
    Listener &listener_;
};

class PatcherMagnifierComponent : public juce::Component, private SettingsButtonComponent::Listener {
public:
    enum Mode { kUnderCursor = 1, kUnderCursorWithAlt = 2, kUnderMagnifier = 3 };
    static constexpr int kSize = 200;
    static constexpr float kRingWidth = 5.0f;
    // A temporary window that ignores key presses.
    static constexpr int kWindowStyle = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;

    explicit PatcherMagnifierComponent(t_magnifier *owner);
    ~PatcherMagnifierComponent() override;

    int mode() const { return mode_; }
    void setMode(int mode);
    // Shows the lens beside the mouse, or takes it away.
    void toggle();
    // Finds the canvas under the screen point and shows the area there.
    void updateAt(juce::Point<int> screen);
    void updateAtCurrentPosition();
    // Lets go of the canvas and frees the lens view.
    void detach();

    PatcherComponent *magnified() const { return canvas_.getComponent(); }
    t_object *sourceView() const { return sourceView_; }
    t_object *lensView() const { return lensView_; }
    const juce::Path &lensPath() const { return lensPath_; }
    const juce::Path &handlePath() const { return handlePath_; }
    SettingsButtonComponent &settingsButton() { return settings_; }
    // The lens's place for the mouse at the screen point.
    juce::Point<int> placementFor(juce::Point<int> mouse) const;

    // Mirrors a view attribute from one view to the other.
    void mirror(t_object *from, t_symbol *attribute);
    bool mirrors(t_symbol *attribute) const;

    bool hitTest(int x, int y) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    void settingsButtonPressed() override;
    void attach(PatcherComponent *canvas);
    void follow(juce::Point<int> screen);
    juce::Component *componentUnder(juce::Point<int> screen) const;
    void globalMoved(const juce::MouseEvent &e);

    std::array<t_symbol *, 4> mirrored_;
    t_magnifier *owner_;
    int mode_ = kUnderCursor;
    SettingsButtonComponent settings_;
    juce::Path handlePath_, lensPath_;
    juce::Point<int> dragStart_;
    juce::Component::SafePointer<PatcherComponent> canvas_;
    t_object *sourceView_ = nullptr, *lensView_ = nullptr;
    bool dragArmed_ = false, dragOnLens_ = false;
    bool listening_ = false;
};

// The "magnifier" class (registered once); the quit task frees the one
// magnifier before the toolkit stops.
void magnifierInitClass();
void magnifierShutdown();

} // namespace tessel::patcherview
