// The drawing context and its states. A context is a state machine over the
// toolkit Graphics of its surface: the current path (already in device
// space), the current state and the stack of saved states. Coordinates run
// user space -> (user matrix) -> device space -> (base transform) -> toolkit
// space; every toolkit call gets the base transform.
#pragma once

#include <memory>
#include <vector>

#include "graphics/font.h"
#include "graphics/pattern.h"
#include "graphics/surface.h"
#include "tessel/graphics/context.h"

struct _jgraphics_state {
    explicit _jgraphics_state(t_jsurface *target);
    _jgraphics_state(const _jgraphics_state &other); // what a save copies
    ~_jgraphics_state();
    _jgraphics_state &operator=(const _jgraphics_state &) = delete;

    t_jsurface *surface;                // one reference; a group surface while a group is pushed
    juce::AffineTransform base;         // device space to toolkit space
    juce::AffineTransform user;         // user space to device space
    juce::AffineTransform inverse;      // device space to user space, kept in step with `user`
    juce::AffineTransform sourceMatrix; // the user matrix when the source was set
    double colourScale[4] = {1, 1, 1, 1};
    double colourOffset[4] = {0, 0, 0, 0};
    int32_t fillRule = 0;
    int32_t lineCap = 0;
    int32_t lineJoin = 0;
    double lineWidth = 1.0;
    int32_t dashCount = 0;
    std::vector<float> dashes;
    double dashOffset = 0.0; // kept and saved; strokes start at the first length
    _jfont font;
    t_jpattern *source;     // one reference, or null
    juce::Colour sourceColour; // for the fast primitives
};

struct _jgraphics {
    std::unique_ptr<_jgraphics_state> state;
    juce::Path path;                      // device space
    juce::Array<_jgraphics_state *> saved; // owned; the last is on top
    t_jsurface *surface = nullptr;        // one reference for the context's life
    int32_t refcount = 1;
};

namespace tessel::graphics {

// The Graphics the current state draws into (a group's while one is pushed).
juce::Graphics *stateGraphics(t_jgraphics *g);
// Sets the toolkit fill from the state's source for one painting call;
// without a source the Graphics keeps the fill it has.
void applySourceFill(t_jgraphics *g, juce::Graphics &toolkit, double alpha);
// User matrix followed by base transform.
inline juce::AffineTransform userToToolkit(const _jgraphics_state &s) { return s.user.followedBy(s.base); }

} // namespace tessel::graphics
