// The parameter tests' dial ("ptest_dial"), shared with other suites that
// need a parameter in a patcher: a user interface box that reports and takes
// a float value, made a parameter by the kernel because it answers
// "getvalueof" and "setvalueof".
#pragma once

#include <string>

#include "tessel/kernel/types.h"

namespace tessel::test {

// The dial's class (registered once); its value is a double the box keeps.
void registerDialClass();
double dialValue(t_object *dial);
// How many values reached the dial's "setvalueof".
int dialDeliveries(t_object *dial);
// The dial turned by the user: its value changes and it tells the system.
void turnDial(t_object *dial, double v);

// A dial box {"box": {...}} with the extra JSON members given.
std::string dialBox(const std::string &id, const std::string &extra = "");

} // namespace tessel::test
