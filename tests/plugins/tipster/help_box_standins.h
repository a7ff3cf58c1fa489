// Stand-ins for the box classes a help header is made of (comment, panel,
// fpic, textbutton, umenu), which come from plug-ins outside the runtime.
// Each is a user-interface box with the font attributes, keeps every value
// given to the other attributes the header sets, and logs the messages it
// gets; the menu keeps its items.
#pragma once

#include <string>
#include <vector>

#include "tessel/tessel.h"

namespace tipster_test {

// Registers the five classes in "box" once.
void registerHelpBoxClasses();

// The atoms last given to an attribute, as text ("0.27 0.35 0.47 1"); empty
// when it was never set.
std::string attributeText(t_object *box, const char *attr);
// The messages a box got, as "set ObjectName".
const std::vector<std::string> &messagesOf(t_object *box);
// A menu's items, as "append" and "clear" left them.
const std::vector<std::string> &menuItems(t_object *menu);

std::string atomsText(t_atom_long ac, const t_atom *av);

} // namespace tipster_test
