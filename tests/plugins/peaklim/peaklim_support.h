// Helpers of the qlv.peaklim~ tests that run the plug-in in the runtime: a
// listener that records the lists and errors it is sent as texts, and the
// messages the tests send.
#pragma once

#include <string>
#include <vector>

#include "tessel/tessel.h"

namespace peaklim_test {

// The atoms as one text, words separated by single blanks.
std::string atomsText(t_atom_long ac, const t_atom *av);

// A nobox object that records each "list" and "error" it receives.
struct Listener {
    t_object ob;
    std::vector<std::string> *heard;
};

// A new listener (free it with freeobject) that records into its own list.
Listener *listenerNew();
std::vector<std::string> &heard(Listener *l);

// A message with one whole number, as a box sends it.
void sendLong(t_object *x, const char *message, t_atom_long v);
void sendBare(t_object *x, const char *message);

// The limiter made by class name, as a box makes it; null when it did not
// load.
t_object *peaklimNew();

} // namespace peaklim_test
