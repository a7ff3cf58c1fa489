// The rectangle attributes of a box and the geometry helpers the other box
// files share.
#pragma once

#include "tessel/box/jbox.h"

namespace tessel::box {

// Attribute handlers of the rectangle family (target, attribute, atoms).
t_max_err setRectAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err setPresentationRectAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err setPatchingRectAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err setPositionAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err getPresentationPositionAttr(t_jbox *b, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setPresentationPositionAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err getPatchingPositionAttr(t_jbox *b, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setPatchingPositionAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err setSizeAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err getPresentationSizeAttr(t_jbox *b, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setPresentationSizeAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
t_max_err getPatchingSizeAttr(t_jbox *b, t_object *attr, t_atom_long *ac, t_atom **av);
t_max_err setPatchingSizeAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);
// The presentation flag: turning it on copies the patching rectangle into
// the presentation, turning it off zeroes the presentation rectangle.
t_max_err setPresentationAttr(t_jbox *b, t_object *attr, t_atom_long ac, t_atom *av);

// Refreshes the box's inlet and outlet placement and re-sorts the
// connections that reach it, after its patching rectangle or its inlets
// changed.
void updateContainer(t_jbox *b);
// The same after a move of its patching rectangle, leaving the re-sort to
// the end of a batch of moves when one is open.
void updateContainerAfterMove(t_jbox *b);

// What the rectangles of a box's inlets (or outlets) depend on, found once
// for a pass over all of them.
struct IoLayout {
    t_jbox *box;
    t_jboxdrawparams dp;
    t_atom_long count; // of the inlets or the outlets
    bool outlets;
    double targetwidth, scaleratio, inset; // the patcher's, or their defaults without one
};
IoLayout ioLayoutOf(t_jbox *b, bool outlets);
// Both layouts of a box, given the counts of the inlets and outlets its
// ioOwnerOf holds (as inlet_count and outlet_count answer), its patcher and
// draw parameters looked up once for the two.
void ioLayoutsOf(t_jbox *b, t_atom_long inletCount, t_atom_long outletCount, IoLayout *inlets, IoLayout *outlets);
// jbox_getiorect of inlet or outlet n, from its layout.
t_max_err ioRectIn(const IoLayout &layout, t_atom_long n, t_rect *rect);

// How far outside its rectangle a box of the patcher can answer jbox_hittest
// (an inlet or outlet reaching over its edge, the sizing margin of a
// selected box), bounded from the patcher's draw parameters: a box farther
// than this from a point never hits it. Infinite where the parameters are
// not finite numbers.
double hitReachOf(t_object *patcher);

} // namespace tessel::box
