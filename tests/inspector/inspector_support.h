// What the inspector tests share: a class of probe objects whose attributes
// carry the attribute attributes a test names, a patcher of object boxes,
// and an inspector box made on objects the way the inspector windows make
// one (a box dictionary in a patcher), freed with its patcher.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector/inspector/inspector_box.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

// A nobox object of the class "insp_probe": attributes "alpha" (long),
// "beta" (float64), "gamma" (symbol), "shade" (four floats, style "rgba"),
// "order1", "ordernone", "orderminus1", "orderminus2" (longs with those
// orders); and of the class "insp_other": "alpha", "beta", "solo" (marked
// "unique").
struct Probe {
    t_object ob;
    t_atom_long alpha;
    double beta;
    t_symbol *gamma;
    double shade[4];
    t_atom_long order1, ordernone, orderminus1, orderminus2, solo;
};
Probe *newProbe(const char *cls = "insp_probe");

// An inspector box on the objects in a patcher of its own (boxtarget as
// given); null when none was made. The patcher goes with freeInspector.
t_inspector *makeInspector(const std::vector<t_object *> &objects, bool boxtarget, t_object **patcher);

// A patcher of object boxes, each made from its text, at ids "a", "b" ...
t_object *patcherOfBoxes(const std::vector<std::string> &texts);
t_object *boxById(t_object *patcher, const char *id);

// The names of the rows in the data view, section by section, and the names
// of the sections that hold rows.
std::vector<std::string> shownRows(t_inspector *x);
std::vector<std::string> sectionsWithRows(t_inspector *x);

// Sends a value edit as the value cell does: begin, each value, end.
void editRow(t_inspector *x, const char *name, const std::vector<std::string> &values);

} // namespace tessel::test
