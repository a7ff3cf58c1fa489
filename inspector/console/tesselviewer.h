// Inside view of the console's list model "tesselviewer": its record, for
// the files that answer its client messages and paint its cells.
#pragma once

#include <unordered_map>
#include <vector>

#include "inspector/console/postwindow.h"

namespace tessel::inspector {

// Read from the named interface colours when the viewer is made.
struct ViewerColours {
    t_jrgba rowcolor1, rowcolor2; // even and odd rows
    t_jrgba errorbackground;
    t_jrgba warningtext, bugtext;
    t_jrgba selection;
    t_jrgba posttext, postobject;
    t_jrgba hovername; // the name of the row under the pointer
    t_jrgba errortext; // a selected error row's text
};

struct t_tesselviewer {
    t_object ob;
    ViewerColours colours;
    t_jdataview *dv;
    std::vector<t_postrow *> *rows; // posting order; owns the rows
    double rowheight;
    t_postrow *batch[kRowBatch]; // made, not yet in the data view
    int32_t batchcount;
    t_postrow *hovered;
    // Each posting object watched, with its chain of rows; the last one
    // looked up is kept, since posts mostly come from one object at a time.
    std::unordered_map<t_object *, t_postrow *> *watched;
    t_object *lastobject;
    t_postrow **lastchain;
};

// The client messages of the data view and the painting of message cells
// (tesselviewer_client.cpp).
void tesselviewer_addclientmethods(t_class *c);

} // namespace tessel::inspector
