// Inside view of the clue window: the state kept for the whole run whether
// or not the window exists (the last texts and colour mode, where the window
// stands, whether it opens at start-up, its colours), the one "jclue"
// object, and the calls the clue's two files make of each other. Main
// thread only.
#pragma once

#include <string>

#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::dataview {

// Sides of the window are never set below this.
constexpr double kSmallestClueSide = 50;

struct t_jclue {
    t_object ob;
    t_object *patcher;      // owned
    t_object *textbox;      // the body comment box
    t_object *headlinebox;  // the headline comment box
    t_object *view;         // the patcher's first view, once attached
    char shownonce;
    char viewattached;
    char colormode;         // the last mode applied was not 0
};

struct ClueState {
    std::string headline, text;
    long mode = 0;
    double location[4] = {200, 200, 140, 300}; // x, y, width, height
    uint8_t atstartup = 0;  // the "cluewindow_startup" preference
    t_jrgba systembackground{250 / 255.0, 1, 206 / 255.0, 1};
    t_jrgba userbackground{1, 227 / 255.0, 167 / 255.0, 1};
    t_jrgba textcolor{0, 0, 0, 1};
    t_jclue *clue = nullptr; // the one window object, or none
};
ClueState &clueState();

// Puts the texts and the colour of the mode into the window's boxes.
void jclue_apply(t_jclue *x, long mode);
void jclue_layout(t_jclue *x);

} // namespace tessel::dataview
