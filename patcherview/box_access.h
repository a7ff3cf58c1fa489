// What the canvas and its box components read of a box and ask of the box
// layer: drawing parameters, hit tests, the flags that shape the painting,
// and redraw requests, in one place between the window layer and the box
// record.
#pragma once

#include "tessel/box/jbox.h"
#include "tessel/graphics/geometry.h"

namespace tessel::patcherview {

// A box's drawing parameters: corner size, border thickness (0 without a
// border), border and fill colours.
struct BoxDrawParams {
    double cornersize = 0;
    double borderthickness = 0;
    t_jrgba bordercolor{0, 0, 0, 0};
    t_jrgba fillcolor{0, 0, 0, 0};
};

// Hits of a point on a box: nothing, the body, an inlet, an outlet.
enum BoxHit { kBoxHitNothing = 0, kBoxHitBody = 1, kBoxHitInlet = 2, kBoxHitOutlet = 3 };

BoxDrawParams boxDrawParams(t_object *box);
// The hit of a canvas point (patcher coordinates) and the inlet or outlet.
int boxHit(t_object *box, t_object *view, t_pt point, long modifiers, int *index);

bool boxDrawsBackgroundLayer(t_object *box);
bool boxDrawsInletsWhenLocked(t_object *box);
bool boxPaintsOverChildren(t_object *box);
bool boxDragHover(t_object *box);
bool boxOpaque(t_object *box);
bool boxUsesImageBuffer(t_object *box);
bool boxCanHilite(t_object *box);
bool boxMouseDragDelta(t_object *box);
const char *boxAnnotation(t_object *box);
const char *boxHint(t_object *box);
t_object *boxHeldObject(t_object *box);
// The rectangle of the view's mode.
t_rect boxRectForView(t_object *box, t_object *view);

// Before a box's first paint: its rectangles take their class's rules.
void boxValidateBeforeFirstPaint(t_object *box);
// The redraw a box asked for while no view showed it: 0 none, 1 its
// contents, 2 the whole box.
int boxPendingRedraw(t_object *box);
// Asks for the whole box to be drawn again.
void boxRedraw(t_object *box);
// A view of the patcher was shown (+1) or hidden (-1): the patcher's boxes
// ask for redraws only while one is.
void viewShown(t_object *patcher, int delta);

} // namespace tessel::patcherview
