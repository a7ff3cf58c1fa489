// The play circle: a round play button with a progress ring. It is the
// preview component the audio owner gives a row of the results list, and
// the view of the "playcircle" box, which animates it by itself from its
// "int" message. A press flips playing and tells the owner "resume" (the
// file symbol, the circle) or "pause". Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/preview_circle.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

// A preview that a row stops when it is given to another file.
class PreviewComponent {
public:
    virtual ~PreviewComponent() = default;
    // Playing off and progress 0, repainting when either changes.
    virtual void stopPreview() = 0;
};

class PlayCircleComponent : public juce::Component, public PreviewComponent, public PreviewCircle {
public:
    explicit PlayCircleComponent(t_object *owner) : owner_(owner) {}

    // The file a press asks the owner to play: the component's name, else
    // its identifier.
    juce::String file() const { return getName().isNotEmpty() ? getName() : getComponentID(); }

    bool playing() const override { return playing_ != 0; }
    void setPlaying(bool on) override { playing_ = on ? 1 : 0; }
    double progress() const override { return progress_; }
    void setProgress(double p) override { progress_ = p; }
    void repaintCircle() override { repaint(); }
    void *component() override { return static_cast<juce::Component *>(this); }
    void stopPreview() override;

    bool pressed() const { return pressed_; }
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;

private:
    t_object *owner_;
    bool pressed_ = false;
    int playing_ = 0;
    double progress_ = 0;
};

// Installs the circle as the audio owner's preview maker; called with the
// classes' set-up.
void playcircle_installmaker();

} // namespace tessel::browser
