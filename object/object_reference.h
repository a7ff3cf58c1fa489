// Inside view of the reference object: its class's start-up. References
// are made with object_new("nobox", "object_reference", referenced).
#pragma once

namespace tessel::object {

void objectReferenceClassInit();

} // namespace tessel::object
