// The fill preview box "filldemo": shows a fill and, in edit mode, edits
// its gradient points, blend point and angle with the mouse.
#pragma once

// Declares and registers the box class; once, from the style system's
// set-up.
void filldemo_initclass();
