// Inside view of event contexts: the start-up step that lets freeing clear
// a context's reference to the object being freed.
#pragma once

#include "tessel/object/event_context.h"

namespace tessel::object {

// Installs the freeing hook and registers the "eventreporter" box class.
void eventContextInit();
void eventReporterInit();

// Whether the record is one of the pool's.
bool isPooledEventContext(const t_eventcontext *ec);

} // namespace tessel::object
