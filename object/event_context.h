// Inside view of event contexts: the start-up step that lets freeing clear
// a context's reference to the object being freed.
#pragma once

#include "tessel/object/event_context.h"

namespace tessel::object {

// The runtime's own kinds past the public ones (reported as "class_other").
// A patcher whose file lies in an open container is being read: file lookup
// looks in that container first.
constexpr int32_t kContainerPatcherReadContext = 10;
// A transport runs one of its tasks: reads of its ticks give the task's time.
constexpr int32_t kTransportTaskContext = 11;
// A box's help is being opened.
constexpr int32_t kBoxHelpContext = 12;

// Installs the freeing hook and registers the "eventreporter" box class.
void eventContextInit();
void eventReporterInit();

// Whether the record is one of the pool's.
bool isPooledEventContext(const t_eventcontext *ec);

} // namespace tessel::object
