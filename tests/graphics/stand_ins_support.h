// Stand-ins for the boxes and patcher views that the box-font, cursor and
// menu calls reach by attribute and message: a box with font attributes and
// rectangles, and a view with a presentation flag, a canvas origin on the
// screen and toolkit components for boxes and its canvas.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tessel/graphics/types.h"
#include "tessel/object/object.h"

namespace tessel::test {

struct StandInBox {
    t_object ob;
    t_symbol *fontname;
    double fontsize;
    t_atom_long fontface;
    double patching_rect[4];
    double presentation_rect[4];
};

struct StandInView {
    t_object ob;
    char presentation;
    double screenX, screenY;         // where the canvas origin lies on the screen
    juce::Component *boxComponent;   // answered for any box
    juce::Component *canvas;
};

StandInBox *newStandInBox();
StandInView *newStandInView();

} // namespace tessel::test
