// Inside view of event contexts: the start-up step that lets freeing clear
// a context's reference to the object being freed, and the hook outlets call
// for monitored connections.
#pragma once

#include "tessel/object/event_context.h"

namespace tessel::object {

// Installs the freeing hook and registers the "eventreporter" box class.
void eventContextInit();

// Whether the record is one of the pool's.
bool isPooledEventContext(const t_eventcontext *ec);

// For a connection flagged as monitored, before the message goes on: sends
// "monitor" (selector, count, atoms) to the object kept under "monitor" in
// the connection's obex, when there is one.
void connectionMonitorHook(t_object *connection, t_symbol *s, t_atom_long argc, t_atom *argv);

} // namespace tessel::object
